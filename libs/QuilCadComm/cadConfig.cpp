#include "QuilCadComm/cadConfig.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "win32/fileapi.h"

namespace {

// An exclusive lock on a file beside the counter's (the save replaces the counter's file itself,
// so the lock cannot live on it). Without the lock file the operation goes on unlocked.
class counterLockC {
 public:
  explicit counterLockC(const mzComStringC& path) {
    const std::wstring name = (path + ".lock").toStdWString();
    file_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    locked_ = file_ != INVALID_HANDLE_VALUE &&
              LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at_);
    if (!locked_) mzLogMessage("PersistentCounterC: no lock on " + path + ".lock");
  }
  ~counterLockC() {
    if (locked_) (void)UnlockFileEx(file_, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &at_);  // closing unlocks as well
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  counterLockC(const counterLockC&) = delete;
  counterLockC& operator=(const counterLockC&) = delete;

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  OVERLAPPED at_{};
  bool locked_ = false;
};

}  // namespace

namespace QuilCadComm {

cadConfigC::cadConfigC() {
  mzComPtrC object;
  if (mzComCreateObject("zkttools.config", mzIDispatch::iid(), object) == 0) config_ = object;
}

int32_t cadConfigC::callInt(const char* name, const mzComVariantArrayC& arguments) {
  int32_t value = 0;
  // The value form logs a failure and answers an empty value, which is no integer.
  if (config_.invoke(mzComStringC(name), arguments).getExt(value) != 0) return 0;
  return value;
}

int32_t cadConfigC::LoadConfig() { return callInt("LoadConfig", mzComVariantArrayC()); }

int32_t cadConfigC::SaveConfig() { return callInt("SaveConfig", mzComVariantArrayC()); }

int32_t cadConfigC::SetConfigName(const mzComStringC& name) {
  return callInt("SetConfigName", mzComArguments(name));
}

int32_t cadConfigC::EntryExists(const mzComStringC& section, const mzComStringC& key) {
  return callInt("EntryExists", mzComArguments(section, key));
}

mzComStringC cadConfigC::GetEntry(const mzComStringC& section, const mzComStringC& key) {
  return config_.invoke(mzComStringC("GetEntry"), mzComArguments(section, key)).toString();
}

int32_t cadConfigC::AddEntry(const mzComStringC& section, const mzComStringC& key,
                             const mzComStringC& value) {
  return callInt("AddEntry", mzComArguments(section, key, value));
}

PersistentCounterC::PersistentCounterC(const mzComStringC& fileName, const mzComStringC& section,
                                       const mzComStringC& key, int32_t initialValue)
    : section_(section), key_(key) {
  mzLogMessage("PersistentCounterC CTOR");
  mzComStringC resolved;
  file_ = mzComPathC(Resolve(resolved, fileName));
  // Under the increments' lock: a file made here must not replace one another process has just
  // made and counted in.
  const counterLockC lock(file_.toString());
  cadConfigC config;
  (void)config.SetConfigName(file_.toString());  // a failure shows in the reads below
  if (FileExists(file_.toString())) {
    (void)config.LoadConfig();  // likewise
    if (config.EntryExists(section_, key_) != 0) return;
  }
  (void)config.AddEntry(section_, key_, mzComStringC::number(initialValue));
  (void)config.SaveConfig();  // without the engine's object nothing is written, as documented
}

cadConfigC PersistentCounterC::loaded() {
  cadConfigC config;
  (void)config.SetConfigName(file_.toString());
  (void)config.LoadConfig();  // a missing file reads as no entries
  return config;
}

int32_t PersistentCounterC::getExecutionCounter() {
  return mzComTraceOperation("getExecutionCounter()",
                             [&] { return loaded().GetEntry(section_, key_).toInt(); });
}

void PersistentCounterC::setExecutionCounter(int32_t newValue) {
  mzComTraceOperation("setExecutionCounter( newValue )", [&] {
    cadConfigC config = loaded();
    (void)config.AddEntry(section_, key_, mzComStringC::number(newValue));
    (void)config.SaveConfig();  // a failed save is in the log
  });
}

void PersistentCounterC::incrementExecutionCounter() {
  const counterLockC lock(file_.toString());
  const int32_t value = getExecutionCounter();
  setExecutionCounter(value < INT32_MAX ? value + 1 : INT32_MAX);
}

bool PersistentCounterC::executionLimitReached(int32_t limit) { return getExecutionCounter() >= limit; }

}  // namespace QuilCadComm
