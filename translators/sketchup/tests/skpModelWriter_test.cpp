// The SketchUp model writer: mesh documents through writeSkpFile into the writer library
// stand-in, the saved file read back through the stand-in's reader; the order of its calls from
// its journal; the answers for a missing library, a missing entry point, calls that yield no
// object and a failed save.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "sketchup/skpModelWriter.h"
#include "skpTestSupport.h"

namespace {

using vertexT = skptext::vertexS;

// An expected triangle; the order of the vertices matters, because faces are compared corner by
// corner.
struct faceT {
  std::array<vertexT, 3> vertices;
  std::array<bool, 3> fixed;  // edge k from vertex k to vertex k + 1
};

// An expected top-level group. The colour is checked through the materials of the faces, so for a
// group without faces it has no effect.
struct groupT {
  std::string name;
  std::vector<faceT> faces;
  std::array<int32_t, 3> color;
};

// Without the last argument no edge is expected to be fixed.
faceT tri(vertexT a, vertexT b, vertexT c, std::array<bool, 3> fixed = {}) { return {{a, b, c}, fixed}; }

// Rotated coordinates are not exact: the cosine of 90 degrees computed in double is about 6e-17,
// not 0.
constexpr double kTolerance = 1e-12;

bool near(const vertexT& a, const vertexT& b) {
  return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
         std::fabs(a.z - b.z) <= kTolerance;
}

// Used for failure messages only. std::to_string prints six decimals, so two points that differ by
// less than that can look the same in a message.
std::string text(const vertexT& v) {
  return "(" + std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + ")";
}

// The model holds exactly these top-level groups, each of its faces with the edge flags of a fixed
// edge (0, 0, 0) or of the others (1, 1, 0), all with tag 0, and a front material of the colour.
void expectGroups(const skptext::modelS& model, const std::vector<groupT>& expected) {
  EXPECT_EQ(model.version, atlast::sketchup::skpFileVersion);
  EXPECT_TRUE(model.entities.faces.empty());
  // The sizes are asserted before the loops index the saved data. A failed assertion leaves only
  // this helper; the calling test goes on.
  ASSERT_EQ(model.entities.groups.size(), expected.size());
  for (size_t g = 0; g < expected.size(); ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    const skptext::groupS& group = *model.entities.groups[g];
    EXPECT_EQ(group.name, expected[g].name);
    EXPECT_TRUE(group.entities.groups.empty());
    ASSERT_EQ(group.entities.faces.size(), expected[g].faces.size());
    for (size_t f = 0; f < expected[g].faces.size(); ++f) {
      SCOPED_TRACE("face " + std::to_string(f));
      const skptext::faceS& face = group.entities.faces[f];
      for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(near(face.vertices[k], expected[g].faces[f].vertices[k]))
            << text(face.vertices[k]) << " is not " << text(expected[g].faces[f].vertices[k]);
        const skptext::edgeS edge =
            expected[g].faces[f].fixed[k] ? skptext::edgeS{0, 0, 0, 0} : skptext::edgeS{1, 1, 0, 0};
        EXPECT_EQ(face.edges[k], edge) << "edge " << k;
      }
      // The material is looked up by the name the face carries, not by the constant, since the
      // library makes the names unique and each part has a material of its own.
      const skptext::materialS* material = model.findMaterial(face.front);
      ASSERT_NE(material, nullptr) << face.front;
      EXPECT_EQ((std::array<int32_t, 3>{material->red, material->green, material->blue}), expected[g].color);
      EXPECT_EQ(material->transparency, 0);
    }
  }
}

class skpModelWriterTest : public testing::Test {
 protected:
  // Clears what an earlier test may have left, so that journal positions and counts refer to the
  // current test alone.
  void SetUp() override {
    skpControl().clearFailures();
    skpControl().clearJournal();
  }
  // Runs after the test body, when its local handles are gone, so an object still alive here was
  // not released.
  void TearDown() override {
    skpControl().clearFailures();
    EXPECT_EQ(skpControl().liveObjects(), 0) << "the writer released every object of the library";
  }

