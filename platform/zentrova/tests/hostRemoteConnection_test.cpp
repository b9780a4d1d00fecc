// The host side of the remote CAD connection: its count of registrations, the file a catalog
// object's export writes and a rule that runs during a call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hostTestSupport.h"

namespace {

int32_t serverCount(mzIDispatchC& conn) { return conn.invoke(mzComStringC("ServerCount")).toInt(); }

TEST_F(hostSimulationTest, TheConnectionCountsItsRegistrations) {
  startWith("remoteconn.psx");
  mzIDispatchC conn = mzIDispatchC::createObject("zkttools.remotecadconn");
  ASSERT_TRUE(conn.isValid());
  mzComVariantArrayC four;
  four.append(mzComVariantC(int32_t{4}));
  const struct {
    const char* member;
    int32_t count;
  } steps[] = {{"Register", 1}, {"register", 2}, {"Remove", 1},
               {"Remove", 0},   {"Remove", 0},   {"Register", 1}};
  EXPECT_EQ(serverCount(conn), 0);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.member);
    mzComVariantC result;
    const bool registering = hostLower(step.member) == "register";
    ASSERT_EQ(conn.invoke(mzComStringC(step.member), registering ? four : mzComVariantArrayC(), result), 0u);
    EXPECT_EQ(serverCount(conn), step.count);
  }
}

TEST_F(hostSimulationTest, AnExportWritesItsTargetAndARuleRunsDuringIt) {
  startWith("remoteconn.psx");
  mzIDispatchC part = mzIDispatchC::createObject("test.part");
  const std::filesystem::path target = std::filesystem::path(QUIL_TEST_BIN_DIR) / "hostexport.out";
  std::filesystem::remove(target);
  const struct {
    std::string path;
    unsigned status;
  } exports[] = {{target.string(), 0}, {(target / "inside").string(), hostWriteFailed}};
  for (const auto& e : exports) {
    SCOPED_TRACE(e.path);
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC());
    arguments.append(mzComVariantC(e.path.c_str()));
    mzComVariantC result;
    EXPECT_EQ(part.invoke(mzComStringC("Export"), arguments, result), e.status);
  }
  std::ifstream written(target);
  std::string text;
  std::getline(written, text);
  EXPECT_EQ(text, "PART()");
  std::filesystem::remove(target);
  // The rule's call-back, on this thread, ended before the export that set it off.
  const std::vector<hostJournalEntryS> journal = simulation().journal();
  ASSERT_GE(journal.size(), 3u);
  EXPECT_FALSE(journal[0].callback);  // the connection's own record of the call
  EXPECT_EQ(journal[0].member, "ServerCount");
  EXPECT_TRUE(journal[1].callback);
  EXPECT_EQ(journal[1].member, "ServerCount");
  EXPECT_EQ(journal[2].member, "Export");
}

}  // namespace
