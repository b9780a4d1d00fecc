// The plug-in module nemout of the installation tree through the host program, as a user runs it:
// the mesh road with the simulated catalog host (its classification, its 2D views by both ways,
// the output alignment), the drawing road, and the cases that choose roads, options and
// alignments. Every file written is read back with Qt's XML parser and checked by xmllint.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "zentrova/hostConvert.h"
#include "zentrova/zentrovaHost.h"

namespace {

const std::filesystem::path source(QUIL_SOURCE_DIR);
const std::filesystem::path data = source / "translators/allplan/tests/data";
const std::string meshJob = (source / "samples/jobs/nemout-mesh.psx").string();
const std::string drawingJob = (source / "samples/jobs/nemout-drawing.psx").string();
const std::string bracket = (source / "samples/mesh/bracket-asm.psx").string();
const std::string flange = (source / "samples/m2d/flange.psx").string();
const std::string hostScript = (source / "samples/jobs/nemout-host.psx").string();

// A new empty folder below the test program's build folder, with the host's temporary folder.
std::filesystem::path freshFolder(const std::string& name) {
  const std::filesystem::path folder = freshTestFolder(QUIL_TEST_BIN_DIR, "nemout", name);
  std::filesystem::create_directories(folder / "temp");
  return folder;
}

struct runS {
  childResultS result;
  std::filesystem::path journal;
};

// A conversion of the job with the input to location, the host set up by the script, TEMP the
// folder's "temp".
runS convert(const std::filesystem::path& folder, const std::string& job, const std::string& input,
             const std::filesystem::path& location, const std::string& script,
             const std::vector<std::string>& extra = {}, const std::string& temp = "temp") {
  childRunS run;
  run.program = std::string(QUIL_INST_DIR) + "/bin/x86/64/zentrova";
  const std::filesystem::path journal = folder / "journal.psx";
  run.arguments = {"--module",      "nemout", "--convert",      job,
                   "--input",       input,    "--set",          "OUTPUTLOCATION=" + location.string(),
                   "--host-script", script,   "--host-journal", journal.string()};
  run.arguments.insert(run.arguments.end(), extra.begin(), extra.end());
  run.settings = {{"TAVORIN", std::string(QUIL_INST_DIR)}, {"TEMP", (folder / temp).string()}};
  run.timeoutSeconds = 60;
  return {runChildProcess(run), journal};
}

// "object.member" of every call the journal holds, in order, without the format manager's and the
// progress calls.
std::vector<std::string> hostCalls(const std::filesystem::path& journal) {
  std::vector<std::string> calls;
  metaTreePtrT root = nullptr;
  if (store().readFile(journal.c_str(), &root) != 0 || !root) {
    ADD_FAILURE() << "cannot read " << journal;
    return calls;
  }
  for (metaTreePtrT call = metaops::firstChild(root); call; call = metaops::nextSibling(call)) {
    const std::string object = textsOf(childNamed(call, "OBJECT")).at(0);
    if (object == "zkttools.geoformatmgr" || object == "progress") continue;
    calls.push_back(object + "." + textsOf(childNamed(call, "MEMBER")).at(0));
  }
  metaops::releaseChain(root);
  return calls;
}

// What a written file says, read with the XML parser.
struct xmlContentS {
  bool wellFormed = false;
  std::vector<bool> geo2d;          // geo2dSwitchedOn of each slide
  std::vector<double> points;       // the polyhedra's points, x y z after each other
  std::vector<std::string> colors;  // the color of every 2D line and arc style
  std::vector<std::string> alphas;  // the alpha of every polyhedron's style
  std::vector<double> lines;        // the 2D lines' start and end points, x y after each other
};

xmlContentS readXml(const std::filesystem::path& path) {
  xmlContentS content;
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return content;
  QXmlStreamReader reader(&file);
  QString within;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    const QStringView name = reader.name();
    if (name == QLatin1String("GEO_SETTING")) {
      content.geo2d.push_back(reader.attributes().value(QLatin1String("geo2dSwitchedOn")) ==
                              QLatin1String("true"));
    } else if (name == QLatin1String("BASIS_LINE2D") || name == QLatin1String("BASIS_ARC2D") ||
               name == QLatin1String("BASIS_POLYHEDRON3D")) {
      within = name.toString();
    } else if (name == QLatin1String("COMMON_STYLE") && !within.isEmpty()) {
      const QXmlStreamAttributes attributes = reader.attributes();
      if (within == QLatin1String("BASIS_POLYHEDRON3D")) {
        content.alphas.push_back(attributes.value(QLatin1String("alpha")).toString().toStdString());
      } else {
        content.colors.push_back(attributes.value(QLatin1String("color")).toString().toStdString());
      }
      within.clear();
    } else if (within == QLatin1String("BASIS_LINE2D") &&
               (name == QLatin1String("START_POINT") || name == QLatin1String("END_POINT"))) {
      content.lines.push_back(reader.attributes().value(QLatin1String("x")).toDouble());
      content.lines.push_back(reader.attributes().value(QLatin1String("y")).toDouble());
    } else if (name == QLatin1String("POINTS")) {
      for (const QString& number : reader.readElementText().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        content.points.push_back(number.toDouble());
    }
  }
  content.wellFormed = !reader.hasError();
  return content;
}

bool xmllintAccepts(const std::filesystem::path& path) {
  childRunS run;
  run.program = "/usr/bin/xmllint";
  run.arguments = {"--noout", path.string()};
  return runChildProcess(run).exitCode == 0;
}

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The golden file compared, or written anew with QUIL_UPDATE_GOLDEN=1.
void expectGolden(const std::filesystem::path& written, const std::string& golden) {
  if (std::getenv("QUIL_UPDATE_GOLDEN"))
    std::filesystem::copy_file(written, data / golden, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(bytesOf(written), bytesOf(data / golden)) << golden;
}

// The job converted to target in folder with the host script: the golden file, accepted by
// xmllint and read whole by the XML parser.
struct goldenRunS {
  runS run;
  xmlContentS content;
};
goldenRunS convertToGolden(const std::filesystem::path& folder, const std::string& job,
                           const std::string& input, const std::string& golden) {
  const std::filesystem::path target = folder / golden;
  goldenRunS out{convert(folder, job, input, target, hostScript), {}};
  EXPECT_EQ(out.run.result.exitCode, 0) << out.run.result.err;
  expectGolden(target, golden);
  EXPECT_TRUE(xmllintAccepts(target));
  out.content = readXml(target);
  EXPECT_TRUE(out.content.wellFormed);
  return out;
}

}  // namespace

TEST(nemout, WritesTheMeshWithTheHostsClassificationViewsAndAlignment) {
  const std::filesystem::path folder = freshFolder("mesh");
  const auto [run, content] = convertToGolden(folder, meshJob, bracket, "nemout-bracket.xml");
  // Both views of the classification as 2D slides, then the mesh slide with 2D off.
  EXPECT_EQ(content.geo2d, (std::vector<bool>{true, true, false}));
  // The 3D export is read and deleted; the views' file stays.
  EXPECT_FALSE(std::filesystem::exists(folder / "temp" / "tmp.ps3"));
  EXPECT_TRUE(std::filesystem::exists(folder / "temp" / "tmp.ps2"));
  // "front": the 2D view knows it but its export fails, so the preview list gives it at position
  // 1; "top": the 2D view does not know it, the preview list gives it at position 0.
  const std::vector<std::string> expected = {
      "app.Activedocument", "document.Export",    "app.ActiveDocument",  "document.Activate2D",
      "document.View2d",    "view2d.ViewExists",  "view2d.GenerateView", "document.Export",
      "document.Close2d",   "document.preview",   "preview.CountViews",  "preview.View",
      "topview.name",       "preview.View",       "frontview.name",      "preview.SelectView",
      "preview.Export",     "app.ActiveDocument", "document.Activate2D", "document.View2d",
      "view2d.ViewExists",  "document.preview",   "preview.CountViews",  "preview.View",
      "topview.name",       "preview.SelectView", "preview.Export"};
  EXPECT_EQ(hostCalls(run.journal), expected);
}

TEST(nemout, KeepsANonAsciiTemporaryFolderInUtf8ThroughTheHost) {
  const std::filesystem::path folder = freshFolder("utf8");
  const std::string temp = "t\xC3\xA9mp \xC3\xBC";  // "témp ü"
  std::filesystem::create_directories(folder / temp);
  const std::filesystem::path target = folder / "out.xml";
  const runS run = convert(folder, meshJob, bracket, target, hostScript, {}, temp);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  // The classification came through: both views and the mesh slide.
  EXPECT_EQ(readXml(target).geo2d, (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(std::filesystem::exists(folder / temp / "tmp.ps2"));
  // The journal holds the paths as the plug-in gave them.
  metaTreePtrT root = nullptr;
  ASSERT_EQ(store().readFile(run.journal.c_str(), &root), 0u);
  const std::string written = canon(root);
  metaops::releaseChain(root);
  EXPECT_NE(written.find((folder / temp / "tmp.ps3").string()), std::string::npos) << written;
}

TEST(nemout, FailsWithTheReasonWhenTheHostCannotExportTheClassification) {
  const std::filesystem::path folder = freshFolder("noexport");
  const std::filesystem::path target = folder / "out.xml";
  const runS run = convert(folder, meshJob, bracket, target, (data / "nemout-export-fails.psx").string());
  EXPECT_EQ(run.result.exitCode, 1) << run.result.err;
  EXPECT_NE(run.result.err.find("response text: the host cannot export the classification"),
            std::string::npos)
      << run.result.err;
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"journal.psx", "temp"}));
}

