#include "configtext/configText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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

std::string configLowered(std::string text) { return lowered(std::move(text)); }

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

size_t configRemoveEntries(std::vector<std::string>& lines, const std::string& sectionName,
                           const std::function<bool(const std::string& key)>& test) {
  size_t begin = 0;
  size_t end = 0;
  sectionRange(lines, trimmed(sectionName), begin, end);
  if (begin == std::string::npos) return 0;
  size_t removed = 0;
  std::string key;
  std::string value;
  for (size_t k = begin; k < end - removed;) {
    if (entryOf(lines[k], key, value) && test(key)) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
      ++removed;
    } else {
      ++k;
    }
  }
  return removed;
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
