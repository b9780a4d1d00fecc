// The tests of the Solid Edge link's document-management connectors: a host with the stand-in's
// application and the link's application proxy on it, calls by name as a host script makes them,
// and the texts of the failure reports.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seStandinTestSupport.h"
#include "secomtoolsProxy.h"
#include "translatorTestSupport.h"
#include "zentrova/zentrovaHost.h"

// One call by name: its status, result and failure report.
struct connectorAnswerS {
  unsigned status = 0;
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
};

inline connectorAnswerS callByName(const mzIDispatchC& object, const char* member, unsigned flags,
                                   const std::vector<mzComVariantC>& arguments) {
  mzComVariantArrayC list;
  for (const mzComVariantC& argument : arguments) list.append(argument);
  connectorAnswerS answer;
  answer.status = object->invokeByName(mzComStringC(member), flags, list, answer.result, answer.exception);
  return answer;
}
// A method call.
inline connectorAnswerS callByName(const mzIDispatchC& object, const char* member,
                                   const std::vector<mzComVariantC>& arguments) {
  return callByName(object, member, mzDispatchMethod, arguments);
}

inline std::string sourceOf(mzIException* exception) {
  mzComStringC text;
  if (exception) (void)exception->getSource(text);
  return text.toStdString();
}
inline std::string descriptionOf(mzIException* exception) {
  mzComStringC text;
  if (exception) (void)exception->getDescription(text);
  return text.toStdString();
}
inline mzComPtrT<mzIException> innerOf(mzIException* exception) {
  mzComPtrC inner;
  if (exception) (void)exception->getInner(inner);
  return mzComPtrT<mzIException>(inner);
}
// Every text of the failure and of the reports chained to it, a line each.
inline std::string reportOf(const mzComPtrT<mzIException>& exception) {
  std::string reported;
  for (mzComPtrT<mzIException> e = exception; e.isValid(); e = innerOf(e.iface()))
    reported += sourceOf(e.iface()) + " " + descriptionOf(e.iface()) + "\n";
  return reported;
}

// The part of a case of a fixture file, or null when the case has none.
inline metaTreePtrT casePart(const metaFixtureC& fixture, const std::string& name, const std::string& part) {
  for (metaTreePtrT p = metaops::firstChild(fixture.caseNode(name)); p; p = metaops::nextSibling(p))
    if (keyOf(p) == part) return metaops::firstChild(p);
  return nullptr;
}

// A connector's creator, with the application and without: it lets go of the object the caller held
// and hands out the new connector's mzIDispatch.
inline void expectCreatorHandsOutAConnector(void (*create)(IDispatch*, mzComPtrC&), IDispatch* app) {
  for (IDispatch* application : {app, static_cast<IDispatch*>(nullptr)}) {
    SCOPED_TRACE(application ? "with an application" : "without");
    mzComPtrC object = mzIDispatchC::getActiveObject("iface.xchgservice", 0);
    ASSERT_TRUE(object.isValid());
    const mzComPtrC before = object;
    create(application, object);
    ASSERT_TRUE(object.isValid());
    EXPECT_NE(object.iface(), before.iface());
    mzComPtrC queried;
    EXPECT_EQ(object->queryInterface(mzIDispatch::iid(), queried), 0u);
    EXPECT_EQ(queried.iface(), object.iface()) << "the connector's mzIDispatch";
  }
}

// A host with the engine running, a Solid Edge stand-in application, the test program's folder as
// the working folder, and the link's application proxy on the application.
class connectorTestC : public seStandinTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.registerServices());
    attachTestProgram();
    seStandinTest::SetUp();
    ASSERT_EQ(::chdir(QUIL_TEST_BIN_DIR), 0);
    prepare();
    application_ = new SolidEdgeBaseProxyC(app_.get());
    held_ = mzComPtrC(application_->getControllingObject());
  }
  void TearDown() override {
    held_.detach();
    seStandinTest::TearDown();
    finish();
    (void)host_.stop();
    (void)host_.unloadModules();
  }
  // The test's own set-up before the proxy is made, and its clean-up after the application quit.
  virtual void prepare() {}
  virtual void finish() {}
  // What a script's GetObject(name) on the application proxy answers.
  mzIDispatchC connectorNamed(const char* name) const {
    const connectorAnswerS answer =
        callByName(mzIDispatchC(held_), "GetObject", mzDispatchMethod, {mzComVariantC(name)});
    EXPECT_EQ(answer.status, 0u);
    return answer.result.toDispatch();
  }
  // Two connectors got by name one after the other: both there, and not the same object (checked
  // with ASSERT_NO_FATAL_FAILURE).
  void twoConnectorsNamed(const char* name, mzIDispatchC& first, mzIDispatchC& second) const {
    first = connectorNamed(name);
    second = connectorNamed(name);
    ASSERT_TRUE(first.isValid());
    ASSERT_TRUE(second.isValid());
    EXPECT_NE(first.iface(), second.iface());
  }
  // The server the control writes (writeInsight, writeTeamcenter), owned by the view.
  static metaObjectC serverWritten(int32_t (*write)(const char*)) {
    const std::string written =
        std::string(QUIL_TEST_BIN_DIR) + "/server." + std::to_string(getpid()) + ".server";
    EXPECT_EQ(write(written.c_str()), 0);
    metaObjectC read = readTree(written);
    std::remove(written.c_str());
    return read;
  }

  zentrovaHostC host_;
  SolidEdgeBaseProxyC* application_ = nullptr;
  mzComPtrC held_;
};