  // The defaults write without rotation or adjustment, using the library in QUIL_SKPWRITER_DIR; a
  // test names another folder to provoke a load failure.
  static int32_t write(const std::string& path, const mMeshDocC& document, std::array<double, 3> angles = {},
                       bool adjust = false, const std::string& folder = QUIL_SKPWRITER_DIR) {
    return writeSkpFile(mzComStringC(folder.c_str()), mzComStringC(path.c_str()), document, angles[0],
                        angles[1], angles[2], adjust);
  }
};

const metaFixtureC& fixtures() {
  static const metaFixtureC f("translators/sketchup/tests/fixtures", "writer.psx");
  return f;
}

// The corners of a unit square in the plane z = 0. Its two triangles share the diagonal from p1 to
// p2.
constexpr vertexT p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0}, p3{1, 1, 0};

TEST_F(skpModelWriterTest, FixtureCasesAreWrittenAsGroupsOfTrianglesWithEdgeFlagsAndColour) {
  // The fixed pair is expected to work in either order: the diagonal is edge 1 of the first
  // triangle and edge 0 of the second, where it runs from p2 to p1. A pair of equal numbers fixes
  // nothing. The last ADJUST row expects y = -5 although two earlier rows moved the same case, so
  // each input must come as an unmoved document.
  const struct {
    const char* name;
    std::array<double, 3> angles;
    bool adjust;
    groupT group;
  } table[] = {
      {"FIXED_12",
       {},
       false,
       {"pair", {tri(p0, p1, p2, {false, true, false}), tri(p2, p1, p3, {true, false, false})}, {255, 0, 0}}},
      {"FIXED_21",
       {},
       false,
       {"pair", {tri(p0, p1, p2, {false, true, false}), tri(p2, p1, p3, {true, false, false})}, {255, 0, 0}}},
      {"FIXED_EQUAL", {}, false, {"pair", {tri(p0, p1, p2), tri(p2, p1, p3)}, {0, 0, 0}}},
      {"OUT_OF_RANGE", {}, false, {"broken", {tri(p0, p1, p2)}, {0, 0, 255}}},
      {"ROTATE", {90, 0, 0}, false, {"turned", {tri(p0, p1, {0, 0, 1})}, {0, 0, 0}}},
      {"ROTATE", {0, 0, 0}, false, {"turned", {tri(p0, p1, p2)}, {0, 0, 0}}},
      {"ADJUST", {}, true, {"lowered", {tri(p0, p1, p2)}, {0, 0, 0}}},
      {"ADJUST", {90, 0, 0}, true, {"lowered", {tri(p0, p1, {0, 0, 1})}, {0, 0, 0}}},
      {"ADJUST", {}, false, {"lowered", {tri({0, -5, 0}, {1, -5, 0}, {0, -4, 0})}, {0, 0, 0}}},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(std::string(c.name) + (c.adjust ? " adjusted" : "") + " angle x " +
                 std::to_string(c.angles[0]));
    const metaObjectC input = fixtures().input(c.name);
    const std::string path = skpOutputPath(c.name);
    ASSERT_EQ(write(path, mMeshDocC(input.getThis(), false), c.angles, c.adjust), 1);
    expectGroups(readSaved(path), {c.group});
  }
}

TEST_F(skpModelWriterTest, PatchWithPointNumberOutsideThePointsIsSkippedAndLogged) {
  m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  const metaObjectC input = fixtures().input("OUT_OF_RANGE");
  const std::string path = skpOutputPath();
  ASSERT_EQ(write(path, mMeshDocC(input.getThis(), false)), 1);
  // The part has four points, so 4 and -1 are out of range. Patch 0 is kept and not mentioned,
  // which shows that the logged numbers count from 0.
  EXPECT_EQ(log.messages("skpModelWriter.cpp"),
            (std::vector<std::string>{"SketchUp writer: MESHPATCH 1 of \"broken\" is skipped: its point "
                                      "numbers 2 1 4 are not all from 0 to 3",
                                      "SketchUp writer: MESHPATCH 2 of \"broken\" is skipped: its point "
                                      "numbers -1 1 3 are not all from 0 to 3"}));
  // All four points are still passed, though only one face is left: skipping a patch does not
  // renumber the points.
  const std::vector<std::string> journal = skpJournal();
  EXPECT_NE(std::find(journal.begin(), journal.end(),
                      "ISketchUpEntityContainer::addFaces(points 4, faces 1, 0) = 0"),
            journal.end());
}

