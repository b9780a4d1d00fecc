// Paths, binary blocks, data streams, files, text streams and environment blocks against the
// core library stand-in's services (in a child process that loads the stand-in).

#include "QuilCore/loader/mzComPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "QuilCore/loader/mzComBinary.h"
#include "QuilCore/loader/mzComDataStream.h"
#include "QuilCore/loader/mzComEnv.h"
#include "QuilCore/loader/mzComFile.h"
#include "QuilCore/loader/mzComTextStream.h"
#include "coreTestSupport.h"
#include "quilcore/quilcoreValueControl.h"

namespace {

namespace fs = std::filesystem;

// text and local convert in opposite directions through the local 8-bit encoding, so the
// expectations can be written with plain std::string values.
std::string text(const mzComStringC& s) { return s.toLocal8Bit(); }
mzComStringC local(const std::string& s) { return mzComStringC::fromLocal8Bit(s.c_str()); }

// Opens the file on its own, so it shows what has reached the file and not what a stream under
// test still holds back. Binary mode keeps CR LF as it is. A file that cannot be opened also gives
// "", so an empty result does not prove that the file exists.
std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void writeFile(const fs::path& file, const std::string& content) {
  // The temporary stream is destroyed at the end of the statement, so the content is flushed and
  // the file closed before the helper returns.
  std::ofstream(file, std::ios::binary) << content;
}

// A fresh folder per test and the stand-in's handle counters, which must be back where they were.
class valueClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp before control_ is set. TearDown runs all the same and takes the null
    // pointer as the sign that there is nothing to check or remove.
    if (!inChild("standin")) GTEST_SKIP() << "runs in the child of ValueClients.RunAgainstTheStandIn";
    auto control = coreExport<quilcoreValueControlF>("quilcoreValueControl");
    ASSERT_NE(control, nullptr) << "the core library stand-in is not loaded";
    control_ = control();
    control_->setOffersPathService2(true);
    // Paths are compared with the count at the start of the test, while the other handle kinds
    // must be at zero at the end.
    paths_ = control_->livePaths();
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/quil-path-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!control_) return;
    control_->setOffersPathService2(true);
    // The locals of the test body are already destroyed here, so a handle that is still counted
    // was never given back.
    EXPECT_EQ(control_->livePaths(), paths_);
    EXPECT_EQ(control_->liveBinaries(), 0);
    EXPECT_EQ(control_->liveDataStreams(), 0);
    EXPECT_EQ(control_->liveFiles(), 0);
    EXPECT_EQ(control_->liveTextStreams(), 0);
    EXPECT_EQ(control_->liveEnvs(), 0);
    // Without write and search permission for the owner the entries in the folder could not be
    // removed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // An empty name gives the folder with a trailing slash, which the tests use as a second spelling
  // of the same folder.
  std::string at(const std::string& name) const { return (dir_ / name).string(); }

  const quilcoreValueControlS* control_ = nullptr;
  int32_t paths_ = 0;
  fs::path dir_;
};

using mzComPathTest = valueClientTest;

// Covers the folder both with and without a trailing slash. A missing name and the empty path
// answer no to all three queries.
TEST_F(mzComPathTest, QueriesTellFilesFromFoldersAndMissingNames) {
  writeFile(at("part.psx"), "x");
  struct caseS {
    std::string path;
    bool exists, isFile, isDirectory;
  } const cases[] = {
      {at("part.psx"), true, true, false}, {at(""), true, false, true},
      {dir_.string(), true, false, true},  {at("missing.psx"), false, false, false},
      {"", false, false, false},
  };
  for (const caseS& c : cases) {
    const mzComPathC path(local(c.path));
    EXPECT_EQ(path.exists(), c.exists) << c.path;
    EXPECT_EQ(path.isFile(), c.isFile) << c.path;
    EXPECT_EQ(path.isDirectory(), c.isDirectory) << c.path;
  }
}

