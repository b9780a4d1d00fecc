/*
 * Maps lower-cased aliases and exact class names to descriptors, and creates objects from them for
 * the engine and for library callers. instance() builds the public object and, through its
 * constructor, the private part that holds all the state; it publishes the pointer and then starts
 * listening for server events. Registration and lookup meet in the two descriptor maps under one
 * lock, which is given up while CreateInstance and createObject run a create function. serverDone
 * drops the shared instances, revokes the registration, withdraws the pointer and gives back the
 * factory's own reference; the last release destroys the private part, which deletes the public
 * object.
 */
#include "QuilCore/loader/proxyobj/proxyFactory.h"

#include <cstring>
#include <map>
#include <utility>

#include "QuilCadSystem/mzAtomic.h"
#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCadSystem/mzModule.h"
#include "QuilCore/loader/PPrivateData.h"
#include "QuilCore/loader/defMZCOMWrapperNewT.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzIClassFactory.h"
#include "quilcore/mzIComClassReceiver.h"

namespace {

// The library's factory; null until the first instance() and again after a server done.
proxyFactoryC* volatile currentFactory = nullptr;

// Serialises the creation of the factory.
mzCriticalSectionC& factoryCreationLock() {
  static mzCriticalSectionC lock;
  return lock;
}

// Shifts only the bytes 'A' to 'Z', so 'Q' (16 places after 'A') becomes 'q', and other bytes stay
// as they are. Registration and lookup must both use this folding, or an alias would be stored
// under a key that no search forms.
std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Searches depth first through the null-terminated base arrays. The class itself counts as a
// match, and names are compared with their letter case.
bool descriptorInherits(const proxyMemberDescListS* d, const std::string& base) {
  if (d->name && base == d->name) return true;
  if (d->bases)
    for (const proxyMemberDescListS* const* b = d->bases; *b; ++b)
      if (descriptorInherits(*b, base)) return true;
  return false;
}

// out = object's mzIUnknown (empty for null).
void unknownOf(mzIUnknown* object, mzComPtrC& out) {
  // The query fills a local pointer first, so an object kept alive only by out stays alive until
  // the query is over.
  mzComPtrC unknown;
  if (object) (void)object->queryInterface(mzIUnknown::iid(), unknown);
  out = std::move(unknown);
}

}  // namespace

