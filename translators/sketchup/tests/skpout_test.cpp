// The SketchUp export plug-in in-process: its description, its precondition, and conversions
// of one context under a table of ini entries, each seen in the saved file read back through the
// writer library stand-in's reader; the working folder stays as it was in every case.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/metaObjValue.h"
#include "sketchup/PSketchupPlugin.h"
#include "skpTestSupport.h"

namespace {

using vertexT = skptext::vertexS;
using entryT = std::pair<const char*, std::string>;

// Built on first use and then shared by the tests of this program, so the fixture file is loaded
// once.
const metaFixtureC& fixtures() {
  static const metaFixtureC f("translators/sketchup/tests/fixtures", "plugin.psx");
  return f;
}

// The description that getCaps must give. The test overwrites DATE before it compares, because
// that value changes with the build.
const metaObjectC& caps() {
  static const metaObjectC expected = copyTree(fixtures().expected("CAPS"));
  return expected;
}

// The context of a case with OUTPUTLOCATION path and the entries appended in order.
metaObjectC context(const char* name, const std::string& path, const std::vector<entryT>& entries) {
  metaObjectC job = fixtures().input(name);
  // The false makes this a view that does not own the tree; job stays the owner and is what the
  // caller gets back.
  const mDllIfaceExecuteIOC view(job.getThis(), false);
  metaObjStrC(view.getSafeAttr(mzComStringC("OUTPUTLOCATION")), false).set(mzComStringC(path.c_str()));
  const mIniEntriesC list = view.getCustomData().getSectionEntries();
  // Entries are appended even when a key repeats, in another case or not. The rows with two
  // AddLibPath keys need both entries, in the order given.
  for (const auto& [key, text] : entries) {
    const metaObjectC entry(list.addItemOfClass(mzComStringC("ENTRY")), false);
    metaObjStrC(entry.addAttr(mzComStringC("KEY")), false).set(mzComStringC(key));
    metaObjStrC(entry.addAttr(mzComStringC("TEXT")), false).set(mzComStringC(text.c_str()));
  }
  return job;
}

// Runs one conversion on a plug-in of its own, so no plug-in object is carried from one case to
// the next. The reference taken by addRef keeps the object alive during the call, and the answer
// is stored before release gives it up. The empty second argument means that no progress object is
// passed.
unsigned convert(const metaObjectC& job) {
  PSketchupPlugin* plugin = new PSketchupPlugin;
  plugin->addRef();
  const unsigned answer = plugin->convertMetaTree(job.getThis(), {});
  plugin->release();
  return answer;
}

// Turned coordinates carry rounding: the cosine of 90 degrees comes out near 6e-17 instead of 0,
// so an exact comparison would fail. A coordinate that is NaN is never near, since its comparison
// is false.
bool near(const vertexT& a, const vertexT& b) {
  return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12 && std::fabs(a.z - b.z) <= 1e-12;
}

// For failure messages only: std::to_string prints six decimals, so two corners that near tells
// apart can look the same here.
std::string text(const vertexT& v) {
  return "(" + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + ")";
}

const std::string library = QUIL_SKPWRITER_DIR;
// Sine and cosine of 45 degrees, about 0.7071.
const double h = std::sqrt(0.5);
// The triangle of MESH_PART as written: in place, moved by +5 in y, turned about x by 90
// degrees, turned about z by 45 degrees and then about x by 90 degrees.
const std::array<vertexT, 3> inPlace = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
const std::array<vertexT, 3> moved = {{{0, 5, 0}, {1, 5, 0}, {0, 6, 0}}};
const std::array<vertexT, 3> aboutX = {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
// Shows the order of the turns. Corner (1,0,0) goes about z to (h,h,0) and then about x to
// (h,0,h); the other order would leave it at (h,h,0).
const std::array<vertexT, 3> aboutZThenX = {{{0, 0, 0}, {h, 0, h}, {-h, 0, h}}};
// Turned about y by 30 degrees: x goes towards -z.
const double c30 = std::sqrt(3.0) / 2.0;
// Corner (1,0,0) becomes (cos 30, 0, -sin 30), about (0.866, 0, -0.5); (0,1,0) lies on the axis
// and stays.
const std::array<vertexT, 3> aboutY = {{{0, 0, 0}, {c30, 0, -0.5}, {0, 1, 0}}};
// Turned about y by 30 degrees, then about x by 90: y goes to z, z to -y.
const std::array<vertexT, 3> aboutYThenX = {{{0, 0, 0}, {c30, 0.5, 0}, {0, 0, 1}}};

}  // namespace

TEST(skpout, DescribesOneIoPairFromMeshToSketchupAndAcceptsAnyInput) {
  PSketchupPlugin* plugin = new PSketchupPlugin;
  plugin->addRef();
  metaTreePtrT tree = nullptr;
  ASSERT_EQ(plugin->getCaps(tree), 0u);
  const metaObjectC description(tree, true);
  // DATE is the build's date and time joined by a colon.
  const metaObjStrC date(
      metaObjectC(description.findAttr(mzComStringC("INFO")), false).findAttr(mzComStringC("DATE")), false);
  // Taken before DATE is overwritten below. The pattern allows a blank as the first character of
  // the day because __DATE__ pads days below 10 with one.
  const std::string built = date.getOrEmpty().toStdString();
  EXPECT_TRUE(
      std::regex_match(built, std::regex("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4}:[0-9]{2}:[0-9]{2}:[0-9]{2}")))
      << built;
  // date is a view into description, so this changes the tree that is compared next; with the
  // build's own date in it the comparison could not hold.
  date.set(mzComStringC(""));
  EXPECT_TRUE(sameTree(description.getThis(), caps().getThis())) << canon(description.getThis());

  // NOT_MESH is accepted here although its conversion answers 1 in the table below: the
  // precondition does not look at the input. The text taken before the call shows that the job was
  // not changed.
  for (const char* name : {"MESH_PART", "NOT_MESH"}) {
    metaObjectC job = fixtures().input(name);
    const std::string before = canon(job.getThis());
    metaTreePtrT node = job.getThis();
    int ok = 0;
    EXPECT_EQ(plugin->testPrecondition(node, ok), 0u) << name;
    EXPECT_EQ(ok, 1) << name;
    EXPECT_EQ(canon(job.getThis()), before) << name;
  }
  // A null tree is accepted as well.
  metaTreePtrT none = nullptr;
  int ok = 0;
  EXPECT_EQ(plugin->testPrecondition(none, ok), 0u);
  EXPECT_EQ(ok, 1);
  plugin->release();
}

// Each row gives the entries of one job, the expected answer and the triangle expected in the
// file. The GLOBALROT rows show that a number counts only when a comma follows it: "90,0,45,"
// turns about z and x, while "90,0,45" turns about x alone. Keys match in any case, and the last
// of two equal keys wins, even when it is the one that fails.
TEST(skpout, OptionsOfTheIniEntriesAreSeenInTheSavedFileAndTheWorkingFolderStays) {
  const std::string notAFolder = library + "/SkpWriter.dll";
  const std::string withoutLibrary = testing::TempDir();
  const struct {
    const char* label;
    const char* input;
    std::vector<entryT> entries;
    unsigned answer;
    std::optional<std::array<vertexT, 3>> written;  // none: no file
  } table[] = {
      {"GLOBALROT x and z",
       "MESH_PART",
       {{"AddLibPath", library}, {"GLOBALROT", "90,0,45,"}},
       0,
       aboutZThenX},
      {"GLOBALROT y", "MESH_PART", {{"AddLibPath", library}, {"GLOBALROT", "0,30,"}}, 0, aboutY},
      {"GLOBALROT x and y", "MESH_PART", {{"AddLibPath", library}, {"GLOBALROT", "90,30,"}}, 0, aboutYThenX},
      {"GLOBALROT z not read", "MESH_PART", {{"AddLibPath", library}, {"GLOBALROT", "90,0,45"}}, 0, aboutX},
      {"GLOBALROT x alone", "MESH_PART", {{"AddLibPath", library}, {"GLOBALROT", "90,"}}, 0, aboutX},
      {"GLOBALROT empty", "MESH_PART", {{"AddLibPath", library}, {"GLOBALROT", ""}}, 0, inPlace},
      {"GLOBALROT missing", "MESH_PART", {{"AddLibPath", library}}, 0, inPlace},
      {"GLOBALROT key in another case",
       "MESH_PART",
       {{"AddLibPath", library}, {"globalRot", "90,"}},
       0,
       aboutX},
      {"ADJUSTPOS 1", "MESH_PART", {{"AddLibPath", library}, {"ADJUSTPOS", "1"}}, 0, moved},
      {"ADJUSTPOS 0", "MESH_PART", {{"AddLibPath", library}, {"ADJUSTPOS", "0"}}, 0, inPlace},
      {"ADJUSTPOS no number", "MESH_PART", {{"AddLibPath", library}, {"ADJUSTPOS", "x"}}, 0, inPlace},
      {"ADJUSTPOS missing", "MESH_PART", {{"AddLibPath", library}}, 0, inPlace},
      {"AddLibPath last of two counts",
       "MESH_PART",
       {{"addlibpath", "/nonexistent/skpwriter"}, {"ADDLIBPATH", library}},
       0,
       inPlace},
      {"AddLibPath last of two fails",
       "MESH_PART",
       {{"ADDLIBPATH", library}, {"addlibpath", "/nonexistent/skpwriter"}},
       1,
       std::nullopt},
      {"AddLibPath missing", "MESH_PART", {{"GLOBALROT", "90,"}}, 1, std::nullopt},
      {"AddLibPath empty", "MESH_PART", {{"AddLibPath", ""}}, 1, std::nullopt},
      {"AddLibPath a file", "MESH_PART", {{"AddLibPath", notAFolder}}, 1, std::nullopt},
      {"AddLibPath without the library", "MESH_PART", {{"AddLibPath", withoutLibrary}}, 1, std::nullopt},
      {"AddLibPath library without entry", "MESH_PART", {{"AddLibPath", SKP_NOENTRY_DIR}}, 1, std::nullopt},
      {"input no mesh document", "NOT_MESH", {{"AddLibPath", library}}, 1, std::nullopt},
  };
  int index = 0;
  for (const auto& c : table) {
    SCOPED_TRACE(c.label);
    // The index gives each row its own file, so a file saved by one row cannot pass for the result
    // of another.
    const std::string path = skpOutputPath(std::to_string(index++));
    const metaObjectC job = context(c.input, path, c.entries);
    // Read before the conversion and compared after it, for the rows that fail too.
    const std::filesystem::path folder = std::filesystem::current_path();
    EXPECT_EQ(convert(job), c.answer);
    EXPECT_EQ(std::filesystem::current_path(), folder);
    EXPECT_EQ(std::filesystem::exists(path), c.written.has_value());
    // The second condition is needed because a failed EXPECT does not stop the row, and there
    // would be no file to read back.
    if (!c.written || !std::filesystem::exists(path)) continue;
    const skptext::modelS model = readSaved(path);
    // ASSERT guards the access to groups[0] below; when it fails, the remaining rows are not run.
    ASSERT_EQ(model.entities.groups.size(), 1u);
    const skptext::groupS& group = *model.entities.groups[0];
    EXPECT_EQ(group.name, "wedge");
    ASSERT_EQ(group.entities.faces.size(), 1u);
    // Corners are compared by position, so a triangle with the right points in another order
    // fails.
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_TRUE(near(group.entities.faces[0].vertices[k], (*c.written)[k]))
          << "corner " << k << ": " << text(group.entities.faces[0].vertices[k]) << " is not "
          << text((*c.written)[k]);
    }
  }
}

