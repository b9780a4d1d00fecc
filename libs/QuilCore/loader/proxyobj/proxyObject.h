// The base of every object that scripts and the catalog call by member name. A proxy class
// describes itself with a static descriptor (proxyMemberDesc.h, declared with proxyDeclare.h);
// proxyObjectC does the call by name, casts by class name and hands out three tear-offs.
#pragma once

#include <cstdint>

#include "QuilCore/loader/PPrivateData.h"
#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzIDispatch.h"
#include "QuilCore/loader/proxyobj/proxyMemberDesc.h"
#include "quilcore/mzIThreadAffinity.h"

enum mzIComExternalConnectionReleaseStateE : int32_t {
  mzIComExternalConnectionReleaseNormal = 0,
  mzIComExternalConnectionReleaseLast = 1,
};

class mzIComNativePointer : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComNativePointer"};
    return id;
  }
  virtual unsigned getClassName(mzComStringC& out) = 0;
  // out = the object seen as the named class when moduleMarker is this library's marker.
  virtual unsigned getNativePointer(const mzComStringC& className, const void* moduleMarker, void*& out) = 0;
  virtual ~mzIComNativePointer() = default;
};

class mzIComExternalConnection : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComExternalConnection"};
    return id;
  }
  virtual unsigned addRemoteConnection(const mzIIDS& channel) = 0;
  virtual unsigned releaseRemoteConnection(const mzIIDS& channel,
                                           mzIComExternalConnectionReleaseStateE state) = 0;
  virtual ~mzIComExternalConnection() = default;
};

// The marker of this library's copy of the base library (native pointers never cross it).
const void* proxyModuleMarker();

class proxyObjectCPrivate;
class mzThreadIdC;

class proxyObjectC : public mzIDispatch, public mzComRefObjectC {
 public:
  proxyObjectC();
  // The outer object's mzIUnknown is kept (null: none).
  explicit proxyObjectC(mzIUnknown* outer);
  proxyObjectC(const proxyObjectC&) = delete;
  proxyObjectC& operator=(const proxyObjectC&) = delete;

  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override;
  unsigned release() override;
  // The call by name: 0 success, 1 the member raised an error, 4 no member matched or no
  // candidate took the arguments. Never throws; on failure result is cleared and, unless the
  // call was quiet (and no member raised an error), exception holds the report.
  [[nodiscard]] unsigned invokeByName(const mzComStringC& name, unsigned flags,
                                      const mzComVariantArrayC& arguments, mzComVariantC& result,
                                      mzComPtrT<mzIException>& exception) override;

 protected:
  // The creator thread's id, or 0 once the object is thread-safe.
  virtual int64_t getStickyThreadId();

 public:
  // This object seen as the named class (case-sensitive), or null.
  virtual void* proxyCast(const mzComStringC& className) const;
  virtual const proxyMemberDescListS* getProxyTypeInfo() const;
  // The name callers of the proxy classes use for getProxyTypeInfo.
  const proxyMemberDescListS* getProxyClassInfo() const { return getProxyTypeInfo(); }
  virtual ~proxyObjectC();
  // Hooks of the engine's connections; log at 10000 and answer 0.
  virtual unsigned addRemoteConnection(const mzIIDS& channel);
  virtual unsigned releaseRemoteConnection(const mzIIDS& channel,
                                           mzIComExternalConnectionReleaseStateE state);

  // The outer object (null: none), as the constructor takes it.
  void setOuterObject(mzIUnknown* outer);
  // The outer object when set, else this object.
  mzIUnknown* getControllingObject();
  // The class name of the descriptor.
  mzComStringC className() const;
  // From now on calls are never marshalled and getStickyThreadId answers 0.
  void setThreadSafe();
  // The descriptor or one of its bases has exactly this name.
  bool inheritsFrom(const char* className) const;

  static const proxyMemberDescListS descriptor;

 private:
  friend class mzIThreadAffinityImplC;
  // The creator thread while the object is bound to it, else null.
  const mzThreadIdC* boundThread() const;
  // The thread check of invokeByName: true when the call belongs to another thread and was
  // carried over to it (or failed to be), with its status in status.
  [[nodiscard]] bool marshalToOwner(const mzComStringC& name, unsigned flags,
                                    const mzComVariantArrayC& arguments, mzComVariantC& result,
                                    mzComPtrT<mzIException>& exception, unsigned& status);
  proxyObjectCPrivate* d_;
};

// A member of the descriptor chain: the first entry from start (or the table's first) with a
// kind bit of kindMask and the name (ASCII case-insensitive); withBases continues in the bases.
const proxyMemberDescS* proxyFindMember(const proxyMemberDescListS* descriptor, const char* name,
                                        uint32_t kindMask, bool withBases,
                                        const proxyMemberDescS* start = nullptr);
// The name the call by name is known by for proxyFindMember.
inline const proxyMemberDescS* proxyFindMethod(const proxyMemberDescListS* descriptor, const char* name,
                                               uint32_t kindMask, bool withBases,
                                               const proxyMemberDescS* start = nullptr) {
  return proxyFindMember(descriptor, name, kindMask, withBases, start);
}
// ASCII case-insensitive equality; null counts as the empty text.
bool proxyNameEqualsNoCase(const char* a, const char* b);
