/*
 * Gives scriptable objects their identity, lifetime and class lookup. queryInterface answers with
 * the object itself or a fresh tear-off, or passes the request to the outer object; tear-offs send
 * their own queries back through getControllingObject, so every interface leads to one identity.
 * Casts and member searches walk the static descriptors depth first, a class before its bases. An
 * object starts bound to a thread, and setThreadSafe drops that binding for good.
 */
#include "QuilCore/loader/proxyobj/proxyObject.h"

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzThread.h"
#include "QuilCore/loader/mzComLog.h"

// The private part: owner, bound to the creator thread, the creator thread, the outer object.
class proxyObjectCPrivate : public PPrivateData<proxyObjectC> {
 public:
  explicit proxyObjectCPrivate(proxyObjectC* owner) : PPrivateData(owner) {}
  // Written under the proxy lock, read by every call without it.
  std::atomic<bool> bound{true};
  // Not changed after construction, so readers need only the atomic flag above and not the lock.
  mzThreadIdC creatorThread;
  mzComPtrC outer;
};

namespace {

// Compared by address, never by value: internal linkage gives each linked copy of this code a
// marker of its own.
const char moduleMarker = 0;

// The proxy layer's module-wide lock.
mzCriticalSectionC& proxyModuleLock() {
  static mzCriticalSectionC lock;
  return lock;
}

// Holds just the terminator. proxyFindMember reads the first entry without a null check on the
// table, so a class without members still needs one.
const proxyMemberDescS noMembers[] = {{nullptr, 0, 0, nullptr}};

void* identityCast(proxyObjectC* object) { return object; }

// A tear-off: its own count, a plain pointer to its owner, which it keeps alive while held.
template <class I, class Owner>
class mzComTearOffIfaceT : public I, public mzComRefObjectC {
 public:
  explicit mzComTearOffIfaceT(Owner* owner) noexcept : owner_(owner) {}
  virtual ~mzComTearOffIfaceT() = default;
  // Answered by the owner's outer object when it has one, else by the owner; never by the tear-off.
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    return owner_->getControllingObject()->queryInterface(iid, out);
  }
  unsigned addRef() override {
    // Each reference to the tear-off is also one on the owner: two calls here raise both counts by
    // two. Callers see the owner's count.
    const unsigned count = owner_->addRef();
    incrementRef();
    return count;
  }
  unsigned release() override {
    // May destroy the owner when this was the last reference, so owner_ must not be used after
    // this line.
    const unsigned count = owner_->release();
    if (decrementRef() == 0) delete this;
    return count;
  }

 protected:
  Owner* owner_;
};

}  // namespace

class mzINativePointerImplC final : public mzComTearOffIfaceT<mzIComNativePointer, proxyObjectC> {
 public:
  using mzComTearOffIfaceT::mzComTearOffIfaceT;
  unsigned getClassName(mzComStringC& out) override {
    out = owner_->className();
    return 0;
  }
  unsigned getNativePointer(const mzComStringC& className, const void* marker, void*& out) override {
    // A foreign marker is refused before out is touched. With the right marker, an unknown class
    // name sets out to null and answers 1.
    if (marker != proxyModuleMarker()) return 1;
    out = owner_->proxyCast(className);
    return out ? 0 : 1;
  }
};

// Forwards to the owner's virtual hooks, so a proxy class changes the behaviour by overriding
// those, not by replacing the tear-off.
class mzIComExternalConnectionImplC final
    : public mzComTearOffIfaceT<mzIComExternalConnection, proxyObjectC> {
 public:
  using mzComTearOffIfaceT::mzComTearOffIfaceT;
  unsigned addRemoteConnection(const mzIIDS& channel) override {
    return owner_->addRemoteConnection(channel);
  }
  unsigned releaseRemoteConnection(const mzIIDS& channel,
                                   mzIComExternalConnectionReleaseStateE state) override {
    return owner_->releaseRemoteConnection(channel, state);
  }
};

