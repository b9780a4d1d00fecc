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
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  std::array<char, 4096> buffer{};
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

struct entryS {
  const char* name;
  std::string bytes;
  int level;
};

TEST(PZipWriter, UnzipListsTheEntriesAndGivesTheirBytesBack) {
  const std::string path = folder + "/two.tsz";
  std::remove(path.c_str());
  std::string large;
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
  EXPECT_NE(verbose.find("Defl:X"), std::string::npos) << "level 9 is deflate's maximum\n" << verbose;
}

TEST(PZipWriter, RefusesNamesThatLeaveTheExtractionFolder) {
  const char* const refused[] = {"../x", "/x",  "a/../../x", "..", "a\\b", "C:x",
                                 "a//b", "./x", "a/",        "",   "a/."};
  const char* const accepted[] = {"x", "a/b/c.tsn", "a..b", ".hidden", "x.."};
  const std::string path = folder + "/names.zip";
  PZipWriter zip;
  ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
  for (const char* name : refused) {
    EXPECT_FALSE(zip.OpenFileInArchive(name, "", 9)) << name;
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
  EXPECT_NE(listing.find("5 files"), std::string::npos) << listing;
}

TEST(PZipWriter, EachOperationAnswersFailureOutOfOrder) {
  PZipWriter zip;
  EXPECT_FALSE(zip.OpenArchive(PString("/missing-folder/x.tsz"), 0)) << "a missing folder";
  EXPECT_FALSE(zip.OpenFileInArchive("x", "", 9)) << "no archive";
  EXPECT_FALSE(zip.WriteInArchive("x", 1));
  EXPECT_FALSE(zip.CloseFileInArchive());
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
  EXPECT_TRUE(zip.WriteInArchive(nullptr, 0));
  EXPECT_TRUE(zip.CloseFileInArchive());
  EXPECT_FALSE(zip.CloseFileInArchive()) << "no entry is open";
  ASSERT_TRUE(zip.OpenFileInArchive("x", "", 9));
  EXPECT_FALSE(zip.CloseFileInArchive()) << "the archive has an entry of that name";
  ASSERT_TRUE(zip.OpenFileInArchive("stored", "a comment", 0));
  ASSERT_TRUE(zip.WriteInArchive("abc", 3));
  EXPECT_TRUE(zip.CloseArchive()) << "the open entry is added first";
  int status = 0;
  EXPECT_EQ(run("unzip -p '" + path + "' stored", status), "abc");
  const std::string verbose = run("unzip -v '" + path + "'", status);
  EXPECT_NE(verbose.find("Stored"), std::string::npos) << verbose;
}

TEST(PZipWriter, AnArchiveNotClosedWritesNothing) {
  const std::string path = folder + "/discarded.zip";
  std::remove(path.c_str());
  {
    PZipWriter zip;
    ASSERT_TRUE(zip.OpenArchive(PString(path.c_str()), 0));
    ASSERT_TRUE(zip.OpenFileInArchive("x", "", 9));
    ASSERT_TRUE(zip.WriteInArchive("x", 1));
  }
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace
