// The store's file operations on every kind of path a user may hand them: what they answer, the
// message, and what the path is afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "fileCaseSupport.h"
#include "metaFileIo.h"
#include "metaTextFormat.h"
#include "storeTestSupport.h"

namespace {

using namespace filecase;

// Runs the store's writeFile and readFile on many kinds of path, and metaReadStreamText on pipes
// and open files. Each row of a case table gets a fresh scratch folder, lets its setup fill it,
// makes the call and compares status and message; write cases also compare watched paths with
// their state before the call. Cases for another user run in a child process as kNobody and are
// passed over when the tests are not run as root. The stream tests feed a pipe from a second
// thread.
std::string longName(size_t size) { return std::string(size - 4, 'n') + ".psx"; }

// What a watched path is to be afterwards.
enum class afterE {
  kept,       // as it was
  rewritten,  // the canonical text, with the mode and owner it had
  created,    // the canonical text in a new file of mode 0644 (umask 022)
};

struct watchS {
  std::string path;  // relative to the scratch folder, or absolute
  afterE after;
};

// One row: setup fills the scratch folder, writeFile is called on target, and status and message
// are what it must answer. asNobody comes last with a default, so only the rows that need it name
// it.
struct writeCaseS {
  const char* what;
  std::function<void(const fs::path&)> setup;
  std::string target;
  unsigned status;
  std::string message;
  std::vector<watchS> watched;
  bool asNobody = false;
};

fs::path under(const fs::path& root, const std::string& path) {
  return path[0] == '/' ? fs::path(path) : root / path;
}

// The setup lambdas run after this function has returned, so they capture old and the long names
// by value.
std::vector<writeCaseS> writeCases() {
  const std::string old = oldText();
  // The usual Linux file systems allow 255 bytes in a name. A temporary name made by adding two
  // characters to either of these would already be too long, though the target itself is valid.
  const std::string name254 = longName(254);
  const std::string name255 = longName(255);
  return {
      {"a 0600 file keeps its mode",
       [=](const fs::path& d) { put(d / "private.psx", old, 0600); },
       "private.psx",
       0,
       "",
       {{"private.psx", afterE::rewritten}}},
      {"a read-only file is refused",
       [=](const fs::path& d) { put(d / "ro.psx", old, 0444); },
       "ro.psx",
       1,
       "the file cannot be written: it is read-only",
       {{"ro.psx", afterE::kept}}},
      {"a symbolic link is written through to its target",
       [=](const fs::path& d) {
         // The link's text is relative and counts from the folder l, where the link lies, so it
         // leads to t/target.psx. Resolved from the working directory it would miss.
         put(d / "t" / "target.psx", old, 0640);
         fs::create_directories(d / "l");
         fs::create_symlink("../t/target.psx", d / "l" / "link.psx");
       },
       "l/link.psx",
       0,
       "",
       {{"l/link.psx", afterE::kept}, {"t/target.psx", afterE::rewritten}}},
      {"a dangling link makes its target",
       [](const fs::path& d) { fs::create_symlink("made.psx", d / "dangling.psx"); },
       "dangling.psx",
       0,
       "",
       {{"dangling.psx", afterE::kept}, {"made.psx", afterE::created}}},
      {"a loop of links is refused",
       [](const fs::path& d) {
         fs::create_symlink("b.psx", d / "a.psx");
         fs::create_symlink("a.psx", d / "b.psx");
       },
       "a.psx",
       1,
       "the file cannot be written: too many symbolic links",
       {{"a.psx", afterE::kept}, {"b.psx", afterE::kept}}},
      {"a hard link gets a file of its own; the other name keeps the old text",
       [=](const fs::path& d) {
         // Both names share one inode, so two.psx keeps its text only if one.psx is replaced by a
         // new file instead of being overwritten in place.
         put(d / "one.psx", old, 0644);
         fs::create_hard_link(d / "one.psx", d / "two.psx");
       },
       "one.psx",
       0,
       "",
       {{"one.psx", afterE::rewritten}, {"two.psx", afterE::kept}}},
      {"a 254-character name",
       [=](const fs::path& d) { put(d / name254, old, 0644); },
       name254,
       0,
       "",
       {{name254, afterE::rewritten}}},
      {"a 255-character name",
       [=](const fs::path& d) { put(d / name255, old, 0644); },
       name255,
       0,
       "",
       {{name255, afterE::rewritten}}},
      {"a FIFO is refused without blocking",
       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "fifo.psx").c_str(), 0644), 0); },
       "fifo.psx",
       1,
       "the file cannot be written: it is not a regular file",
       {{"fifo.psx", afterE::kept}}},
      {"a device is refused",
       [](const fs::path&) {},
       "/dev/full",
       1,
       "the file cannot be written: it is not a regular file",
       {{"/dev/full", afterE::kept}}},
      {"a folder is refused",
       [](const fs::path& d) { fs::create_directories(d / "folder.psx"); },
       "folder.psx",
       1,
       "the file cannot be written: it is a folder",
       {{"folder.psx", afterE::kept}}},
      {"a missing file is made",
       [](const fs::path&) {},
       "fresh.psx",
       0,
       "",
       {{"fresh.psx", afterE::created}}},
      {"a missing folder is named",
       [](const fs::path&) {},
       "nowhere/fresh.psx",
       1,
       "the file cannot be written: its folder does not exist",
       {{"nowhere", afterE::kept}}},
      {"the superuser keeps another user's file theirs",
       [=](const fs::path& d) {
         // stateOf masks the mode with 07777, so the set-group-ID bit is compared along with the
         // permission bits. A file that root creates belongs to root, so the write has to hand the
         // new file to kNobody. Without root the chown is left out and the row checks the rest.
         put(d / "theirs.psx", old, 02640);
         if (canDropPrivileges()) {
           ASSERT_EQ(::chown((d / "theirs.psx").c_str(), kNobody, kNobody), 0);
         }
       },
       "theirs.psx",
       0,
       "",
       {{"theirs.psx", afterE::rewritten}}},
      {"another user's file is refused",
       [=](const fs::path& d) {
         // The folder is opened to everyone, so nobody could make a file here and rename it over
         // root.psx. The refusal must therefore come from the old file's own mode and owner. The
         // chmod is needed because the umask takes write permission from a new folder.
         fs::create_directories(d / "open");
         ::chmod((d / "open").c_str(), 0777);
         put(d / "open" / "root.psx", old, 0644);
       },
       "open/root.psx",
       1,
       "the file cannot be written: permission denied",
       {{"open/root.psx", afterE::kept}},
       true},
      {"a writable file in a folder the user may not write is refused whole",
       [=](const fs::path& d) { put(d / "shut" / "shared.psx", old, 0666); },
       "shut/shared.psx",
       1,
       "the file cannot be written: no temporary file can be made in its folder (permission denied)",
       {{"shut/shared.psx", afterE::kept}},
       true},
  };
}

}  // namespace

