// The CAD system utilities against real files, with their message entries read back from the
// core library stand-in's log file (in a child process that loads the stand-in).

#include "QuilCadSystem/cad/QuilCadSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadSystem/cad/mzTempFolder.h"
#include "QuilCadSystem/mzModule.h"
#include "QuilCore/loader/tests/coreTestSupport.h"
#include "cad/automation/automationObject.h"
#include "quilcore/quilcoreLogControl.h"

namespace {

namespace fs = std::filesystem;

// Paths are built as bytes and read back with toLocal8Bit, so both directions use the same
// encoding and can be compared byte by byte.
mzComStringC local(const std::string& s) { return mzComStringC::fromLocal8Bit(s.c_str()); }

// Uses the local 8-bit conversion that the tests also apply to the functions' results, so expected
// and actual texts match.
std::string utf8(const wchar_t* text) { return mzComStringC(text).toLocal8Bit(); }

// A fresh folder, and the message entries written from the start of the test on.
class cadSystemTest : public ::testing::Test {
 protected:
  // Skipping here keeps the test body from running outside the child process, but TearDown still
  // runs; control_ is then null.
  void SetUp() override {
    if (!inChild("standin")) GTEST_SKIP() << "runs in the child of CadSystemUtilities.RunAgainstTheStandIn";
    auto control = coreExport<quilcoreLogControlF>("quilcoreLogControl");
    ASSERT_NE(control, nullptr) << "the core library stand-in is not loaded";
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/quil-cad-utilities-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    log_ = dir_ / "log.txt";
    // Set only after the folder exists, so a non-null control_ tells TearDown that there is a
    // folder to remove and a log to reset.
    control_ = control();
    control_->setMessages(true);
    ASSERT_TRUE(control_->setOutputFile(log_.c_str()));
  }
  void TearDown() override {
    if (!control_) return;
    // The log file lies inside the folder, so logging is reset before the folder goes.
    control_->reset();
    // Adds the owner's rights on the test folder itself, without which its entries could not be
    // removed. Folders below it are not changed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  // The texts of the message entries so far ("[message] file:line: text").
  std::vector<std::string> messages() const { return logMessageTexts(log_.string()); }

  const quilcoreLogControlS* control_ = nullptr;
  fs::path dir_;
  fs::path log_;
};

TEST_F(cadSystemTest, FileAndFolderTestsTellFilesFromFoldersAndLogTheirResult) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next line looks at it.
  std::ofstream(at("part.psx")) << "x";
  EXPECT_TRUE(FileExists(local(at("part.psx"))));
  EXPECT_FALSE(FileExists(local(dir_.string()))) << "a folder is not a file";
  EXPECT_TRUE(PathExists(local(dir_.string())));
  EXPECT_FALSE(PathExists(local(at("part.psx"))));
  EXPECT_FALSE(FileExists(local(at("missing"))));
  // The whole list is compared, so an extra entry, a missing one or another order fails as well.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "FileExists:" + at("part.psx") + "=1",
                            "FileExists:" + dir_.string() + "=0",
                            "PathExists:" + dir_.string() + "=1",
                            "PathExists:" + at("part.psx") + "=0",
                            "FileExists:" + at("missing") + "=0",
                        }));
}

TEST_F(cadSystemTest, CopyAndDeleteAnswerAndLogWhatHappened) {
  std::ofstream(at("a.txt")) << "flange";
  EXPECT_TRUE(CopyFile(local(at("a.txt")), local(at("b.txt"))));
  EXPECT_TRUE(fs::exists(at("b.txt")));
  // The folder "no/folder" does not exist, and a copy is expected to fail rather than create it.
  EXPECT_FALSE(CopyFile(local(at("a.txt")), local(at("no/folder/c.txt"))))
      << "a target that cannot be written";
  EXPECT_TRUE(deleteFile(local(at("b.txt"))));
  // The file went with the first call, so deleting it again answers false and logs "=0".
  EXPECT_FALSE(deleteFile(local(at("b.txt"))));
  EXPECT_FALSE(deleteFile(local(dir_.string()))) << "a folder is not deleted";
  EXPECT_TRUE(fs::exists(dir_));
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "CopyFile:" + at("a.txt") + "->" + at("b.txt") + "=1",
                            "CopyFile:" + at("a.txt") + "->" + at("no/folder/c.txt") + "=0",
                            "deleteFile:" + at("b.txt") + "=1",
                            "deleteFile:" + at("b.txt") + "=0",
                            "deleteFile:" + dir_.string() + "=0",
                        }));
}

