// The stand-in's Insight object by dispatch id: its server as the control reads and writes it,
// the calls it refuses (changing nothing), downloads, the credentials journaled as "***", and the
// application's members around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "solidEdgeTest.h"

namespace setest {
namespace {

const std::string insightData = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data";

class seInsightTest : public solidEdgeTest {
 protected:
  void SetUp() override {
    solidEdgeTest::SetUp();
    seControl().setRoot(insightData.c_str());
    ASSERT_EQ(seControl().readInsight((insightData + "/server.insight").c_str()), 0);
    insight_ = object(call(app_, nullptr, 86, DISPATCH_PROPERTYGET));
    ASSERT_NE(insight_, nullptr);
  }
  // The server is the fixture's.
  ::testing::AssertionResult serverIs(const std::string& fixture) {
    return solidEdgeTest::serverIs(seControl().writeInsight, fixture);
  }
  static _variant_t files(const std::vector<_variant_t>& names) { return arrayValue(VT_BSTR, names); }
  IDispatch* insight_ = nullptr;
};

TEST_F(seInsightTest, RefusedCallsChangeNothing) {
  BSTR folder = SysAllocString(_bstr_t(at("none").c_str()));
  _variant_t value;
  struct caseS {
    const char* what;
    IDispatch* target;
    DISPID id;
    std::vector<_variant_t> arguments;
    HRESULT status;
  };
  const caseS cases[] = {
      {"a count the list does not hold",
       insight_,
       26,
       {_variant_t(2L), files({"vault/tools"})},
       E_INVALIDARG},
      {"a list of no texts",
       insight_,
       26,
       {_variant_t(1L), arrayValue(VT_I4, {_variant_t(1L)})},
       E_INVALIDARG},
      {"a check-out of one name the server lacks",
       insight_,
       6,
       {_variant_t(2L), files({"vault/parts/bolt.par", "vault/parts/nut.par"})},
       E_INVALIDARG},
      {"a check-in list of another count",
       insight_,
       7,
       {_variant_t(0L), files({"vault/parts/nut.par"})},
       E_INVALIDARG},
      {"a download of a file the server lacks",
       insight_,
       0,
       {_variant_t("vault/parts/nut.par"), _variant_t(1L), place(VT_BSTR, &folder)},
       E_INVALIDARG},
      {"a download into no folder",
       insight_,
       0,
       {_variant_t("vault/parts/bolt.par"), _variant_t(1L), place(VT_BSTR, &folder)},
       E_FAIL},
      {"a download whose folder is passed by value",
       insight_,
       0,
       {_variant_t("vault/parts/bolt.par"), _variant_t(1L), _variant_t(dir_.c_str())},
       DISP_E_TYPEMISMATCH},
      {"a state of a file the server lacks",
       insight_,
       22,
       {_variant_t("vault/parts/nut.par"), _variant_t(2L)},
       E_INVALIDARG},
      {"a folder query without its out flag",
       insight_,
       28,
       {_variant_t("vault/parts"), _variant_t(true)},
       DISP_E_TYPEMISMATCH},
      {"another global parameter", app_, 83, {_variant_t(21L), place(VT_VARIANT, &value)}, E_INVALIDARG},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call(c.target, nullptr, c.id, DISPATCH_METHOD, c.arguments).status, c.status);
  }
  EXPECT_TRUE(serverIs("server.insight"));
  SysFreeString(folder);
}

TEST_F(seInsightTest, ADownloadCopiesTheSourceOrWritesAnEmptyFile) {
  // bolt.par has a source; a file checked in here has none, and is found in any letter case.
  ASSERT_EQ(
      call(insight_, nullptr, 7, DISPATCH_METHOD, {_variant_t(1L), files({"vault/parts/nut.par"})}).status,
      S_OK);
  struct caseS {
    const char* file;
    const char* copy;
  };
  const caseS cases[] = {{"vault/parts/bolt.par", "bolt.par"}, {"VAULT/PARTS/NUT.PAR", "NUT.PAR"}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.file);
    BSTR folder = SysAllocString(_bstr_t(dir_.c_str()));
    EXPECT_EQ(call(insight_, nullptr, 0, DISPATCH_METHOD,
                   {_variant_t(c.file), _variant_t(1L), place(VT_BSTR, &folder)})
                  .status,
              S_OK);
    EXPECT_EQ(_bstr_t(folder, true).toUtf8(), at(c.copy)) << "the copy's path comes back";
    SysFreeString(folder);
  }
  EXPECT_TRUE(fileIsFixture(at("bolt.par"), "bolt.par"));
  EXPECT_EQ(fs::file_size(at("NUT.PAR")), 0u) << "no source: an empty file";
}

TEST_F(seInsightTest, CredentialsAreJournaledAsStarsAndKeptNowhere) {
  ASSERT_EQ(call(insight_, u"SetCredentials", 0, DISPATCH_METHOD,
                 {_variant_t("usr-Q7k"), _variant_t("pw-Z9x"), _variant_t("dom-K4w"), _variant_t("srv-M2j")})
                .status,
            S_OK);
  ASSERT_EQ(seControl().writeJournal(at("calls.journal").c_str()), 0);
  EXPECT_TRUE(fileIsFixture(at("calls.journal"), "credentials.journal"));
  EXPECT_TRUE(serverIs("server.insight"));
}

TEST_F(seInsightTest, TheControlSetsPresenceCacheAndServerAndResetEmptiesThem) {
  _variant_t value;
  seControl().setInsightCache("/cache/insight");
  ASSERT_EQ(call(app_, nullptr, 83, DISPATCH_METHOD, {_variant_t(22L), place(VT_VARIANT, &value)}).status,
            S_OK);
  EXPECT_EQ(_bstr_t(value).toUtf8(), "/cache/insight");
  seControl().setInsightPresent(0);
  EXPECT_EQ(call(app_, nullptr, 86, DISPATCH_PROPERTYGET).result.pdispVal, nullptr);
  // A file the reader refuses leaves an empty server.
  std::ofstream(at("refused.insight")) << "INSIGHT( SUPPORTED( BOOL(1) ) )";
  EXPECT_EQ(seControl().readInsight(at("refused.insight").c_str()), 1);
  EXPECT_TRUE(serverIs("empty.insight"));
  ASSERT_EQ(seControl().readInsight((insightData + "/server.insight").c_str()), 0);
  seControl().reset();
  EXPECT_NE(object(call(app_, nullptr, 86, DISPATCH_PROPERTYGET)), nullptr);
  value.Clear();
  ASSERT_EQ(call(app_, nullptr, 83, DISPATCH_METHOD, {_variant_t(22L), place(VT_VARIANT, &value)}).status,
            S_OK);
  EXPECT_EQ(_bstr_t(value).toUtf8(), "");
  EXPECT_TRUE(serverIs("empty.insight"));
  EXPECT_EQ(static_cast<LONG>(call(app_, nullptr, 76, DISPATCH_PROPERTYGET).result), 0);
}

}  // namespace
}  // namespace setest