TEST(metaFileIo, WriteFileReplacesWholeThroughLinksKeepingModeOrRefusesAndKeepsTheOldFile) {
  // Expected modes depend on the umask: 022 gives a created file 0644, and it gives the folder
  // shut, made by put, 0755, which closes it to kNobody. The old mask is put back at the end.
  const mode_t mask = ::umask(022);
  const std::string canonical = canonicalText();
  metaTreePtrT root = parse(oldText());
  for (const writeCaseS& c : writeCases()) {
    SCOPED_TRACE(c.what);
    if (c.asNobody && !canDropPrivileges()) continue;  // needs a second user
    scratchC scratch;
    c.setup(scratch.root());
    std::vector<fileStateS> before;
    // Taken after setup and before the write. For a missing path stateOf answers kind '-', so kept
    // on "nowhere" means that no folder was made.
    for (const watchS& w : c.watched) before.push_back(stateOf(under(scratch.root(), w.path)));
    const std::string target = under(scratch.root(), c.target).string();
    unsigned status = 99;
    std::string message;
    if (c.asNobody) {
      // The child has its own copy of memory, so the error text the store keeps there never
      // reaches this process. It comes back through stderr, and the status through the exit
      // status.
      childS child = runChild(
          [&] {
            int32_t result = 0;
            const unsigned s = store().writeFile(root, target.c_str(), 0, 1, &result);
            std::fputs(metastore::metaTreeStoreWriteError().c_str(), stderr);
            // Folds two answers into one number: a proper refusal is 1 + 0 = 1, a success with
            // result set is 10, and a refusal that still set result is 11, which matches no row.
            return static_cast<int>(s) + (result ? 10 : 0);
          },
          childOptionsS::nobody(true), scratch.root());
      status = static_cast<unsigned>(child.status);
      message = child.err;
    } else {
      // 7 is neither of the expected values, so the check below also fails if writeFile leaves
      // result untouched.
      int32_t result = 7;
      status = store().writeFile(root, target.c_str(), 0, 1, &result);
      EXPECT_EQ(result, status == 0 ? 1 : 0);
      message = metastore::metaTreeStoreWriteError();
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(message, c.message);
    for (size_t k = 0; k < c.watched.size(); ++k) {
      const fileStateS now = stateOf(under(scratch.root(), c.watched[k].path));
      SCOPED_TRACE(c.watched[k].path);
      switch (c.watched[k].after) {
        // Equality covers kind, bytes, size, mode, owner and group, but neither inode nor times.
        case afterE::kept:
          EXPECT_EQ(now, before[k]);
          break;
        case afterE::rewritten: {
          fileStateS expected = before[k];
          expected.bytes = canonical;
          expected.size = canonical.size();
          EXPECT_EQ(now, expected);
          break;
        }
        case afterE::created:
          EXPECT_EQ(now.kind, 'f');
          EXPECT_EQ(now.bytes, canonical);
          EXPECT_EQ(now.mode, 0644u);
          break;
      }
    }
    EXPECT_EQ(hiddenNames(scratch.root()), std::vector<std::string>{}) << "a temporary file was left";
  }
  releaseChain(root);
  ::umask(mask);
}

TEST(metaFileIo, ReadFileNamesTheCauseAndNeverBlocks) {
  const std::string old = oldText();
  struct caseS {
    const char* what;
    std::function<void(const fs::path&)> setup;
    std::string path;
    std::string message;  // empty: reads, equal to the old text's tree
    bool asNobody = false;
  };
  const caseS cases[] = {
      {"a missing file", [](const fs::path&) {}, "missing.psx", "the file cannot be opened: no such file"},
      {"a folder", [](const fs::path& d) { fs::create_directories(d / "folder.psx"); }, "folder.psx",
       "the file cannot be read: it is a folder"},
      {"a FIFO without a writer",
       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "fifo.psx").c_str(), 0644), 0); }, "fifo.psx",
       "the file cannot be read: it is not a regular file"},
      {"a device", [](const fs::path&) {}, "/dev/full", "the file cannot be read: it is not a regular file"},
      {"a symbolic link",
       [=](const fs::path& d) {
         put(d / "target.psx", old, 0644);
         fs::create_symlink("target.psx", d / "link.psx");
       },
       "link.psx", ""},
      {"a text behind a UTF-8 byte-order mark",
       [=](const fs::path& d) { put(d / "bom.psx", "\xEF\xBB\xBF" + old, 0644); }, "bom.psx", ""},
      {"a file over the size bound (sparse)",
       [](const fs::path& d) {
         // resize_file needs an existing file, so an empty one is made first. One byte over
         // maxTextBytes is the smallest size that must be refused.
         put(d / "huge.psx", "", 0644);
         fs::resize_file(d / "huge.psx", metastore::metaTextLimits().maxTextBytes + 1);
       },
       "huge.psx", "the file is larger than the reader accepts"},
      {"another user's 0600 file", [=](const fs::path& d) { put(d / "private.psx", old, 0600); },
       "private.psx", "the file cannot be opened: permission denied", true},
  };
  metaTreePtrT expected = parse(old);
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asNobody && !canDropPrivileges()) continue;
    scratchC scratch;
    c.setup(scratch.root());
    const std::string path = under(scratch.root(), c.path).string();
    auto readAndCompare = [&]() {
      metaTreePtrT root = nullptr;
      const unsigned status = store().readFile(path.c_str(), &root);
      // Printed after a successful read too: the expected message is then empty, so an error text
      // left standing fails the case.
      std::fputs(readError().c_str(), stderr);
      int32_t equal = 0;
      if (root) {
        EXPECT_EQ(store().compareTrees(root, expected, 0, &equal), 0u);
      }
      releaseChain(root);
      return static_cast<int>(status) + (equal ? 10 : 0);
    };
    // In a child, so a read that blocks ends by its alarm.
    const childS child = runChild(readAndCompare, childOptionsS::nobody(c.asNobody), scratch.root());
    // 10 is status 0 with an equal tree, and 1 a refusal. A tree that differs gives 0, and a read
    // that blocks until the alarm gives -1.
    EXPECT_EQ(child.status, c.message.empty() ? 10 : 1);
    EXPECT_EQ(child.err, c.message);
  }
  releaseChain(expected);
}