TEST_F(cadSystemTest, ResolveModuleNamesAndTranslateLogTheirTexts) {
  const std::string inst = QUIL_INST_DIR;
  EXPECT_EQ(Resolve("$TAVORIN/bin/$OSNAME").toLocal8Bit(), inst + "/bin/x86");
  // Fetched directly from the module lookup, which adds nothing to the message list compared
  // below.
  const std::string name = utf8(mzThisModuleBaseName());
  const std::string path = utf8(mzThisModuleFileName());
  EXPECT_EQ(CurrentModulName().toLocal8Bit(), name);
  EXPECT_EQ(CurrentModulPath().toLocal8Bit(), path);
  // The first translation in this process builds the context, which accounts for the second
  // "CurrentModulName=" entry; "Baugruppe" then adds only its own. Another test calling Translate
  // earlier in the same child would remove that entry.
  EXPECT_EQ(Translate("Bauteil").toLocal8Bit(), "Bauteil");
  EXPECT_EQ(Translate("Baugruppe").toLocal8Bit(), "Baugruppe");
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Resolve Input =$TAVORIN/bin/$OSNAME",
                            "Resolve Output=" + inst + "/bin/x86",
                            "CurrentModulName=" + name,
                            "CurrentModulPath=" + path,
                            "CurrentModulName=" + name,
                            "Translate 'Bauteil'->'Bauteil'",
                            "Translate 'Baugruppe'->'Baugruppe'",
                        }))
      << "the first Translate takes the module name once";
}

TEST_F(cadSystemTest, DispatchNameAndTypeOfObjectsWithAndWithoutTheProperties) {
  EXPECT_EQ(getDispatchName(nullptr).length(), 0u);
  EXPECT_EQ(getDispatchType(nullptr), 0);
  // Must come before the first real object is read, since the invoker logs its calls.
  EXPECT_TRUE(messages().empty()) << "a null object is not called";

  win32::automationObjectC* named = win32::automationObjectC::create();
  named->addProperty(u"Name", 1, _variant_t("Extrude 1"));
  named->addProperty(u"Type", 2, _variant_t(462094706));
  EXPECT_EQ(getDispatchName(named).toUtf8(), "Extrude 1");
  EXPECT_EQ(getDispatchType(named), 462094706);

  win32::automationObjectC* bare = win32::automationObjectC::create();
  bare->addProperty(u"Name", 1, _variant_t(17));
  // The property holds the integer 17, which the conversion to VT_BSTR turns into the text "17".
  EXPECT_EQ(getDispatchName(bare).toUtf8(), "17");
  // A missing property is a failed read, so it gives 0 without throwing. Only a value that was
  // read but refuses conversion throws, as "sketch" does below.
  EXPECT_EQ(getDispatchType(bare), 0) << "no property Type";
  bare->addProperty(u"Type", 2, _variant_t("sketch"));
  EXPECT_THROW(getDispatchType(bare), _com_error) << "a value the runtime cannot convert";
  named->Release();
  bare->Release();
  const std::vector<std::string> logged = messages();
  // Stops the test here if there are fewer entries, because the next lines index the first two.
  // Later entries are not checked.
  ASSERT_GE(logged.size(), 2u);
  EXPECT_EQ(logged[0], "Function Name:Name");
  EXPECT_EQ(logged[1], "Function Name:Type");
}

