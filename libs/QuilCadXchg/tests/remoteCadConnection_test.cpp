// The remote CAD connection against the simulated host: the export of a part the user picks in
// the catalog, the wait for the user's choice and the connection's operations.
#include "QuilCadXchg/remoteCadConnection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "QuilCadWin/tests/cadWinTestSupport.h"
#include "xchgTestSupport.h"

namespace {

using namespace QuilCadXchg;

// The export target, relative to the test's folder so that the journals name it alike in every
// build.
const char* const target = "xchg-export.psx";

std::string fileText(const char* path) {
  std::ifstream in(path);
  if (!in) return "(missing)";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t countOf(const std::vector<std::string>& lines, const char* text) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), std::string(text)));
}

// Works in the test's build folder, where the export target lies.
class remoteTest : public xchgHostTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(QUIL_TEST_BIN_DIR), 0);
    std::remove(target);
  }
  void TearDown() override {
    xchgHostTest::TearDown();
    std::remove(target);
  }
};

// One export of a part the user picks, against one script: the answer, the file and the
// journal of the case of that name (remote.journals.psx).
struct exportCaseS {
  const char* name;
  const char* script;
  const char* cadDescription;
  bool answer;
  const char* file;
  size_t validFound;
};

void PrintTo(const exportCaseS& c, std::ostream* out) { *out << c.name; }

const exportCaseS exportCases[] = {
    {"inserted", "remote/inserted.psx", "Solid Edge", true, "PART( NAME(\"bolt\") )", 1},
    // the export answers 1, but there is no file
    {"noFile", "remote/nofile.psx", "Solid Edge", false, "(missing)", 1},
    {"cancelled", "remote/cancelled.psx", "Solid Edge", false, "(missing)", 0},
    // a cancel and an insert seen in one pass: the insert
    {"insertAndCancel", "remote/insertcancel.psx", "Solid Edge", true, "PART( NAME(\"bolt\") )", 1},
    // two inserts before the link looks: one insert found
    {"twoInserts", "remote/twoinserts.psx", "Solid Edge", true, "PART( NAME(\"bolt\") )", 1},
    // without a description no CAD name and description are set; the other puts follow
    {"emptyDescription", "remote/inserted.psx", "", true, "PART( NAME(\"bolt\") )", 1},
    // the refused put ends the connection's set-up: nothing registers, the wait gives up
    {"putFails", "remote/putfails.psx", "Solid Edge", false, "(missing)", 0},
};

class exportTest : public remoteTest, public ::testing::WithParamInterface<exportCaseS> {};

TEST_P(exportTest, ExportsThePartTheUserPicksInTheCatalog) {
  const exportCaseS& c = GetParam();
  startWith(c.script);
  logCaptureC log;
  EXPECT_EQ(exportFileFromZentrovaDirect(mzComStringC(c.cadDescription), mzComStringC("psx"),
                                         mzComStringC("1"), mzComStringC(target)),
            c.answer);
  EXPECT_EQ(fileText(target), c.file);
  EXPECT_EQ(countOf(log.messages(), "valid found"), c.validFound);
  simulation().waitForCallbacks();
  EXPECT_TRUE(journalIsCase(simulation(), "remote.journals.psx", c.name));
}

INSTANTIATE_TEST_SUITE_P(remote, exportTest, ::testing::ValuesIn(exportCases),
                         [](const ::testing::TestParamInfo<exportCaseS>& info) { return info.param.name; });

TEST_F(remoteTest, WithoutTheCatalogApplicationNothingIsExported) {
  startWith("noapplication.psx");
  EXPECT_FALSE(exportFileFromZentrovaDirect(mzComStringC("Solid Edge"), mzComStringC("psx"),
                                            mzComStringC("1"), mzComStringC(target)));
  EXPECT_TRUE(simulation().journal().empty());
}

// A handler of the test: counts what reaches it.
class countingHandlerC : public remoteCadConnectionCallbackC {
 public:
  int32_t onInsert(const mzIDispatchC& object) override {
    ++inserts;
    seen = object;
    return 7;
  }
  int32_t onCancel(const mzIDispatchC&) override {
    ++cancels;
    return 8;
  }
  int32_t onUpdate(const mzIDispatchC&) override {
    ++updates;
    return 9;
  }
  int32_t inserts = 0;
  int32_t cancels = 0;
  int32_t updates = 0;
  mzIDispatchC seen;
};

