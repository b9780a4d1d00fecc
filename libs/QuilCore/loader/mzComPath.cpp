/*
 * Implements a path value as a handle that the path service creates and interprets; the code here
 * never looks inside it. Operations fetch the service again when they run and pass it the handle,
 * so no service pointer is kept in the object. Copying, assigning, releasing and making temporary
 * names prefer the service's second interface and otherwise use the first one, with the path's
 * text as the common form between two handles. A failed creation leaves a null handle, so the
 * handle may be null in any operation.
 */
#include "QuilCore/loader/mzComPath.h"

#include <cstdlib>
#include <string>

#include "QuilCadSystem/mzProcessEnv.h"
#include "QuilCore/loader/mzComHandleCopy.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComServices.h"
#include "win32/crtfile.h"

namespace {

mzIPathService* service() { return getPathServiceInstance(); }

// The second interface, held for one operation.
mzComPtrT<mzIPathService2> service2(mzIPathService* s) {
  // Empty when there is no service; callers test the result to choose between the second interface
  // and their fallback.
  return s ? mzComPtrT<mzIPathService2>(static_cast<mzIUnknown*>(s)) : mzComPtrT<mzIPathService2>();
}

// A query of the service: true when it answers 0 and writes a non-zero byte.
template <class F>
bool askService(F&& op) {
  // A missing service, a failing status and a plain "no" all come out as false. For example,
  // status 0 with byte 2 gives true, while status 1 with byte 1 gives false. Since out starts at
  // 0, an operation that succeeds without writing also gives false.
  auto* s = service();
  uint8_t out = 0;
  return s && op(s, &out) == 0 && out != 0;
}

}  // namespace

// A default path asks the service for a handle of the empty text, unlike a moved-from path, whose
// handle is null.
mzComPathC::mzComPathC() : mzComPathC(mzComStringC()) {}

mzComPathC::mzComPathC(const mzComStringC& text) {
  if (auto* s = service(); s && s->createFromText(&text, &handle_) != 0) handle_ = nullptr;
}

mzComPathC::mzComPathC(const mzComPathC& other) {
  auto* s = service();
  if (!s) return;
  if (auto second = service2(s)) {
    if (other.handle_ && second->copy(other.handle_, &handle_) == 0) return;
  }
  // Through the text form when the handle cannot be copied.
  const mzComStringC text = other.native();
  if (s->createFromText(&text, &handle_) != 0) handle_ = nullptr;
}

mzComPathC::~mzComPathC() { releaseHandle(); }

// Leaves the handle null once the service has been asked, whatever it answered, so a second call
// does nothing. Without a service the handle is kept.
void mzComPathC::releaseHandle() {
  if (!handle_) return;
  auto* s = service();
  if (!s) return;
  // A handle the service refuses to release is not one of its own: there is nothing to give back.
  if (auto second = service2(s))
    (void)second->releasePath(handle_);
  else
    (void)s->releaseHandle(&handle_);
  handle_ = nullptr;
}

// The service is checked before the release, so without one the old value survives. Once the old
// handle is released, a failed creation leaves the path with a null handle, not its former value.
void mzComPathC::assignText(const mzComStringC& text) {
  auto* s = service();
  if (!s) return;
  releaseHandle();
  if (s->createFromText(&text, &handle_) != 0) handle_ = nullptr;
}

mzComPathC& mzComPathC::operator=(const mzComPathC& other) {
  if (this == &other) return *this;
  auto* s = service();
  if (!s) return *this;
  if (auto second = service2(s)) {
    // Assigning in place needs a handle on both sides; this path then keeps its own handle and
    // only the content changes.
    if (handle_ && other.handle_ && second->assign(handle_, other.handle_) == 0) return *this;
  }
  // The text is fetched from other before assignText releases this path's handle.
  assignText(other.native());
  return *this;
}