// The row "bolt.M8.ps3" shows that only the last dot starts the extension: base "bolt.M8",
// extension "ps3". A dot at the start of the name, as in ".profile", starts none. getPath only
// cuts the text before the last separator and leaves "." and ".." in place; normalized resolves
// them. In "../x/../../y" the x cancels one "..", which leaves "../../y", while ".." directly
// under the root is dropped.
TEST_F(mzComPathTest, NamesExtensionsAndDerivedPaths) {
  // The first column is the input, and each later one is the expected result of one accessor, in
  // the order of the checks below. Backslashes in the input become slashes in all of them.
  struct caseS {
    const char* path;
    const char* native;
    const char* name;
    const char* base;
    const char* extension;
    const char* folder;
    const char* normalized;
  } const cases[] = {
      {"/a/b/part.psx", "/a/b/part.psx", "part.psx", "part", "psx", "/a/b", "/a/b/part.psx"},
      {"C:\\pool\\bolt.M8.ps3", "C:/pool/bolt.M8.ps3", "bolt.M8.ps3", "bolt.M8", "ps3", "C:/pool",
       "C:/pool/bolt.M8.ps3"},
      {"/part", "/part", "part", "part", "", "/", "/part"},
      {"part", "part", "part", "part", "", "", "part"},
      {"/a/.profile", "/a/.profile", ".profile", ".profile", "", "/a", "/a/.profile"},
      {"/a/./b//../c.txt", "/a/./b//../c.txt", "c.txt", "c", "txt", "/a/./b//..", "/a/c.txt"},
      {"a/b.d/c", "a/b.d/c", "c", "c", "", "a/b.d", "a/b.d/c"},
      {"../x/../../y", "../x/../../y", "y", "y", "", "../x/../..", "../../y"},
      {"/../a", "/../a", "a", "a", "", "/..", "/a"},
  };
  for (const caseS& c : cases) {
    const mzComPathC path{mzComStringC(c.path)};
    EXPECT_EQ(text(path.native()), c.native) << c.path;
    // text takes an mzComStringC, so this passes the path object itself as a string and must give
    // the same as native().
    EXPECT_EQ(text(path), c.native) << c.path;
    EXPECT_EQ(text(path.getName()), c.name) << c.path;
    EXPECT_EQ(text(path.getBaseName()), c.base) << c.path;
    EXPECT_EQ(text(path.getExtension()), c.extension) << c.path;
    EXPECT_EQ(text(path.getPath().native()), c.folder) << c.path;
    EXPECT_EQ(text(path.normalized().native()), c.normalized) << c.path;
  }
}

TEST_F(mzComPathTest, AppendAndSetExtension) {
  // One separator joins the two parts, whether neither or one of them brings it. An empty path
  // gets none, so "" and "b" give "b" and not "/b".
  struct appendS {
    const char* path;
    const char* part;
    const char* joined;
  } const appends[] = {
      {"/a", "b.txt", "/a/b.txt"}, {"/a/", "b", "/a/b"}, {"/a", "/b", "/a/b"}, {"", "b", "b"},
      {"a", "x\\y", "a/x/y"},
  };
  for (const appendS& c : appends)
    EXPECT_EQ(text(mzComPathC(mzComStringC(c.path)).append(c.part).native()), c.joined)
        << c.path << " + " << c.part;

  // The leading dot of the new extension is optional, and an empty one removes the old extension
  // together with its dot. A dot in a folder name does not count: "/a.b/part" becomes
  // "/a.b/part.x". ".profile" has no extension to replace, so "bak" is added behind it.
  struct extensionS {
    const char* path;
    const char* extension;
    const char* result;
  } const extensions[] = {
      {"/a/part.psx", "ps3", "/a/part.ps3"}, {"/a/part.psx", ".ps3", "/a/part.ps3"},
      {"/a/part", "ps3", "/a/part.ps3"},     {"/a/part.psx", "", "/a/part"},
      {"/a.b/part", "x", "/a.b/part.x"},     {"/a/.profile", "bak", "/a/.profile.bak"},
  };
  for (const extensionS& c : extensions) {
    mzComPathC path{mzComStringC(c.path)};
    path.setExtension(c.extension);
    EXPECT_EQ(text(path.native()), c.result) << c.path << " with " << c.extension;
  }
}