TEST_F(remoteTest, AnEmptyListIsGivenUpAtOnce) {
  startWith("plain.psx");
  logCaptureC log;
  EXPECT_EQ(waitRemoteCadConnectionComplete({}), 0xFFFFFFFFu);
  EXPECT_EQ(countOf(log.messages(), "fall back no valid"), 1u);
  EXPECT_TRUE(simulation().journal().empty());
}

TEST_F(remoteTest, AHandlerTheHostDoesNotCountIsGivenUpAfterOneLook) {
  startWith("remote/notconnected.psx");
  countingHandlerC handler;
  ASSERT_TRUE(
      handler.initCadConnection(mzComStringC("Solid Edge"), mzComStringC("psx"), mzComStringC("1"), false));
  logCaptureC log;
  EXPECT_EQ(waitRemoteCadConnectionComplete({&handler}), 0xFFFFFFFFu);
  EXPECT_EQ(countOf(log.messages(), "fall back no valid"), 1u);
  size_t looks = 0;
  for (const hostJournalEntryS& entry : simulation().journal())
    looks += entry.member == "ServerCount" ? 1 : 0;
  EXPECT_EQ(looks, 1u);  // one pass, no events processed
}

TEST_F(remoteTest, AnInsertPostedFromTheHostsThreadIsSeenByTheWait) {
  startWith("remote/posted.psx");
  countingHandlerC handler;
  ASSERT_TRUE(
      handler.initCadConnection(mzComStringC("Solid Edge"), mzComStringC("psx"), mzComStringC("1"), false));
  EXPECT_EQ(waitRemoteCadConnectionComplete({&handler}), 0u);
  EXPECT_EQ(handler.inserts, 1);
  EXPECT_EQ(handler.insertCount(), 1);
  EXPECT_TRUE(handler.seen.isValid());
  simulation().waitForCallbacks();
  // the host got the handler's answer
  bool answered = false;
  for (const hostJournalEntryS& entry : simulation().journal())
    answered = answered || (entry.callback && entry.member == "InsertHandler" && entry.status == 0 &&
                            entry.result.kind == hostValueS::integer && entry.result.integerValue == 7);
  EXPECT_TRUE(answered);
}

TEST_F(remoteTest, TheConnectionsOperationsCallTheHostAsTheyShould) {
  startWith("remote/notconnected.psx");
  countingHandlerC handler;
  // without a connection nothing is called
  EXPECT_TRUE(handler.terminateCadConnection());
  EXPECT_EQ(handler.connected(), 0);
  EXPECT_FALSE(handler.checkFormat());
  EXPECT_EQ(handler.getServerApplications().count(), 0);
  EXPECT_EQ(handler.exportFile(mzIDispatchC(), mzComStringC(target)), 0);
  EXPECT_TRUE(simulation().journal().empty());
  ASSERT_TRUE(
      handler.initCadConnection(mzComStringC("Solid Edge"), mzComStringC("psx"), mzComStringC("1"), true));
  EXPECT_TRUE(handler.checkFormat());
  EXPECT_FALSE(handler.checkFormat(mzComStringC("psx"), mzComStringC("2")));
  handler.resetOptions();
  handler.addOption(mzComStringC("units"), mzComVariantC("mm"));
  EXPECT_EQ(handler.getOutFormat().toStdString(), "psx");
  EXPECT_EQ(handler.getOutVersion().toStdString(), "1");
  EXPECT_TRUE(handler.activateServerApplications(2));
  // the first server through its wrapper, the number dropped, the second as it is
  const mzComVariantArrayC servers = handler.getServerApplications();
  ASSERT_EQ(servers.count(), 2);
  handler.disable();
  handler.enable();
  EXPECT_TRUE(handler.terminateCadConnection());
  EXPECT_TRUE(journalIsCase(simulation(), "remote.journals.psx", "operations"));
}

