// The copies into the toolkit's text buffers, the extensions and model types of file names and
// valid model names.

#include "proe/tkproe.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tkproeLogSupport.h"

namespace {

using namespace tkproetest;

// n characters that differ from their neighbours, so a cut shows where it was made.
std::string textOf(size_t n) {
  // The letters run from a to z and start again, so textOf(30) ends in "abcd" and textOf(0) is
  // empty.
  std::string text;
  for (size_t k = 0; k < n; ++k) text += static_cast<char>('a' + k % 26);
  return text;
}

// Reads up to the first zero unit, so the buffer must be terminated. The cast keeps one byte of
// each unit, which is enough for the ASCII letters of textOf.
std::string bufferText(const char16_t* buffer) {
  std::string text;
  for (; *buffer; ++buffer) text += static_cast<char>(*buffer);
  return text;
}

TEST(tkproeBuffers, LongTextsAreLoggedAndCutToTheBuffersKeptLength) {
  using copyF = void (*)(const mzComStringC&, char16_t*, mzSourceLocation);
  struct caseS {
    const char* helper;
    copyF copy;
    size_t capacity;  // of the helper's buffer, terminator included
    size_t length;
    size_t kept;  // characters in the buffer afterwards
    bool logged;  // the text was logged as cut
  };
  // A text counts as cut as soon as it fills the buffer up to the terminator: 31 characters fit
  // whole into the 32 units of ProName and are still logged, while 30 are not. Each helper is
  // tried just below that length, at it and above it.
  const caseS cases[] = {
      {"ProName", StringToProName, 32, 30, 30, false},
      {"ProName", StringToProName, 32, 31, 31, true},
      {"ProName", StringToProName, 32, 40, 31, true},
      {"ProName", StringToProName, 32, 0, 0, false},
      {"ProLine", StringToProLine, 81, 79, 79, false},
      {"ProLine", StringToProLine, 81, 80, 80, true},
      {"ProLine", StringToProLine, 81, 100, 80, true},
      {"ProFileName", StringToProFileName, 40, 38, 38, false},
      {"ProFileName", StringToProFileName, 40, 39, 39, true},
      {"ProFileName", StringToProFileName, 40, 40, 39, true},
      {"ProPath", StringToProPath, 260, 258, 258, false},
      {"ProPath", StringToProPath, 260, 259, 259, true},
      {"ProPath", StringToProPath, 260, 300, 259, true},
  };
  for (const caseS& c : cases) {
    const std::string text = textOf(c.length);
    // A larger buffer marked beyond the helper's capacity: nothing is written past it.
    std::vector<char16_t> buffer(400, u'#');
    // The location is passed explicitly, so the logged lines name this test's source, as the
    // expected lines below require.
    const std::vector<std::string> lines = normalised(logOf(
        false, [&] { c.copy(mzComStringC(text.c_str()), buffer.data(), mzSourceLocation::current()); }));
    const std::string where = std::string(c.helper) + " of " + std::to_string(c.length);
    EXPECT_EQ(bufferText(buffer.data()), text.substr(0, c.kept)) << where;
    // For ProName this covers units 32 to 399, which must still hold the mark.
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(c.capacity), buffer.end(),
                            [](char16_t u) { return u == u'#'; }))
        << where;
    std::vector<std::string> expected;
    if (c.logged) {
      // The message carries the full text, not the cut one: for 40 characters into ProName it
      // shows all 40, and the second line shows the 31 that were kept.
      expected.push_back("[message] tkproeTexts_test.cpp#1: truncate " + std::string(c.helper) + ":" + text);
      if (std::string(c.helper) == "ProName")
        expected.push_back("[message] tkproeTexts_test.cpp#1: result:" + text.substr(0, c.kept));
    }
    // With nothing expected, this also checks that a text below the limit logs nothing.
    EXPECT_EQ(joined(lines), joined(expected)) << where;
  }
}