TEST_F(mzComPathTest, CopyDeleteAndMakeDirectoryAnswerWhatHappened) {
  writeFile(at("source.txt"), "bolt M8");
  const mzComPathC source(local(at("source.txt")));
  EXPECT_TRUE(source.copyTo(local(at("target.txt"))));
  EXPECT_EQ(contentOf(at("target.txt")), "bolt M8");
  // A copy that opened its target for writing first would empty the source here, which is why the
  // content is checked as well as the answer.
  EXPECT_FALSE(source.copyTo(local(at("source.txt")))) << "a file is not copied onto itself";
  EXPECT_EQ(contentOf(at("source.txt")), "bolt M8") << "and keeps its content";
  // copyTo does not create the folders of its target, unlike makeDirectory, which makes x, x/y and
  // x/y/z in one call below.
  EXPECT_FALSE(source.copyTo(local(at("no/such/folder/target.txt"))));
  EXPECT_FALSE(mzComPathC(local(at("missing.txt"))).copyTo(local(at("t2.txt"))));
  EXPECT_FALSE(mzComPathC(local(dir_.string())).copyTo(local(at("t3.txt")))) << "a folder is not copied";

  const mzComPathC nested(local(at("x/y/z")));
  EXPECT_TRUE(nested.makeDirectory());
  EXPECT_TRUE(fs::is_directory(at("x/y/z")));
  EXPECT_TRUE(nested.makeDirectory()) << "an existing folder is fine";
  EXPECT_FALSE(mzComPathC(local(at("source.txt"))).makeDirectory()) << "a file is in the way";

  EXPECT_FALSE(nested.unlink()) << "a folder is not deleted";
  EXPECT_TRUE(fs::exists(at("x/y/z")));
  EXPECT_TRUE(mzComPathC(local(at("target.txt"))).unlink());
  EXPECT_FALSE(fs::exists(at("target.txt")));
  // The file is already gone, so a second delete answers false.
  EXPECT_FALSE(mzComPathC(local(at("target.txt"))).unlink());
}

// With the second interface offered, the temporary folder is taken from TMPDIR. Each name comes
// back with an empty file already made under it, so no two calls can return the same name.
TEST_F(mzComPathTest, TemporaryFileNamesAreReservedUniqueAndPrivate) {
  setenv("TMPDIR", dir_.c_str(), 1);
  mzComPathC folder;
  folder.setTempPath();
  EXPECT_EQ(text(folder.native()), dir_.string());

  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    mzComPathC path;
    // Odd rounds pass the extension without a dot and even ones with it; both must end in exactly
    // one dot.
    path.makeTempFileName("meta", i % 2 ? "psx" : ".ps3");
    const std::string name = text(path.native());
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(fs::path(name).parent_path(), dir_);
    EXPECT_EQ(text(path.getName()).rfind("meta", 0), 0u) << name;
    EXPECT_EQ(text(path.getExtension()), i % 2 ? "psx" : "ps3") << name;
    struct stat info {};
    ASSERT_EQ(stat(name.c_str(), &info), 0) << "the name is reserved by the file: " << name;
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask drops the file type bits, leaving read and write for the owner and nothing for
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 50u);

  setenv("TMPDIR", at("missing").c_str(), 1);
  // The path starts with a text so that the check can tell an emptied path from one left alone. A
  // caller has to test for the empty path after a failure.
  mzComPathC failing(local("kept"));
  failing.makeTempFileName("meta", "psx");
  EXPECT_EQ(text(failing.native()), "") << "no file can be made: the empty path";
  unsetenv("TMPDIR");
}

