// The TSN writer on the fixtures of tests/data: each written file equals its golden file and reads
// back as the records the format gives for its case; the number forms are Qt's under any locale,
// the encoding is ISO 8859-1 without byte order mark, and a file is written whole or not at all.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTextCodec>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "QuilCore/qt/mzComStringQt.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "tsn/tsnHandlers.h"
#include "tsn/tsnText.h"
#include "tsn/tsnWriter.h"
#include "tsnTestSupport.h"

namespace {

mzComStringC pathText(const std::filesystem::path& path) {
  return mzComStringFromQString(QString::fromStdString(path));
}

struct goldenCaseS {
  const char* name;
  // The records the case's file holds, and its number of lines.
  std::vector<tsnExpectS> records;
  int32_t lines;
  // Only the figure items through writeFigureItems, between the header and the closing lines.
  bool itemsAlone = false;
};

const std::vector<goldenCaseS>& goldenCases() {
  static const std::vector<goldenCaseS> cases = {
      {"emptyDrawing", {}, 5},
      {"lineAtOrigin", {{'L', {1, 2, 3, 4}}}, 6},
      {"lineTurned", {{'L', {8, 1, 6, 3}}}, 6},
      {"shapeAttributes",
       {{'S', {3, 2, 0}},
        {'L', {0, 0, 1, 0}},
        {'S', {1, 1, 0}},
        {'L', {0, 1, 1, 1}},
        {'S', {2, 0, 0}},
        {'L', {0, 2, 1, 2}},
        {'S', {4, 5, 0}},
        {'L', {0, 3, 1, 3}}},
       13},
      {"arcOnTwoLines", {{'L', {-1, 0, 0, 0}}, {'A', {0, 0, 1, 1, 2, 0}}, {'C', {1, 0, 0.25}}}, 9},
      {"polylinePoints", {{'L', {0, 0, 1, 0}, true}, {'L', {1, 0, 1, 1}, true}}, 7, true},
      {"text", {{'T', {1.5, 2, 3.5, 0, 1, 2}, false, QStringLiteral("Abc")}}, 6},
      {"textQuoted",
       {{'T', {1234567, -0.000012345, 2.5, -30, 9, -1}, false, QStringLiteral("say \"\u00D8\\1\"\n? 2")}},
       6},
      {"explodedDimensions",
       {{'L', {100, 0, 110, 0}}, {'S', {1, 0, 0}}, {'L', {0, -2, 10, -2}}, {'L', {0, -3, 0, -1}}},
       9},
      {"hatchesLeftOut", {{'L', {0, 0, 4, 0}}}, 6},
      {"figureAsRoot",
       {{'S', {1, 0, 0}}, {'L', {0, 5, 2, 5}}, {'C', {1, 6, 0.5}}, {'L', {0, 5, 1, 5}}, {'L', {1, 5, 1, 6}}},
       10},
      {"twoFigures", {{'L', {1, 0, 2, 0}}, {'C', {-2, -3, 1}}}, 7},
  };
  return cases;
}

// The file the case gives: through writeTsnText, or its items alone.
QByteArray writtenFor(const goldenCaseS& c, const std::filesystem::path& folder) {
  const metaObjectC input = readTree(tsnDataFolder / (std::string(c.name) + ".psx"));
  if (c.itemsAlone) {
    tsnTextC text;
    text.beginDrawing();
    writeFigureItems(text, input);
    text.endDrawing();
    return encodeTsnText(text.str());
  }
  const std::filesystem::path target = folder / (std::string(c.name) + ".tsn");
  QString error;
  EXPECT_TRUE(writeTsnText(pathText(target), input.getThis(), false, &error)) << error.toStdString();
  return bytesOf(target);
}

// Equal to the golden file; otherwise the bytes are left beside the test's files for a look.
::testing::AssertionResult equalsGolden(const QByteArray& bytes, const std::string& name,
                                        const std::filesystem::path& folder) {
  const QByteArray golden = bytesOf(tsnDataFolder / (name + ".tsn"));
  if (!golden.isEmpty() && bytes == golden) return ::testing::AssertionSuccess();
  const std::filesystem::path actual = folder / (name + ".actual.tsn");
  std::ofstream(actual, std::ios::binary).write(bytes.constData(), bytes.size());
  return ::testing::AssertionFailure() << name << ": the file differs from its golden file; it is " << actual;
}

}  // namespace