TEST(nemout, WritesTheDrawingWithoutAskingTheHost) {
  const std::filesystem::path folder = freshFolder("drawing");
  const goldenRunS written = convertToGolden(folder, drawingJob, flange, "nemout-flange.xml");
  EXPECT_EQ(hostCalls(written.run.journal), std::vector<std::string>{});
}

TEST(nemout, PlacesEachFigureByItsInsertPointAndRotation) {
  const std::filesystem::path folder = freshFolder("placed");
  const std::filesystem::path target = folder / "placed.xml";
  const runS run = convert(folder, drawingJob, (data / "placed-figures.psx").string(), target,
                           (data / "nemout-no-application.psx").string());
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_TRUE(xmllintAccepts(target));
  const std::vector<double> lines = readXml(target).lines;
  const std::vector<double> expected = {0, 0, 100, 0, 150, 10, 150, 60};
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(lines[k], expected[k], 1e-9) << k;
}

TEST(nemout, ChoosesRoadsOptionsAndAlignmentsAsTheJobAndTheHostSay) {
  const std::string noHost = (data / "nemout-no-application.psx").string();
  // The bracket's points as written without rotation (x y z of each point).
  const std::filesystem::path plainFolder = freshFolder("plain");
  ASSERT_EQ(convert(plainFolder, meshJob, bracket, plainFolder / "plain.xml", noHost).result.exitCode, 0);
  const std::vector<double> plain = readXml(plainFolder / "plain.xml").points;
  ASSERT_FALSE(plain.empty());
  std::vector<double> turnedAboutX;  // (x, y, z) turned by 90 degrees about X: (x, -z, y)
  for (size_t k = 0; k + 2 < plain.size(); k += 3)
    turnedAboutX.insert(turnedAboutX.end(), {plain[k], -plain[k + 2], plain[k + 1]});
  // Turned by 30 degrees about Y, the row vector (x, y, z) times the alignment matrix:
  // (x cos + z sin, y, z cos - x sin).
  std::vector<double> turnedAboutY;
  const double cy = std::cos(30.0 * std::numbers::pi / 180.0);
  const double sy = std::sin(30.0 * std::numbers::pi / 180.0);
  for (size_t k = 0; k + 2 < plain.size(); k += 3)
    turnedAboutY.insert(turnedAboutY.end(),
                        {plain[k] * cy + plain[k + 2] * sy, plain[k + 1], plain[k + 2] * cy - plain[k] * sy});

  enum class pointsE { none, plain, turnedAboutX, turnedAboutY };
  const struct {
    const char* name;
    std::string job;
    std::string input;
    std::string script;
    std::vector<std::string> extra;
    int exitCode;
    std::vector<bool> geo2d;  // of a written file; none: no file
    pointsE points;
    std::vector<std::string> alphas;  // of the polyhedra; none: not looked at
  } cases[] = {
      {"no running host", meshJob, bracket, noHost, {}, 0, {true}, pointsE::plain, {}},
      {"nem3d in lower case",
       meshJob,
       bracket,
       noHost,
       {"--plugin", "PNemPlugin", "--set", "NAME=nem3d"},
       0,
       {true},
       pointsE::plain,
       {}},
      {"ALLPLANXML",
       meshJob,
       bracket,
       noHost,
       {"--plugin", "PNemPlugin", "--set", "NAME=ALLPLANXML"},
       1,
       {},
       pointsE::none,
       {}},
      {"CADIDENT nem3d",
       meshJob,
       bracket,
       (data / "nemout-lowercase-ident.psx").string(),
       {},
       0,
       {true},
       pointsE::plain,
       {}},
      {"ROTX 90, ROTY empty, ROTZ x",
       meshJob,
       bracket,
       (data / "nemout-rotations.psx").string(),
       {},
       0,
       {true},
       pointsE::turnedAboutX,
       {}},
      {"ROTY 30",
       meshJob,
       bracket,
       (data / "nemout-rotation-y.psx").string(),
       {},
       0,
       {true},
       pointsE::turnedAboutY,
       {}},
      {"a location in a missing folder", meshJob, bracket, noHost, {}, 1, {}, pointsE::none, {}},
      {"a style key in other case",
       drawingJob,
       flange,
       noHost,
       {"--entry", "Output2d_Style_SolidLineColor=color=\"9\""},
       0,
       {true},
       pointsE::none,
       {}},
      // A pane whose attribute "Material" says glass: see-through with that attribute name only.
      {"the material attribute named",
       meshJob,
       (data / "glass-attribute.psx").string(),
       noHost,
       {"--entry", "material_attrname=Material"},
       0,
       {true},
       pointsE::none,
       {"75"}},
      {"an empty material attribute name",
       meshJob,
       (data / "glass-attribute.psx").string(),
       noHost,
       {"--entry", "material_attrname="},
       0,
       {true},
       pointsE::none,
       {"128"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = freshFolder(std::string("case-") + std::to_string(&c - cases));
    const bool missingFolder = std::string(c.name) == "a location in a missing folder";
    const std::filesystem::path target = missingFolder ? folder / "missing" / "out.xml" : folder / "out.xml";
    const runS run = convert(folder, c.job, c.input, target, c.script, c.extra);
    EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err;
    if (c.geo2d.empty()) {
      // Nothing written beside the journal and the empty temporary folder.
      EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"journal.psx", "temp"}));
      EXPECT_TRUE(std::filesystem::is_empty(folder / "temp"));
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(xmllintAccepts(target));
    const xmlContentS content = readXml(target);
    EXPECT_TRUE(content.wellFormed);
    EXPECT_EQ(content.geo2d, c.geo2d);
    if (c.points != pointsE::none) {
      const std::vector<double>& expected = c.points == pointsE::plain          ? plain
                                            : c.points == pointsE::turnedAboutX ? turnedAboutX
                                                                                : turnedAboutY;
      ASSERT_EQ(content.points.size(), expected.size());
      // The file holds ten significant digits.
      for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(content.points[k], expected[k], 1e-9 * std::max(1.0, std::fabs(expected[k]))) << k;
    }
    if (!c.alphas.empty()) {
      EXPECT_EQ(content.alphas, c.alphas);
    }
    if (c.job == drawingJob) {
      // The key differs from the solid-line key in case only: no line gets its style.
      for (const std::string& color : content.colors) EXPECT_NE(color, "9");
    }
  }
}

