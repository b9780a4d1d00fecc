// The host side of the remote CAD connection: its count of registrations, the file a catalog
// object's export writes and a rule that runs during a call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QuilCore/loader/mzComLastError.h"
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
  // An export whose target is no text writes nothing, not a file named after the value.
  const std::filesystem::path numbered = std::filesystem::current_path() / "7";
  std::filesystem::remove(numbered);
  const struct {
    const char* what;
    mzComVariantC target;
    unsigned status;
    std::string error;  // the description of the caller's last error; empty: none
  } exports[] = {
      {"a file", mzComVariantC(target.c_str()), 0, ""},
      {"a file inside a file", mzComVariantC((target / "inside").c_str()), hostWriteFailed,
       "cannot write " + (target / "inside").string()},
      {"an integer", mzComVariantC(int32_t{7}), hostTypeMismatch,
       "WRITE: the last argument of 'Export' names no file (a text is needed)"},
  };
  for (const auto& e : exports) {
    SCOPED_TRACE(e.what);
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC());
    arguments.append(e.target);
    mzComVariantC result;
    EXPECT_EQ(part.invoke(mzComStringC("Export"), arguments, result), e.status);
    if (e.error.empty()) continue;
    mzComStringC error;
    EXPECT_TRUE(mzComGetLastErrorText(error));
    EXPECT_NE(error.toStdString().find("\n" + e.error), std::string::npos) << error.toStdString();
  }
  EXPECT_FALSE(std::filesystem::exists(numbered));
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