TEST(writeTsnText, WritesEachCaseAsItsGoldenFileWithTheRecordsOfTheFormat) {
  const std::filesystem::path folder = freshFolder("golden");
  for (const goldenCaseS& c : goldenCases()) {
    const QByteArray bytes = writtenFor(c, folder);
    EXPECT_TRUE(equalsGolden(bytes, c.name, folder));
    EXPECT_TRUE(holdsRecords(bytes, c.records, c.lines)) << c.name;
  }
}

TEST(writeTsnText, WritesTheSameBytesUnderAnotherDefaultLocale) {
  const std::filesystem::path folder = freshFolder("locale");
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  for (const goldenCaseS& c : goldenCases()) EXPECT_TRUE(equalsGolden(writtenFor(c, folder), c.name, folder));
  QLocale::setDefault(before);
}

TEST(writeTsnText, ChangesTheFigureItemsOfItsInputInPlace) {
  const std::filesystem::path folder = freshFolder("inplace");
  const metaObjectC input = readTree(tsnDataFolder / "figureAsRoot.psx");
  ASSERT_TRUE(writeTsnText(pathText(folder / "f.tsn"), input.getThis(), false));
  // The polyline became two lines and every shape moved to the insert point (0, 5).
  const m2dFigurItemsC items = m2dFigureC(input.getThis(), false).getFigurItems();
  EXPECT_EQ(items.countAttrs(mzComStringC("ICRV2D")), 0);
  EXPECT_EQ(items.countAttrs(mzComStringC("LINE")), 3);
  const m2dLineC first(items.findAttr(mzComStringC("LINE")), false);
  EXPECT_EQ(first.getFirstPoint().y, 5.0);
  EXPECT_EQ(first.getSecondPoint().x, 2.0);
}

TEST(tsnTextC, WritesFixedNumbersAsQtDoesAndShortNumbersAsTheArgumentFormDoes) {
  // The forms' examples, halfway values (odd multiples of 1/128), zeros of both signs, the ends
  // of the range and values that are no numbers.
  std::vector<double> values = {1.5,
                                -2,
                                2,
                                1234567,
                                0.0,
                                -0.0,
                                0.0078125,
                                -0.0078125,
                                1270.625,
                                272200.5,
                                1e-7,
                                -1e-7,
                                5e-7,
                                -6e-7,
                                1e15,
                                -1e15,
                                123456789012345678.0,
                                1e300,
                                -1e300,
                                4.9e-324,
                                0.1 + 0.2,
                                1e21,
                                1e-5,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(20261219);
  for (int k = 0; k < 20000; ++k) {
    const auto bits = random();
    values.push_back(static_cast<double>(static_cast<int64_t>(bits % 4000001) - 2000000) / 128);
    values.push_back(std::ldexp(static_cast<double>(bits >> 40), -static_cast<int>(bits % 40)));
    values.push_back(static_cast<double>(static_cast<int64_t>(bits % 200000001) - 100000000) / 1000);
  }
  for (const double value : values) {
    ASSERT_EQ(tsnFixedNumber(value), QString::number(value, 'f', 6)) << value;
    ASSERT_EQ(tsnShortNumber(value), QStringLiteral("%1").arg(value, 0, 'g', -1, QLatin1Char(' '))) << value;
  }
}

TEST(tsnTextC, MapsTheDashedAndTheCentreLineTypesAndKeepsTheOthers) {
  const struct {
    int32_t model;
    int32_t format;
  } types[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {5, 5}, {-1, -1}};
  for (const auto& t : types) EXPECT_EQ(tsnTextC::mapLineType(t.model), t.format) << t.model;
}

TEST(encodeTsnText, GivesOneByteACharacterWithoutByteOrderMarkAndAQuestionMarkBeyondLatin1) {
  const QString texts[] = {
      QStringLiteral("D{\n"),
      QString::fromUtf16(u"\u00E9\u00FF\u0100\u2264 \U0001F600\n"),
      QString(),
  };
  for (const QString& text : texts) {
    QByteArray expected;
    for (const QChar c : text) expected.append(c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?');
    EXPECT_EQ(encodeTsnText(text), expected) << text.toStdString();
  }
}

TEST(writeTsnText, ReplacesAFileAtTheTargetWholeAndLeavesNothingBesideIt) {
  for (const bool zipped : {false, true}) {
    const std::filesystem::path folder = freshFolder(zipped ? "replace-tsz" : "replace-tsn");
    // A name with a placeholder of QString::arg in it.
    const std::filesystem::path target = folder / (zipped ? "out%1.tsz" : "out%1.tsn");
    std::ofstream(target)
        << "an older file, longer than the new one will be, so that a partial overwrite shows";
    const metaObjectC input = readTree(tsnDataFolder / "lineAtOrigin.psx");
    ASSERT_TRUE(writeTsnText(pathText(target), input.getThis(), zipped));
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{target.filename()});
    if (!zipped) {
      EXPECT_EQ(bytesOf(target), bytesOf(tsnDataFolder / "lineAtOrigin.tsn"));
    }
  }
}

TEST(writeTsnText, FailsWithoutWritingAnythingAndLeavesAFileAtTheTargetAsItWas) {
  const std::filesystem::path folder = freshFolder("failures");
  const std::string older = "an older file";
  std::ofstream(folder / "old.tsn") << older;
  std::ofstream(folder / "old.tsz") << older;
  std::filesystem::create_directories(folder / "folder.tsn");
  // A drawing that reads, followed by a number: the reader throws after the drawing's records.
  const metaObjectC job = parseTree(
      "INPUTDATA( DRAWING( DRAWINGITEMS( FIGURE( FIGURITEMS( LINE( POINT(0.0 0.0) POINT(1.0 0.0) ) ) ) ) ) "
      "12 )");
  const metaTreePtrT throwing = metaops::firstChild(job.getThis());
  const metaObjectC drawing = readTree(tsnDataFolder / "lineAtOrigin.psx");
  const struct {
    const char* why;
    std::filesystem::path target;
    metaTreePtrT root;
  } failures[] = {
      {"the reader throws", folder / "old.tsn", throwing},
      {"the reader throws", folder / "old.tsz", throwing},
      {"no input", folder / "old.tsn", nullptr},
      {"a missing folder", folder / "missing" / "out.tsn", drawing.getThis()},
      {"a missing folder", folder / "missing" / "out.tsz", drawing.getThis()},
      {"a folder at the target", folder / "folder.tsn", drawing.getThis()},
      {"no location", std::filesystem::path(), drawing.getThis()},
  };
  for (const auto& f : failures) {
    for (const bool zipped : {false, true}) {
      QString error;
      EXPECT_FALSE(writeTsnText(pathText(f.target), f.root, zipped, &error)) << f.why << " " << f.target;
      EXPECT_FALSE(error.isEmpty()) << f.why;
    }
  }
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"folder.tsn", "old.tsn", "old.tsz"}));
  EXPECT_EQ(contentsOf(folder / "old.tsn"), older);
  EXPECT_EQ(contentsOf(folder / "old.tsz"), older);
  EXPECT_TRUE(std::filesystem::is_empty(folder / "folder.tsn"));
}