TEST(nemout, KeepsTheLineStylesFromOneConversionToTheNextInOneProcess) {
  // Three conversions of the flange in this process: the dashed style "3", then "4", then none.
  zentrovaHostC host;
  ASSERT_TRUE(host.start(QUIL_INST_DIR));
  ASSERT_TRUE(host.registerServices());
  ASSERT_TRUE(host.loadModules({"nemout.so"}));
  const std::filesystem::path folder = freshFolder("in-process");
  const struct {
    const char* style;  // the dashed option; none: no option
    const char* dashedColor;
  } runs[] = {{"color=\"3\"", "3"}, {"color=\"4\"", "4"}, {nullptr, "4"}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.style ? r.style : "no option");
    const std::filesystem::path target = folder / ("flange-" + std::to_string(&r - runs) + ".xml");
    hostConvertOptionsS options;
    options.job = drawingJob;
    options.input = flange;
    options.sets = {{"OUTPUTLOCATION", target.string()}};
    if (r.style) options.entries = {{"output2d_style_dashedlinecolor", r.style}};
    EXPECT_TRUE(hostConvertJob(host, options));
    const xmlContentS content = readXml(target);
    EXPECT_TRUE(content.wellFormed);
    // The flange's one dashed arc carries the style; no other shape has a color.
    std::vector<std::string> colored;
    for (const std::string& color : content.colors) {
      if (!color.empty()) colored.push_back(color);
    }
    EXPECT_FALSE(colored.empty());
    for (const std::string& color : colored) EXPECT_EQ(color, r.dashedColor);
  }
  EXPECT_TRUE(host.stop());
  EXPECT_TRUE(host.unloadModules());
}

