// Helpers of the TSN tests: fixtures and golden files of tests/data, folders of one test, files
// read back, TSN records compared with what a case expects.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "tsnReader.h"

inline const std::filesystem::path tsnDataFolder =
    std::filesystem::path(QUIL_SOURCE_DIR) / "translators/tsn/tests/data";

// A new empty folder for one test below the test program's build folder.
inline std::filesystem::path freshFolder(const std::string& name) {
  return freshTestFolder(QUIL_TEST_BIN_DIR, "tsn", name);
}

inline QByteArray bytesOf(const std::filesystem::path& path) {
  const std::string text = contentsOf(path);
  return QByteArray(text.data(), static_cast<int>(text.size()));
}

// What a case expects of one record; numbers within the precision of their form.
struct tsnExpectS {
  char kind;
  std::vector<double> numbers;
  bool segment = false;
  QString text = {};
};

// The bytes read as a TSN file hold exactly the expected records, and lineCount lines.
inline ::testing::AssertionResult holdsRecords(const QByteArray& bytes,
                                               const std::vector<tsnExpectS>& expected, int32_t lineCount) {
  tsnFileS file;
  std::string error;
  if (!readTsn(bytes, file, error)) return ::testing::AssertionFailure() << "no TSN file: " << error;
  if (file.lineCount != lineCount)
    return ::testing::AssertionFailure() << file.lineCount << " lines instead of " << lineCount;
  if (file.records.size() != expected.size())
    return ::testing::AssertionFailure() << file.records.size() << " records instead of " << expected.size();
  for (size_t k = 0; k < expected.size(); ++k) {
    const tsnRecordS& got = file.records[k];
    const tsnExpectS& want = expected[k];
    const auto at = [&] {
      return "record " + std::to_string(k) + " (line " + std::to_string(got.line) + "): ";
    };
    if (got.kind != want.kind || got.segment != want.segment)
      return ::testing::AssertionFailure() << at() << got.kind << (got.segment ? " segment" : "")
                                           << " instead of " << want.kind << (want.segment ? " segment" : "");
    if (got.text != want.text)
      return ::testing::AssertionFailure()
             << at() << "text " << got.text.toStdString() << " instead of " << want.text.toStdString();
    if (got.numbers.size() != want.numbers.size())
      return ::testing::AssertionFailure() << at() << got.numbers.size() << " numbers";
    // Fixed numbers keep six decimals; short numbers and the numbers of a text six digits.
    const bool shortForm = got.segment || got.kind == 'T';
    for (size_t j = 0; j < want.numbers.size(); ++j) {
      const double tolerance = shortForm ? 5e-6 * std::max(1.0, std::fabs(want.numbers[j])) : 5e-7;
      if (!(std::fabs(got.numbers[j] - want.numbers[j]) <= tolerance))
        return ::testing::AssertionFailure()
               << at() << "number " << j << " is " << got.numbers[j] << ", not " << want.numbers[j];
    }
  }
  return ::testing::AssertionSuccess();
}

// The host program of the installation tree with the arguments; fileSizeLimit as in childRunS.
inline childResultS runZentrova(const std::vector<std::string>& arguments, long long fileSizeLimit = -1) {
  childRunS run;
  run.program = std::string(QUIL_INST_DIR) + "/bin/x86/64/zentrova";
  run.arguments = arguments;
  run.settings = {{"TAVORIN", std::string(QUIL_INST_DIR)}};
  run.fileSizeLimit = fileSizeLimit;
  run.timeoutSeconds = 60;
  return runChildProcess(run);
}