TEST_F(skpModelWriterTest, PartSampleIsOneGroupOfItsGenericName) {
  const metaObjectC plate = readSample("mesh/plate-part.psx");
  const std::string path = skpOutputPath();
  ASSERT_EQ(write(path, mMeshDocC(plate.getThis(), false)), 1);
  // The plate's four outer edges are fixed and the diagonal from b to c is not: it is edge 1 of
  // the first triangle and edge 0 of the second.
  const vertexT a{0, 0, 0}, b{40, 0, 0}, c{0, 20, 0}, d{40, 20, 0};
  expectGroups(
      readSaved(path),
      {{"plate", {tri(a, b, c, {true, false, true}), tri(c, b, d, {false, true, true})}, {255, 0, 0}}});
}

TEST_F(skpModelWriterTest, AssemblySampleGivesAGroupPerPartNamedAfterTheAssemblyWithNestedPartsPlaced) {
  const metaObjectC bracket = readSample("mesh/bracket-asm.psx");
  const std::string path = skpOutputPath();
  ASSERT_EQ(write(path, mMeshDocC(bracket.getThis(), false)), 1);
  // Three groups at the top level, all with the outer assembly's name; the nested assembly adds no
  // group and no name of its own.
  expectGroups(readSaved(path), {
                                    {"bracket", {tri({0, 0, 0}, {4, 0, 0}, {0, 4, 0})}, {0, 0, 255}},
                                    {"bracket", {tri({10, 0, 0}, {10, 0, 5}, {14, 0, 0})}, {0, 255, 0}},
                                    // Inner matrix first: moved by (1, 0, 0), then turned and moved.
                                    {"bracket", {tri({0, 21, 0}, {0, 22, 0}, {0, 21, 2})}, {128, 128, 128}},
                                });
}

TEST_F(skpModelWriterTest, AssemblyMemberWithoutDocumentGivesAnEmptyGroup) {
  // The member has a matrix but neither a part nor an assembly, which takes the writer through its
  // branch for an empty group.
  const metaObjectC assembly =
      parseTree("MESHASM( NAME(\"hollow\") MESHMEMS( MESHMEM( MAT(1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1) ) ) )");
  const std::string path = skpOutputPath();
  ASSERT_EQ(write(path, mMeshDocC(assembly.getThis(), false)), 1);
  expectGroups(readSaved(path), {{"hollow", {}, {}}});
}

// The position of the first journal line that starts with prefix, or the journal's size.
size_t firstLine(const std::vector<std::string>& journal, const std::string& prefix) {
  for (size_t i = 0; i < journal.size(); ++i) {
    // rfind with position 0 compares only at the start of the line, so it tests for a prefix
    // without searching the rest.
    if (journal[i].rfind(prefix, 0) == 0) return i;
  }
  return journal.size();
}

size_t lastLine(const std::vector<std::string>& journal, const std::string& prefix) {
  // The decrement within the condition lets the unsigned index reach 0 without wrapping inside the
  // loop. As in firstLine, the journal's size means that no line matched.
  for (size_t i = journal.size(); i-- > 0;) {
    if (journal[i].rfind(prefix, 0) == 0) return i;
  }
  return journal.size();
}

