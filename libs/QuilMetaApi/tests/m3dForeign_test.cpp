// Foreign features: the bytes of a foreign file loaded into "FEATDATA", kept through a write and
// read of the tree and saved again; the checked file name; every way a save or load can fail
// leaves no file and the feature as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs foreign features through real files and parsed trees. The feature and info objects are
// views over a tree node, so what a load writes is checked by comparing the tree itself. A load
// takes bytes from a file into the tree, a save takes them back out, and the tests compare the two
// ends. Tests of failures and refusals also check the return value, the tree or the disk for
// traces. The parsed fixture file is shared by the tests, while files are written below a folder
// that belongs to one test.
const metaFixtureC& fixture() {
  static const metaFixtureC f("samples/m3d", "features.psx");
  return f;
}

std::string text(const mzComStringC& s) { return metaops::utf8(s); }
mzComStringC str(const std::string& s) { return mzComStringC(s.c_str()); }

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector rather than an error, so a test that needs a file to be absent has to ask fs::exists.
std::vector<char> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the folders above the path first, since an ofstream does not, and cuts an existing file
// to the new length. Empty bytes still leave a file of length 0.
void writeFile(const fs::path& path, const std::vector<char>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test its own empty folder. The process id and the test name in its name keep programs
// running at the same time apart, and SetUp clears what an earlier run with the same id may have
// left. TearDown also runs after a failed ASSERT.
class foreignDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("m3dForeign-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

// The values 0 to 255 in order, so zero bytes, line ends and bytes above 127 are all covered. The
// counter is an int because a char could not reach 256 and the loop would not end.
std::vector<char> everyByte() {
  std::vector<char> bytes;
  for (int v = 0; v < 256; ++v) bytes.push_back(static_cast<char>(v));
  return bytes;
}

TEST_F(foreignDataTest, EveryByteValueLoadsSurvivesTheTreeTextAndSavesByteForByte) {
  const fs::path source = dir / "in" / "all.bin";
  writeFile(source, everyByte());
  const metaObjectC tree = parseTree("FOEFEAT( NAME(\"F\") )");
  const m3dFeatForeignC feature(tree.getThis(), false);
  ASSERT_TRUE(feature.loadForeignData(str("fmt"), str("2.0"), str(source.string())));
  // The size counts the bytes of the file, not the characters of their text form in the tree.
  EXPECT_EQ(feature.getSize(), 256);
  EXPECT_EQ(text(feature.getInfo().getFormatName()), "fmt");
  EXPECT_EQ(text(feature.getInfo().getFormatVersion()), "2.0");
  EXPECT_EQ(text(feature.getInfo().getFileName()), "all.bin");

  // Written as text and read back, the tree is the same and still saves every byte.
  mzComStringC written;
  ASSERT_EQ(tree.saveToString(written, 1, 1), 1);
  const metaObjectC reread = metaObjectC::createFromString(written, true, 1);
  ASSERT_TRUE(sameTree(reread.getThis(), tree.getThis()));
  const fs::path target = dir / "out.bin";
  // Saves from the tree that was read back, not from the one that was loaded, so the bytes have
  // passed through the text form.
  ASSERT_TRUE(m3dFeatForeignC(reread.getThis(), false).saveForeignData(str(target.string())));
  EXPECT_EQ(readFile(target), everyByte());

  // A second load replaces the data and the info; an empty file gives SIZE 0 and no DATA.
  const fs::path empty = dir / "empty.dat";
  writeFile(empty, {});
  // An empty file is a valid load, although a feature left with SIZE 0 cannot be saved again, as
  // the bad pairs below show. The old DATA must go, or it would no longer match the size.
  ASSERT_TRUE(feature.loadForeignData(str("other"), str("3"), str(empty.string())));
  EXPECT_TRUE(sameTree(tree.getThis(),
                       parseTree("FOEFEAT( NAME(\"F\") FEATINFO( FMTNAME(\"other\") FMTVERSION(\"3\") "
                                 "FILENAME(\"empty.dat\") ) FEATDATA( CODE(0) SIZE(0) ) )")
                           .getThis()));
}

TEST_F(foreignDataTest, TheFileNameIsThePartAfterTheLastSeparator) {
  struct caseS {
    const char* path;  // relative to the test folder
    const char* fileName;
  };
  // On this platform a backslash is an ordinary character of a file name, so these files really
  // exist under the names given. "a/b\c.bin" is cut at the slash and keeps "b\c.bin"; only without
  // a slash does the backslash cut, giving "y.bin" from "x\y.bin".
  const caseS cases[] = {
      // A forward slash wins even when a backslash follows it.
      {"a/b\\c.bin", "b\\c.bin"},
      {"x\\y.bin", "y.bin"},
      {"plain.bin", "plain.bin"},
  };
  // The paths are relative, so the working folder has to be the test folder. It belongs to the
  // whole process and must be put back before TearDown deletes the folder; the loop uses EXPECT,
  // because an ASSERT would return before that.
  const fs::path saved = fs::current_path();
  fs::current_path(dir);
  for (const caseS& c : cases) {
    writeFile(dir / c.path, {'x'});
    const metaObjectC tree = parseTree("FOEFEAT");
    const m3dFeatForeignC feature(tree.getThis(), false);
    EXPECT_TRUE(feature.loadForeignData(str("f"), str("1"), str(c.path))) << c.path;
    EXPECT_EQ(text(feature.getInfo().getFileName()), c.fileName) << c.path;
  }
  fs::current_path(saved);
}

// Unlike the name taken by a load, the checked name is cut at the last slash, backslash or colon,
// whichever comes last: "a\b/c.bin" gives "c.bin". A last component that is empty, "." or ".." is
// refused, while dots inside a name, as in "a..b", are fine. A zero character refuses the whole
// name, even when it stands in the folder part.
TEST(m3dFeatForeignInfoC, TheCheckedFileNameIsTheLastComponentOfTheName) {
  struct caseS {
    std::u16string name;
    std::u16string checked;  // empty: refused
  };
  const caseS cases[] = {
      {u"part.bin", u"part.bin"},
      {u"a.b.c", u"a.b.c"},
      {u"a..b", u"a..b"},
      {u"dir/part.bin", u"part.bin"},
      {u"dir\\part.bin", u"part.bin"},
      {u"../../x.jt", u"x.jt"},
      {u"C:\\y\\x.jt", u"x.jt"},
      {u"c:part.bin", u"part.bin"},
      {u"/etc/passwd", u"passwd"},
      {u"a\\b/c.bin", u"c.bin"},
      {u"", u""},
      {u".", u""},
      {u"..", u""},
      {u"a/..", u""},
      {u"a/.", u""},
      {u"a/", u""},
      {u"a\\", u""},
      {u"c:", u""},
      {std::u16string(u"a\0b", 3), u""},
      {std::u16string(u"d\0/x.bin", 7), u""},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree("FEATINFO");
    const m3dFeatForeignInfoC info(tree.getThis(), false);
    // The length is passed along so that a zero character inside the name is stored and does not
    // end it.
    const mzComStringC name = mzComStringC::fromUtf16(c.name.data(), static_cast<int32_t>(c.name.size()));
    info.setFileName(name);
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    const mzComStringC checked = info.getCheckedFileName(state);
    EXPECT_EQ(state == metaObjectVirtualDataBaseC::attrFound, !c.checked.empty()) << text(name);
    EXPECT_EQ(checked.toUtf16(), c.checked) << text(name);
    // The check only reads: the stored name keeps its folders, even when it is refused.
    EXPECT_EQ(info.getFileName().toUtf16(), c.name);
  }
  // A missing name is refused too, and created empty like every string of the block.
  const metaObjectC tree = parseTree("FEATINFO");
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrFound;
  EXPECT_EQ(text(m3dFeatForeignInfoC(tree.getThis(), false).getCheckedFileName(state)), "");
  EXPECT_EQ(state, metaObjectVirtualDataBaseC::attrNotFound);
  EXPECT_TRUE(sameTree(tree.getThis(), parseTree("FEATINFO( FILENAME )").getThis()));
}

TEST_F(foreignDataTest, BadSizeAndDataPairsSaveNothing) {
  struct caseS {
    const char* feature;
  };
  // SIZE and DATA must agree. Three bytes are 24 bits and fill four characters of six bits, so
  // SIZE(3) with three characters is too short. 2147483647 is the largest 32-bit number, so
  // working out its characters in 32 bits would overflow. A number as DATA or a string as SIZE is
  // refused, not converted.
  const caseS cases[] = {
      {"FOEFEAT( FEATDATA( CODE(0) SIZE(0) ) )"},
      {"FOEFEAT( FEATDATA( CODE(0) SIZE(-1) DATA(\"om9z\") ) )"},
      // Four bytes need six characters.
      {"FOEFEAT( FEATDATA( CODE(0) SIZE(4) DATA(\"om9z\") ) )"},
      {"FOEFEAT( FEATDATA( CODE(0) SIZE(3) DATA(\"om9\") ) )"},
      {"FOEFEAT( FEATDATA( CODE(0) SIZE(2147483647) DATA(\"om9z\") ) )"},
      {"FOEFEAT( FEATDATA( CODE(0) SIZE(3) DATA(12) ) )"},
      {"FOEFEAT( FEATDATA( CODE(0) SIZE(\"3\") DATA(\"om9z\") ) )"},
  };
  for (const caseS& c : cases) {
    const metaObjectC tree = parseTree(c.feature);
    // The copy is needed because the feature works on the tree itself, where a reading accessor
    // may add an empty child.
    const metaObjectC before = copyTree(tree.getThis());
    const fs::path target = dir / "out.bin";
    EXPECT_FALSE(m3dFeatForeignC(tree.getThis(), false).saveForeignData(str(target.string()))) << c.feature;
    EXPECT_FALSE(fs::exists(target)) << c.feature;
    EXPECT_TRUE(sameTree(tree.getThis(), before.getThis())) << c.feature;
  }
  // Without "FEATDATA" the reading accessor leaves an empty one.
  const metaObjectC bare = fixture().input("FOREIGN_EMPTY");
  EXPECT_FALSE(m3dFeatForeignC(bare.getThis(), false).saveForeignData(str((dir / "x.bin").string())));
  EXPECT_TRUE(sameTree(bare.getThis(), fixture().expected("FOREIGN_EMPTY")));
  EXPECT_FALSE(fs::exists(dir / "x.bin"));
  EXPECT_FALSE(m3dFeatForeignC().saveForeignData(str((dir / "x.bin").string())));
}

TEST_F(foreignDataTest, SavesTheThreeBytesOfTheFixtureAndFailsForAMissingFolder) {
  const metaObjectC tree = fixture().input("FEATURES");
  const m3dFeatForeignC feature(m3dPartC(tree.getThis(), false).getItems().findFeatureByName(str("F1")), -1);
  // The lookup by name does not ask for a class, so the test stops here if F1 is no foreign
  // feature.
  ASSERT_TRUE(m3dFeatForeignC::isValidClass(feature));
  EXPECT_TRUE(feature.saveForeignData(str((dir / "f.bin").string())));
  EXPECT_EQ(readFile(dir / "f.bin"), (std::vector<char>{'a', 'b', 'c'}));
  // A longer file of that name is replaced whole, not overwritten at its start.
  writeFile(dir / "f.bin", everyByte());
  // The file held 256 bytes; written over without being cut, it would keep 253 old ones after the
  // three new ones.
  EXPECT_TRUE(feature.saveForeignData(str((dir / "f.bin").string())));
  EXPECT_EQ(readFile(dir / "f.bin"), (std::vector<char>{'a', 'b', 'c'}));

  EXPECT_FALSE(feature.saveForeignData(str((dir / "missing" / "f.bin").string())));
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(foreignDataTest, AFailedLoadLeavesTheFeatureAsItWas) {
  const fs::path unreadable = dir / "locked.bin";
  writeFile(unreadable, {'x'});
  fs::permissions(unreadable, fs::perms::none);
  // A process with root rights reads the file in spite of its permissions. The load would then
  // succeed, so that case is skipped.
  const bool rootReadsAnything = access(unreadable.c_str(), R_OK) == 0;
  struct caseS {
    fs::path path;
    bool skip;
  };
  const caseS cases[] = {
      {dir / "missing.bin", false},
      {dir / "nofolder" / "x.bin", false},
      // A folder opens but has no length to take, or cannot be read.
      {dir, false},
      {unreadable, rootReadsAnything},
  };
  for (const caseS& c : cases) {
    if (c.skip) continue;
    const metaObjectC tree = fixture().input("FEATURES");
    const m3dFeatForeignC feature(m3dPartC(tree.getThis(), false).getItems().findFeatureByName(str("F1")),
                                  -1);
    // F1 already holds data, so a load that cleared or filled part of it before failing would show
    // up in the comparison.
    const metaObjectC before = copyTree(tree.getThis());
    EXPECT_FALSE(feature.loadForeignData(str("new"), str("9"), str(c.path.string()))) << c.path;
    EXPECT_TRUE(sameTree(tree.getThis(), before.getThis())) << c.path;
  }
  EXPECT_FALSE(m3dFeatForeignC().loadForeignData(str("new"), str("9"), str(unreadable.string())));
}

// The accessors the item handlers read: a foreign feature's own "FILENAME" and a sweep's
// "SOLIDOP", each found or created, the general default when absent.
TEST(m3dAccessorsTest, AbsentValuesAreCreatedEmptyAndReadAsTheDefault) {
  // The name inside FEATINFO is there to be passed over: the accessor looks only at the feature's
  // own children.
  const metaObjectC foreign = parseTree("FOEFEAT( NAME(\"F\") FEATINFO( FILENAME(\"info.bin\") ) )");
  const m3dFeatForeignC feature(foreign.getThis(), false);
  EXPECT_TRUE(m3dFeatForeignC::isValidClass(foreign.getThis()));
  // Starts at the opposite of the expected answer, so a call that leaves the state alone fails the
  // test.
  m3dFeatForeignC::attrStateE state = m3dFeatForeignC::attrFound;
  EXPECT_EQ(text(feature.getFileName(state)), "");
  EXPECT_EQ(state, m3dFeatForeignC::attrNotFound);
  EXPECT_TRUE(
      sameTree(foreign.getThis(),
               parseTree("FOEFEAT( NAME(\"F\") FEATINFO( FILENAME(\"info.bin\") ) FILENAME )").getThis()));
  const metaObjectC named = parseTree("FOEFEAT( FILENAME(\"geometry.sat\") )");
  EXPECT_EQ(text(m3dFeatForeignC(named.getThis(), false).getFileName(state)), "geometry.sat");
  EXPECT_EQ(state, m3dFeatForeignC::attrFound);

  const metaObjectC sweep = parseTree("SWEEP( NAME(\"S\") )");
  EXPECT_EQ(m3dFeatSweepC(sweep.getThis(), false).getSolidOp(), 0);
  const metaObjectC cutting = parseTree("SWEEP( SOLIDOP(1) )");
  EXPECT_EQ(m3dFeatSweepC(cutting.getThis(), false).getSolidOp(), 1);
}

}  // namespace
