// A module of the tests with a proxy class "myAppProxy" of its own (another base): it registers
// the class with its own factory when it attaches to the engine, and answers what its factory
// holds under a name.
#include <cstdlib>

#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "QuilCore/loader/proxyobj/proxyObject.h"

namespace {

class otherAppProxy : public proxyObjectC {
 public:
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
  static const proxyMemberDescListS descriptor;
};

constexpr auto otherMembers = proxyMemberTable<otherAppProxy>();

}  // namespace

const proxyMemberDescListS otherAppProxy::descriptor =
    proxyDescribe<otherAppProxy, proxyObjectC>("myAppProxy", otherMembers);

namespace {

proxyAutoRegisterT<otherAppProxy> registration;

void runCleanups() { mzRunGlobalCleanupFor(reinterpret_cast<const void*>(&runCleanups)); }

const int attached = [] {
  mzComPtrT<mzIComEngine> engine;
  (void)mzComGetEngine(engine);
  (void)std::atexit(&runCleanups);
  return 0;
}();

}  // namespace

// The name of the first base of the class registered under name in this module's factory, or null
// when the factory has no such class.
extern "C" __attribute__((visibility("default"))) const char* otherModuleFirstBaseOf(const char* name) {
  const proxyMemberDescListS* found = proxyFactoryC::instance()->findClass(name);
  return found && found->bases[0] ? found->bases[0]->name : nullptr;
}
