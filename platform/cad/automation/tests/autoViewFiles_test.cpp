// The view files: bitmaps read back by identify, STL copies read back by the shared STL reader
// (facet counts, unit normals about each face's outward normal, areas of the cut faces).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "cad/automation/autoViewFiles.h"
#include "viewFileReaders.h"

namespace {

using namespace cadauto;
namespace fs = std::filesystem;

constexpr double pi = std::numbers::pi;

// Scratch folder that lives as long as one test. The path depends only on the process id, so
// folders in one process share it and must not overlap: the first destructor would delete the
// files of the other.
struct folderS {
  fs::path path = fs::temp_directory_path() / ("autoViewFiles." + std::to_string(::getpid()));
  folderS() { fs::create_directories(path); }
  ~folderS() { fs::remove_all(path); }
  // Every name in the folder, sorted.
  std::vector<std::string> names() const {
    // Sorted because a directory iterator gives entries in no fixed order.
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(path)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(autoViewFilesTest, BitmapsReadBackBySizeDepthAndColour) {
  folderS folder;
  struct caseS {
    const char* label;
    int32_t width, height, depth;
    uint8_t red, green, blue;
    // Width, height, class (direct for 24 bits a pixel, a grey palette for 8), red green blue of
    // pixel (2, 1).
    const char* identified;
  };
  // BMP rows are padded to a multiple of 4 bytes: 641 grey pixels take 644 bytes, and 3 pixels of
  // 3 bytes take 12 rather than 9. At depth 8 the grey comes from red alone, so 128, 0, 0 reads
  // back as 128 128 128.
  for (const caseS& c : {
           caseS{"a preview", 250, 250, 24, 200, 100, 50, "250 250 DirectClass sRGB  200 100 50"},
           caseS{"grey, rows padded", 641, 480, 8, 128, 0, 0, "641 480 PseudoClass Gray  128 128 128"},
           caseS{"grey", 640, 480, 8, 30, 0, 0, "640 480 PseudoClass Gray  30 30 30"},
           caseS{"a row of 3 pixels padded to 12 bytes", 3, 2, 24, 1, 2, 3, "3 2 DirectClass sRGB  1 2 3"},
       }) {
    const fs::path file = folder.path / (std::string(c.label) + ".bmp");
    std::string error;
    ASSERT_TRUE(writeBitmap(file, bitmapS::filled(c.width, c.height, c.depth, c.red, c.green, c.blue), error))
        << c.label << ": " << error;
    // The fx channels run from 0 to 1, so scaling by 255 and adding 0.5 before int rounds to the
    // nearest byte. Pixel (2, 1) counts from zero and is the last one of the 3 by 2 picture, the
    // smallest here.
    EXPECT_EQ(stltest::identify("%w %h %r %[fx:int(255*p{2,1}.r+0.5)] "
                                "%[fx:int(255*p{2,1}.g+0.5)] %[fx:int(255*p{2,1}.b+0.5)]",
                                file.string()),
              c.identified)
        << c.label;
  }
}

TEST(autoViewFilesTest, BitmapsOfNoSizeOrAnotherDepthWriteNothing) {
  folderS folder;
  struct caseS {
    const char* label;
    bitmapS picture;
  };
  // 4 rows of 12 bytes need no padding, so one byte less than 48 leaves the buffer too short for
  // its stated size.
  bitmapS short24 = bitmapS::filled(4, 4, 24, 1, 2, 3);
  short24.pixels.pop_back();
  // The depth 16 picture carries the 32 bytes that 4 by 4 pixels of 2 bytes need, so only its
  // depth can be the reason for refusal.
  for (const caseS& c :
       {caseS{"no width", bitmapS::filled(0, 4, 24, 0, 0, 0)},
        caseS{"no height", bitmapS::filled(4, -1, 8, 0, 0, 0)},
        caseS{"depth 16", bitmapS{4, 4, 16, std::vector<uint8_t>(32)}}, caseS{"a pixel short", short24}}) {
    std::string error;
    EXPECT_FALSE(writeBitmap(folder.path / "bad.bmp", c.picture, error)) << c.label;
    EXPECT_NE(error.find("bad.bmp"), std::string::npos) << c.label << ": " << error;
  }
  // Looks at the whole folder, so a partly written file under another name would fail too.
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

TEST(autoViewFilesTest, FilesAreReplacedWholeAndAFolderThatIsMissingFails) {
  folderS folder;
  const fs::path file = folder.path / "copy.stl";
  std::string error;
  ASSERT_TRUE(writeFileWhole(file, "a longer first text\n", error)) << error;
  ASSERT_TRUE(writeFileWhole(file, "second\n", error)) << error;
  // The first text has 20 bytes; a size of 7 shows that no tail of it remains.
  EXPECT_EQ(fs::file_size(file), 7u);
  // The one name also rules out a leftover temporary file beside the target.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"copy.stl"});
  EXPECT_FALSE(writeFileWhole(folder.path / "missing" / "copy.stl", "x", error));
  EXPECT_NE(error.find("missing/copy.stl"), std::string::npos) << error;
}

// Faces of the geometry kit for the cases: caps in the XY plane and a cylinder about Z.
faceS capOf(loopT loop, bool up) {
  faceS face;
  face.surface.frame = frameS::ofPlane({0, 0, up ? 1.0 : -1.0}, {0, 0, up ? 2.0 : 0.0});
  // The loop lies in the frame's parameters; a cap facing down sees the XY plane mirrored.
  face.loop = std::move(loop);
  return face;
}

// Half the length of the cross product of two edges, which holds for either winding: (0,0,0),
// (1,0,0), (1,1,0) gives 0.5.
double facetArea(const stltest::stlFacetS& f) {
  const vec3T a{f.corners[0][0], f.corners[0][1], f.corners[0][2]};
  const vec3T b{f.corners[1][0], f.corners[1][1], f.corners[1][2]};
  const vec3T c{f.corners[2][0], f.corners[2][1], f.corners[2][2]};
  return length(cross(b - a, c - a)) / 2;
}

TEST(autoViewFilesTest, StlCopiesOfFacesReadBackWithUnitNormalsAboutTheFaces) {
  folderS folder;
  const auto line = loopElementS::lineOf;
  const loopT square{line({0, 0}, {1, 0}), line({1, 0}, {1, 1}), line({1, 1}, {0, 1}), line({0, 1}, {0, 0})};
  // Concave: an L of area 3, run clockwise.
  const loopT ell{line({0, 0}, {0, 2}), line({0, 2}, {1, 2}), line({1, 2}, {1, 1}),
                  line({1, 1}, {2, 1}), line({2, 1}, {2, 0}), line({2, 0}, {0, 0})};
  // A 4 by 2 rectangle with a half circle of radius 1 at each end, each arc given by its start, a
  // point on it and its end.
  const loopT slot{line({0, 0}, {4, 0}), *loopElementS::arcThrough({4, 0}, {5, 1}, {4, 2}),
                   line({4, 2}, {0, 2}), *loopElementS::arcThrough({0, 2}, {-1, 1}, {0, 0})};
  faceS side;  // a planar face bounded by its range only
  side.surface.frame = frameS::fromMatrix({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1});
  side.high = {1, 2};
  faceS mantle;  // a whole cylinder of radius 1 and height 2, seen from inside
  mantle.surface = {surfaceS::cylinder, frameS{}, 1};
  mantle.high = {2 * pi, 2};
  mantle.outward = false;
  // Copied from the mantle, so outward has to be set back to true.
  faceS quarter = mantle;
  quarter.outward = true;
  quarter.high = {pi / 2, 2};
  // The expected areas are those of the flat facets and not of the true circle, which is why a
  // tolerance of 1e-9 can hold.
  const double segment = 2 * std::sin(pi / segmentsPerTurn);  // chord of one segment, radius 1
  struct caseS {
    const char* label;
    std::vector<faceS> faces;
    size_t facets;
    double area;  // of the triangles, within 1e-9
  };
  // A loop of n corners gives n - 2 triangles: the L has 6 corners and 4 facets. The slot has
  // segmentsPerTurn arc edges and 2 lines, hence segmentsPerTurn facets. A cylinder has two
  // triangles per segment, each pair a strip one chord wide and 2 high. The quarter's figures need
  // segmentsPerTurn to be a multiple of 4.
  for (const caseS& c : {
           caseS{"a square cap facing up", {capOf(square, true)}, 2, 1},
           caseS{"a square cap facing down", {capOf(square, false)}, 2, 1},
           caseS{"a concave loop", {capOf(ell, true)}, 4, 3},
           caseS{"a slot of half circles",
                 {capOf(slot, true)},
                 segmentsPerTurn,
                 8 + segmentsPerTurn * std::sin(2 * pi / segmentsPerTurn) / 2},
           caseS{"a side by its range", {side}, 2, 2},
           caseS{"a cylinder", {mantle}, 2 * segmentsPerTurn, segmentsPerTurn * segment * 2},
           caseS{"a quarter cylinder", {quarter}, segmentsPerTurn / 2, segmentsPerTurn / 4 * segment * 2},
           caseS{"no faces: an empty solid", {}, 0, 0},
       }) {
    const fs::path file = folder.path / "copy.stl";
    std::string error;
    ASSERT_TRUE(writeStl(file, "bracket", c.faces, error)) << c.label << ": " << error;
    const stltest::stlSolidS solid = stltest::readStl(file);
    ASSERT_EQ(solid.error, "") << c.label;
    EXPECT_EQ(solid.name, "bracket") << c.label;
    EXPECT_EQ(solid.endName, "bracket") << c.label;
    // Has to stop the test on a mismatch: the loop below takes the first face, and the case
    // without faces is only kept out of it by having no facets.
    ASSERT_EQ(solid.facets.size(), c.facets) << c.label;
    double area = 0;
    for (const stltest::stlFacetS& f : solid.facets) {
      area += facetArea(f);
      const vec3T n{f.normal[0], f.normal[1], f.normal[2]};
      EXPECT_NEAR(length(n), 1, 1e-9) << c.label;
      // The corners run counter-clockwise about the normal, which faces as the face does.
      const vec3T a{f.corners[0][0], f.corners[0][1], f.corners[0][2]};
      const vec3T b{f.corners[1][0], f.corners[1][1], f.corners[1][2]};
      const vec3T d{f.corners[2][0], f.corners[2][1], f.corners[2][2]};
      EXPECT_GT(dot(cross(b - a, d - a), n), 0) << c.label;
      // Enough as each case has at most one face.
      const faceS& face = c.faces.front();
      const vec3T centre = (1.0 / 3) * (a + b + d);
      // A flat facet departs a little from the curved surface's normal at its centre, so the dot
      // product need only exceed 0.9, about 26 degrees. A normal pointing to the wrong side would
      // give a negative value.
      EXPECT_GT(dot(n, face.normal(face.parameters(centre))), 0.9) << c.label;
    }
    // The sum catches gaps and overlaps that a right facet count would hide, such as triangles
    // filling the notch of the L.
    EXPECT_NEAR(area, c.area, 1e-9) << c.label;
  }
}

TEST(autoViewFilesTest, TheStlReaderNamesWhatIsNotInTheForm) {
  folderS folder;
  struct caseS {
    const char* label;
    const char* text;
    const char* error;  // the end of the message: the line expected and what it lacks
  };
  for (const caseS& c : {
           caseS{"no solid", "facet normal 0 0 1\n", "line 1: no solid"},
           caseS{"cut short", "solid a\n  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n",
                 "line 5: no vertex"},
           caseS{"a normal of two numbers", "solid a\nfacet normal 0 1\n", "line 2: no facet normal"},
           caseS{"no endsolid", "solid a\n", "line 2: no endsolid"},
           caseS{"text after endsolid", "solid a\nendsolid a\nsolid b\n", "line 3: text after endsolid"},
       }) {
    const fs::path file = folder.path / "bad.stl";
    std::string error;
    ASSERT_TRUE(writeFileWhole(file, c.text, error));
    const std::string message = stltest::readStl(file).error;
    // Guards the subtraction below, which would wrap round for a message shorter than the expected
    // ending and make substr throw.
    ASSERT_GE(message.size(), std::string(c.error).size()) << c.label << ": " << message;
    EXPECT_EQ(message.substr(message.size() - std::string(c.error).size()), c.error) << c.label;
  }
}

}  // namespace