// The factory's state, its class factory part (counted; the factory holds one reference of its
// own until server done) and its server-state listener.
class proxyFactoryCPrivate final : public PPrivateData<proxyFactoryC>,
                                   public defMZCOMWrapperNewT<proxyFactoryCPrivate, mzIClassFactory>,
                                   public mzComServerStateEventC {
 public:
  using PPrivateData::operator new;
  using PPrivateData::operator delete;

  // Takes the reference that release() in serverDone gives back; without it the engine's last
  // release could destroy a factory still in use.
  explicit proxyFactoryCPrivate(proxyFactoryC* owner) : PPrivateData(owner), mzComServerStateEventC(100) {
    incrementRef();
  }
  // Ownership runs from the private part to the public one: ~proxyFactoryC does not delete d_, so
  // deleting the owner here does not come back to this destructor.
  ~proxyFactoryCPrivate() override {
    __atomic_store_n(&changeCounter, nullptr, __ATOMIC_RELEASE);
    forgetFactory();
    delete owner();
  }

  void startListening() { init(); }

  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    // Both ids get the same base pointer, so a caller that compares the two sees one object.
    if (!(iid == mzIUnknown::iid()) && !(iid == mzIClassFactory::iid())) return 1;
    out.attach(static_cast<mzIClassFactory*>(this));
    return 0;
  }

  [[nodiscard]] unsigned CreateInstance(uint32_t context, const mzIIDS& classId, mzComPtrC& out) override {
    if (context != 0 || !classId.isName()) return 1;
    // The text may fill its array with no terminator, so the length is bounded by the array size.
    const std::string key = asciiLower(std::string(classId.text, strnlen(classId.text, sizeof classId.text)));
    mzCriticalSectionLockC guard(lock);
    const auto found = aliases.find(key);
    if (found == aliases.end() || !found->second->create) return 1;
    const proxyMemberDescListS* d = found->second;
    // An unshared class gets a new object on each request. The lock is dropped first, so that a
    // create function may itself use the factory.
    if ((d->flags & proxyClassShared) == 0) {
      guard.unlock();
      mzComPtrC created(d->create());
      unknownOf(created.iface(), out);
      return 0;
    }
    if (const auto shared = instances.find(key); shared != instances.end()) {
      unknownOf(shared->second.iface(), out);
      return 0;
    }
    // Created outside the lock; when another thread stored an instance meanwhile, it wins.
    guard.unlock();
    mzComPtrC created(d->create());
    mzComPtrC made;
    unknownOf(created.iface(), made);
    guard.relock();
    if (const auto shared = instances.find(key); shared != instances.end()) {
      unknownOf(shared->second.iface(), out);
      return 0;
    }
    mzComPtrC dispatch;
    // The map keeps the mzIDispatch pointer, from which later requests ask mzIUnknown again; this
    // first caller gets the mzIUnknown already at hand.
    if (made.isValid()) (void)made->queryInterface(mzIDispatch::iid(), dispatch);
    instances[key] = std::move(dispatch);
    out = std::move(made);
    return 0;
  }

  // Remembers the engine's counter, which later registrations raise, and reports the aliases known
  // now. Both happen under one lock, so a class registered at the same time is either in this
  // report or counted afterwards. An empty receiver just replaces the counter.
  [[nodiscard]] unsigned enumClasses(const mzComPtrC& receiver, int32_t* counter) override {
    // The engine hands its receiver object itself.
    auto* target = static_cast<mzIComClassReceiver*>(receiver.iface());
    mzCriticalSectionLockC guard(lock);
    __atomic_store_n(&changeCounter, counter, __ATOMIC_RELEASE);
    if (!target) return 0;
    for (const auto& [alias, d] : aliases) {
      const std::wstring file = mzComModuleFileName(reinterpret_cast<const void*>(d->create), true);
      mzIIDS classId;
      classId.set(alias.c_str());
      (void)target->reportClass(this, classId, mzComStringC(file.c_str(), static_cast<int32_t>(file.size())));
    }
    return 0;
  }

  int serverInit() override {
    mzCriticalSectionLockC guard(lock);
    // A zero cookie means "not registered" and makes serverDone skip the revocation; a failed
    // registration does not fail the server init.
    if (mzComRegisterFactory(static_cast<mzIClassFactory*>(this), &cookie) != 0) cookie = 0;
    return 0;
  }

  // Ends the engine's use: the shared instances go, the registration is revoked, a later
  // instance() makes a new factory, and this one lives on only while the engine still holds a
  // reference to its class factory part.
  int serverDone() override {
    std::map<std::string, mzComPtrC> released;
    {
      mzCriticalSectionLockC guard(lock);
      released.swap(instances);
      released.clear();
      if (cookie != 0) (void)mzComRevokeFactory(std::exchange(cookie, 0));
    }
    forgetFactory();
    // Leaves the listener list before release(), which may destroy this object; no member may be
    // touched after that call.
    unlink();
    release();
    return 0;
  }

  // The caller must hold the lock. Each descriptor visited raises the counter once, so a class
  // with two plain bases raises it three times. A later descriptor with the same alias or name
  // replaces the earlier one.
  void registerLocked(const proxyMemberDescListS* d) {
    if (int32_t* counter = __atomic_load_n(&changeCounter, __ATOMIC_ACQUIRE)) mzAtomicAdd(counter, 1);
    if (d->alias) aliases[asciiLower(d->alias)] = d;
    if (d->name) classes[d->name] = d;
    if (d->bases)
      for (const proxyMemberDescListS* const* b = d->bases; *b; ++b) registerLocked(*b);
  }

  mutable mzCriticalSectionC lock;
  uint32_t cookie = 0;
  int32_t* changeCounter = nullptr;
  std::map<std::string, const proxyMemberDescListS*> classes;
  std::map<std::string, const proxyMemberDescListS*> aliases;
  std::map<std::string, mzComPtrC> instances;

 private:
  // The library's pointer stops naming this factory (a newer one stays).
  void forgetFactory() {
    proxyFactoryC* mine = owner();
    // Swaps in null only if the pointer still names this factory, so the second call, from the
    // destructor, cannot wipe out a successor created after serverDone.
    __atomic_compare_exchange_n(&currentFactory, &mine, nullptr, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
  }
};