TEST(metaFileIo, ProcFilesWithoutASizeAreReadToTheirEnd) {
  // procfs gives its files the size 0; the text is there all the same ("Linux").
  metaTreePtrT root = nullptr;
  ASSERT_EQ(store().readFile("/proc/sys/kernel/ostype", &root), 0u) << readError();
  EXPECT_EQ(keyOf(root), "Linux");
  releaseChain(root);
}

TEST(metaFileIo, APipeFedInSmallPiecesIsReadWhole) {
  // Pieces of 1 to 4,099 bytes, so that reads end on and off every growth of the buffer; the
  // lengths include the bound itself and one byte below it.
  constexpr size_t bound = (size_t{1} << 20) + 17;
  for (const size_t total : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, bound - 1, bound}) {
    SCOPED_TRACE(total);
    std::string sent(total, '\0');
    // 7 and 26 have no common factor, so the first term runs through all letters, and k / 251
    // shifts the pattern every 251 bytes. At k = 251 the sum is 1757 + 1, which gives 'q' instead
    // of 'p', so lost or swapped pieces show.
    for (size_t k = 0; k < total; ++k) sent[k] = static_cast<char>('a' + (k * 7 + k / 251) % 26);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Writing has to go on beside the reading: a pipe holds far less than the largest totals, so
    // writing everything first would block for good.
    std::thread writer([&] {
      // piece runs 1, 2, ... 4099 and then starts at 1 again. at moves by what write really took,
      // so a short write loses nothing.
      for (size_t at = 0, piece = 1; at < total; piece = piece % 4099 + 1) {
        const ssize_t n = ::write(ends[1], sent.data() + at, std::min(piece, total - at));
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      ::close(ends[1]);
    });
    // The old content must be replaced, not appended to; with a total of 0 the text has to end up
    // empty.
    std::string text = "stale";
    std::string message;
    EXPECT_TRUE(metastore::metaReadStreamText(ends[0], bound, text, message)) << message;
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(text.size(), total);
    EXPECT_TRUE(text == sent);
  }
}

