#include "configtext/configText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Lines are read through views; only what is kept becomes a string of its own.
using textView = std::string_view;

char lowerOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string text) {
  for (char& c : text) c = lowerOf(c);
  return text;
}

// A hash of the name's small form (FNV-1a), equal for names that compare equal.
uint64_t nameHash(textView name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(lowerOf(c))) * 1099511628211ull;
  return hash;
}

// How sections and keys compare: without regard to ASCII case.
bool sameName(textView a, textView b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (lowerOf(a[k]) != lowerOf(b[k])) return false;
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

textView trimmedView(textView text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string trimmed(const std::string& text) { return std::string(trimmedView(text)); }

// The section a "[name]" line opens; false for any other line.
bool sectionOf(textView line, textView& name) {
  size_t first = 0;
  while (first < line.size() && isBlank(line[first])) ++first;
  if (first == line.size() || line[first] != '[') return false;
  const textView text = trimmedView(line);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  name = trimmedView(text.substr(1, text.size() - 2));
  return true;
}

// The key and value of a "key=value" line; false for any other line (comments start with ';' or
// '#').
bool entryOf(textView line, textView& key, textView& value) {
  const textView text = trimmedView(line);
  const size_t equals = text.find('=');
  if (text.empty() || text[0] == ';' || text[0] == '#' || equals == textView::npos || equals == 0)
    return false;
  key = trimmedView(text.substr(0, equals));
  value = trimmedView(text.substr(equals + 1));
  return !key.empty();
}

// The lines of the section: [begin, end) after its header; begin == npos when it is missing.
void sectionRange(const std::vector<std::string>& lines, textView section, size_t& begin, size_t& end) {
  begin = std::string::npos;
  end = lines.size();
  textView name;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (!sectionOf(lines[k], name)) continue;
    if (begin != std::string::npos) {
      end = k;
      return;
    }
    if (sameName(name, section)) begin = k + 1;
  }
}

// Whether the line, after its leading blanks, starts with the name (compared as names are).
bool startsWithName(textView line, textView name, size_t& at) {
  at = 0;
  while (at < line.size() && isBlank(line[at])) ++at;
  if (line.size() - at < name.size() || !sameName(line.substr(at, name.size()), name)) return false;
  at += name.size();
  return true;
}

// The line of the key inside [begin, end), or end.
size_t entryLine(const std::vector<std::string>& lines, size_t begin, size_t end, textView key) {
  textView name;
  textView value;
  // A key that an entry can have is found without taking every line apart: the line is the key,
  // blanks and "=".
  const bool plain = !key.empty() && key[0] != ';' && key[0] != '#' && key.find('=') == textView::npos &&
                     !isBlank(key.front()) && !isBlank(key.back());
  for (size_t k = begin; k < end; ++k) {
    if (plain) {
      size_t at = 0;
      if (!startsWithName(lines[k], key, at)) continue;
      while (at < lines[k].size() && isBlank(lines[k][at])) ++at;
      if (at < lines[k].size() && lines[k][at] == '=') return k;
    } else if (entryOf(lines[k], name, value) && sameName(name, key)) {
      return k;
    }
  }
  return end;
}

// The line after the last entry of [begin, end), or begin when it has none.
size_t afterLastEntry(const std::vector<std::string>& lines, size_t begin, size_t end) {
  textView name;
  textView value;
  for (size_t k = end; k > begin; --k) {
    if (entryOf(lines[k - 1], name, value)) return k;
  }
  return begin;
}

// The lines of the section as sectionRange gives them; a missing section is made at the end
// (its header alone), and its empty range follows the header.
void sectionOrNew(std::vector<std::string>& lines, const std::string& sectionName, size_t& begin,
                  size_t& end) {
  const std::string section = trimmed(sectionName);
  sectionRange(lines, section, begin, end);
  if (begin != std::string::npos) return;
  lines.push_back("[" + section + "]");
  begin = end = lines.size();
}

// The lines "key=value" of the entries, both without surrounding blanks.
std::vector<std::string> entryLines(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    const textView k = trimmedView(key);
    const textView v = trimmedView(value);
    std::string line;
    line.reserve(k.size() + 1 + v.size());
    line.append(k).append(1, '=').append(v);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Inserts the lines after the last entry of the section's lines [begin, end), before the blank
// lines and comments that end it.
void insertAfterLastEntry(std::vector<std::string>& lines, size_t begin, size_t end,
                          std::vector<std::string> added) {
  const size_t after = afterLastEntry(lines, begin, end);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()));
}

}  // namespace

std::string configTrimmed(const std::string& text) { return trimmed(text); }

std::string configLowered(std::string text) { return lowered(std::move(text)); }