TEST_F(skpModelWriterTest, JournalShowsGenerateBeforeAnyGeometryAndTheCommitBeforeTheSave) {
  const metaObjectC bracket = readSample("mesh/bracket-asm.psx");
  const std::string path = skpOutputPath();
  ASSERT_EQ(write(path, mMeshDocC(bracket.getThis(), false)), 1);
  const std::vector<std::string> journal = skpJournal();
  const size_t generate = firstLine(journal, "ISketchUpDocument::startOperation(\"Generate\") = 0");
  const size_t commit = firstLine(journal, "ISketchUpDocument::commitOperation() = 0");
  // The writer saves a new file beside the target, which then replaces the target.
  const std::filesystem::path target(path);
  // The new file lies in the target's folder, its name starting with a dot, the target's name and
  // another dot. What follows is not fixed here, so the save is matched by prefix.
  const std::string beside = (target.parent_path() / ("." + target.filename().string() + ".")).string();
  const size_t save = firstLine(journal, "ISketchUpDocument::saveAs(\"" + beside);
  ASSERT_LT(save, journal.size());
  EXPECT_EQ(firstLine(journal, "GetSkpApplication() = 0"), 0u);
  // One operation spans the whole document; it is not opened again for each part.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), journal[generate]), 1);
  for (const char* geometry :
       {"ISketchUpEntityContainer::addGroup", "ISketchUpGroup::setName(\"bracket\")",
        "ISketchUpEntityContainer::addFaces", "ISketchUpMaterials::addMaterial(\"MyFrontMaterial\")",
        "ISketchUpMaterial::setColor"}) {
    SCOPED_TRACE(geometry);
    // The first and the last line of each kind must lie between start and commit. A kind that
    // never occurs fails the second check, because lastLine then answers the journal's size.
    EXPECT_LT(generate, firstLine(journal, geometry));
    EXPECT_LT(lastLine(journal, geometry), commit);
  }
  // Nothing may happen between commit and save, and the save must be the last call in the journal.
  EXPECT_EQ(commit + 1, save);
  EXPECT_EQ(save + 1, journal.size());
  EXPECT_EQ(std::count_if(
                journal.begin(), journal.end(),
                [](const std::string& l) { return l.rfind("ISketchUpEntityContainer::addGroup", 0) == 0; }),
            3);
}