// The same input and library folder convert with answer 0 in the table above, so the 1 comes from
// the name. Lower-case "sketchup" is refused too, unlike the names of the TSN plug-in, which match
// in any case.
TEST(skpout, AnotherOutputFormatAnswersOneAndWritesNothing) {
  for (const char* name : {"OTHER", "sketchup", ""}) {
    SCOPED_TRACE(name);
    const std::string path = skpOutputPath();
    const metaObjectC job = context("MESH_PART", path, {{"AddLibPath", library}});
    metaObjStrC(mDllIfaceExecuteIOC(job.getThis(), false).getSafeAttr(mzComStringC("NAME")), false)
        .set(mzComStringC(name));
    EXPECT_EQ(convert(job), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST(skpout, FailuresOfTheWriterLibraryAnswerOne) {
  // The save fails: the writer reports failure, the plug-in 1.
  skpControl().clearFailures();
  // The failure is set in the loaded library, not in a plug-in object, so it would outlast this
  // test. It is therefore cleared at the end, and the checks between are EXPECT, which let a
  // failing test still reach that line.
  skpControl().failOperation("ISketchUpDocument::saveAs");
  const std::string path = skpOutputPath();
  EXPECT_EQ(convert(context("MESH_PART", path, {{"AddLibPath", library}})), 1u);
  EXPECT_FALSE(std::filesystem::exists(path));
  skpControl().clearFailures();
}
