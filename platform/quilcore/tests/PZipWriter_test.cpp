/*
 * Writes zip archives with PZipWriter and has the command line tools unzip and zipinfo read them
 * back, so that an independent reader judges the format. The writer is used in a fixed order: open
 * the archive, open an entry, write, close the entry, close the archive; AddFileToArchive does the
 * entry part in one call. The tests follow that order, break it on purpose, and leave out the last
 * step to see what the destructor and DiscardArchive do. The archives are made in the test
 * program's folder.
 */
#include "quilcore/PZipWriter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

const std::string folder = QUIL_TEST_BIN_DIR;

// The standard output of a command line (run through the shell) and its exit status.
std::string run(const std::string& command, int& status) {
  std::string out;
  // The shell splits the line, so callers put paths in single quotes. Standard error is not
  // captured unless the command redirects it.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  std::array<char, 4096> buffer{};
  // The count from fread is passed on, so zero bytes in an entry survive. A result of 0 ends the
  // loop at the end of the output.
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  // Called after the pipe has been read to its end; closing earlier could cut the command off
  // while it still writes.
  const int raw = pclose(pipe);
  // A command ended by a signal has no exit status and is reported as -1, like a pipe that could
  // not be opened.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// One entry: its name in the archive, its content and the compression level, where 0 stores and 9
// compresses most.
struct entryS {
  const char* name;
  std::string bytes;
  int level;
};

TEST(PZipWriter, UnzipListsTheEntriesAndGivesTheirBytesBack) {
  const std::string path = folder + "/two.tsz";
  // An archive left by an earlier run must not be taken for the new one.
  std::remove(path.c_str());
  std::string large;
  // 2000 lines of 41 bytes make 82000 bytes, so the content fills the buffer of run many times
  // over.
  for (int i = 0; i < 2000; ++i) large += "L{ 1.000000 2.000000 3.000000 4.000000 }\n";
  const entryS entries[] = {
      {"part1.tsn", "D{\nB{\nP{0 0 0}\n\xe9\0}\n}\n", 9},
      {"sub/dir/large.tsn", large, 9},
  };
  PZipWriter zip;
  ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
  for (const entryS& e : entries) {
    ASSERT_TRUE(zip.OpenFileInArchive(e.name, "", e.level)) << e.name;
    // In two writes, so that the bytes of one entry are joined.
    const size_t half = e.bytes.size() / 2;
    ASSERT_TRUE(zip.WriteInArchive(e.bytes.data(), static_cast<qint64>(half)));
    ASSERT_TRUE(zip.WriteInArchive(e.bytes.data() + half, static_cast<qint64>(e.bytes.size() - half)));
    ASSERT_TRUE(zip.CloseFileInArchive()) << e.name;
  }
  ASSERT_TRUE(zip.CloseArchive());
  int status = 0;
  const std::string listing = run("unzip -l '" + path + "'", status);
  ASSERT_EQ(status, 0) << listing;
  EXPECT_NE(listing.find("2 files"), std::string::npos) << listing;
  for (const entryS& e : entries) {
    EXPECT_NE(listing.find(e.name), std::string::npos) << listing;
    EXPECT_EQ(run("unzip -p '" + path + "' '" + e.name + "'", status), e.bytes) << e.name;
    EXPECT_EQ(status, 0);
  }
  const std::string verbose = run("unzip -v '" + path + "'", status);
  // The verbose listing names the method per entry; Defl:X is its mark for maximum compression.
  EXPECT_NE(verbose.find("Defl:X"), std::string::npos) << "level 9 is deflate's maximum\n" << verbose;
}

// The rule works on the parts between slashes: none may be empty, "." or "..". Dots within a
// longer part are fine, as in "a..b" or "x..". Backslashes and a drive prefix such as "C:" are
// refused too, because some systems read them as paths.
TEST(PZipWriter, RefusesNamesThatLeaveTheExtractionFolder) {
  const char* const refused[] = {"../x", "/x",  "a/../../x", "..", "a\\b", "C:x",
                                 "a//b", "./x", "a/",        "",   "a/."};
  const char* const accepted[] = {"x", "a/b/c.tsn", "a..b", ".hidden", "x.."};
  const std::string path = folder + "/names.zip";
  PZipWriter zip;
  ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
  for (const char* name : refused) {
    EXPECT_FALSE(zip.OpenFileInArchive(name, "", 9)) << name;
    // A refused name must not leave a half-open entry behind that would take the bytes.
    EXPECT_FALSE(zip.WriteInArchive("x", 1)) << "no entry is open after " << name;
  }
  for (const char* name : accepted) {
    EXPECT_TRUE(zip.OpenFileInArchive(name, "", 9)) << name;
    EXPECT_TRUE(zip.CloseFileInArchive()) << name;
  }
  EXPECT_TRUE(zip.CloseArchive());
  int status = 0;
  const std::string listing = run("unzip -l '" + path + "'", status);
  EXPECT_EQ(status, 0) << listing;
  // Five accepted names and nothing else: the refusals left no trace and did not spoil the
  // archive.
  EXPECT_NE(listing.find("5 files"), std::string::npos) << listing;
}

// Walks one writer through its states. Each failure must leave the state as it was, so that the
// valid call after it still works.
TEST(PZipWriter, EachOperationAnswersFailureOutOfOrder) {
  PZipWriter zip;
  EXPECT_FALSE(zip.OpenArchive(PString("/missing-folder/x.tsz"), 0)) << "a missing folder";
  EXPECT_FALSE(zip.OpenFileInArchive("x", "", 9)) << "no archive";
  EXPECT_FALSE(zip.WriteInArchive("x", 1));
  EXPECT_FALSE(zip.CloseFileInArchive());
  // The failed OpenArchive left nothing open, so there is nothing to close.
  EXPECT_FALSE(zip.CloseArchive());
  const std::string path = folder + "/order.zip";
  EXPECT_FALSE(zip.OpenArchive(PString(path.c_str()), 1)) << "an unknown mode";
  ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
  EXPECT_FALSE(zip.OpenArchive(PString(path.c_str()), 0)) << "one archive at a time";
  EXPECT_FALSE(zip.OpenFileInArchive("x", "", 10)) << "no such level";
  EXPECT_FALSE(zip.OpenFileInArchive("x", "", -1));
  ASSERT_TRUE(zip.OpenFileInArchive("x", "", 0));
  EXPECT_FALSE(zip.OpenFileInArchive("y", "", 9)) << "an entry is open";
  EXPECT_FALSE(zip.WriteInArchive("x", -1));
  // A null pointer is accepted when no bytes are to be written.
  EXPECT_TRUE(zip.WriteInArchive(nullptr, 0));
  EXPECT_TRUE(zip.CloseFileInArchive());
  EXPECT_FALSE(zip.CloseFileInArchive()) << "no entry is open";
  // Opening a name that is already taken succeeds; the duplicate shows when the entry is closed.
  // It is then dropped, as the next entry can be opened.
  ASSERT_TRUE(zip.OpenFileInArchive("x", "", 9));
  EXPECT_FALSE(zip.CloseFileInArchive()) << "the archive has an entry of that name";
  ASSERT_TRUE(zip.OpenFileInArchive("stored", "a comment", 0));
  ASSERT_TRUE(zip.WriteInArchive("abc", 3));
  // The entry "stored" was not closed; closing the archive finishes it, and its three bytes are
  // read back below.
  EXPECT_TRUE(zip.CloseArchive()) << "the open entry is added first";
  int status = 0;
  EXPECT_EQ(run("unzip -p '" + path + "' stored", status), "abc");
  const std::string verbose = run("unzip -v '" + path + "'", status);
  EXPECT_NE(verbose.find("Stored"), std::string::npos) << verbose;
}

// Covers both cases of a discard: no file at the path, and an older file there. The block ends the
// first writer's life, so its destructor is tested as well and must not write after the discard.
TEST(PZipWriter, ADiscardedArchiveWritesNothingAndLeavesTheFileThere) {
  const std::string path = folder + "/discarded.zip";
  std::remove(path.c_str());
  {
    PZipWriter zip;
    ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
    ASSERT_TRUE(zip.OpenFileInArchive("x", "", 9));
    ASSERT_TRUE(zip.WriteInArchive("x", 1));
    EXPECT_TRUE(zip.DiscardArchive());
    EXPECT_FALSE(zip.DiscardArchive()) << "no archive is open any more";
    EXPECT_FALSE(zip.WriteInArchive("x", 1)) << "the open entry went with it";
  }
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  // A file at the path stays as it was.
  FILE* old = std::fopen(path.c_str(), "w");
  ASSERT_NE(old, nullptr);
  std::fputs("old", old);
  std::fclose(old);
  PZipWriter zip;
  // Opening must not truncate the file at the path, or the text "old" would be lost before the
  // discard.
  ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
  ASSERT_TRUE(zip.OpenFileInArchive("x", "", 9));
  EXPECT_TRUE(zip.DiscardArchive());
  int status = 0;
  EXPECT_EQ(run("cat '" + path + "'", status), "old");
}

// A file of the test folder with the bytes.
std::string sourceFile(const std::string& name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
  // returns one. The check of file below therefore stays necessary.
  EXPECT_NE(file, nullptr) << path;
  if (file) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

// No CloseArchive is called: the inner block destroys the writer, and the archive has to be
// complete once the block is left. Only then do the tools read it.
TEST(PZipWriter, TheDestructorWritesTheArchiveWithTheFilesAdded) {
  const std::string path = folder + "/added.zip";
  std::remove(path.c_str());
  // The cases include an empty file and a stored one with a zero byte; its length of 3 is given
  // because the string would otherwise end at that byte.
  const entryS entries[] = {
      {"Pumps/index.html", "<html>\xc3\xa4</html>\n", 9},
      {"Pumps/html/empty.css", "", 9},
      {"Pumps/stored.bin", std::string("\0\1\2", 3), 0},
  };
  {
    PZipWriter zip;
    ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
    int n = 0;
    for (const entryS& e : entries) {
      const std::string source = sourceFile("source" + std::to_string(n++), e.bytes);
      EXPECT_TRUE(zip.AddFileToArchive(source.c_str(), e.name, 0, e.level)) << e.name;
    }
  }
  int status = 0;
  // Prints the bare names one per line in archive order, which has to be the order in which the
  // files were added.
  const std::string names = run("unzip -Z1 '" + path + "'", status);
  ASSERT_EQ(status, 0) << names;
  EXPECT_EQ(names, "Pumps/index.html\nPumps/html/empty.css\nPumps/stored.bin\n");
  for (const entryS& e : entries) {
    EXPECT_EQ(run("unzip -p '" + path + "' '" + e.name + "'", status), e.bytes) << e.name;
    EXPECT_EQ(status, 0);
  }
}

TEST(PZipWriter, AddingAFileAnswersFailureForWhatItCannotStore) {
  const std::string path = folder + "/refused.zip";
  const std::string source = sourceFile("source", "bytes");
  PZipWriter zip;
  EXPECT_FALSE(zip.AddFileToArchive(source.c_str(), "x", 0, 9)) << "no archive";
  ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
  // Each row differs from a valid call in one argument, so its failure can be traced to that
  // argument.
  const struct {
    std::string source;
    const char* name;
    int flags, level;
    const char* why;
  } refused[] = {
      {folder + "/missing", "a", 0, 9, "a missing source"},
      {folder, "b", 0, 9, "a folder"},
      {source, "../c", 0, 9, "a name outside the extraction folder"},
      {source, "d", 1, 9, "unknown flags"},
      {source, "e", 0, 10, "no such level"},
  };
  for (const auto& r : refused)
    EXPECT_FALSE(zip.AddFileToArchive(r.source.c_str(), r.name, r.flags, r.level)) << r.why;
  // The name x goes in after five refusals, which shows that the archive is still usable.
  ASSERT_TRUE(zip.AddFileToArchive(source.c_str(), "x", 0, 9));
  EXPECT_FALSE(zip.AddFileToArchive(source.c_str(), "x", 0, 9)) << "the archive holds the name";
  ASSERT_TRUE(zip.OpenFileInArchive("open", "", 9));
  EXPECT_FALSE(zip.AddFileToArchive(source.c_str(), "y", 0, 9)) << "an entry is open";
  // The entry "open" was begun but never written; it is closed along with the archive and appears
  // in the list below.
  EXPECT_TRUE(zip.CloseArchive());
  int status = 0;
  EXPECT_EQ(run("unzip -Z1 '" + path + "'", status), "x\nopen\n");
}

TEST(PZipWriter, AnArchiveWithoutEntriesIsTheEmptyArchiveAndReplacesTheFile) {
  const std::string path = folder + "/empty.zip";
  const std::string old = sourceFile("empty.zip", "not an archive");
  // The same result is expected from CloseArchive and from the destructor.
  for (bool byDestructor : {false, true}) {
    {
      PZipWriter zip;
      ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
      if (!byDestructor) {
        EXPECT_TRUE(zip.CloseArchive());
      }
    }
    int status = 0;
    // The message about an empty archive may go to standard error, so both outputs are joined for
    // run to catch it.
    const std::string info = run("zipinfo '" + path + "' 2>&1", status);
    // zipinfo answers 1 (a warning) for an archive without entries, and says it is empty.
    EXPECT_LE(status, 1) << info;
    EXPECT_NE(info.find("Empty zipfile"), std::string::npos) << info;
    // Reading from standard input keeps the file name out of the output of wc. An end record
    // without a comment takes 22 bytes.
    EXPECT_EQ(run("wc -c < '" + path + "'", status), "22\n") << "the end record alone";
  }
}

}  // namespace