bool configFindEntry(const std::vector<std::string>& lines, const std::string& sectionName,
                     const std::string& keyName, std::string& value) {
  size_t begin = 0;
  size_t end = 0;
  sectionRange(lines, trimmedView(sectionName), begin, end);
  if (begin == std::string::npos) return false;
  const size_t at = entryLine(lines, begin, end, trimmedView(keyName));
  textView name;
  textView found;
  if (at >= end || !entryOf(lines[at], name, found)) return false;
  value.assign(found);
  return true;
}

void configSetEntry(std::vector<std::string>& lines, const std::string& sectionName,
                    const std::string& keyName, const std::string& value) {
  const std::string key = trimmed(keyName);
  std::string line = key + "=" + trimmed(value);
  size_t begin = 0;
  size_t end = 0;
  sectionOrNew(lines, sectionName, begin, end);
  const size_t at = entryLine(lines, begin, end, key);
  if (at < end) {
    lines[at] = std::move(line);
    return;
  }
  // After the section's last entry or header, before the blank lines and comments that end it.
  const size_t after = afterLastEntry(lines, begin, end);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), std::move(line));
}

void configSetEntries(std::vector<std::string>& lines, const std::string& sectionName,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
  if (entries.empty()) return;
  size_t begin = 0;
  size_t end = 0;
  sectionOrNew(lines, sectionName, begin, end);
  // The entries by key made small (a later one of equal keys replaces an earlier one); the
  // section's first line of a key is set in place, the others go after its last entry or its
  // header, in order. Keys are looked up by a hash of their small form, so that the section's
  // lines are read once without copies.
  std::vector<std::string> added = entryLines(entries);
  std::vector<size_t> keyLength;  // of each added line's key
  std::vector<std::pair<uint64_t, size_t>> byHash;
  for (const auto& entry : entries) {
    const textView key = trimmedView(entry.first);
    byHash.emplace_back(nameHash(key), keyLength.size());
    keyLength.push_back(key.size());
  }
  auto keyOf = [&](size_t i) { return textView(added[i]).substr(0, keyLength[i]); };
  std::sort(byHash.begin(), byHash.end());
  // A later entry of a key replaces the line of its first one; only the first stays looked up.
  std::vector<bool> merged(added.size(), false);
  for (size_t g = 0; g < byHash.size();) {
    size_t h = g;
    while (h < byHash.size() && byHash[h].first == byHash[g].first) ++h;
    for (size_t a = g; a < h; ++a) {
      for (size_t b = g; b < a; ++b) {
        const size_t earlier = byHash[b].second;
        const size_t later = byHash[a].second;
        if (merged[earlier] || !sameName(keyOf(earlier), keyOf(later))) continue;
        added[earlier] = std::move(added[later]);
        keyLength[earlier] = keyLength[later];
        merged[later] = true;
        break;
      }
    }
    g = h;
  }
  std::erase_if(byHash, [&merged](const std::pair<uint64_t, size_t>& e) { return merged[e.second]; });
  std::vector<bool> placed(added.size(), false);
  textView name;
  textView ignored;
  for (size_t k = begin; k < end; ++k) {
    if (!entryOf(lines[k], name, ignored)) continue;
    const uint64_t hash = nameHash(name);
    for (auto it = std::lower_bound(byHash.begin(), byHash.end(), std::make_pair(hash, size_t{0}));
         it != byHash.end() && it->first == hash; ++it) {
      const size_t i = it->second;
      if (placed[i] || !sameName(keyOf(i), name)) continue;
      placed[i] = true;
      lines[k] = std::move(added[i]);
      break;
    }
  }
  std::vector<std::string> appended;
  for (size_t i = 0; i < added.size(); ++i) {
    if (!placed[i] && !merged[i]) appended.push_back(std::move(added[i]));
  }
  insertAfterLastEntry(lines, begin, end, std::move(appended));
}

void configAppendEntries(std::vector<std::string>& lines, const std::string& sectionName,
                         const std::vector<std::pair<std::string, std::string>>& entries) {
  if (entries.empty()) return;
  size_t begin = 0;
  size_t end = 0;
  sectionOrNew(lines, sectionName, begin, end);
  insertAfterLastEntry(lines, begin, end, entryLines(entries));
}

