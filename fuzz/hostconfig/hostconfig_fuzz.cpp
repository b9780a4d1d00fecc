// Any file text, and a section, key and value from the input's first three lines: the text splits
// into its lines, setting the entry keeps every line of other sections, the entry then reads back
// as set, setting it again changes nothing, and removing it or its section removes it; a numbered
// list of the key reads and sets the same in one pass as entry by entry.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "configtext/configText.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A name the file can hold as written: one line, no '=' (for keys), not read as a comment or a
// section header, not empty once trimmed.
bool usable(const std::string& name, bool key) {
  const std::string text = configTrimmed(name);
  if (text.empty() || text.find('\r') != std::string::npos) return false;
  if (key && (text.find('=') != std::string::npos || text[0] == ';' || text[0] == '#' || text[0] == '['))
    return false;
  return key || text.find(']') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The file's lines as a configuration reads them: one per line feed, none holding one.
  const std::vector<std::string> read = configLines(text);
  const size_t feeds = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  check(read.size() == feeds + (text.empty() || text.back() == '\n' ? 0 : 1));
  for (const std::string& line : read) check(line.find('\n') == std::string::npos);
  std::vector<std::string> lines = splitLines(text);
  if (lines.size() < 3) return 0;
  const std::string section = lines[0];
  const std::string key = lines[1];
  const std::string value = lines[2];
  lines.erase(lines.begin(), lines.begin() + 3);
  if (!usable(section, false) || !usable(key, true) || value.find('\r') != std::string::npos) return 0;
  const std::vector<std::string> before = lines;
  configSetEntry(lines, section, key, value);
  // One line more, or one line replaced.
  check(lines.size() == before.size() + 1 || lines.size() == before.size() + 2 ||
        lines.size() == before.size());
  std::string found;
  check(configFindEntry(lines, section, key, found));
  check(found == configTrimmed(value));
  const std::vector<std::string> once = lines;
  configSetEntry(lines, section, key, value);
  check(lines == once);
  // Removing the entry, then the section, leaves neither to be found.
  const std::string lowerKey = configLowered(configTrimmed(key));
  check(configRemoveEntries(lines, section,
                            [&](const std::string& k) { return configLowered(k) == lowerKey; }) >= 1);
  check(!configFindEntry(lines, section, key, found));
  configSetEntry(lines, section, key, value);
  check(configRemoveSection(lines, section));
  check(!configFindEntry(lines, section, key, found));
  check(!configRemoveSection(lines, section));

  // The one-pass forms of numbered lists agree with the entry-by-entry ones.
  std::vector<std::string> expected;
  for (size_t n = 1; configFindEntry(before, section, key + "." + std::to_string(n), found); ++n)
    expected.push_back(found);
  const std::vector<std::string_view> numbered = configNumberedValues(before, section, key, before.size());
  check(std::vector<std::string>(numbered.begin(), numbered.end()) == expected);
  std::vector<std::pair<std::string, std::string>> entries;
  for (int n = 1; n <= 3; ++n) entries.emplace_back(key + "." + std::to_string(n), value);
  entries.emplace_back(configLowered(key) + ".2", value + "2");  // the same key once more
  std::vector<std::string> together = before;
  std::vector<std::string> oneByOne = before;
  configSetEntries(together, section, entries);
  for (const auto& [k, v] : entries) configSetEntry(oneByOne, section, k, v);
  check(together == oneByOne);
  // Once every "<key>.<digits>" entry of the section is gone, appending the list gives the same
  // lines as setting it.
  if (key[0] != ' ' && key[0] != '\t') {
    const std::string prefix = configLowered(key) + ".";
    std::vector<std::string> emptied = before;
    configRemoveEntries(emptied, section, [&prefix](const std::string& k) {
      const std::string lower = configLowered(k);
      return lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0 &&
             lower.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
    });
    entries.pop_back();  // distinct keys only
    std::vector<std::string> appended = emptied;
    configAppendEntries(appended, section, entries);
    configSetEntries(emptied, section, entries);
    check(appended == emptied);
  }
  return 0;
}
