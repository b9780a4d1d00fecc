// The link's application proxy "myAppProxy" with the module's registrations as the module carries
// them (the test program's factory), and beside a module of the test with a "myAppProxy" of its
// own: each module's factory answers its own class.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "myAppProxy.h"
#include "selinkTestSupport.h"

namespace {

class selinkProxiesTest : public solidEdgeApplicationTest {
 protected:
  void SetUp() override {
    solidEdgeApplicationTest::SetUp();
    attachTestProgram();
  }
};

TEST_F(selinkProxiesTest, TheFactoryKnowsBothClassesUnderTheirNamesWithoutAlias) {
  // Pairs a name with the static descriptor that the class itself exposes, so the lookup is
  // checked by address and not just by matching contents.
  struct caseS {
    const char* name;
    const proxyMemberDescListS* descriptor;
  };
  const caseS cases[] = {
      {"SolidEdgeBaseProxyC", &SolidEdgeBaseProxyC::descriptor},
      {"myAppProxy", &myAppProxy::descriptor},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const proxyMemberDescListS* found = proxyFactoryC::instance()->findClass(c.name);
    // Stops the test on a missing or foreign descriptor, because the following lines dereference
    // the found pointer.
    ASSERT_EQ(found, c.descriptor);
    EXPECT_STREQ(found->name, c.name);
    EXPECT_EQ(found->alias, nullptr);
    EXPECT_EQ(found->create, nullptr);
    EXPECT_FALSE(proxyFactoryC::instance()->canCreate(c.name));
    EXPECT_EQ(found->members[0].name, nullptr) << "no members of its own";
    // The base is the CAD application proxy's descriptor and nothing else.
    EXPECT_EQ(found->bases[0], &QuilCadComm::cadApplicationProxyC::descriptor);
    // The base list ends at a null entry, so a null in slot 1 proves that slot 0 is the sole base.
    EXPECT_EQ(found->bases[1], nullptr);
  }
}

TEST_F(selinkProxiesTest, TheApplicationProxyAnswersItsDescriptorAndTheSolidEdgeMembers) {
  auto* proxy = new myAppProxy(nullptr);
  // Holds the controlling object until the test ends, since the raw proxy pointer is still used
  // below.
  const mzComPtrC held(proxy->getControllingObject());
  EXPECT_EQ(proxy->getProxyTypeInfo(), &myAppProxy::descriptor);
  // Compared as void pointers, so a cast that shifted the address to a base subobject would fail
  // here.
  EXPECT_EQ(myAppProxy::descriptor.cast(proxy), static_cast<void*>(proxy)) << "the object unchanged";
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
  ASSERT_EQ(proxy->invokeByName(mzComStringC("CadName"), mzDispatchPropertyGet, mzComVariantArrayC(), result,
                                exception),
            0u);
  EXPECT_EQ(result.toString().toStdString(), "solidedge");
}

TEST_F(selinkProxiesTest, BesideAnotherModulesMyAppProxyEachFactoryAnswersItsOwn) {
  // RTLD_LOCAL keeps the other module's symbols out of the global lookup scope, so the two classes
  // named myAppProxy stay apart; RTLD_NOW makes unresolved symbols fail here, where dlerror can
  // report them.
  void* other = dlopen(QUIL_TEST_BIN_DIR "/selinkOtherProxy.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(other, nullptr) << dlerror();
  using firstBaseF = const char* (*)(const char*);
  auto firstBaseOf = reinterpret_cast<firstBaseF>(dlsym(other, "otherModuleFirstBaseOf"));
  ASSERT_NE(firstBaseOf, nullptr);
  ASSERT_NE(firstBaseOf("myAppProxy"), nullptr) << "registered in the other module's factory";
  // This base tells the two classes apart: the link's myAppProxy has cadApplicationProxyC first.
  EXPECT_STREQ(firstBaseOf("myAppProxy"), "proxyObjectC");
  EXPECT_EQ(firstBaseOf("SolidEdgeBaseProxyC"), nullptr) << "the link's classes are not there";
  EXPECT_EQ(proxyFactoryC::instance()->findClass("myAppProxy"), &myAppProxy::descriptor)
      << "the link's own, after the other module registered its class";
  // Comes last because firstBaseOf points into the module's code.
  dlclose(other);
}

}  // namespace
