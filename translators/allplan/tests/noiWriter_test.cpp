// The writer's files against golden files, one fixture of the neutral model per case, and the
// files read back with Qt's XML parser: well-formed, the counts of the point, edge and face lists
// agree with their contents, every face's edge references form a closed loop, and the names read
// back are the document's texts.
//
// QUIL_UPDATE_GOLDEN=1 writes the files made into tests/data instead of comparing.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/metaObject.h"
#include "allplan/nemDocumentInfo.h"
#include "allplan/noiFile.h"
#include "allplan/noiWriter.h"
#include "allplan/noiXml.h"
#include "noiLogFile.h"

namespace {

const QString kData = QStringLiteral(QUIL_SOURCE_DIR "/translators/allplan/tests/data/");

// ---- the file read back

struct elementS {
  QString name;
  QXmlStreamAttributes attributes;
  QString text;
  std::vector<elementS> children;

  QString attr(const char* key) const { return attributes.value(QString::fromLatin1(key)).toString(); }
  // Every element of that name below this one, depth first.
  void collect(const QString& key, std::vector<const elementS*>& out) const {
    for (const elementS& c : children) {
      if (c.name == key) out.push_back(&c);
      c.collect(key, out);
    }
  }
  std::vector<const elementS*> all(const char* key) const {
    std::vector<const elementS*> out;
    collect(QString::fromLatin1(key), out);
    return out;
  }
};

// The document element of the bytes; error says what the parser refused.
elementS parseXml(const QByteArray& bytes, QString& error, QString& encoding) {
  QXmlStreamReader reader(bytes);
  elementS root;
  std::vector<elementS*> open{&root};
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartDocument:
        encoding = reader.documentEncoding().toString();
        break;
      case QXmlStreamReader::StartElement:
        open.back()->children.push_back({reader.qualifiedName().toString(), reader.attributes(), {}, {}});
        open.push_back(&open.back()->children.back());
        break;
      case QXmlStreamReader::EndElement:
        open.pop_back();
        break;
      case QXmlStreamReader::Characters:
        open.back()->text += reader.text();
        break;
      default:
        break;
    }
  }
  if (reader.hasError())
    error = QStringLiteral("%1 at line %2").arg(reader.errorString()).arg(reader.lineNumber());
  return root.children.empty() ? elementS{} : root.children.front();
}

