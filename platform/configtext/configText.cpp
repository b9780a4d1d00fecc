#include "configtext/configText.h"

namespace {

std::string lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The section a "[name]" line opens; false for any other line.
bool sectionOf(const std::string& line, std::string& name) {
  const std::string text = trimmed(line);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  name = trimmed(text.substr(1, text.size() - 2));
  return true;
}

// The key and value of a "key=value" line; false for any other line (comments start with ';' or
// '#').
bool entryOf(const std::string& line, std::string& key, std::string& value) {
  const std::string text = trimmed(line);
  const size_t equals = text.find('=');
  if (text.empty() || text[0] == ';' || text[0] == '#' || equals == std::string::npos || equals == 0)
    return false;
  key = trimmed(text.substr(0, equals));
  value = trimmed(text.substr(equals + 1));
  return !key.empty();
}

// The lines of the section: [begin, end) after its header; begin == npos when it is missing.
void sectionRange(const std::vector<std::string>& lines, const std::string& section, size_t& begin,
                  size_t& end) {
  begin = std::string::npos;
  end = lines.size();
  std::string name;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (!sectionOf(lines[k], name)) continue;
    if (begin != std::string::npos) {
      end = k;
      return;
    }
    if (lowered(name) == lowered(section)) begin = k + 1;
  }
}

// The line of the key inside [begin, end), or end.
size_t entryLine(const std::vector<std::string>& lines, size_t begin, size_t end, const std::string& key) {
  std::string name;
  std::string value;
  for (size_t k = begin; k < end; ++k) {
    if (entryOf(lines[k], name, value) && lowered(name) == lowered(key)) return k;
  }
  return end;
}

}  // namespace

std::string configTrimmed(const std::string& text) { return trimmed(text); }

bool configFindEntry(const std::vector<std::string>& lines, const std::string& sectionName,
                     const std::string& keyName, std::string& value) {
  const std::string section = trimmed(sectionName);
  const std::string key = trimmed(keyName);
  size_t begin = 0;
  size_t end = 0;
  sectionRange(lines, section, begin, end);
  if (begin == std::string::npos) return false;
  const size_t at = entryLine(lines, begin, end, key);
  std::string name;
  return at < end && entryOf(lines[at], name, value);
}

void configSetEntry(std::vector<std::string>& lines, const std::string& sectionName,
                    const std::string& keyName, const std::string& value) {
  const std::string section = trimmed(sectionName);
  const std::string key = trimmed(keyName);
  const std::string line = key + "=" + trimmed(value);
  size_t begin = 0;
  size_t end = 0;
  sectionRange(lines, section, begin, end);
  if (begin == std::string::npos) {
    lines.push_back("[" + section + "]");
    lines.push_back(line);
    return;
  }
  const size_t at = entryLine(lines, begin, end, key);
  if (at < end) {
    lines[at] = line;
    return;
  }
  // After the section's last entry or header, before the blank lines and comments that end it.
  size_t after = begin;
  std::string name;
  std::string ignored;
  for (size_t k = begin; k < end; ++k) {
    if (entryOf(lines[k], name, ignored)) after = k + 1;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), line);
}

std::vector<std::string> configLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}