TEST(nemout, AnswersOneAndLeavesTheOlderFileWhenTheDiskTakesOnlyPartOfTheFile) {
  // A disk that takes 100 bytes of a file: the stream fails while writing, for either road.
  const struct {
    const char* job;
    const std::string& input;
  } roads[] = {{"nemout-mesh.psx", bracket}, {"nemout-drawing.psx", flange}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.job);
    const std::filesystem::path folder = freshFolder(std::string("short-") + road.job);
    const std::filesystem::path target = folder / "out.xml";
    std::ofstream(target) << "older";
    childRunS run;
    run.program = std::string(QUIL_INST_DIR) + "/bin/x86/64/zentrova";
    run.arguments = {"--module", "nemout",   "--convert", (source / "samples/jobs" / road.job).string(),
                     "--input",  road.input, "--set",     "OUTPUTLOCATION=" + target.string()};
    run.settings = {{"TAVORIN", std::string(QUIL_INST_DIR)}, {"TEMP", (folder / "temp").string()}};
    run.fileSizeLimit = 100;
    const childResultS result = runChildProcess(run);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("zentrova: conversion by PNemPlugin: ok 1, answer 1"), std::string::npos)
        << result.err;
    EXPECT_EQ(bytesOf(target), "older");
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"out.xml", "temp"}));
  }
}
