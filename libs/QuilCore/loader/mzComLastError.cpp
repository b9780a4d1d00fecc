#include "QuilCore/loader/mzComLastError.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzModuleWide.h"
#include "QuilCadSystem/mzThread.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComString.h"

namespace {

// One thread's slot and the identity of the thread that owns it.
struct lastErrorRecordS {
  mzComPtrT<mzIException> error;
  mzThreadIdC owner;
};

// Serial numbers of store instances, so that a thread's cached record of an earlier store (the
// library's cleanups ran and a later use created a new store) is never used.
std::atomic<uint64_t> lastStoreSerial{0};

// The calling thread's record and the serial of the store it belongs to. Plain pointers: a
// thread-local with a destructor would keep the library from ever being unloaded.
constinit thread_local lastErrorRecordS* threadRecord = nullptr;
constinit thread_local uint64_t threadRecordSerial = 0;

class lastErrorStoreC {
 public:
  // Released before the engine (-30000) and the core library (-100000) go: the errors held may
  // be objects of those libraries.
  static constexpr int32_t cleanupPriority = -20000;

  lastErrorStoreC() : serial_(lastStoreSerial.fetch_add(1) + 1) {}
  ~lastErrorStoreC() {
    for (auto& entry : records_) delete entry.second;
  }
  lastErrorStoreC(const lastErrorStoreC&) = delete;
  lastErrorStoreC& operator=(const lastErrorStoreC&) = delete;

  uint64_t serial() const { return serial_; }

  // The record of the calling thread, which has none cached for this store.
  lastErrorRecordS* recordOfCallingThread() {
    const DWORD id = GetCurrentThreadId();
    std::vector<lastErrorRecordS*> ended;
    lastErrorRecordS* record = nullptr;
    bool takenOver = false;
    {
      mzCriticalSectionLockC guard(lock_);
      auto found = records_.find(id);
      if (found != records_.end()) {
        // The id of a thread that ended before its record was purged: the record now belongs
        // to this thread, without the ended thread's error.
        record = found->second;
        record->owner.setCurrent();
        takenOver = true;
      } else {
        takeEnded(ended);
        record = new lastErrorRecordS;
        records_.emplace(id, record);
      }
    }
    // Errors are released outside the lock: a release may run an exception's destructor.
    if (takenOver) record->error.detach();
    freeRecords(ended);
    return record;
  }

  // Empties every slot and frees the records of ended threads.
  void empty() {
    std::vector<mzComPtrT<mzIException>> errors;
    std::vector<lastErrorRecordS*> ended;
    {
      mzCriticalSectionLockC guard(lock_);
      takeEnded(ended);
      errors.reserve(records_.size());
      // Each slot is taken by a compare-and-swap, so an owner assigning its slot meanwhile loses
      // nothing and releases nothing twice.
      for (auto& entry : records_) errors.push_back(std::move(entry.second->error));
    }
    // Released outside the lock: a release may run an exception's destructor, which may call
    // back into the store.
    errors.clear();
    freeRecords(ended);
  }

 private:
  // Under the lock: removes the records of threads that have ended and hands them over.
  void takeEnded(std::vector<lastErrorRecordS*>& ended) {
    for (auto it = records_.begin(); it != records_.end();) {
      if (!it->second->owner.isRunning()) {
        ended.push_back(it->second);
        it = records_.erase(it);
      } else {
        ++it;
      }
    }
  }
  static void freeRecords(std::vector<lastErrorRecordS*>& records) {
    for (lastErrorRecordS* record : records) delete record;
    records.clear();
  }

  const uint64_t serial_;
  mzCriticalSectionC lock_;
  std::unordered_map<DWORD, lastErrorRecordS*> records_;
};

using lastErrorStoreT = mzModuleWideT<lastErrorStoreC, lastErrorStoreC::cleanupPriority>;

// The global object that empties the store at server done.
clearLastErrorC clearLastError;

}  // namespace

mzComPtrT<mzIException>* mzComGetLastErrorSlot() {
  lastErrorStoreC* store = lastErrorStoreT::instance();
  if (threadRecord == nullptr || threadRecordSerial != store->serial()) {
    threadRecord = store->recordOfCallingThread();
    threadRecordSerial = store->serial();
  }
  return &threadRecord->error;
}

mzComPtrT<mzIException> mzComGetLastError() { return *mzComGetLastErrorSlot(); }

bool mzComGetLastErrorText(mzComStringC& out) {
  out = mzComStringC();
  const mzComPtrT<mzIException> error = mzComGetLastError();
  if (!error.isValid()) return false;
  out = mzComExceptionText(error.iface(), mzComStringC("\n"));
  return !out.isEmpty();
}

void mzComEmptyLastErrorStore() {
  if (lastErrorStoreC* store = lastErrorStoreT::existing()) store->empty();
}

int clearLastErrorC::serverDone() {
  mzComEmptyLastErrorStore();
  return 0;
}
