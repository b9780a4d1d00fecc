// The link's objects as the module carries them, in the test program: the description for the
// build's release year and for another, and the application proxy "myAppProxy" created by name
// from the program's factory and called through its dispatch interface, also beside a module of
// another link with a "myAppProxy" of its own.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "myAppProxy.h"
#include "quilcore/quilcoreLogControl.h"
#include "solidworks/buildsw3dPattern.h"
#include "solidworks/natCheckout.h"
#include "solidworks/swReleaseYear.h"
#include "swlink.h"
#include "swlinkTestSupport.h"

namespace {

// The release year put back after each test.
class swlinkYearTest : public translatorHostTest {
 protected:
  void SetUp() override {
    translatorHostTest::SetUp();
    attachTestProgram();
  }
  void TearDown() override {
    swlink::setReleaseYear(2012);
    swlink::set2007Build(false);
    translatorHostTest::TearDown();
  }
};

TEST_F(swlinkYearTest, TheBuildsYearIs2012AndNot2007AndBothReadingsFollowWhatATestSets) {
  EXPECT_EQ(swlink::releaseYear(), 2012);
  EXPECT_EQ(metaops::utf8(swlink::releaseYearText()), "2012");
  EXPECT_FALSE(swlink::is2007Build());
  EXPECT_FALSE(swMeta3dPatternC::is2007Form());
  EXPECT_FALSE(swcom::linkIs2007());
  EXPECT_FALSE(swCheckoutC::is2007Form());
  swlink::setReleaseYear(2007);
  swlink::set2007Build(true);
  EXPECT_EQ(metaops::utf8(swlink::releaseYearText()), "2007");
  EXPECT_TRUE(swlink::is2007Build());
  // the model builders read the same year
  EXPECT_EQ(swcom::linkReleaseYear(), 2007);
  EXPECT_TRUE(swcom::linkIs2007());
  swlink::setReleaseYear(2009);
  EXPECT_EQ(swcom::linkReleaseYear(), 2009);
  // The pattern builder's sketch-driven form follows the flag.
  EXPECT_TRUE(swMeta3dPatternC::is2007Form());
  // So does the native check-out's document opening.
  EXPECT_TRUE(swCheckoutC::is2007Form());
}

TEST_F(swlinkYearTest, TheDescriptionOfEachYearEqualsItsExpectedOne) {
  metaFixtureC fixture(swlinkData, "caps.psx");
  struct caseS {
    int year;
    const char* expected;
  };
  const caseS cases[] = {{2012, "CAPS"}, {2009, "CAPS2009"}, {2012, "CAPS"}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.year);
    swlink::setReleaseYear(c.year);
    const metaObjectC description(swlink::describePlugin("Sep 25 2011:03:47:57"), true);
    EXPECT_EQ(maskStamp(description.getThis()), "Sep 25 2011:03:47:57");
    EXPECT_TRUE(sameTree(description.getThis(), fixture.expected(c.expected)));
  }
}

// A member of the object called by name through its dispatch interface; its answer as text.
std::string answerOf(const mzComPtrT<mzIDispatch>& object, const char* member, unsigned flags) {
  mzComVariantC result;
  const int32_t status =
      callDispatchI(object, mzComStringC(member), flags, mzComVariantArrayC(), &result, nullptr);
  return status == 0 ? metaops::utf8(result.toString()) : "status " + std::to_string(status);
}

TEST_F(swlinkYearTest, MyAppProxyCreatedByNameAnswersTheNameTheYearAndFoo) {
  mzComPtrC created(proxyFactoryC::instance()->createObject("myAppProxy"));
  ASSERT_TRUE(created.isValid());
  const mzComPtrT<mzIDispatch> proxy(created);
  ASSERT_TRUE(proxy.isValid());
  struct caseS {
    int year;
    const char* member;
    unsigned flags;
    const char* answer;
  };
  const caseS cases[] = {
      {2012, "CadName", mzDispatchPropertyGet, "Solidworks"},
      {2012, "CadVersion", mzDispatchPropertyGet, "2012"},
      {2012, "Foo", mzDispatchMethod, "42"},
      {2009, "CadVersion", mzDispatchPropertyGet, "2009"},
      {2009, "CadName", mzDispatchPropertyGet, "Solidworks"},
  };
  for (const caseS& c : cases) {
    swlink::setReleaseYear(c.year);
    EXPECT_EQ(answerOf(proxy, c.member, c.flags), c.answer) << c.year << " " << c.member;
  }
}