// Takes over the handle without creating a new one. The self test matters: without it the path
// would release its own handle and end up null.
mzComPathC& mzComPathC::operator=(mzComPathC&& other) noexcept {
  if (this != &other) {
    releaseHandle();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool mzComPathC::exists() const {
  return askService([this](mzIPathService* s, uint8_t* out) { return s->exists(handle_, out); });
}

bool mzComPathC::isFile() const {
  return askService([this](mzIPathService* s, uint8_t* out) { return s->isFile(handle_, out); });
}

bool mzComPathC::isDirectory() const {
  return askService([this](mzIPathService* s, uint8_t* out) { return s->isDirectory(handle_, out); });
}

mzComStringC mzComPathC::native() const {
  return mzComServiceValue<mzComStringC>(
      service(), [this](mzIPathService* s, mzComStringC* out) { return s->text(handle_, out); });
}

mzComStringC mzComPathC::getExtension() const {
  return mzComServiceValue<mzComStringC>(
      service(), [this](mzIPathService* s, mzComStringC* out) { return s->extension(handle_, out); });
}

mzComStringC mzComPathC::getName() const {
  return mzComServiceValue<mzComStringC>(
      service(), [this](mzIPathService* s, mzComStringC* out) { return s->fileName(handle_, out); });
}

mzComStringC mzComPathC::getBaseName() const {
  return mzComServiceValue<mzComStringC>(
      service(), [this](mzIPathService* s, mzComStringC* out) { return s->baseName(handle_, out); });
}

// The service fills a whole path object here, not a bare handle; this path stays unchanged.
mzComPathC mzComPathC::append(const mzComStringC& part) const {
  return mzComServiceValue<mzComPathC>(
      service(), [&](mzIPathService* s, mzComPathC* out) { return s->append(handle_, &part, out); });
}

mzComPathC mzComPathC::getPath() const {
  return mzComServiceValue<mzComPathC>(
      service(), [this](mzIPathService* s, mzComPathC* out) { return s->folder(handle_, out); });
}

mzComPathC mzComPathC::normalized() const {
  return mzComServiceValue<mzComPathC>(
      service(), [this](mzIPathService* s, mzComPathC* out) { return s->normalized(handle_, out); });
}

void mzComPathC::setExtension(const mzComStringC& extension) {
  // A refused change leaves the path as it was.
  if (auto* s = service()) (void)s->setExtension(handle_, &extension);
}

bool mzComPathC::unlink() const {
  return askService([this](mzIPathService* s, uint8_t* out) { return s->unlinkFile(handle_, out); });
}

// Capturing target by reference is fine because askService runs the operation before it returns.
bool mzComPathC::copyTo(const mzComStringC& target) const {
  return askService([&](mzIPathService* s, uint8_t* out) { return s->copyFile(handle_, &target, out); });
}

bool mzComPathC::makeDirectory() const {
  return askService([this](mzIPathService* s, uint8_t* out) { return s->makeDirectory(handle_, out); });
}

void mzComPathC::setTempPath() {
  auto* s = service();
  if (!s) return;
  if (auto second = service2(s)) {
    // A refusal gives the empty path and does not fall through to the environment variables, which
    // serve only when the second interface is absent.
    if (second->setTempPath(handle_) != 0) *this = mzComPathC();
    return;
  }
  *this = mzComPathC();
  std::string value;
  // TMP wins over TEMP: with TMP unset and TEMP set to D:\t, the path becomes D:\t. With neither,
  // the path stays empty from the reset above.
  if (!mzProcessEnvValue("TMP", value) && !mzProcessEnvValue("TEMP", value)) return;
  // File names and the environment are in the local 8-bit form.
  *this = mzComPathC(mzComStringC::fromLocal8Bit(value.c_str()));
}

void mzComPathC::makeTempFileName(const mzComStringC& prefix, const mzComStringC& extension) {
  auto* s = service();
  if (!s) return;
  if (auto second = service2(s)) {
    if (second->makeTempFileName(handle_, &prefix, &extension) != 0) *this = mzComPathC();
    return;
  }
  mzComPathC folder;
  folder.setTempPath();
  const std::wstring wideFolder = folder.native().toStdWString();
  const std::wstring widePrefix = prefix.toStdWString();
  // The call only picks a name and creates no file. The name is allocated by the C runtime, so it
  // is freed here, after made has been built from it.
  wchar_t* name = _wtempnam(wideFolder.c_str(), widePrefix.c_str());
  // No unique name: the result is the empty path, never a name that was not made.
  if (!name) {
    *this = mzComPathC();
    return;
  }
  mzComPathC made(mzComStringC::fromWCharArray(name));
  std::free(name);
  made.setExtension(extension);
  *this = made;
}