TEST(m2dFigureHandlerC, RefusesAReaderThatCarriesNoText) {
  metaReaderC reader;
  reader.addCom(new m2dFigureHandlerC());
  const metaObjectC figure = readTree(tsnDataFolder / "figureAsRoot.psx");
  EXPECT_THROW(reader.execute(figure.getThis(), nullptr), std::logic_error);
}

TEST(tsnReader, RefusesTextsThatAreNoTsnFile) {
  // Each a valid file with one fault: the reader used by these tests must see it.
  const char* faults[] = {
      "D{\nB{\nP{0 0 0}\n}\n}",                                           // no line feed at the end
      "D{\r\nB{\nP{0 0 0}\n}\n}\n",                                       // a carriage return
      "D{\nB{\nP{0 0 0}\n}\n",                                            // one closing line
      "D{\nB{\nP{0 0 0}\nL{ 1.0 2.000000 3.000000 4.000000 }\n}\n}\n",    // a short number in a line
      "D{\nB{\nP{0 0 0}\nL{ 1.5 2 3 4 }\n}\n}\n",                         // a segment with one blank
      "D{\nB{\nP{0 0 0}\nA{ 1.000000 2.000000 }\n}\n}\n",                 // an arc on one line
      "D{\nB{\nP{0 0 0}\nS{ 1 2 00000000 }\n}\n}\n",                      // eight zeros
      "D{\nB{\nP{0 0 0}\nT{\"a\"b\" 1 2 3 4 5 6 }\n}\n}\n",               // an unescaped quote
      "D{\nB{\nP{0 0 0}\nT{\"a\" 1 2 3 4 5 6}\n}\n}\n",                   // no blank after the last number
      "D{\nB{\nP{0 0 0}\nC{ 1.000000 2.000000 }\n}\n}\n",                 // a circle without radius
      "D{\nB{\nP{0 0 0}\nL{ 1.000000 2.000000 3.000000 4.000000 }\n}\n",  // one closing line
  };
  for (const char* fault : faults) {
    tsnFileS file;
    std::string error;
    EXPECT_FALSE(readTsn(QByteArray(fault), file, error)) << fault;
  }
}