TEST_F(swlinkYearTest, TheFactoryKnowsMyAppProxyWithoutAliasOnTheApplicationProxy) {
  const proxyMemberDescListS* found = proxyFactoryC::instance()->findClass("myAppProxy");
  ASSERT_EQ(found, &myAppProxy::descriptor);
  EXPECT_STREQ(found->name, "myAppProxy");
  EXPECT_EQ(found->alias, nullptr) << "the engine never lists it";
  EXPECT_TRUE(proxyFactoryC::instance()->canCreate("myAppProxy"));
  EXPECT_STREQ(found->members[0].name, "Foo");
  EXPECT_EQ(found->members[1].name, nullptr);
  EXPECT_EQ(found->bases[0], &QuilCadComm::cadApplicationProxyC::descriptor);
  EXPECT_EQ(found->bases[1], nullptr);
}

TEST_F(swlinkYearTest, BesideAnotherModulesMyAppProxyEachFactoryAnswersItsOwn) {
  void* other = dlopen(SWLINK_OTHER_PROXY_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(other, nullptr) << dlerror();
  using firstBaseF = const char* (*)(const char*);
  auto firstBaseOf = reinterpret_cast<firstBaseF>(dlsym(other, "otherModuleFirstBaseOf"));
  ASSERT_NE(firstBaseOf, nullptr);
  EXPECT_STREQ(firstBaseOf("myAppProxy"), "proxyObjectC") << "the other module's own class";
  EXPECT_EQ(proxyFactoryC::instance()->findClass("myAppProxy"), &myAppProxy::descriptor)
      << "the link's own, after the other module registered its class";
  mzComPtrC created(proxyFactoryC::instance()->createObject("myAppProxy"));
  const mzComPtrT<mzIDispatch> proxy(created);
  EXPECT_EQ(answerOf(proxy, "CadName", mzDispatchPropertyGet), "Solidworks");
  dlclose(other);
}

// The log of the program's core, with traces and messages, in a file of the test's own.
class swlinkTraceTest : public swlinkYearTest {
 protected:
  void SetUp() override {
    swlinkYearTest::SetUp();
    void* slot = nullptr;
    ASSERT_TRUE(getCoreProcAddress("quilcoreLogControl", &slot));
    control_ = reinterpret_cast<quilcoreLogControlF>(slot)();
    log_ = std::string(QUIL_TEST_BIN_DIR) + "/proxy-trace-" + std::to_string(getpid()) + ".log";
    std::remove(log_.c_str());
    ASSERT_TRUE(control_->setOutputFile(log_.c_str()));
    control_->setTracing(true);
    control_->setMessages(true);
  }
  void TearDown() override {
    if (control_) control_->reset();
    std::remove(log_.c_str());
    swlinkYearTest::TearDown();
  }
  // Of the log's lines that end in one of the texts, those texts in order.
  std::vector<std::string> linesWith(const std::vector<std::string>& texts) const {
    std::vector<std::string> found;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
      for (const std::string& text : texts)
        if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
          found.push_back(text);
    return found;
  }
  const quilcoreLogControlS* control_ = nullptr;
  std::string log_;
};

TEST_F(swlinkTraceTest, TheProxysDestructorTracesItsNameBeforeTheBaseGoes) {
  {
    mzComPtrC created(proxyFactoryC::instance()->createObject("myAppProxy"));
    ASSERT_TRUE(created.isValid());
    EXPECT_TRUE(linesWith({"~myAppProxy()"}).empty());
  }
  EXPECT_EQ(linesWith({"~myAppProxy()", "DONE CADAPPLICATIONPROXYC"}),
            (std::vector<std::string>{"~myAppProxy()", "DONE CADAPPLICATIONPROXYC"}));
}

}  // namespace