TEST_F(remoteTest, EachPutIsTracedWithItsStatusAndTheFirstFailureEndsTheSetUp) {
  const struct {
    const char* script;
    bool answer;
    std::vector<std::string> traces;
  } cases[] = {
      {"remote/notconnected.psx",
       true,
       {"0 remoteCadConnection.setProperty(\"insertHandler\",\"InsertHandler\")", "1 0",
        "0 remoteCadConnection.setProperty(\"cancelHandler\",\"CancelHandler\")", "1 0",
        "0 remoteCadConnection.setProperty(\"Owner\",dspOwner.iface())", "1 0",
        "0 remoteCadConnection.setProperty(\"OutFormat\",formatName)", "1 0",
        "0 remoteCadConnection.setProperty(\"OutVersion\",formatVersion)", "1 0"}},
      {"remote/putfails.psx",
       false,
       {"0 remoteCadConnection.setProperty(\"insertHandler\",\"InsertHandler\")", "1 0",
        "0 remoteCadConnection.setProperty(\"cancelHandler\",\"CancelHandler\")", "1 0",
        "0 remoteCadConnection.setProperty(\"Owner\",dspOwner.iface())", "1 0",
        "0 remoteCadConnection.setProperty(\"OutFormat\",formatName)", "1 -2147352573"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    startWith(c.script);
    std::vector<std::string> puts;
    {
      logCaptureC log(true);
      countingHandlerC handler;
      EXPECT_EQ(handler.initCadConnection(mzComStringC(), mzComStringC("psx"), mzComStringC("1"), false),
                c.answer);
      const std::vector<std::string> traces = log.traces();
      for (size_t k = 0; k < traces.size(); ++k) {
        if (traces[k].find("setProperty") == std::string::npos) continue;
        puts.push_back(traces[k]);
        if (k + 1 < traces.size()) puts.push_back(traces[k + 1]);
      }
    }
    EXPECT_EQ(puts, c.traces);
    hostSimulationTest::TearDown();
  }
}

TEST_F(remoteTest, EngineShutdownTerminatesTheConnection) {
  startWith("remote/notconnected.psx");
  countingHandlerC handler;
  ASSERT_TRUE(
      handler.initCadConnection(mzComStringC("Solid Edge"), mzComStringC("psx"), mzComStringC("1"), false));
  logCaptureC log;
  ASSERT_EQ(host_.control()->stop(), 0u);
  EXPECT_EQ(countOf(log.messages(), "handler terminate in ServerDone is maybe not safe"), 1u);
  EXPECT_EQ(simulation().journal().back().member, "Remove");
  EXPECT_EQ(handler.connected(), 0);
  EXPECT_EQ(handler.insertCount(), 0);
  ASSERT_EQ(host_.control()->start(), 0u);
}

TEST_F(remoteTest, TheOwnerTargetCountsAfterItsHandlerAndRefusesWhatIsNoObject) {
  startWith("remote/notconnected.psx");
  countingHandlerC handler;
  ASSERT_TRUE(
      handler.initCadConnection(mzComStringC("Solid Edge"), mzComStringC("psx"), mzComStringC("1"), false));
  mzIDispatchC conn = mzIDispatchC::createObject("zkttools.remotecadconn");
  mzIDispatchC owner = conn.getProperty(mzComStringC("Owner")).toDispatch();
  ASSERT_TRUE(owner.isValid());
  const mzIDispatchC part = mzIDispatchC::createObject("zkttools.remotecadconn");
  const struct {
    const char* member;
    mzComVariantC argument;
    unsigned status;
    int32_t inserts;
    int32_t cancels;
  } calls[] = {
      {"InsertHandler", mzComVariantC(part), 0, 1, 0},
      {"CancelHandler", mzComVariantC(part), 0, 1, 1},
      {"UpdateHandler", mzComVariantC(part), 0, 1, 1},
      // a value that is no object: neither handler nor count is touched
      {"InsertHandler", mzComVariantC(int32_t{5}), 1, 1, 1},
      {"CancelHandler", mzComVariantC("part"), 1, 1, 1},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.member);
    mzComVariantArrayC arguments;
    arguments.append(c.argument);
    mzComVariantC result;
    EXPECT_EQ(owner.invoke(mzComStringC(c.member), arguments, result) != 0, c.status != 0);
    EXPECT_EQ(handler.insertCount(), c.inserts);
    EXPECT_EQ(handler.cancelCount(), c.cancels);
  }
  EXPECT_EQ(handler.inserts, 1);
  EXPECT_EQ(handler.cancels, 1);
  EXPECT_EQ(handler.updates, 1);
  // the handler gone, the host still holds the target: its calls reach nothing
  ASSERT_TRUE(handler.terminateCadConnection());
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(part));
  mzComVariantC result;
  EXPECT_EQ(owner.invoke(mzComStringC("InsertHandler"), arguments, result), 0u);
  EXPECT_EQ(result.toInt(), 1);
  EXPECT_EQ(handler.inserts, 1);
}

}  // namespace
