// Helpers of the file operation tests: a scratch folder others may enter, what a path is before
// and after an operation (kind, bytes, mode, owner), and child processes, also as another user.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "storeTestSupport.h"

namespace filecase {

namespace fs = std::filesystem;

// The user the tests drop to: root passes every permission check, so what the mode forbids is
// tried by a child process running as nobody.
constexpr uid_t kNobody = 65534;
inline bool canDropPrivileges() { return ::geteuid() == 0; }

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void put(const fs::path& path, const std::string& bytes, mode_t mode) {
  fs::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A file's old text: the hand-written form of a fixture, so a rewrite changes its bytes.
inline std::string oldText() {
  return slurp(fs::path(QUIL_SOURCE_DIR) / "samples" / "metatree" / "noncanonical" / "allclasses.psx");
}

// The canonical text of the old text, as the store writes files.
inline std::string canonicalText() {
  metaTreePtrT root = parse(oldText());
  std::string out = text(root, 0, 1);
  releaseChain(root);
  return out;
}

// A fresh folder under /tmp (reachable for nobody), removed with everything in it.
class scratchC {
 public:
  scratchC() {
    char name[] = "/tmp/quil-fileops-XXXXXX";
    if (::mkdtemp(name)) root_ = name;
    ::chmod(root_.c_str(), 0755);
  }
  ~scratchC() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// What a path is, seen without following a final symbolic link.
struct fileStateS {
  char kind = '-';    // '-' missing, 'f' file, 'l' link, 'd' folder, 'p' FIFO, 'c' device, '?' other
  std::string bytes;  // of a regular file up to 16 MiB; of a link: its target text
  uint64_t size = 0;
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  bool operator==(const fileStateS&) const = default;
};

inline fileStateS stateOf(const fs::path& path) {
  fileStateS s;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return s;
  s.mode = st.st_mode & 07777;
  s.uid = st.st_uid;
  s.gid = st.st_gid;
  if (S_ISREG(st.st_mode)) {
    s.kind = 'f';
    s.size = static_cast<uint64_t>(st.st_size);
    if (s.size <= (uint64_t{16} << 20)) s.bytes = slurp(path);
  } else if (S_ISLNK(st.st_mode)) {
    s.kind = 'l';
    s.bytes = fs::read_symlink(path).string();
  } else {
    s.kind = S_ISDIR(st.st_mode) ? 'd' : S_ISFIFO(st.st_mode) ? 'p' : S_ISCHR(st.st_mode) ? 'c' : '?';
  }
  return s;
}

inline std::ostream& operator<<(std::ostream& out, const fileStateS& s) {
  return out << s.kind << " mode " << std::oct << s.mode << std::dec << " owner " << s.uid << ":" << s.gid
             << " " << s.bytes.size() << " bytes";
}

// Names in the folder tree that begin with "." (left-over temporary files).
inline std::vector<std::string> hiddenNames(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename().string().front() == '.') out.push_back(it->path().string());
  }
  return out;
}

struct childOptionsS {
  static childOptionsS nobody(bool asNobody) {
    childOptionsS options;
    options.asNobody = asNobody;
    return options;
  }
  bool asNobody = false;
  std::string input = "/dev/null";  // standard input
  std::string output;               // standard output; empty: captured
};

struct childS {
  int status = -1;  // exit status; -1 when the child did not exit (a signal, the alarm)
  std::string out;
  std::string err;
};

// Runs body in a child process and answers its exit status (body's result) and what it wrote.
// The child is ended by an alarm after 20 s, so a call that blocks fails the test instead of
// hanging it.
inline childS runChild(const std::function<int()>& body, const childOptionsS& options,
                       const fs::path& scratch) {
  childS result;
  const fs::path outFile = scratch / "child.out";
  const fs::path errFile = scratch / "child.err";
  const std::string outPath = options.output.empty() ? outFile.string() : options.output;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(options.input.c_str(), O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(125);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (options.asNobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(126);
    }
    ::alarm(20);
    ::_exit(body());
  }
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (options.output.empty()) result.out = slurp(outFile);
  result.err = slurp(errFile);
  std::error_code ignored;
  fs::remove(outFile, ignored);
  fs::remove(errFile, ignored);
  return result;
}

}  // namespace filecase