std::vector<std::string_view> configNumberedValues(const std::vector<std::string>& lines,
                                                   const std::string& sectionName, const std::string& keyName,
                                                   size_t count) {
  size_t begin = 0;
  size_t end = 0;
  sectionRange(lines, trimmedView(sectionName), begin, end);
  if (begin == std::string::npos || count == 0) return {};
  // configFindEntry trims "<key>.<n>" as a whole, so only the key's leading blanks go.
  const textView key = textView(keyName).substr(std::min(keyName.find_first_not_of(" \t"), keyName.size()));
  // The value of each number that may belong to the list (the first line of a number counts).
  const size_t most = std::min(count, end - begin);
  // A number not seen has a null text; an empty value's text still points into its line.
  std::vector<textView> byNumber(most + 1);
  textView name;
  textView value;
  for (size_t k = begin; k < end; ++k) {
    size_t at = 0;
    if (!startsWithName(lines[k], key, at) || !entryOf(lines[k], name, value) ||
        name.size() <= key.size() + 1 || name[key.size()] != '.' ||
        !sameName(name.substr(0, key.size()), key))
      continue;
    // The number as std::to_string spells it: digits without a leading zero.
    const textView digits = name.substr(key.size() + 1);
    if (digits[0] == '0' || digits.size() > 18) continue;
    size_t number = 0;
    for (const char d : digits) {
      if (d < '0' || d > '9') {
        number = 0;
        break;
      }
      number = number * 10 + static_cast<size_t>(d - '0');
    }
    if (number > 0 && number <= most && byNumber[number].data() == nullptr) byNumber[number] = value;
  }
  std::vector<std::string_view> values;
  for (size_t number = 1; number <= most && byNumber[number].data() != nullptr; ++number)
    values.push_back(byNumber[number]);
  return values;
}

size_t configRemoveEntries(std::vector<std::string>& lines, const std::string& sectionName,
                           const std::function<bool(const std::string& key)>& test) {
  size_t begin = 0;
  size_t end = 0;
  sectionRange(lines, trimmedView(sectionName), begin, end);
  if (begin == std::string::npos) return 0;
  // The lines kept move up in one pass.
  size_t kept = begin;
  std::string key;
  textView name;
  textView value;
  for (size_t k = begin; k < end; ++k) {
    if (entryOf(lines[k], name, value) && test(key.assign(name))) continue;
    if (kept != k) lines[kept] = std::move(lines[k]);
    ++kept;
  }
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(kept),
              lines.begin() + static_cast<std::ptrdiff_t>(end));
  return end - kept;
}

bool configRemoveSection(std::vector<std::string>& lines, const std::string& sectionName) {
  const std::string section = trimmed(sectionName);
  bool removed = false;
  for (;;) {
    size_t begin = 0;
    size_t end = 0;
    sectionRange(lines, section, begin, end);
    if (begin == std::string::npos) return removed;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(begin - 1),
                lines.begin() + static_cast<std::ptrdiff_t>(end));
    removed = true;
  }
}

bool configHasSection(const std::vector<std::string>& lines, const std::string& sectionName) {
  size_t begin = 0;
  size_t end = 0;
  sectionRange(lines, trimmed(sectionName), begin, end);
  return begin != std::string::npos;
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

namespace {

// A new file beside the target (".name.<pid>.<n>"), for this process alone, with mode less the
// umask; -1 (errno set) when none can be made.
int createBeside(const std::string& folder, const std::string& name, mode_t mode, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder + "/." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool configReplaceFile(const std::string& path, const std::function<bool(int fd)>& fill, std::string* cause,
                       unsigned newMode, int mode, bool replace) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The target is absent or a regular file: a FIFO, a device or a folder would be replaced by the
  // rename (or, opened, block or act on the device), so it is refused before anything is made.
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    if (cause) *cause = S_ISDIR(target.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
    return false;
  }
  std::string temporary;
  const int fd = createBeside(folder, name, static_cast<mode_t>(newMode), temporary);
  if (fd < 0) {
    if (cause) *cause = std::strerror(errno);
    return false;
  }
  // Each step runs while the ones before it succeeded; the first failure keeps its cause.
  int error = 0;
  auto step = [&error](bool done) {
    if (!error && !done) error = errno ? errno : EIO;
  };
  struct stat old {};
  if (mode >= 0) {
    step(::fchmod(fd, static_cast<mode_t>(mode) & 07777) == 0);
  } else if (::stat(path.c_str(), &old) == 0) {
    step(::fchmod(fd, old.st_mode & 07777) == 0);
  }
  errno = 0;
  if (!error) step(fill(fd));
  if (!error) step(::fsync(fd) == 0);
  step(::close(fd) == 0);
  if (!error && replace) step(::rename(temporary.c_str(), path.c_str()) == 0);
  // A hard link fails on an existing name, link or not: nothing there is replaced.
  if (!error && !replace) step(::link(temporary.c_str(), path.c_str()) == 0);
  if (error || !replace) (void)::unlink(temporary.c_str());
  if (error) {
    if (cause) *cause = std::strerror(error);
    return false;
  }
  return true;
}

bool configWriteFile(const std::string& path, const std::string& text, std::string* cause, unsigned newMode) {
  auto fill = [&text](int fd) {
    for (size_t done = 0; done < text.size();) {
      errno = 0;
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  };
  return configReplaceFile(path, fill, cause, newMode);
}
