// The plug-in module tsnout of the installation tree through the host program, as a user runs it:
// its description, conversions of the flange sample to TSN and TSZ (archives read back with
// unzip), refused output formats and conversions that cannot write their file.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObjValue.h"
#include "tsnTestSupport.h"

namespace {

const std::string job = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/tsnout.psx";
const std::string flange = std::string(QUIL_SOURCE_DIR) + "/samples/m2d/flange.psx";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool says(const childResultS& run, const std::string& line) {
  const std::vector<std::string> lines = linesOf(run.err);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The flange converted with the extra arguments to location.
childResultS convertFlange(const std::filesystem::path& location, const std::vector<std::string>& extra = {},
                           long long fileSizeLimit = -1) {
  std::vector<std::string> arguments = {
      "--module", "tsnout", "--convert", job,
      "--input",  flange,   "--set",     "OUTPUTLOCATION=" + location.string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return runZentrova(arguments, fileSizeLimit);
}

// The entry names that "unzip -l" lists, and the bytes "unzip -p" gives of the entry.
std::vector<std::string> archiveNames(const std::filesystem::path& archive) {
  childRunS run;
  run.program = "/usr/bin/unzip";
  run.arguments = {"-l", archive.string()};
  const childResultS listed = runChildProcess(run);
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  // The names stand between the two dashed lines, after the size, the date and the time.
  std::vector<std::string> names;
  int dashes = 0;
  for (const std::string& line : linesOf(listed.out)) {
    if (line.rfind("---------", 0) == 0) {
      ++dashes;
    } else if (dashes == 1) {
      std::istringstream fields(line);
      std::string size, date, time, name;
      fields >> size >> date >> time >> name;
      names.push_back(name);
    }
  }
  return names;
}

QByteArray archiveEntry(const std::filesystem::path& archive, const std::string& entry) {
  childRunS run;
  run.program = "/usr/bin/unzip";
  run.arguments = {"-p", archive.string(), entry};
  const childResultS printed = runChildProcess(run);
  EXPECT_EQ(printed.exitCode, 0) << printed.err;
  return QByteArray(printed.out.data(), static_cast<int>(printed.out.size()));
}

}  // namespace

TEST(tsnout, DescribesOneIoPairFromTheNeutral2dModelToTsnAndTsz) {
  const childResultS run = runZentrova({"--module", "tsnout", "--caps", "TSNPlugin"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Registered with the format manager when the engine starts, unregistered when it stops.
  const std::vector<std::string> out = linesOf(run.out);
  for (const char* line : {"  engine: zkttools.geoformatmgr: registerPlugin TSNPlugin",
                           "  engine: zkttools.geoformatmgr: unregisterPlugin TSNPlugin"}) {
    EXPECT_EQ(std::count(out.begin(), out.end(), std::string(line)), 1) << line;
  }
  // The description is the tree that standard output holds between the program's own lines.
  std::string tree;
  for (const std::string& line : linesOf(run.out)) {
    if (line.rfind("  engine: ", 0) != 0 && line.rfind("zentrova: ", 0) != 0) tree += line + "\n";
  }
  const metaObjectC caps = parseTree(tree);
  ASSERT_TRUE(caps.isValidObj()) << run.out;
  // DATE is the build's date and time joined by a colon; the rest is fixed.
  metaObjStrC date(metaObjectC(caps.findAttr(mzComStringC("INFO")), false).findAttr(mzComStringC("DATE")),
                   false);
  const QString built =
      QString::fromStdString(metaops::utf8(date.get(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 123]\\d \\d{4}:\\d\\d:\\d\\d:\\d\\d$"))
                  .match(built)
                  .hasMatch())
      << built.toStdString();
  date.set(mzComStringC(""));
  const metaObjectC expected = readTree(tsnDataFolder / "caps.psx");
  EXPECT_TRUE(sameTree(caps.getThis(), expected.getThis()));
}

TEST(tsnout, ConvertsTheFlangeToTheGoldenTextInEitherFormWhateverTheCaseOfTheFormatName) {
  const QByteArray golden = bytesOf(tsnDataFolder / "flange.tsn");
  const struct {
    const char* name;  // the output format asked for; none: the job's own "TSN"
    bool zipped;
  } forms[] = {{nullptr, false}, {"tsn", false}, {"Tsn", false}, {"TSZ", true}, {"tsz", true}};
  for (const auto& form : forms) {
    const std::filesystem::path folder =
        freshFolder(std::string("convert-") + (form.name ? form.name : "job"));
    const std::filesystem::path target = folder / (form.zipped ? "flange.tsz" : "flange.tsn");
    std::vector<std::string> extra;
    if (form.name) extra = {"--plugin", "TSNPlugin", "--set", std::string("NAME=") + form.name};
    const childResultS run = convertFlange(target, extra);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(says(run, "zentrova: conversion by TSNPlugin: ok 1, answer 0")) << run.err;
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{target.filename()});
    if (form.zipped) {
      EXPECT_EQ(archiveNames(target), std::vector<std::string>{"part1.tsn"});
      EXPECT_EQ(archiveEntry(target, "part1.tsn"), golden);
    } else {
      EXPECT_EQ(bytesOf(target), golden);
    }
  }
}

TEST(tsnout, RefusesAnotherOutputFormatAndWritesNothing) {
  const std::filesystem::path folder = freshFolder("refused");
  for (const char* name : {"PNG2D", "TSNZ", ""}) {
    const childResultS run =
        convertFlange(folder / "flange.png", {"--plugin", "TSNPlugin", "--set", std::string("NAME=") + name});
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_TRUE(says(run, "zentrova: conversion by TSNPlugin: ok 1, answer 1")) << run.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(tsnout, AnswersOneWhenTheFileCannotBeWrittenWholeAndLeavesNothingBehind) {
  for (const bool zipped : {false, true}) {
    const std::string extension = zipped ? ".tsz" : ".tsn";
    const std::vector<std::string> form = {"--plugin", "TSNPlugin", "--set",
                                           zipped ? "NAME=TSZ" : "NAME=TSN"};
    // A location in a missing folder.
    const std::filesystem::path folder = freshFolder(zipped ? "unwritable-tsz" : "unwritable-tsn");
    childResultS run = convertFlange(folder / "missing" / ("flange" + extension), form);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(says(run, "zentrova: conversion by TSNPlugin: ok 1, answer 1")) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // A disk that takes 100 bytes of a file: the write falls short, an older file stays.
    const std::filesystem::path target = folder / ("flange" + extension);
    std::ofstream(target) << "older";
    run = convertFlange(target, form, 100);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(says(run, "zentrova: conversion by TSNPlugin: ok 1, answer 1")) << run.err;
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{target.filename()});
    EXPECT_EQ(contentsOf(target), "older");
  }
}

TEST(tsnout, AnswersOneWithoutAFileWhenTheInputCannotBeReadToItsEnd) {
  // A drawing followed by a number in the input: the reader throws after the drawing's records.
  const std::filesystem::path folder = freshFolder("unreadable");
  const childResultS run =
      runZentrova({"--module", "tsnout", "--convert", (tsnDataFolder / "unreadableJob.psx").string(), "--set",
                   "OUTPUTLOCATION=" + (folder / "flange.tsn").string()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(says(run, "zentrova: conversion by TSNPlugin: ok 1, answer 1")) << run.err;
  // What the reader threw is said.
  EXPECT_TRUE(
      says(run, "zentrova: response text: TSN export failed: the drawing cannot be read: non name token"))
      << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}