// The cases fix these rules: a last part made of digits is a version and is dropped, so
// "name.prt.3" gives "prt" and "a.12" gives nothing, while "b3" stays an extension. A dot before
// the last slash or backslash does not count. The extension keeps its case, but the model type
// ignores it.
TEST(tkproeFileNames, LastExtensionWithoutVersionAndModelType) {
  const struct {
    const char* fileName;
    const char* extension;
    ProMdlType type;
  } cases[] = {
      {"Bracket.PRT", "PRT", PRO_MDL_PART},  {"bracket.asm.prt", "prt", PRO_MDL_PART},
      {"x.drw", "drw", PRO_MDL_DRAWING},     {"section.sec", "sec", PRO_MDL_2DSECTION},
      {"notes.txt", "txt", PRO_MDL_UNUSED},  {"", "", PRO_MDL_UNUSED},
      {"name.prt.3", "prt", PRO_MDL_PART},   {"bracket.gph.3", "gph", PRO_MDL_UNUSED},
      {"a.GPH", "GPH", PRO_MDL_UNUSED},      {"v1.prt/assy.asm", "asm", PRO_MDL_ASSEMBLY},
      {"x.gph\\a.prt", "prt", PRO_MDL_PART}, {"a.12", "", PRO_MDL_UNUSED},
      {"dir.prt/plain", "", PRO_MDL_UNUSED}, {"work/Assy.ASM.12", "ASM", PRO_MDL_ASSEMBLY},
      {"ends.", "", PRO_MDL_UNUSED},         {"a.b3", "b3", PRO_MDL_UNUSED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lastExtensionWithoutVersion(mzComStringC(c.fileName)).toStdString(), c.extension) << c.fileName;
    // Takes the whole file name, not the extension found above.
    EXPECT_EQ(GetModelTypeFromExtension(mzComStringC(c.fileName)), c.type) << c.fileName;
  }
}

// The neutral library's fallback name: "ZKT_" and the CRC-32 of the name's UTF-8 bytes, signed,
// in a field of 10 filled with "0".
std::string fallbackName(const std::string& name) {
  // crc32 with a null buffer answers zlib's start value, which the outer call continues over the
  // bytes of the name.
  const auto crc = static_cast<uint32_t>(crc32(
      crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
  char digits[16];
  // The sign takes a place in the width: 5 becomes "0000000005" and -5 becomes "-000000005". The
  // longest value has 11 characters, which fits into the 16.
  std::snprintf(digits, sizeof digits, "%010d", static_cast<int32_t>(crc));
  return std::string("ZKT_") + digits;
}

// A dot becomes an underscore, while hyphens, spaces and letters outside ASCII are dropped. The
// 26-character name loses its two underscores and keeps its 24 letters; the thirty letters have no
// underscore to give up and get the fallback name.
TEST(tkproeModelNames, ValidNamesKeepLettersDigitsAndUnderscoresAndShortenByTheNeutralRule) {
  const std::string thirtyLetters = "abcdefghijklmnopqrstuvwxyzABCD";
  const struct {
    std::string text;
    std::string name;
  } cases[] = {
      {"A-B.C D", "AB_CD"},
      {thirtyLetters, fallbackName(thirtyLetters)},
      {"ABCDEFGH_IJKLMNOP_QRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"},
      {"bolt.m8.x20", "bolt_m8_x20"},
      {"", ""},
      {"Ärger-ß", "rger"},
  };
  for (const auto& c : cases) {
    const mzComStringC text = mzComStringC::fromThirdForm(c.text.c_str());
    EXPECT_EQ(MakeValidModelName(text, 26).toStdString(), c.name) << c.text;
  }
  // Four characters of prefix and ten of number, so the number of this sample does not outgrow its
  // field.
  EXPECT_EQ(fallbackName(thirtyLetters).size(), 14u);
}

TEST(tkproePaths, PathTextIsThePathServicesText) {
  EXPECT_EQ(pathToString(mzComPathC(mzComStringC("/work/parts/bracket.prt"))).toStdString(),
            "/work/parts/bracket.prt");
}

}  // namespace
