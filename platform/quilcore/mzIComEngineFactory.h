// The engine's class registry: class objects by class id, class factories (registered under the
// class id "mzIClassFactory" and asked for their classes through enumClasses), and creation of
// objects by class id.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

// A snapshot of objects handed out by the engine (enumClassObjects).
class mzIComCollection : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComCollection"};
    return id;
  }
  [[nodiscard]] virtual unsigned getCount(uint32_t* count) = 0;
  // The item queried for the interface the collection was made for; out stays empty (and the
  // status is not 0) when the item does not answer it or the index is out of range.
  [[nodiscard]] virtual unsigned getItem(uint32_t index, mzComPtrC& out) = 0;
};

class mzIComEngineFactory : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComEngineFactory"};
    return id;
  }

  // Keeps one reference to the object until revoked; *cookie (never 0) names the registration.
  // An object registered under "mzIClassFactory" must answer mzIClassFactory; its classes
  // become creatable.
  [[nodiscard]] virtual unsigned registerClassObject(const mzIIDS& classId, mzIUnknown* object,
                                                     uint32_t flags, uint32_t* cookie) = 0;
  // Releases the registration; 1 for an unknown cookie.
  [[nodiscard]] virtual unsigned revokeClassObject(uint32_t cookie) = 0;
  // A new object of the class (as mzIUnknown, one reference for the caller) into out; 1 when no
  // class of that id is known, otherwise the status of the class's factory.
  [[nodiscard]] virtual unsigned createObject(uint32_t context, const mzIIDS& classId, mzComPtrC& out) = 0;
  // The class objects registered under classId, each asked for iid, as an mzIComCollection.
  [[nodiscard]] virtual unsigned enumClassObjects(const mzIIDS& classId, uint32_t flags, const mzIIDS& iid,
                                                  mzComPtrC& collection) = 0;
};
