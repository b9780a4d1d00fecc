// The whole-file writer: a target written whole or left as it was, byte for byte, when the disk
// is full (a file-size limit in a child process) or the writer fails; special files refused
// without being opened; the permissions of the replaced file kept.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "outfile/outputFile.h"

namespace {

namespace fs = std::filesystem;

// One folder per test and writer, so that the namesIn checks see only what that case left behind.
fs::path freshFolder(const std::string& name) { return freshTestFolder(QUIL_TEST_BIN_DIR, "outfile", name); }

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

// The stream closes when the function returns, so the bytes are in the file before the caller
// looks at it or replaces it.
void store(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The three ways to write a file, each with the bytes.
using writeF = std::function<bool(const QString& target, const QByteArray& bytes, QString* error)>;
// The tests that loop over this table hold every entry point to the same guarantees. The name also
// becomes part of the test folder's name.
const struct {
  const char* name;
  writeF write;
} writers[] = {
    {"bytes", [](const QString& target, const QByteArray& bytes,
                 QString* error) { return writeFileWhole(target, bytes, error); }},
    {"stream",
     [](const QString& target, const QByteArray& bytes, QString* error) {
       // QIODevice::write answers -1 or a smaller count on failure, so only the full count passes
       // as success. The callback sets no reason of its own.
       return writeFileWhole(
           target, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, error);
     }},
    {"by name",
     [](const QString& target, const QByteArray& bytes, QString* error) {
       return makeFileWhole(
           target,
           [&](const QString& path, QString& why) {
             QFile file(path);
             // QFile buffers: a small write can succeed in memory and fail only when it reaches
             // the disk. Without the flush such a failure would surface in the destructor, too
             // late for the answer.
             if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
               why = file.errorString();
               return false;
             }
             return true;
           },
           error);
     }},
};

// Runs the write in a child whose files may hold at most limit bytes; its answer.
bool writeLimited(const writeF& write, const QString& target, const QByteArray& bytes, long long limit) {
  // The limit holds for a whole process and a lowered hard limit cannot be raised again without
  // privileges, so it is set in a child and the test process keeps its own.
  const pid_t child = ::fork();
  if (child == 0) {
    // By default SIGXFSZ kills the process. Ignored, the write past the limit fails with EFBIG
    // instead, which is the error path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    ::setrlimit(RLIMIT_FSIZE, &size);
    QString error;
    // The exit status carries the answer: 0 written, 1 failed with a reason, 2 failed without one.
    // _exit skips the exit handlers and stream buffers copied from the test process.
    const bool written = write(target, bytes, &error);
    ::_exit(written ? 0 : error.isEmpty() ? 2 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal fails here as well, and counts as not written below.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "a failure without a reason";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(outputFile, AFullDiskOrAFailedWriterLeavesTheOldFileByteForByte) {
  // 5000 bytes against a limit of 100: the write breaks off inside the content.
  const QByteArray bytes(5000, 'n');
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    const fs::path folder = freshFolder(std::string("full-") + writer.name);
    const fs::path target = folder / "out.dat";
    store(target, "older\n");
    // 0640 differs from the 0644 a new file gets under the common umask 022, so that kept
    // permissions can be told from default ones.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    EXPECT_FALSE(writeLimited(writer.write, qpath(target), bytes, 100));
    EXPECT_EQ(contentsOf(target), "older\n");
    // Only the target is left: the partly written new file is gone too.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"out.dat"});
    // Written whole, the new file keeps the old one's permissions.
    QString error;
    ASSERT_TRUE(writer.write(qpath(target), bytes, &error)) << error.toStdString();
    EXPECT_EQ(contentsOf(target), bytes.toStdString());
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"out.dat"});
  }
  // A writer that fails says why, and the old file stays.
  const fs::path folder = freshFolder("failing");
  const fs::path target = folder / "out.dat";
  store(target, "older\n");
  QString error;
  // The writer leaves four bytes in the new file before it gives up; they must not reach the
  // target.
  EXPECT_FALSE(makeFileWhole(
      qpath(target),
      [](const QString& path, QString& why) {
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly);
        (void)file.write("half");
        why = "the writer ran out of luck";
        return false;
      },
      &error));
  // The message names the target, not the path of the new file the writer was given.
  EXPECT_EQ(error.toStdString(), "cannot write " + target.string() + ": the writer ran out of luck");
  EXPECT_EQ(contentsOf(target), "older\n");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"out.dat"});
}

TEST(outputFile, ATargetThatIsNoRegularFileIsRefusedAtOnceAndStaysAsItWas) {
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    const fs::path folder = freshFolder(std::string("special-") + writer.name);
    makeFifo(folder / "fifo");
    // The link is followed when the target is judged, so the expected kind is a device.
    fs::create_symlink("/dev/null", folder / "null");
    fs::create_directory(folder / "folder");
    const struct {
      const char* name;
      const char* kind;
    } targets[] = {{"fifo", "a FIFO"}, {"null", "a device"}, {"folder", "a folder"}};
    for (const auto& t : targets) {
      const fs::path target = folder / t.name;
      QString error;
      // A FIFO without a reader would block an open for writing: the answer comes at once.
      EXPECT_FALSE(writer.write(qpath(target), "text", &error)) << t.name;
      EXPECT_EQ(error.toStdString(),
                "cannot write " + target.string() + ": it is " + t.kind + ", not a regular file");
    }
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_TRUE(fs::is_symlink(folder / "null"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_empty(folder / "folder"));
    // No new file was left beside the refused targets.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"fifo", "folder", "null"}));
  }
}

TEST(outputFile, ALinkToARegularFileIsKeptAndItsFileReplaced) {
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    const fs::path folder = freshFolder(std::string("link-") + writer.name);
    store(folder / "real.dat", "older");
    // The link's text is relative and so resolves against the link's own folder, not the working
    // directory.
    fs::create_symlink("real.dat", folder / "link.dat");
    QString error;
    ASSERT_TRUE(writer.write(qpath(folder / "link.dat"), "newer", &error)) << error.toStdString();
    // A rename over the link itself would leave a regular file here and "older" in real.dat.
    EXPECT_TRUE(fs::is_symlink(folder / "link.dat"));
    EXPECT_EQ(contentsOf(folder / "real.dat"), "newer");
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"link.dat", "real.dat"}));
  }
}
