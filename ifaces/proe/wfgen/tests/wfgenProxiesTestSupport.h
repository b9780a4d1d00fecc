// What the tests of the generator's script objects share: the simulated host in process with the
// engine running and this program's registrations attached, a fresh Pro/TOOLKIT stand-in session
// working in a folder of the test's own (the journal's root), the generator's application proxy,
// calls by name as a host script makes them, and the stand-in's journal compared with a case of a
// fixture file.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyObject.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitServer.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/ProEWildfireProxy.h"
#include "zentrova/zentrovaHost.h"

namespace wfgenproxytest {

namespace fs = std::filesystem;

inline const std::string dataFolder = "ifaces/proe/wfgen/tests/data/proxies";
inline std::string dataPath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/" + name;
}

// One call by name: its status, result and failure report.
struct answerS {
  unsigned status = 0;
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
};

inline answerS callByName(const mzIDispatchC& object, const char* member, unsigned flags,
                          const std::vector<mzComVariantC>& arguments = {}) {
  mzComVariantArrayC list;
  for (const mzComVariantC& argument : arguments) list.append(argument);
  answerS answer;
  answer.status = object->invokeByName(mzComStringC(member), flags, list, answer.result, answer.exception);
  return answer;
}
inline answerS getByName(const mzIDispatchC& object, const char* member) {
  return callByName(object, member, proxyKindGet);
}

// The class name of a proxy object ("" for none).
inline std::string classOf(const mzIDispatchC& object) {
  if (!object.isValid()) return "";
  mzComPtrC native;
  if (object->queryInterface(mzIComNativePointer::iid(), native) != 0) return "?";
  mzComStringC name;
  (void)static_cast<mzIComNativePointer*>(native.iface())->getClassName(name);
  return name.toStdString();
}

inline std::string descriptionOf(const mzComPtrT<mzIException>& exception) {
  mzComStringC text;
  if (exception.isValid()) (void)exception->getDescription(text);
  return text.toStdString();
}

// A call's answer as text: "empty", "object <class>", "list <n>", "<kind> <value>", or "error
// <status>: <description>" for a failed call.
inline std::string shown(const answerS& answer) {
  if (answer.status != 0)
    return "error " + std::to_string(answer.status) + ": " + descriptionOf(answer.exception);
  const mzComVariantC& value = answer.result;
  if (!value.hasValue()) return "empty";
  if (value.isDispatch()) return "object " + classOf(value.toDispatch());
  if (value.isArray()) {
    mzComVariantArrayC list;
    (void)value.getExt(list);
    return "list " + std::to_string(list.count());
  }
  return value.kindName().toStdString() + " " + value.valueText().toStdString();
}

// The answers of several calls, " | " between them.
inline std::string shownAll(const std::vector<answerS>& answers) {
  std::string text;
  for (const answerS& answer : answers) text += (text.empty() ? "" : " | ") + shown(answer);
  return text;
}

class proxiesFixture : public ::testing::Test {
 protected:
  // The host's script (a file of data/proxies).
  virtual std::string hostScript() const { return "host.psx"; }

  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = (fs::path(testing::TempDir()) / ("wfgenproxies_" + name + "_" + std::to_string(::getpid())))
                .lexically_normal()
                .string() +
            "/";
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::copy_file(dataPath("bracket.prt.1"), root_ + "bracket.prt.1");
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(dataPath(hostScript())));
    mzComPtrT<mzIComEngine> engine;
    ASSERT_EQ(mzComGetEngine(engine), 0u);  // attaches this program's registrations
    fresh();
    application_ = mzComPtrC((new ProEWildfireProxy)->getControllingObject());
  }
  void TearDown() override {
    application_.detach();
    quilProeControl()->reset();
    (void)host_.stop();
    (void)host_.unloadModules();
    fs::remove_all(root_);
  }

  // A fresh session in the folder, journaled from its start: ProDirectoryChange(".").
  void fresh() const {
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    const std::u16string folder(root_.begin(), root_.end());
    ASSERT_EQ(ProDirectoryChange(folder.c_str()), PRO_TK_NO_ERROR);
  }
  // The model of data/proxies/bracket.prt.1, retrieved (and shown in a window when asked).
  static ProMdl bracket(bool shown) {
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    if (shown) {
      EXPECT_EQ(ProMdlDisplay(model), PRO_TK_NO_ERROR);
    }
    return model;
  }

  mzIDispatchC application() const { return mzIDispatchC(application_); }
  // What a script's GetObject(name) on the application proxy answers.
  mzIDispatchC objectNamed(const char* name) const {
    const answerS answer = callByName(application(), "GetObject", proxyKindMethod, {mzComVariantC(name)});
    EXPECT_EQ(answer.status, 0u) << descriptionOf(answer.exception);
    return answer.result.toDispatch();
  }

  // The stand-in's journal so far equals the CALLS part of the fixture's case.
  ::testing::AssertionResult journalIs(const metaFixtureC& fixture, const std::string& name) const {
    const std::string written = root_ + "calls.journal";
    if (quilProeControl()->writeJournal(written.c_str()) != 0)
      return ::testing::AssertionFailure() << "the journal cannot be written";
    const metaObjectC actual = readTree(written);
    return sameTree(actual.getThis(), fixture.part(name, "CALLS"));
  }

  std::string root_;
  zentrovaHostC host_;
  mzComPtrC application_;
};

}  // namespace wfgenproxytest