TEST_F(mzComPathTest, CopiesAndAssignmentsKeepEveryPathUsableAndGiveHandlesBack) {
  // Both rounds must behave alike, so copying and assigning may not depend on the second
  // interface.
  for (bool second : {true, false}) {
    control_->setOffersPathService2(second);
    const int32_t before = control_->livePaths();
    mzComPathC first(local(at("first.txt")));
    {
      const mzComPathC copy(first);
      EXPECT_EQ(text(copy.native()), at("first.txt"));
      // Each object owns a handle of its own. If the two shared one, the end of this block would
      // release the handle that first still needs.
      EXPECT_NE(copy.handle(), first.handle());
    }
    EXPECT_EQ(text(first.native()), at("first.txt")) << "service2=" << second;
    mzComPathC other(local(at("other.txt")));
    // Repeated on purpose: an assignment that forgot the old handle would raise the live count by
    // one in each round.
    for (int i = 0; i < 10; ++i) other = first;
    // Assignment to itself through a reference. Releasing the old handle before reading the source
    // would lose the text here.
    mzComPathC& same = other;
    other = same;
    EXPECT_EQ(text(other.native()), at("first.txt"));
    first = mzComPathC(local(at("moved.txt")));
    EXPECT_EQ(text(first.native()), at("moved.txt"));
    EXPECT_EQ(text(other.native()), at("first.txt"));
    // Two handles are left, those of first and other; the copy and the temporary have given theirs
    // back.
    EXPECT_EQ(control_->livePaths(), before + 2)
        << "assignment gives the old handle back; service2=" << second;
  }
}

