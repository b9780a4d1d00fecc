// The neighbouring services under the names the check-in and check-out call them by: the
// runtime's file, type and path helpers, the creation options and short names of neutral
// documents, and the Solid Edge document helpers.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocumentKinds.h"
#include "solidedge/seOpenDocuments.h"
#include "solidedge/seThread.h"

namespace {

namespace fs = std::filesystem;
using secomtools::dispPtrT;

const char* const kData = "ifaces/solidedge/libs/geomcore/natcheckio/tests/data";

// The two helpers convert between the test's strings and the runtime's, both in the local 8-bit
// encoding.
std::string local(const mzComStringC& text) { return text.toLocal8Bit(); }
mzComStringC text(const std::string& local) { return mzComStringC::fromLocal8Bit(local.c_str()); }

class natCheckinServicesTest : public seStandinTest {
 protected:
  void SetUp() override {
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "natCheckinServices" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    seStandinTest::SetUp();
  }
  fs::path dir_;
};

TEST_F(natCheckinServicesTest, RuntimeServicesDeleteFileGetDispatchTypeAndResolve) {
  const std::string file = (dir_ / "old.bmp").string();
  std::ofstream(file) << "old";
  // The result tells whether a file was deleted: the second call below finds none and answers
  // false instead of throwing.
  EXPECT_TRUE(deleteFile(text(file)));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(deleteFile(text(file))) << "a missing file";

  const struct {
    const char* kind;
    int32_t type;
  } kinds[] = {
      {"SolidEdge.PartDocument", 1}, {"SolidEdge.DraftDocument", 2}, {"SolidEdge.AssemblyDocument", 3}};
  for (const auto& k : kinds) EXPECT_EQ(getDispatchType(addDocument(k.kind).get()), k.type) << k.kind;
  // A null pointer gives 0, which is none of the three document types above.
  EXPECT_EQ(getDispatchType(nullptr), 0);

  // The temporary folder is redirected to a known place, so that the expected texts can be written
  // down.
  const scopedTempC temp(dir_.string());
  // The variable is found in either case, and a text without one comes back unchanged.
  const struct {
    std::string in, out;
  } texts[] = {{"%temp%/Bracket.bmp", dir_.string() + "/Bracket.bmp"},
               {"%TEMP%", dir_.string()},
               {"/plain/Bracket.bmp", "/plain/Bracket.bmp"}};
  for (const auto& t : texts) EXPECT_EQ(local(Resolve(text(t.in))), t.out) << t.in;
}

TEST(natCheckinServices, CreationOptionsUnderTheProjectShellNames) {
  metaFixtureC fixture(kData, "services.psx");
  const metaObjectC tree = fixture.input("OPTIONS");
  const mDocumentC document(tree.getThis(), false);
  const mDocumentCreationOptionsC options = mDocumentCreationOptionsC::getCreationOptions(document);
  // Both ways of asking return the same node, so a change made through one is seen through the
  // other.
  EXPECT_EQ(options.getThis(), document.getCreationOptions().getThis()) << "the same CREAOPTS";
  struct caseS {
    const char* name;
    const char* text;  // getValueString with state
    bool found;
    const char* orElse;  // getValueString with the default "none"
    int32_t integer;     // getValueInt
  };
  const caseS cases[] = {
      {"PoolPath", "/pool", true, "/pool", 0},  // any case: the normalised key
      {"adjustable", "1", true, "1", 1},
      {"poolName", "", true, "none", 0},  // an empty value takes the default
      {"missing", "", false, "none", 0},  // not created
  };
  for (const caseS& c : cases) {
    const mDocumentCreationOptionSettingC setting = options.getSetting(c.name, 0);
    EXPECT_EQ(setting.isValidObj(), c.found) << c.name;
    // The overload with a state returns the text as it stands, even when empty; the one given a
    // text returns that text instead when the value is empty or missing.
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    EXPECT_EQ(local(setting.getValueString(state)), c.text) << c.name;
    EXPECT_EQ(local(setting.getValueString(mzComStringC("none"))), c.orElse) << c.name;
    EXPECT_EQ(setting.getValueInt(), c.integer) << c.name;
  }
  // The prefix matches without regard to case and the keys come back in lower case, so "PoolPath"
  // is listed as "poolpath".
  const pageMemC<mzComStringC, 8> keys = options.getSettings().getKeysWithPrefix("Pool");
  // Stops the test here if the count is wrong, because the lines below index the list.
  ASSERT_EQ(keys.count(), 2u);
  EXPECT_EQ(local(keys[0]), "poolpath");
  EXPECT_EQ(local(keys[1]), "poolname");
  const mDocumentCreationOptionAttrMapC map = options.getAttrMap();
  EXPECT_TRUE(map.isValidObj());
  EXPECT_EQ(options.getAttrMap().getThis(), map.getThis()) << "created once";
  // Compared after all the lookups, so that anything they added to the tree, such as a setting for
  // "missing", would show.
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected("OPTIONS")));

  // A document that brings no options still yields an object that can be asked and counts no
  // attributes. The tree is compared afterwards to show what the call leaves in the document.
  const metaObjectC bare = fixture.input("BARE");
  EXPECT_EQ(mDocumentCreationOptionsC::getCreationOptions(mDocumentC(bare.getThis(), false)).countAttrs(""),
            0);
  EXPECT_TRUE(sameTree(bare.getThis(), fixture.expected("BARE")));
}