// The private temporary folder: unique, owner-only, removed with what it holds; a link inside is
// removed itself, what it points to stays.
TEST_F(cadSystemTest, ATemporaryFolderIsPrivateUniqueAndRemovedWithItsContent) {
  std::string first;
  {
    // Both folders use the same parent and prefix and live at the same time, so only the unique
    // part can keep them apart.
    const mzTempFolderC one(local(dir_.string()), mzComStringC("seTemp"));
    const mzTempFolderC two(local(dir_.string()), mzComStringC("seTemp"));
    ASSERT_TRUE(one.isValid());
    ASSERT_TRUE(two.isValid());
    first = one.path().toLocal8Bit();
    EXPECT_NE(first, two.path().toLocal8Bit()) << "two folders of one parent";
    EXPECT_EQ(fs::path(first).parent_path(), dir_);
    // rfind with start position 0 can match only at the beginning, so 0 means that the name starts
    // with the prefix.
    EXPECT_EQ(fs::path(first).filename().string().rfind("seTemp", 0), 0u) << first;
    // The mask keeps the nine access bits, so a set-group-id bit inherited from the parent does
    // not disturb the comparison with 0700.
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::create_directories(fs::path(first) / "a" / "b");
    std::ofstream(fs::path(first) / "a" / "b" / "deep.jt") << "jt";
    std::ofstream(fs::path(first) / "top.jt") << "jt";
  }
  // The end of the block ran both destructors, which remove the folders without an explicit call.
  EXPECT_FALSE(fs::exists(first)) << "nested content goes with the folder";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "only the log";

  // Links to a file and a folder outside.
  fs::create_directories(dir_ / "outside" / "inner");
  std::ofstream(dir_ / "outside" / "kept.txt") << "kept";
  std::ofstream(dir_ / "outside" / "inner" / "also.txt") << "kept";
  std::string held;
  {
    mzTempFolderC folder(local(dir_.string()));
    ASSERT_TRUE(folder.isValid());
    held = folder.path().toLocal8Bit();
    fs::create_symlink(dir_ / "outside" / "kept.txt", fs::path(held) / "file-link");
    fs::create_directories(fs::path(held) / "sub");
    // Placed one level down, so the recursion has to recognise a link too. Following it would
    // empty "outside".
    fs::create_directory_symlink(dir_ / "outside", fs::path(held) / "sub" / "folder-link");
    // Its target does not exist, so removal must go by the link itself and not by what it points
    // to.
    fs::create_symlink(dir_ / "missing", fs::path(held) / "dangling");
    EXPECT_TRUE(folder.remove());
    EXPECT_FALSE(folder.isValid());
    // The successful removal cleared the path, so the second call returns true without touching
    // the disk.
    EXPECT_TRUE(folder.remove()) << "nothing held";
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(held)));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "outside" / "kept.txt"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "outside" / "inner" / "also.txt"));

  // A parent that is missing or not writable gives no folder.
  const mzTempFolderC missing(local(at("missing/below")));
  // The directory call fails for a reason other than an existing name, so the constructor gives up
  // after the first attempt instead of trying 64 names.
  EXPECT_FALSE(missing.isValid());
  EXPECT_TRUE(missing.path().isEmpty());
  fs::create_directory(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  // Root may write in spite of the missing write bit, so the expectation holds for other users
  // only.
  if (::geteuid() != 0) {
    EXPECT_FALSE(mzTempFolderC(local(at("locked"))).isValid());
  }
  // TearDown gives rights back to the outer folder only, so this one is restored here.
  fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

TEST_F(cadSystemTest, TemporaryFoldersOfManyThreadsNeverMeet) {
  constexpr int kThreads = 8;
  // One slot for each folder, 8 * 16 = 128, sized before the threads start. Thread t writes only
  // slots t * 16 to t * 16 + 15 (thread 2 has 32 to 47), so no lock is needed.
  std::vector<std::string> paths(kThreads * 16);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      // Keeps a thread's 16 folders alive together until its function ends, so a name cannot be
      // used again after an early removal.
      std::vector<std::unique_ptr<mzTempFolderC>> held;
      for (int k = 0; k < 16; ++k) {
        held.push_back(std::make_unique<mzTempFolderC>(local(dir_.string())));
        paths[t * 16 + k] = held.back()->path().toLocal8Bit();
      }
    });
  }
  // After the joins the paths are complete, and the folders are gone because each thread destroyed
  // its own list.
  for (std::thread& thread : threads) thread.join();
  const std::set<std::string> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), paths.size());
  // A folder that could not be made would have left an empty path, so this shows that all 128 were
  // created.
  EXPECT_EQ(distinct.count(""), 0u);
  for (const std::string& path : paths) EXPECT_FALSE(fs::exists(path));
}

}  // namespace

TEST(CadSystemUtilities, RunAgainstTheStandIn) {
  // The marker is set in a child process; skipping there keeps a child from starting another one.
  if (std::getenv(childMarker)) GTEST_SKIP();
  // The filter selects the fixture's tests and not this one, whose suite name differs. An exit
  // code of 0 means that they passed.
  EXPECT_EQ(runInChild("standin", "cadSystemTest.*", standInInstallation()), 0);
}