proxyFactoryC::proxyFactoryC() : d_(new proxyFactoryCPrivate(this)) {}

proxyFactoryC::~proxyFactoryC() = default;

proxyFactoryC* proxyFactoryC::instance() {
  // The common case takes no lock. The second look under the lock catches a factory that another
  // thread made while this one waited.
  if (proxyFactoryC* f = __atomic_load_n(&currentFactory, __ATOMIC_ACQUIRE)) return f;
  proxyFactoryC* created = nullptr;
  {
    mzCriticalSectionLockC guard(factoryCreationLock());
    if (proxyFactoryC* f = __atomic_load_n(&currentFactory, __ATOMIC_ACQUIRE)) return f;
    created = new proxyFactoryC;
    __atomic_store_n(&currentFactory, created, __ATOMIC_RELEASE);
  }
  // Outside the creation lock: with the engine running this registers with the engine at once.
  created->d_->startListening();
  return created;
}

void proxyFactoryC::registerClass(const proxyMemberDescListS* descriptor) {
  if (!descriptor) return;
  // The maps keep the descriptor's address, not a copy, so it must outlive the factory.
  mzCriticalSectionLockC guard(d_->lock);
  d_->registerLocked(descriptor);
}

const proxyMemberDescListS* proxyFactoryC::findClass(const proxyClassNameC& name) const {
  mzCriticalSectionLockC guard(d_->lock);
  if (const auto a = d_->aliases.find(asciiLower(name.text())); a != d_->aliases.end()) return a->second;
  if (const auto c = d_->classes.find(name.text()); c != d_->classes.end()) return c->second;
  return nullptr;
}

bool proxyFactoryC::hasClass(const proxyClassNameC& name) const { return findClass(name) != nullptr; }

bool proxyFactoryC::canCreate(const proxyClassNameC& name) const {
  const proxyMemberDescListS* d = findClass(name);
  return d && d->create;
}

mzIUnknown* proxyFactoryC::createObject(const proxyClassNameC& name) const {
  // The create function runs after findClass has released the lock. Shared instances are not
  // consulted here, unlike in CreateInstance.
  const proxyMemberDescListS* d = findClass(name);
  return d && d->create ? d->create() : nullptr;
}

bool proxyFactoryC::inherits(const proxyClassNameC& name, const char* baseName) const {
  const proxyMemberDescListS* d = findClass(name);
  return d && baseName && descriptorInherits(d, baseName);
}

bool proxyFactoryC::classNameOfAlias(const mzComStringC& alias, mzComStringC& out) const {
  mzCriticalSectionLockC guard(d_->lock);
  const auto a = d_->aliases.find(asciiLower(alias.toStdString()));
  if (a == d_->aliases.end()) return false;
  out = mzComStringC(a->second->name);
  return true;
}

int32_t proxyFactoryC::forEachClass(proxyClassVisitorC& visitor) const {
  std::map<std::string, const proxyMemberDescListS*> copy;
  {
    mzCriticalSectionLockC guard(d_->lock);
    copy = d_->classes;
  }
  // Classes that the visitor registers go into the real map and are not visited in this round.
  for (const auto& [name, d] : copy) visitor.visit(d);
  return -1;
}
