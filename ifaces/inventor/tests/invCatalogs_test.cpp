// The link's twelve catalogs against its sources: every text the sources hand to the translation
// (invlink::translated, translateModuleText) is a source text of every catalog, and the English
// catalog translates it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path linkFolder = fs::path(QUIL_SOURCE_DIR) / "ifaces/inventor";

// A file that cannot be opened gives an empty string and no error, which is why the test checks
// each catalog for emptiness.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A literal's three-digit octal escapes (the 8-bit Latin-1 characters the translation reads)
// written as UTF-8, as the catalogs hold them.
std::string latin1Escapes(const std::string& literal) {
  std::string out;
  for (size_t k = 0; k < literal.size(); ++k) {
    if (literal[k] == '\\' && k + 3 < literal.size() &&
        std::isdigit(static_cast<unsigned char>(literal[k + 1]))) {
      // For \344, octal 344 is 228: 228 >> 6 is 3 and gives the byte C3, the low six bits are 36
      // and give A4, together the UTF-8 form of ä.
      const unsigned code = static_cast<unsigned>(std::stoul(literal.substr(k + 1, 3), nullptr, 8));
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
      k += 3;
      continue;
    }
    out += literal[k];
  }
  return out;
}

// The texts the link's sources translate.
std::set<std::string> translatedTexts() {
  // The capture takes a literal standing directly after the parenthesis. A backslash is consumed
  // together with the character after it, so an escaped quote does not end the literal; a call
  // given a variable is not matched.
  static const std::regex call(R"re((?:translated|translateModuleText)\(\s*"((?:[^"\\]|\\.)*)")re");
  std::set<std::string> texts;
  // The iterator does not descend into subfolders, so geomcore is named on its own.
  for (const fs::path& folder : {linkFolder, linkFolder / "libs/geomcore"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      const std::string source = contentOf(entry.path());
      for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
        texts.insert(latin1Escapes((*it)[1].str()));
    }
  }
  return texts;
}

}  // namespace

TEST(invlinkCatalogs, EveryTranslatedTextIsInEveryCatalogAndTranslatedInTheEnglishOne) {
  const std::set<std::string> texts = translatedTexts();
  // An empty set would let the loops below pass without comparing a single text.
  ASSERT_FALSE(texts.empty()) << "the sources translate texts";
  const char* const languages[] = {"en", "pt", "cz", "zh", "it", "es", "ja", "ko", "fr", "de", "pl", "ru"};
  for (const char* language : languages) {
    const fs::path path = linkFolder / (std::string("invlink2012_") + language + ".ts");
    const std::string catalog = contentOf(path);
    ASSERT_FALSE(catalog.empty()) << path;
    EXPECT_NE(catalog.find("<name>invlink2012</name>"), std::string::npos) << language;
    EXPECT_NE(catalog.find(std::string("language=\"") + language + "\""), std::string::npos) << language;
    for (const std::string& text : texts) {
      // With the tags on both sides, find matches a whole source text and not a part of a longer
      // one.
      const std::string source = "<source>" + text + "</source>";
      const size_t at = catalog.find(source);
      ASSERT_NE(at, std::string::npos) << language << ": " << text;
      if (std::string(language) != "en") continue;
      static const std::regex translation(R"(\s*<translation>([^<]+)</translation>)");
      std::smatch match;
      const std::string rest = catalog.substr(at + source.size());
      // The match has to begin right after the source element; without the position check the
      // search could take the translation of a later entry. An empty translation does not match
      // either, as the pattern wants at least one character.
      EXPECT_TRUE(std::regex_search(rest, match, translation) && match.position(0) == 0)
          << "English translates " << text;
    }
  }
}
