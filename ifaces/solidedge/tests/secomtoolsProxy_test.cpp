// The Solid Edge application proxy as scripts see it: calls by name, the connector names going to
// their creators (the Insight and the Teamcenter connector), every other
// name answered as by the base proxy, its registration, its hold on the application object and its
// trace entries.
#include "secomtoolsProxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "cad/automation/automationObject.h"
#include "cadWinTestSupport.h"
#include "selinkTestSupport.h"

namespace {

using win32::automationObjectC;

mzComPtrC hold(proxyObjectC* proxy) { return mzComPtrC(proxy->getControllingObject()); }

// A call by name on the proxy with one text argument (none when argument is null): the result,
// which stays empty when the status is not 0.
mzComVariantC callByName(proxyObjectC* proxy, const char* name, unsigned flags,
                         const char* argument = nullptr) {
  mzComVariantArrayC arguments;
  if (argument) arguments.append(mzComVariantC(argument));
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
  EXPECT_EQ(proxy->invokeByName(mzComStringC(name), flags, arguments, result, exception), 0u) << name;
  return result;
}

class solidEdgeProxyTest : public solidEdgeApplicationTest {
 protected:
  void SetUp() override {
    solidEdgeApplicationTest::SetUp();
    attachTestProgram();
  }
};

TEST_F(solidEdgeProxyTest, CallsByNameAnswerTheSolidEdgeNameVersionAndConnectors) {
  // With the application object and with none.
  for (IDispatch* application : {static_cast<IDispatch*>(application_), static_cast<IDispatch*>(nullptr)}) {
    SCOPED_TRACE(application ? "with an application" : "with an empty application");
    auto* proxy = new SolidEdgeBaseProxyC(application);
    const mzComPtrC held = hold(proxy);
    EXPECT_EQ(callByName(proxy, "CadName", mzDispatchPropertyGet).toString().toStdString(), "solidedge");
    EXPECT_EQ(callByName(proxy, "cadversion", mzDispatchPropertyGet).toString().toStdString(), "103");
    struct caseS {
      const char* name;
      bool found;
    };
    const caseS cases[] = {
        {"IFACE.SOLIDEDGEINSIGHT", true},     // a new Insight connector, also without an application
        {"iface.SolidEdgeTeamcenter", true},  // a new Teamcenter connector, likewise
        {"iface.xchgservice", true},          // the host's running object
        {"no.such.service", false},
    };
    for (const caseS& c : cases) {
      EXPECT_EQ(callByName(proxy, "GetObject", mzDispatchMethod, c.name).toDispatch().isValid(), c.found)
          << c.name;
    }
  }
}

TEST_F(solidEdgeProxyTest, GetObjectSendsTheConnectorNamesToTheSeamAndEveryOtherNameToTheBase) {
  auto* proxy = new SolidEdgeBaseProxyC(application_);
  const mzComPtrC held = hold(proxy);
  struct caseS {
    const char* name;
    unsigned status;
    const char* connector;  // the class of a new connector, or null
  };
  const caseS cases[] = {
      {"iface.solidedgeinsight", 0, "insightProxyC"},
      {"IFACE.SOLIDEDGEINSIGHT", 0, "insightProxyC"},
      {"iface.solidedgeteamcenter", 0, "prxTcxInterfaceC"},
      {"IFACE.SolidEdgeTeamCenter", 0, "prxTcxInterfaceC"},
      {"iface.solidedgeinsight2", 1, nullptr},
      {"iface.xchgservice", 0, nullptr},
      {"no.such.service", 1, nullptr},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    mzIDispatchC out;
    EXPECT_EQ(proxy->getObject(mzComStringC(c.name), out), c.status);
    // The base's answer is the engine's running object of that name, the same object.
    const mzIDispatchC base = mzIDispatchC::getActiveObject(c.name, 0);
    if (c.connector) {
      ASSERT_TRUE(out.isValid());
      EXPECT_EQ(static_cast<proxyObjectC*>(out.iface())->className().toStdString(), c.connector);
      EXPECT_EQ(application_->references(), 3) << "the connector holds one reference";
    } else {
      EXPECT_EQ(out.iface(), base.iface());
    }
  }
  EXPECT_EQ(application_->references(), 2) << "the proxy holds one reference";
}

TEST_F(solidEdgeProxyTest, IsRegisteredWithTheFactoryUnderItsNameWithoutAlias) {
  const proxyMemberDescListS* found = proxyFactoryC::instance()->findClass("SolidEdgeBaseProxyC");
  ASSERT_EQ(found, &SolidEdgeBaseProxyC::descriptor);
  EXPECT_TRUE(proxyFactoryC::instance()->inherits("SolidEdgeBaseProxyC", "cadApplicationProxyC"));
  EXPECT_EQ(found->alias, nullptr);
  EXPECT_EQ(found->create, nullptr);
  EXPECT_EQ(found->flags, 0u);
  EXPECT_EQ(found->members[0].name, nullptr) << "no members of its own";
  EXPECT_EQ(found->bases[0], &QuilCadComm::cadApplicationProxyC::descriptor);
  EXPECT_EQ(found->bases[1], nullptr);
}

TEST_F(solidEdgeProxyTest, TracesItsConstructionGetObjectAndDestruction) {
  const logCaptureC log(true);
  {
    auto* proxy = new SolidEdgeBaseProxyC(nullptr);
    const mzComPtrC held = hold(proxy);
    mzIDispatchC out;
    EXPECT_EQ(proxy->getObject(mzComStringC("iface.solidedgeinsight"), out), 0u);
  }
  const std::vector<std::string> traces = log.traces();
  const std::vector<std::string> expected = {"0 SolidEdgeBaseProxyC ctor", "0 getObject",
                                             "0 SolidEdgeBaseProxyC dtor"};
  std::vector<std::string> own;
  for (const std::string& line : traces) {
    if (line.find("SolidEdgeBaseProxyC") != std::string::npos || line == "0 getObject") own.push_back(line);
  }
  EXPECT_EQ(own, expected);
}

}  // namespace