// Has to stay outside the unnamed namespace: proxyObjectC names this global class as a friend,
// which opens its protected getStickyThreadId.
class mzIThreadAffinityImplC final : public mzComTearOffIfaceT<mzIThreadAffinity, proxyObjectC> {
 public:
  using mzComTearOffIfaceT::mzComTearOffIfaceT;
  unsigned getStickyThreadId(int64_t* threadId) override {
    if (threadId) *threadId = owner_->getStickyThreadId();
    return 0;
  }
};

const void* proxyModuleMarker() { return &moduleMarker; }

// The root of the descriptor chains; its null bases end the recursion in castIn and
// proxyFindMember.
const proxyMemberDescListS proxyObjectC::descriptor = {
    "proxyObjectC", &identityCast, nullptr, noMembers, nullptr, 0, nullptr};

proxyObjectC::proxyObjectC() : d_(new proxyObjectCPrivate(this)) {}

// Delegating first makes d_ exist before setOuterObject writes to it.
proxyObjectC::proxyObjectC(mzIUnknown* outer) : proxyObjectC() { setOuterObject(outer); }

proxyObjectC::~proxyObjectC() { delete d_; }

// Call this before references are handed out. addRef and release go to whichever outer object is
// current, so a change in between would leave its count unbalanced.
void proxyObjectC::setOuterObject(mzIUnknown* outer) {
  mzComPtrC known;
  if (outer && outer->queryInterface(mzIUnknown::iid(), known) != 0) known.detach();
  d_->outer = std::move(known);
}

mzIUnknown* proxyObjectC::getControllingObject() {
  if (d_->outer.isValid()) return d_->outer.iface();
  return this;
}

// The four interfaces tested first are answered here even with an outer object, which therefore
// cannot replace them. Each request for a tear-off allocates a new one, so two of them for the
// same object differ in address; compare mzIUnknown instead. An unknown interface leaves out as it
// was.
unsigned proxyObjectC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (iid == mzIComNativePointer::iid()) {
    out = mzComPtrC(static_cast<mzIComNativePointer*>(new mzINativePointerImplC(this)));
  } else if (iid == mzIThreadAffinity::iid()) {
    out = mzComPtrC(static_cast<mzIThreadAffinity*>(new mzIThreadAffinityImplC(this)));
  } else if (iid == mzIComExternalConnection::iid()) {
    out = mzComPtrC(static_cast<mzIComExternalConnection*>(new mzIComExternalConnectionImplC(this)));
  } else if (iid == mzIDispatch::iid()) {
    out.attach(static_cast<mzIDispatch*>(this));
  } else if (d_->outer.isValid()) {
    // Also reached for mzIUnknown: with an outer object, the identity is the outer's.
    return d_->outer->queryInterface(iid, out);
  } else if (iid == mzIUnknown::iid()) {
    out.attach(static_cast<mzIDispatch*>(this));
  } else {
    return 1;
  }
  return 0;
}

unsigned proxyObjectC::addRef() {
  if (d_->outer.isValid()) d_->outer->addRef();
  return static_cast<unsigned>(incrementRef());
}

unsigned proxyObjectC::release() {
  if (d_->outer.isValid()) d_->outer->release();
  // Kept in a local because the object may be gone when the count is returned.
  const int32_t count = decrementRef();
  if (count == 0) delete this;
  return static_cast<unsigned>(count);
}

int64_t proxyObjectC::getStickyThreadId() {
  if (!d_->bound.load(std::memory_order_acquire)) return 0;
  // Narrowed to 32 bits and then sign-extended, so an id of 4000000000 comes out as -294967296.
  return static_cast<int64_t>(static_cast<int32_t>(d_->creatorThread.id()));
}

// The pointer leads into d_ and lives as long as the object. The binding may be dropped right
// after the return, so the answer is a snapshot.
const mzThreadIdC* proxyObjectC::boundThread() const {
  return d_->bound.load(std::memory_order_acquire) ? &d_->creatorThread : nullptr;
}

