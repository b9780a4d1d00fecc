#include "geomcore/PreviewGeneratorC.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geomcore/geomcoreCatalog.h"

#include "geomcoreTestSupport.h"

namespace {

// What ImageMagick's identify reports of a file: "PNG 64x64", or "" when it cannot read it.
std::string identify(const QString& path) {
  const std::string command = "identify -format '%m %wx%h' '" + path.toStdString() + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::string();
  std::string out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

TEST(previewGenerator, WritesOnePngPerExistingFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QObject* made = QObjectFactory::instance()->createInstance("Stl2PreviewConverterC", nullptr);
  std::unique_ptr<QObject> owner(made);
  auto* converter = dynamic_cast<Mesh2PreviewConverterI*>(made);
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(QObjectFactory::instance()->createInstance("NoSuchConverterC", nullptr), nullptr);
  const PRefPtr<PreviewGeneratorC> generator(new PreviewGeneratorC(converter));
  const PRefPtr<PreviewGeneratorOptionsC> view(new PreviewGeneratorOptionsC());
  view->setTargetDir(PString(dir.path()));
  generator->addView(view);

  const QString part = dir.filePath("bracket.old.stl");
  QFile file(part);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("solid bracket\nendsolid bracket\n");
  file.close();
  PStringList produced;
  EXPECT_EQ(generator->generate(PString(part), produced, PString()), 1);
  ASSERT_EQ(produced.size(), 1);
  EXPECT_EQ(produced[0].toQString(), dir.filePath("bracket.old_0.png"));
  EXPECT_EQ(identify(produced[0].toQString()), "PNG 64x64");

  PStringList none;
  EXPECT_EQ(generator->generate(PString(dir.filePath("missing.stl")), none, PString()), 0);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("missing_0.png")));
}

// The colours of an image's pixels and the box of those that are not white.
struct pictureS {
  std::set<QRgb> colours;
  QRect drawn;
};

pictureS pictureOf(const QImage& image) {
  pictureS picture;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255) continue;
      picture.colours.insert(pixel);
      picture.drawn |= QRect(x, y, 1, 1);
    }
  return picture;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary mesh file: the header, the count (the corners' count unless given) and the corners.
std::string binaryMesh(const std::vector<float>& corners, int64_t count = -1) {
  std::string bytes(80, ' ');
  auto put = [&bytes](uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(word >> shift & 0xff);
  };
  put(static_cast<uint32_t>(count >= 0 ? count : static_cast<int64_t>(corners.size() / 9)));
  for (size_t n = 0; n + 9 <= corners.size(); n += 9) {
    for (int k = 0; k < 3; ++k) put(0);  // the normal, which the drawing computes itself
    for (size_t k = 0; k < 9; ++k) put(std::bit_cast<uint32_t>(corners[n + k]));
    bytes += std::string(2, '\0');
  }
  return bytes;
}

// The corners of a text mesh's triangles, in order.
std::vector<float> cornersOf(const std::string& text) {
  std::istringstream words(text);
  std::vector<float> corners;
  for (std::string word; words >> word;)
    if (word == "vertex")
      for (int k = 0; k < 3; ++k) corners.push_back(std::stof((words >> word, word)));
  return corners;
}

TEST(previewGenerator, DrawsTheMeshsTriangles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QObject* made = QObjectFactory::instance()->createInstance("Stl2PreviewConverterC", nullptr);
  std::unique_ptr<QObject> owner(made);
  const PRefPtr<PreviewGeneratorC> generator(
      new PreviewGeneratorC(dynamic_cast<Mesh2PreviewConverterI*>(made)));
  const PRefPtr<PreviewGeneratorOptionsC> view(new PreviewGeneratorOptionsC());
  view->setTargetDir(PString(dir.path()));
  generator->addView(view);

  // The sample's cube, as text and as a binary copy, gives one picture: seen from the front, the
  // right and above, its three visible faces in three shades, fitted into the picture.
  const std::string text = fileText(catalogSamples + "parts/B-001.stl");
  const QString binary = dir.filePath("B-001-binary.stl");
  {
    std::ofstream out(binary.toStdString(), std::ios::binary);
    out << binaryMesh(cornersOf(text));
  }
  PStringList produced;
  EXPECT_EQ(generator->generate(PString(QString::fromStdString(catalogSamples + "parts/B-001.stl")), produced,
                                PString()),
            1);
  EXPECT_EQ(generator->generate(PString(binary), produced, PString()), 1);
  ASSERT_EQ(produced.size(), 2);
  const QImage picture(produced[0].toQString());
  ASSERT_EQ(picture.size(), QSize(64, 64));
  EXPECT_EQ(picture.convertToFormat(QImage::Format_ARGB32),
            QImage(produced[1].toQString()).convertToFormat(QImage::Format_ARGB32));
  const pictureS seen = pictureOf(picture);
  EXPECT_EQ(seen.colours.size(), 3u);
  // The cube is taller than wide in this view: it spans the picture but a margin of 4 pixels
  // from top to bottom and stands in the middle from left to right.
  EXPECT_LE(seen.drawn.top(), 5);
  EXPECT_GE(seen.drawn.bottom(), 58);
  EXPECT_NEAR(seen.drawn.left() + seen.drawn.right(), 63, 1);
  EXPECT_GT(seen.drawn.left(), 4);
  EXPECT_NE(picture.pixel(32, 32), qRgb(255, 255, 255));

  // A file that is no mesh gives no preview.
  const QString broken = dir.filePath("broken.stl");
  {
    std::ofstream out(broken.toStdString(), std::ios::binary);
    out << "solid broken\n facet normal 0 0 1\n";
  }
  PStringList none;
  EXPECT_EQ(generator->generate(PString(broken), none, PString()), 0);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("broken_0.png")));
}

