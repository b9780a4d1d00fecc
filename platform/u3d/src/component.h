// The base of every component of the core library: it counts references, answers queries and
// journals its calls. Components that need no view of the scene's objects (the write manager,
// the file write buffer) are built on this alone.
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>

#include "coreState.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXUnknown.h"

namespace u3dcore {

inline constexpr int noPalette = -1;

// What every component of the core is, whatever interface it is reached through.
class objectC {
 public:
  objectC() { ++liveComponents(); }
  objectC(const objectC&) = delete;
  objectC& operator=(const objectC&) = delete;
  virtual ~objectC() { --liveComponents(); }

  // The class name of journals and dumps ("IFXView").
  virtual const char* className() const = 0;
  // The palette kind the component goes into, or noPalette.
  virtual int paletteKind() const { return noPalette; }
  virtual IFXUnknown* unknown() = 0;
  // QueryInterface without a journal line, for the core's own calls.
  virtual IFXRESULT query(IFXREFIID id, void** object) = 0;

  // Serial of the scene graph it belongs to (0: none yet).
  uint64_t scene = 0;
};

// The core's component behind the unknown, or null for a component of someone else.
objectC* coreObject(IFXUnknown* unknown);

// Reference counting and queries for a component reached through Interface and its bases (one
// chain of single inheritance, so every interface of the chain has the component's address).
template <class Interface>
class componentT : public Interface, public objectC {
 public:
  IFXRESULT QueryInterface(IFXREFIID id, void** object) override {
    return journaled(std::string(className()) + "::QueryInterface", identifierName(id),
                     [&](std::string&) { return query(id, object); });
  }
  IFXRESULT query(IFXREFIID id, void** object) override {
    if (!object) return IFX_E_INVALID_POINTER;
    *object = nullptr;
    if (!(id == IID_IFXUnknown) && !answers(id)) return IFX_E_UNSUPPORTED;
    AddRef();
    *object = static_cast<Interface*>(this);
    return IFX_OK;
  }
  U32 AddRef() override { return ++references_; }
  U32 Release() override {
    const U32 left = --references_;
    if (left == 0) delete this;
    return left;
  }
  IFXUnknown* unknown() override { return this; }

 protected:
  // The interface identifiers the component answers beside IID_IFXUnknown.
  virtual bool answers(IFXREFIID id) const = 0;
  static bool among(IFXREFIID id, std::initializer_list<const IFXIID*> ids) {
    for (const IFXIID* known : ids) {
      if (*known == id) return true;
    }
    return false;
  }
  // A journaled call of the component: "Class::operation(arguments)".
  IFXRESULT call(const char* operation, const std::string& arguments,
                 const std::function<IFXRESULT(std::string&)>& body) {
    return journaled(std::string(className()) + "::" + operation, arguments, body);
  }

 private:
  std::atomic<U32> references_{1};
};

}  // namespace u3dcore