void proxyObjectC::setThreadSafe() {
  mzCriticalSectionLockC guard(proxyModuleLock());
  // The release store pairs with the acquire loads in getStickyThreadId and boundThread.
  d_->bound.store(false, std::memory_order_release);
}

const proxyMemberDescListS* proxyObjectC::getProxyTypeInfo() const { return &descriptor; }

mzComStringC proxyObjectC::className() const { return mzComStringC(getProxyTypeInfo()->name); }

namespace {

// The name is compared in place: a cast is asked for every search and result, and a copy of
// the name per call would cost more than the walk.
void* castIn(const proxyMemberDescListS* d, proxyObjectC* object, std::string_view name) {
  if (!d) return nullptr;
  // Whole names are compared, so "proxyObject" does not find "proxyObjectC". The matching
  // descriptor's own cast adjusts the pointer to its class.
  if (d->name && name == d->name) return d->cast(object);
  if (d->bases)
    for (const proxyMemberDescListS* const* b = d->bases; *b; ++b)
      if (void* found = castIn(*b, object, name)) return found;
  return nullptr;
}

}  // namespace

void* proxyObjectC::proxyCast(const mzComStringC& className) const {
  // The temporary string lives until the full expression ends, so the view into it stays valid for
  // the whole walk.
  return castIn(getProxyTypeInfo(), const_cast<proxyObjectC*>(this), className.toStdString());
}

bool proxyObjectC::inheritsFrom(const char* className) const {
  // Null is answered first, since a string_view must not be built from a null pointer.
  return className && castIn(getProxyTypeInfo(), const_cast<proxyObjectC*>(this), className) != nullptr;
}

unsigned proxyObjectC::addRemoteConnection(const mzIIDS& channel) {
  mzComProxyObjLog.entry(10000, __PRETTY_FUNCTION__, [&] {
    return mzComStringC("called on %1 for channel %2").arg(className()).arg(channel.toComString());
  });
  return 0;
}

// Normal and last releases are treated alike, and nothing is matched against addRemoteConnection.
unsigned proxyObjectC::releaseRemoteConnection(const mzIIDS& channel, mzIComExternalConnectionReleaseStateE) {
  mzComProxyObjLog.entry(10000, __PRETTY_FUNCTION__, [&] {
    return mzComStringC("called on %1 for channel %2").arg(className()).arg(channel.toComString());
  });
  return 0;
}

namespace {

bool sameNameNoCase(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  // The loop stops at the shorter name's end: "get" against "getX" leaves 0 against 'X' and is
  // unequal.
  return *a == *b;
}

}  // namespace

// start must point into this descriptor's own table and is itself tested, so pass the last hit
// plus one to find the next overload. The bases are searched from the top of their tables.
const proxyMemberDescS* proxyFindMember(const proxyMemberDescListS* descriptor, const char* name,
                                        uint32_t kindMask, bool withBases, const proxyMemberDescS* start) {
  if (!descriptor) return nullptr;
  for (const proxyMemberDescS* e = start ? start : descriptor->members; e->invoker; ++e)
    if ((e->kind & kindMask) != 0 && sameNameNoCase(e->name, name)) return e;
  if (withBases && descriptor->bases)
    for (const proxyMemberDescListS* const* b = descriptor->bases; *b; ++b)
      if (const proxyMemberDescS* found = proxyFindMember(*b, name, kindMask, true)) return found;
  return nullptr;
}

bool proxyNameEqualsNoCase(const char* a, const char* b) { return sameNameNoCase(a, b); }

// Stores the controlling object, so a receiver of the variant sees the outer object where there is
// one.
mzComVariantC::mzComVariantC(proxyObjectC* object)
    : mzComVariantC(object ? object->getControllingObject() : nullptr) {}

// The explicit temporary selects the variant assignment; assigning the bare pointer would call
// this operator again.
mzComVariantC& mzComVariantC::operator=(proxyObjectC* object) { return *this = mzComVariantC(object); }