TEST(previewGenerator, RefusesFilesThatAreNoMesh) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct caseS {
    const char* name;
    std::string bytes;
    std::string message;  // empty: a mesh
  };
  const caseS cases[] = {
      {"empty file", "",
       "the file holds 0 bytes: too few for a binary mesh, and it is no text mesh (\"solid\")"},
      {"no facets", "solid empty\nendsolid empty\n", ""},
      {"binary, header starting with solid", "solid" + binaryMesh({}).substr(5), ""},
      {"bad number", "solid a\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 x\n",
       "line 5: a finite number expected, found 'x'"},
      {"number too large", "solid a\nfacet normal 0 0 1e999\n",
       "line 2: a finite number expected, found '1e999'"},
      {"not a number", "solid a\nfacet normal nan 0 1\n", "line 2: a finite number expected, found 'nan'"},
      {"two corners", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n",
       "line 6: 'vertex' expected, found 'endloop'"},
      {"no endsolid", "solid a\n", "line 2: 'facet' or 'endsolid' expected, found the end of the file"},
      {"after endsolid", "solid a\nendsolid a\nsolid b\n",
       "line 3: nothing expected after 'endsolid', found 'solid'"},
      {"binary, short", binaryMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, 2),
       "the file holds 134 bytes, a binary mesh of its 2 triangles 184, and it is no text mesh (\"solid\")"},
      {"binary, corner not finite", binaryMesh({0, 0, 0, 1, 0, 0, 0, nan, 0}),
       "triangle 1: a corner is not finite"},
  };
  for (const caseS& c : cases) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::black);
    std::string message = "stale";
    EXPECT_EQ(geomcoreDrawStl(c.bytes, image, message), c.message.empty()) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    // A mesh without triangles gives a white picture; a refused file leaves the image as it was.
    EXPECT_EQ(pictureOf(image).colours.size(), c.message.empty() ? 0u : 1u) << c.name;
  }
}

}  // namespace
