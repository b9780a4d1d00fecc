// An owning pointer that is also a server-state listener (priority 0): a global or long-lived
// pointer lets go of its host object when the engine stops, before the engine is gone.
#pragma once

#include "QuilCore/loader/mzComServerState.h"

namespace QuilCadComm {

// T is an owning pointer type of the component runtime (mzIDispatchC). The listener part links
// into the library's listener list at construction and unlinks at destruction; server done
// releases the held pointer, so a later use finds it empty. One thread uses a pointer at a time;
// the held pointer is swapped atomically, so server done on the engine's thread is safe.
template <class T>
class mzComApiPtrT : public mzComServerStateEventC {
 public:
  mzComApiPtrT() : mzComServerStateEventC(0) { init(); }
  explicit mzComApiPtrT(const T& object) : mzComServerStateEventC(0), object_(object) { init(); }
  // The listener part as mzComServerStateEventC copies it (priority and relinking), then the
  // pointer.
  mzComApiPtrT(const mzComApiPtrT& other) : mzComServerStateEventC(other), object_(other.object_) { init(); }
  mzComApiPtrT& operator=(const mzComApiPtrT& other) {
    if (this != &other) {
      mzComServerStateEventC::operator=(other);
      object_ = other.object_;
    }
    return *this;
  }
  // Replaces the held pointer only.
  mzComApiPtrT& operator=(const T& object) {
    object_ = object;
    return *this;
  }
  // Releases the held pointer; the base then unlinks the listener.
  ~mzComApiPtrT() override { object_.detach(); }

  bool isValid() const { return object_.isValid(); }
  // The held pointer; valid while this object lives.
  T& get() { return object_; }
  const T& get() const { return object_; }
  T* operator->() { return &object_; }
  const T* operator->() const { return &object_; }

  int serverInit() override { return 0; }
  int serverDone() override {
    object_.detach();
    return 0;
  }

 private:
  T object_;
};

}  // namespace QuilCadComm