// With the second interface turned off, setTempPath reads TMP and then TEMP, and makeTempFileName
// protects the name in another way: by a private folder instead of a reserved file.
TEST_F(mzComPathTest, WithoutTheSecondInterfaceTemporaryNamesComeFromTheEnvironment) {
  control_->setOffersPathService2(false);
  unsetenv("TMP");
  setenv("TEMP", dir_.c_str(), 1);
  mzComPathC folder(local("/somewhere"));
  folder.setTempPath();
  EXPECT_EQ(text(folder.native()), dir_.string()) << "TEMP when TMP is not set";
  // The trailing slash from at("") makes this value differ from the one in TEMP, which is still
  // set, so the result shows which variable was read.
  setenv("TMP", at("").c_str(), 1);
  folder.setTempPath();
  EXPECT_EQ(text(folder.native()), at("")) << "TMP first";
  unsetenv("TMP");
  unsetenv("TEMP");
  folder.setTempPath();
  EXPECT_EQ(text(folder.native()), "") << "neither: the empty path";

  setenv("TMP", dir_.c_str(), 1);
  mzComPathC path;
  path.makeTempFileName("meta", "psx");
  const std::string name = text(path.native());
  // The file name carries no unique part; the new folder around it does.
  EXPECT_EQ(text(path.getName()), "meta.psx");
  EXPECT_FALSE(fs::exists(name)) << "the name does not exist yet";
  const fs::path privateFolder = fs::path(name).parent_path();
  EXPECT_EQ(privateFolder.parent_path(), dir_);
  struct stat info {};
  ASSERT_EQ(stat(privateFolder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "nobody else can create the name";
  unsetenv("TMP");
}

// Talks to the service directly, below the path class. Zero means success and 1 a refused handle,
// and a refused call leaves its output argument as it was.
TEST_F(mzComPathTest, ServiceRefusesAReleasedPathHandle) {
  mzIPathService* service = getPathServiceInstance();
  ASSERT_NE(service, nullptr);
  const mzComStringC name(local(at("x")));
  mzPathH h = nullptr;
  ASSERT_EQ(service->createFromText(&name, &h), 0u);
  // releaseHandle gets the address of h, so the old value is kept apart to be tried again
  // afterwards.
  const mzPathH stale = h;
  ASSERT_EQ(service->releaseHandle(&h), 0u);
  uint8_t out = 7;
  EXPECT_EQ(service->exists(stale, &out), 1u);
  EXPECT_EQ(out, 7);
  mzComStringC filled("kept");
  EXPECT_EQ(service->text(stale, &filled), 1u);
  EXPECT_EQ(text(filled), "kept");
  // A second release of the same handle must be refused and not counted again. It needs a variable
  // that can be changed, because the call takes an address.
  mzPathH again = stale;
  EXPECT_EQ(service->releaseHandle(&again), 1u);
}

using mzComDataStreamTest = valueClientTest;

TEST_F(mzComDataStreamTest, DoublesWrittenToABlockReadBackInOrderAndAReadPastTheEndFails) {
  const double point[3] = {1.5, -2.25, 1e300};
  mzComBinaryC block;
  {
    mzComDataStreamC out;
    for (const double& v : point) EXPECT_EQ(out.writeDouble(&v), 0u);
    EXPECT_EQ(out.writeInt32(-7), 0u);
    // The block is read after the writing stream is destroyed, so it must not depend on that
    // stream.
    block = out.toBinary();
  }
  // Three doubles of 8 bytes and one 4-byte integer make 28 bytes, with no padding or type marks
  // between them.
  EXPECT_EQ(block.size(), 3 * sizeof(double) + 4);
  mzComDataStreamC in(block);
  for (const double& v : point) {
    double read = 0;
    EXPECT_EQ(in.readDouble(&read), 0u);
    EXPECT_EQ(read, v);
  }
  int32_t i = 0;
  EXPECT_EQ(in.readInt32(&i), 0u);
  EXPECT_EQ(i, -7);
  // Reading exactly up to the end is no failure. Only the next read, which asks for more than is
  // left, sets the mark.
  EXPECT_EQ(in.hasFailed(), 0);
  EXPECT_TRUE(in.atEnd());
  double past = 42;
  EXPECT_EQ(in.readDouble(&past), 1u);
  EXPECT_EQ(past, 42) << "nothing is read past the end";
  EXPECT_EQ(in.hasFailed(), 1);
  EXPECT_TRUE(mzComDataStreamC().isEmpty());
}

TEST_F(mzComDataStreamTest, BlockCopiesAndCrc) {
  const mzComBinaryC digits("123456789", 9);
  // This is the standard check value of CRC-32 for the nine digits.
  EXPECT_EQ(digits.crc32(), 0xCBF43926u);
  mzComBinaryC copy(digits);
  mzComBinaryC assigned;
  assigned = digits;
  // Filled with zeros, so the four bytes read are followed by a terminator and can be compared as
  // a string.
  char buffer[16] = {};
  EXPECT_EQ(assigned.read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer), "1234");
  EXPECT_EQ(copy.size(), 9u);
}

using mzComFileTest = valueClientTest;

TEST_F(mzComFileTest, TextWrittenThroughAStreamReadsBackWholeAndByLine) {
  const std::string name = at("macro.txt");
  // The content mixes a two-byte UTF-8 character, both kinds of line end and a "%s", which must
  // reach the file as text and not be taken as a format.
  const mzComStringC content = mzComStringC::fromThirdForm("\xC3\xA4 first\r\nsecond %s\nlast");
  {
    mzComFileC file(local(name));
    ASSERT_TRUE(file.open(mzFileWrite));
    EXPECT_TRUE(file.isOpen());
    mzComTextStreamC stream(file);
    EXPECT_EQ(stream.write(content), 0u);
    EXPECT_EQ(contentOf(name), "") << "kept until flushed";
    EXPECT_EQ(stream.flush(), 0u);
    EXPECT_EQ(contentOf(name), "\xC3\xA4 first\r\nsecond %s\nlast");
    file.close();
    EXPECT_FALSE(file.isOpen());
  }
  {
    mzComFileC file(local(name));
    ASSERT_TRUE(file.open(mzFileRead));
    mzComTextStreamC stream(file);
    EXPECT_EQ(stream.readAll().toThirdForm(), content.toThirdForm());
    EXPECT_TRUE(stream.atEnd());
  }
  {
    mzComFileC file(mzComPathC(local(name)));
    ASSERT_TRUE(file.open(mzFileRead));
    mzComTextStreamC stream(file);
    // readLine takes off the line end, CR LF here and a single LF further down. read(3) stops
    // within the line, and the following readLine goes on from there, so "second %s" arrives as
    // "sec" and "ond %s".
    EXPECT_EQ(stream.readLine().toThirdForm(), "\xC3\xA4 first");
    EXPECT_EQ(stream.read(3).toThirdForm(), "sec");
    EXPECT_EQ(stream.readLine().toThirdForm(), "ond %s");
    EXPECT_EQ(stream.readLine().toThirdForm(), "last");
    EXPECT_TRUE(stream.atEnd());
  }
}

TEST_F(mzComFileTest, OpenAnswersWhetherTheFileOpenedAndCloseWritesOutStreams) {
  mzComFileC missing(local(at("missing.txt")));
  EXPECT_FALSE(missing.open(mzFileRead));
  EXPECT_FALSE(missing.exists());
  mzComTextStreamC onClosed(missing);
  EXPECT_EQ(onClosed.handle(), nullptr) << "a stream needs an open file";
  EXPECT_FALSE(mzComFileC().open(mzFileRead));

  const std::string name = at("report.txt");
  mzComFileC file(local(name));
  ASSERT_TRUE(file.open(mzFileWrite));
  mzComTextStreamC stream(file);
  // Each character now takes one byte in the file: the text is written as five bytes, with F6 and
  // DF standing alone.
  stream.setEncoding(mzComTextStreamC::latin1);
  // The literal is split because a hex escape takes in every hex digit that follows; "\xDFe" in
  // one piece would swallow the e.
  stream << mzComStringC(
      "Gr\xF6\xDF"
      "e");
  file.close();
  EXPECT_EQ(contentOf(name),
            "Gr\xF6\xDF"
            "e")
      << "closing the file writes out the stream";
  EXPECT_EQ(stream.write("x"), 1u) << "the file is closed";
  ASSERT_TRUE(file.open(mzFileWrite | mzFileAppend));
  mzComTextStreamC more(file);
  // Left unflushed on purpose of the scope end: more is declared after file and so is destroyed
  // before it, and TearDown then expects no live stream or file.
  more << mzComStringC("!");
}

using mzComEnvTest = valueClientTest;

// With both arguments of apply at 1, the block overwrites existing variables and undoes its
// changes when it is destroyed. A variable that did not exist before is removed again, not left
// empty.
TEST_F(mzComEnvTest, AppliedBlockSetsTheProcessVariablesAndGivesThemBack) {
  setenv("QUIL_ENV_KEPT", "before", 1);
  unsetenv("QUIL_ENV_NEW");
  {
    mzComEnvC block("UG_STARTER");
    EXPECT_EQ(block.set("QUIL_ENV_KEPT", "after"), 0u);
    EXPECT_EQ(block.set("QUIL_ENV_NEW", "one"), 0u);
    // Setting a name twice keeps the later value, while an empty name is refused with a result
    // other than zero.
    EXPECT_EQ(block.set("QUIL_ENV_NEW", "two"), 0u);
    EXPECT_NE(block.set("", "x"), 0u);
    EXPECT_TRUE(block.apply(1, 1));
    EXPECT_STREQ(std::getenv("QUIL_ENV_KEPT"), "after");
    EXPECT_STREQ(std::getenv("QUIL_ENV_NEW"), "two");
  }
  EXPECT_STREQ(std::getenv("QUIL_ENV_KEPT"), "before");
  EXPECT_EQ(std::getenv("QUIL_ENV_NEW"), nullptr);
  {
    mzComEnvC block("keep");
    block.set("QUIL_ENV_KEPT", "after");
    // apply also answers true when a variable keeps the value it already has in the process.
    EXPECT_TRUE(block.apply(0, 0));
  }
  EXPECT_STREQ(std::getenv("QUIL_ENV_KEPT"), "before") << "without overwrite the process value stays";
}

}  // namespace

TEST(ValueClients, RunAgainstTheStandIn) {
  if (std::getenv(childMarker)) GTEST_SKIP();
  EXPECT_EQ(runInChild("standin", "mzComPathTest.*:mzComDataStreamTest.*:mzComFileTest.*:mzComEnvTest.*",
                       standInInstallation()),
            0);
}