TEST(natCheckinServices, ShortNamesForCadUse) {
  struct caseS {
    const char* name;
    int32_t limit;
    const char* expected;  // "ZKT_": the checksum form
  };
  // With a limit of 15, "Bracket-Holder1" has 15 characters and is therefore not short enough;
  // without the hyphen it has 14 and is used. "Bracket-Holder-Long" still has 17 when stripped,
  // and "A-B-C-D-E-F-G-H" only 8, so both fall back to the checksum.
  const caseS cases[] = {
      {"Bracket", 15, "Bracket"},                 // shorter than the limit: kept
      {"Bracket-Holder1", 15, "BracketHolder1"},  // stripped, 10 or more and fewer than 15 left
      {"Bracket-Holder-Long", 15, "ZKT_"},        // still too long when stripped
      {"A-B-C-D-E-F-G-H", 15, "ZKT_"},            // too short when stripped
  };
  for (const caseS& c : cases) {
    const std::string made = local(metaMakeShortName(c.name, c.limit));
    std::string expected = c.expected;
    if (expected == "ZKT_") {
      // The CRC-32 of the name's bytes before stripping, a signed decimal of ten digits.
      const auto crc = static_cast<int32_t>(
          crc32(0, reinterpret_cast<const Bytef*>(c.name), static_cast<uInt>(std::strlen(c.name))));
      // The longest result, "-2147483648", has 11 characters and needs 12 bytes with the closing
      // zero. The width of ten includes a minus sign, and shorter numbers are filled with zeros.
      char digits[16];
      std::snprintf(digits, sizeof digits, "%010d", crc);
      expected += digits;
    }
    EXPECT_EQ(made, expected) << c.name;
    // The document's own method must give the same name when it takes its input from SHORTNAME.
    const metaObjectC document = metaObjectVirtualDataBaseC::create("PART", true);
    (void)metaObjStrC(document.getSafeAttr("SHORTNAME"), false).set(c.name);
    EXPECT_EQ(local(mDocumentC(document.getThis(), false).getCadShortName(c.limit)), made) << c.name;
  }
  const metaObjectC unnamed = metaObjectVirtualDataBaseC::create("PART", true);
  // A document without SHORTNAME still gets a name of the checksum form. Searching with rfind from
  // position 0 tests the beginning of the text only, and the digits are left open.
  EXPECT_EQ(local(mDocumentC(unnamed.getThis(), false).getCadShortName(15)).rfind("ZKT_", 0), 0u);
}

// Fourteen significant digits without trailing zeros: 10.0 becomes "10", a third is cut after
// fourteen threes, and a very small number takes an exponent.
TEST(natCheckinServices, NumbersAsTheCheckInFormatsThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {10.0, "10"}, {25.4, "25.4"}, {0.1, "0.1"}, {1.0 / 3.0, "0.33333333333333"}, {-2.5e-20, "-2.5e-20"}};
  for (const auto& c : cases) EXPECT_EQ(local(metaDoubleToString(c.value, 'g', 14)), c.text) << c.text;
}

TEST_F(natCheckinServicesTest, SolidEdgeDocumentHelpersFindAndTellDocuments) {
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  const std::string path = (dir_ / "Bracket.par").string();
  secomtools::document::saveAs(part.get(), _bstr_t(path.c_str()));
  dispPtrT found;
  EXPECT_TRUE(selink::docIsLoaded(app_.get(), text(path), found));
  // The loaded document itself is returned, not another object for the same file.
  EXPECT_EQ(found.get(), part.get());
  dispPtrT none;
  EXPECT_FALSE(selink::docIsLoaded(app_.get(), text((dir_ / "Other.par").string()), none));
  // A failed search leaves the output pointer empty.
  EXPECT_FALSE(none);

  // A new part is no feature library; it counts as one once property 24691 is put to true. An
  // assembly answers false.
  EXPECT_FALSE(selink::isFeatureLibrary(part));
  (void)secomtools::callById(part.get(), 24691, DISPATCH_PROPERTYPUT, {secomtools::vbool(true)});
  EXPECT_TRUE(selink::isFeatureLibrary(part)) << "no STL copy for such a part";
  EXPECT_FALSE(selink::isFeatureLibrary(addDocument("SolidEdge.AssemblyDocument")));
  EXPECT_EQ(selink::pumpMessages(), 0);
}

}  // namespace