std::vector<long long> numbers(const QString& text) {
  std::vector<long long> out;
  for (const QString& t : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out.push_back(t.toLongLong());
  return out;
}

// The lists of each polyhedron agree with their counts; each face's references, read as directed
// edges (negative: as stored, positive: reversed), chain from one to the next in the written
// order and close the loop.
void expectConsistentPolyhedra(const elementS& document) {
  for (const elementS* poly : document.all("noi:GEO_PACKED_POLYHEDRON3D")) {
    const elementS* points = poly->all("noi:GEO_POINT_LIST_3D").at(0);
    EXPECT_EQ(
        points->attr("count").toLongLong(),
        static_cast<long long>(points->all("noi:POINTS").at(0)->text.split(' ', Qt::SkipEmptyParts).size()));
    const elementS* edgeList = poly->all("noi:GEO_EDGE_LIST").at(0);
    const std::vector<long long> edges = numbers(edgeList->all("noi:EDGES").at(0)->text);
    EXPECT_EQ(edgeList->attr("count").toLongLong(), static_cast<long long>(edges.size()));
    const elementS* faceList = poly->all("noi:GEO_FACE_LIST").at(0);
    const std::vector<long long> faces = numbers(faceList->all("noi:FACES").at(0)->text);
    long long faceCount = 0, edgeRefs = 0;
    for (size_t i = 0; i < faces.size();) {
      const long long k = faces[i++];
      ASSERT_LE(i + static_cast<size_t>(k), faces.size());
      std::vector<std::pair<long long, long long>> directed;
      for (long long j = 0; j < k; ++j) {
        const long long ref = faces[i++];
        const long long e = (ref < 0 ? -ref : ref) - 1;
        ASSERT_TRUE(e >= 0 && 2 * e + 1 < static_cast<long long>(edges.size())) << "reference " << ref;
        const long long a = edges[2 * e], b = edges[2 * e + 1];
        directed.push_back(ref < 0 ? std::make_pair(a, b) : std::make_pair(b, a));
      }
      // Written backwards through the loop: each edge starts where the next written one ends.
      for (size_t j = 0; j < directed.size(); ++j) {
        EXPECT_EQ(directed[j].first, directed[(j + 1) % directed.size()].second) << "face " << faceCount;
      }
      ++faceCount;
      edgeRefs += k;
    }
    EXPECT_EQ(faceList->attr("count").toLongLong(), faceCount);
    EXPECT_EQ(faceList->attr("countOfEdges").toLongLong(), edgeRefs);
  }
}

// ---- the cases

struct caseS {
  const char* name;
  // Settings of the conversion (the options' table of styles and the material attribute).
  QString materialAttr;
  QMap<int32_t, QString> styles;
};

// The plug-in's order of a file, without the host's 2D views.
bool writeFile(const metaObjectC& tree, QTextStream& s) {
  if (mMeshPartC::isValidClass(tree) || mMeshAsmC::isValidClass(tree)) {
    const mMeshDocC mesh(tree.getThis(), false);
    return writeDocumentHead(mesh, s) && writeMeshSlideHead(mesh, true, s) && writePolyhedra(mesh, s) &&
           writeSlideEnd(s) && writeDocumentTail(mesh, s);
  }
  const m2dDocumentC drawing(tree.getThis(), false);
  return writeDocumentHead(drawing, s) && writeDrawingSlideHead(drawing, s) &&
         writeDrawingShapes(drawing, s) && writeSlideEnd(s) && writeDocumentTail(drawing, s);
}

metaObjectC loadFixture(const char* name) {
  return metaObjectC::createFromFile(mzComStringFromQString(kData + QString::fromLatin1(name) + ".psx"), true,
                                     1);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class noiWriterGoldenTest : public ::testing::Test {
 protected:
  void TearDown() override {
    lineTypeStyles.clear();
    materialAttrName.clear();
  }
};

TEST_F(noiWriterGoldenTest, EachFixtureGivesItsGoldenFileWhichReadsBackConsistently) {
  const caseS cases[] = {
      {"triangle", {}, {}},
      {"collinear", {}, {}},
      {"shared-edge", {}, {}},
      {"equal-keys", {}, {}},
      {"no-patches", {}, {}},
      {"glass", QStringLiteral("material"), {}},
      {"glass-attribute", QStringLiteral("material"), {}},
      {"assembly", {}, {}},
      {"circle-arc", {}, {}},
      {"dashed", {}, {{1, QStringLiteral("strokeId=\"2\" penId=\"3\"")}}},
      {"ellipses", {}, {{2, QStringLiteral("penId=\"2\"")}, {3, QStringLiteral("penId=\"9\"")}}},
      {"escaped-name", {}, {}},
      {"no-architecture", {}, {}},
      {"class-1101", {}, {}},
  };
  const bool update = std::getenv("QUIL_UPDATE_GOLDEN") != nullptr;
  const QString out = QString::fromStdString(testing::TempDir()) + "/noiWriter_golden.xml";
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    materialAttrName = c.materialAttr;
    lineTypeStyles = c.styles;
    const metaObjectC tree = loadFixture(c.name);
    ASSERT_TRUE(tree.isValidObj());
    // The texts the file must carry, read before the writer touches the tree.
    const QString name = toQString(mDocumentC(tree.getThis(), false).getGenericName(-1));
    const QString company =
        toQString(getDocumentAttributes(tree).getCompany(metaObjectVirtualDataBaseC::ATTRVALUEREF));

    QString error;
    ASSERT_TRUE(writeNoiFile(
        out, [&](QTextStream& s) { return writeFile(tree, s); }, &error))
        << error.toStdString();
    const QByteArray written = readAll(out);
    const QString golden = kData + QString::fromLatin1(c.name) + ".xml";
    if (update) {
      QFile g(golden);
      ASSERT_TRUE(g.open(QIODevice::WriteOnly));
      g.write(written);
    } else {
      EXPECT_EQ(written.toStdString(), readAll(golden).toStdString());
    }

    QString parseError, encoding;
    const elementS doc = parseXml(written, parseError, encoding);
    ASSERT_TRUE(parseError.isEmpty()) << parseError.toStdString();
    EXPECT_EQ(encoding, QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(doc.name, QStringLiteral("noi:DOCUMENT"));
    EXPECT_FALSE(written.contains('\r'));
    expectConsistentPolyhedra(doc);
    EXPECT_EQ(doc.all("noi:BASIS_MACRO_STYLE").at(0)->attr("name"), name);
    EXPECT_EQ(doc.all("noi:BASIS_MACROPLACEMENT_STYLE").at(0)->attr("name"), name);
    const std::vector<const elementS*> attributes = doc.all("noi:ATTRIBUTE_STRING_TYPE");
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[0]->attr("value"), name);
    EXPECT_EQ(attributes[1]->attr("value"), company);
  }
}

using noiWriterStyleTest = noiLogFileTest;

TEST_F(noiWriterStyleTest, AStyleTextThatIsNoAttributeTextIsLeftOutAndLogged) {
  const struct {
    QString style;
    int extraAttributes;
  } cases[] = {
      {QStringLiteral("strokeId=\"2\" penId=\"3\""), 2},
      {QStringLiteral("strokeId=\"2\" /><noi:X a=\"1\""), 0},
      {QStringLiteral("penByLayer=\"true\""), 0},
  };
  int refused = 0;
  for (const auto& c : cases) {
    lineTypeStyles = {{1, c.style}};
    const metaObjectC tree = loadFixture("dashed");
    QByteArray bytes;
    QTextStream s(&bytes);
    prepareNoiStream(s);
    ASSERT_TRUE(writeFile(tree, s));
    QString error, encoding;
    const elementS doc = parseXml(bytes, error, encoding);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const std::vector<const elementS*> lines = doc.all("noi:BASIS_LINE2D");
    ASSERT_EQ(lines.size(), 3u);
    // The second line follows the dashed attribute: layerId, the style's pairs, the five flags.
    EXPECT_EQ(lines[1]->all("noi:COMMON_STYLE").at(0)->attributes.size(), 6 + c.extraAttributes)
        << c.style.toStdString();
    refused += c.extraAttributes == 0;
  }
  lineTypeStyles.clear();
  EXPECT_EQ(occurrences("style text of line type 1 is no attribute text"), refused) << entries();
}

}  // namespace