TEST(metaFileIo, StreamsAreBoundedWhileTheyAreRead) {
  constexpr size_t bound = size_t{1} << 20;
  // The writer below meets a closed pipe: that is to fail its write, not end the test.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The writer offers four times the bound; the reader stops at the first byte over it.
  size_t offered = 0;
  std::thread writer([&] {
    const std::string block(64 << 10, 'A');
    while (offered < 4 * bound) {
      const ssize_t n = ::write(ends[1], block.data(), block.size());
      if (n <= 0) break;
      offered += static_cast<size_t>(n);
    }
    ::close(ends[1]);
  });
  std::string text = "stale";
  std::string message;
  EXPECT_FALSE(metastore::metaReadStreamText(ends[0], bound, text, message));
  EXPECT_EQ(message, "the input is larger than the reader accepts");
  EXPECT_EQ(text, "");
  ::close(ends[0]);  // the writer's next write fails
  // Joined only after the read end is closed. The writer may be blocked on a full pipe, and
  // closing the last read end is what wakes it with an error.
  writer.join();
  // The join also makes offered fit to read here, as the writer thread has ended. A reader that
  // took in everything before checking the bound would let offered reach four times the bound.
  EXPECT_LT(offered, 4 * bound);

  // Within the bound, everything; a regular file over the bound is refused by its size.
  scratchC scratch;
  put(scratch.root() / "small", std::string(bound, 'B'), 0644);
  put(scratch.root() / "large", "", 0644);
  fs::resize_file(scratch.root() / "large", 2 * bound);
  for (const char* name : {"small", "large"}) {
    FILE* file = std::fopen((scratch.root() / name).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const bool ok = metastore::metaReadStreamText(fileno(file), bound, text, message);
    std::fclose(file);
    EXPECT_EQ(ok, std::string(name) == "small") << name;
    // text still holds the bytes of "small" when "large" is refused, so size 0 shows that a
    // refusal empties it.
    EXPECT_EQ(text.size(), ok ? bound : 0u) << name;
  }
  std::signal(SIGPIPE, previous);
}