TEST_F(skpModelWriterTest, NoLibraryNoEntryPointNoObjectOrAFailedSaveAnswer0) {
  // This folder exists but holds no library, so loading fails on the file and not on the folder.
  const std::string empty = testing::TempDir() + "/skp_no_library";
  std::filesystem::create_directories(empty);
  // The first three rows fail while the library is being loaded. In the others it loads and the
  // named call is made to fail, in the order in which the writer reaches the calls.
  const struct {
    const char* name;
    std::string folder;
    const char* failing;
  } table[] = {
      {"missing library", empty, nullptr},
      {"no folder", "", nullptr},
      {"no entry point", SKP_NOENTRY_DIR, nullptr},
      {"no application", QUIL_SKPWRITER_DIR, "GetSkpApplication"},
      {"no document", QUIL_SKPWRITER_DIR, "ISketchUpApplication::getActiveDocument"},
      {"no model", QUIL_SKPWRITER_DIR, "ISketchUpDocument::getModel"},
      {"no entities", QUIL_SKPWRITER_DIR, "ISketchUpModel::getEntities"},
      {"no group", QUIL_SKPWRITER_DIR, "ISketchUpEntityContainer::addGroup"},
      {"no group entities", QUIL_SKPWRITER_DIR, "ISketchUpGroup::getEntities"},
      {"no materials", QUIL_SKPWRITER_DIR, "ISketchUpModel::getMaterials"},
      {"no material", QUIL_SKPWRITER_DIR, "ISketchUpMaterials::addMaterial"},
      {"failed save", QUIL_SKPWRITER_DIR, "ISketchUpDocument::saveAs"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    skpControl().clearFailures();
    if (c.failing) skpControl().failOperation(c.failing);
    // Both the part and the assembly branch must answer 0 and leave no file.
    for (const char* sample : {"mesh/plate-part.psx", "mesh/bracket-asm.psx"}) {
      SCOPED_TRACE(sample);
      const metaObjectC document = readSample(sample);
      const std::string path = skpOutputPath();
      EXPECT_EQ(write(path, mMeshDocC(document.getThis(), false), {}, false, c.folder), 0);
      EXPECT_FALSE(std::filesystem::exists(path));
      // Checked after every case, so that a leak is reported with the case that caused it and not
      // only at the end of the test.
      EXPECT_EQ(skpControl().liveObjects(), 0);
    }
  }
}

TEST_F(skpModelWriterTest, WorkingFolderPlaysNoPart) {
  // The working folder holds a library of that name without the entry point.
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder applies to the whole process, so it is put back below before the saved file
  // is read.
  std::filesystem::current_path(SKP_NOENTRY_DIR);
  const metaObjectC plate = readSample("mesh/plate-part.psx");
  const std::string path = skpOutputPath();
  EXPECT_EQ(write(path, mMeshDocC(plate.getThis(), false)), 1);
  // The folder "." leads to the library without the entry point, so the answer is 0. The write
  // before it succeeds from the same working folder because it names the library's own folder.
  EXPECT_EQ(write(skpOutputPath("_relative"), mMeshDocC(plate.getThis(), false), {}, false, "."), 0);
  std::filesystem::current_path(before);
  EXPECT_EQ(readSaved(path).entities.groups.size(), 1u);
}

TEST_F(skpModelWriterTest, FailedCallsWithoutObjectAreLoggedAndTheModelIsStillSaved) {
  m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  skpControl().failOperation("ISketchUpEntityContainer::addFaces");
  const metaObjectC plate = readSample("mesh/plate-part.psx");
  const std::string path = skpOutputPath();
  EXPECT_EQ(write(path, mMeshDocC(plate.getThis(), false)), 1);
  EXPECT_EQ(log.messages("skpModelWriter.cpp"),
            std::vector<std::string>{"SketchUp writer: ISketchUpEntityContainer::addFaces failed with -100"});
  // The group was made and named before addFaces failed, so it is saved without faces.
  expectGroups(readSaved(path), {{"plate", {}, {}}});
}

TEST_F(skpModelWriterTest, SaveIntoAMissingFolderAnswers0) {
  const metaObjectC plate = readSample("mesh/plate-part.psx");
  EXPECT_EQ(write(testing::TempDir() + "/skp_no_such_folder/out.skp", mMeshDocC(plate.getThis(), false)), 0);
  // The new file beside the location cannot be made: the writer is not asked to save.
  const std::vector<std::string> journal = skpJournal();
  // lastLine answering the journal's size means that saveAs was never called.
  EXPECT_EQ(lastLine(journal, "ISketchUpDocument::saveAs"), journal.size());
  EXPECT_FALSE(std::filesystem::exists(testing::TempDir() + "/skp_no_such_folder"));
}

TEST(skpRotationMatrix, TurnsAboutZThenYThenXAboutTheFixedAxes) {
  // Each row turns one point. The row with two angles tells the orders apart: with x first, (1, 0,
  // 0) would stay on the x axis and then turn to (0, 1, 0), not to (0, 0, 1).
  const struct {
    std::array<double, 3> angles;
    vertexT in, out;
  } table[] = {
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      // z first: x to y, then about x: y to z.
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
  };
  for (const auto& c : table) {
    const matrixC4x4<double> m = skpRotationMatrix(c.angles[0], c.angles[1], c.angles[2]);
    const vectorC3d<double> p = m.transformPoint({c.in.x, c.in.y, c.in.z});
    EXPECT_TRUE(near({p.x, p.y, p.z}, c.out))
        << text({p.x, p.y, p.z}) << " for " << c.angles[0] << " " << c.angles[1] << " " << c.angles[2];
  }
  const vectorC3d<double> moved = skpAdjustMatrix(-5).transformPoint({1, 2, 3});
  // Exact comparison is fine here: the move by +5 adds small whole numbers, which doubles hold
  // without rounding.
  EXPECT_EQ(moved, vectorC3d<double>(1, 7, 3));
}

}  // namespace
