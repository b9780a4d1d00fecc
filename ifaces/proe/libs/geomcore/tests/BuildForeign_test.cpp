// The foreign-file builder run through the generator's reader on the stand-in's block: what each
// case leaves (the stop, the builder's log, the registry and the files in the working directory)
// compared with data/foreign/<case>.expected and the stand-in's journal with <case>.journal
// (QUIL_RECORD_EXPECTED set writes them, to be read over). The program is built for Wildfire 5 and
// Wildfire 4, which imports with the other call.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitImport.h"
#include "geomcoreTestSupport.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"
#include "proeTestSupport.h"
#include "tkproeLogSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace proegeomtest;

const std::string foreignData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/foreign/";
// The expected files of the Wildfire 4 program carry its prefix.
const std::string release = wildfireVersion >= 5 ? "" : "wf4-";

bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

class foreignBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    base_ = (fs::path(testing::TempDir()) / ("foreign_" + name + "-" + std::to_string(getpid()))).string();
    root_ = base_ + "/work";
    out_ = base_ + "-out";
    fs::remove_all(base_);
    fs::remove_all(out_);
    fs::create_directories(root_);
    fs::create_directories(out_);
  }
  void TearDown() override {
    partData_.reset();
    quilProeControl()->reset();
    fs::remove_all(base_);
    fs::remove_all(out_);
  }

  // A new session in the working folder with the block retrieved and the part of the case.
  void fresh(const char* name) {
    partData_.reset();
    quilProeControl()->reset();
    quilProeControl()->setRoot((root_ + "/").c_str());
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    fs::copy_file(proetest::data + "geometry/block.prt.1", root_ + "/block.prt.1");
    model_ = nullptr;
    ASSERT_EQ(ProMdlRetrieve(u"block", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
    global_.messages.removeAll();
    reader_.setUserData(&global_);
    std::string text = textOf(foreignData + "foreign.psx");
    replaceAll(text, "$LONG", std::string(300, 'n'));
    cases_ = metaObjectC::createFromString(mzComStringC(("CASES( " + text + " )").c_str()), true, 0);
    ASSERT_TRUE(cases_.isValidObj());
    const metaTreePtrT found = cases_.findAttr(mzComStringC(name));
    ASSERT_NE(found, nullptr) << name;
    part_ = metaops::firstChild(metaObjectC(found, false).findAttr(mzComStringC("IN")));
    partData_ = std::make_unique<ProEPartDataC>(m3dPartC(part_, false));
    partData_->handle = model_;
  }
  // The feature through the reader: the stop text ("" when none) and the builder's own log.
  std::string build(std::vector<std::string>& log) {
    std::string stopped;
    const metaTreePtrT feature =
        m3dPartC(part_, false).getItems().findChild(mzComStringC("FOEFEAT")).getThis();
    std::vector<tkproetest::entryS> own;
    for (const tkproetest::entryS& entry : tkproetest::logOf(true, [&] {
           try {
             reader_.exeNode(feature, partData_.get(), 0);
           } catch (const build3dErrorC& error) {
             stopped = metaops::utf8(error.message);
           }
         }))
      if (entry.place.file == "BuildForeign.cpp") own.push_back(entry);
    log = tkproetest::normalised(own);
    return stopped;
  }
  // The value of the feature's tree element (a copy of its text).
  struct valueS {
    int i = 0;
    std::u16string w;
  };
  static valueS valueAt(const ProFeature& feature, ProElemId id) {
    const ProElempathItem items[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, id}};
    ProElempath path = nullptr;
    ProElempathAlloc(&path);
    ProElempathDataSet(path, items, 1);
    ProValue value = nullptr;
    ProValueData data{};
    valueS out;
    if (ProFeatureElemValueGet(&feature, path, &value) == PRO_TK_NO_ERROR &&
        ProValueDataGet(value, &data) == PRO_TK_NO_ERROR) {
      out.i = data.type == PRO_VALUE_TYPE_INT ? data.v.i : 0;
      if (data.type == PRO_VALUE_TYPE_WSTRING && data.v.w) out.w = data.v.w;
    }
    ProElempathFree(&path);
    return out;
  }
  // RESULT( STOP REGISTRY LOG FILES ) and the journal, compared with data/foreign/.
  ::testing::AssertionResult leftAs(const std::string& stopped, const std::vector<std::string>& log,
                                    const std::string& name) const {
    metaObjectC out = metaObjectC::create(mzComStringC("RESULT"), true);
    metaObjStrC(out.addAttr(mzComStringC("STOP")), false).set(mzComStringC(stopped.c_str()));
    putRegistry(out, *partData_);
    const metaObjectC lines(out.addAttr(mzComStringC("LOG")), false);
    for (const std::string& line : log)
      metaObjStrC(lines.addAttr(mzComStringC("LINE")), false).set(mzComStringC(line.c_str()));
    // The files beside the model, and whether anything was written above the working folder.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(root_)) files.insert(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(base_))
      files.insert("../" + entry.path().filename().string());
    const metaObjectC list(out.addAttr(mzComStringC("FILES")), false);
    for (const std::string& file : files)
      metaObjStrC(list.addAttr(mzComStringC("FILE")), false).set(mzComStringC(file.c_str()));
    const std::string written = out_ + "/result.psx";
    if (out.saveToFile(mzComStringC(written.c_str()), 1, 1) != 1)
      return ::testing::AssertionFailure() << "the result cannot be written";
    const std::string journal = out_ + "/calls.journal";
    if (quilProeControl()->writeJournal(journal.c_str()) != 0)
      return ::testing::AssertionFailure() << "the journal cannot be written";
    if (recording()) {
      fs::copy_file(written, foreignData + release + name + ".expected",
                    fs::copy_options::overwrite_existing);
      fs::copy_file(journal, foreignData + release + name + ".journal", fs::copy_options::overwrite_existing);
    }
    const ::testing::AssertionResult same =
        proetest::sameTrees(written, foreignData + release + name + ".expected");
    if (!same) return same;
    return proetest::sameTrees(journal, foreignData + release + name + ".journal");
  }

  std::string base_, root_, out_;
  ProMdl model_ = nullptr;
  metaObjectC cases_;
  metaTreePtrT part_ = nullptr;
  std::unique_ptr<ProEPartDataC> partData_;
  ProEGlobalDataC global_;
  ProEReaderC reader_;
};

// Every way of the builder: the format from the extension or the format name, the stops with
// their texts, the name's last component only, and the written file gone on every way out.
TEST_F(foreignBuilder, ForeignFilesAreWrittenImportedAndDeleted) {
  struct caseS {
    const char* name;
    const char* expected;
    // The name the import feature records; null: no import.
    const char16_t* importedAs;
  };
  // Spaces made "_", STEP from ".STP" (type 4); "step" as the format; SAT from the extension.
  const caseS imported[] = {{"EMPTY_FORMAT", "empty-format", u"my_part.STP"},
                            {"LOWER_FORMAT", "lower-format", u"body.dat"},
                            {"SAT", "sat", u"body.sat"}};
  const caseS stopped[] = {
      // No format from "x_t": nothing written.
      {"UNKNOWN_EXTENSION", "unknown-extension", nullptr},
      // Written, not supported, and deleted again.
      {"VDA", "vda", nullptr},
      // "../x.stp" is written as x.stp in the working directory, nothing above it.
      {"FOLDER", "folder", u"x.stp"},
      // ".." stops the build before anything is written.
      {"PARENT", "parent", nullptr},
      // A name of 300 characters cannot be written as one file name on this system.
      {"LONG", "long", nullptr},
  };
  std::vector<caseS> cases(std::begin(imported), std::end(imported));
  // The other release differs only in its import call.
  if (wildfireVersion >= 5) cases.insert(cases.end(), std::begin(stopped), std::end(stopped));
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.expected);
    fresh(c.name);
    std::vector<std::string> log;
    const std::string stop = build(log);
    EXPECT_TRUE(leftAs(stop, log, c.expected));
    if (!c.importedAs) continue;
    // The import feature recorded the written file's name and its three bytes.
    ASSERT_EQ(partData_->features.count(), 1u);
    const ProFeature& made = partData_->features[0].feature.proFeature;
    EXPECT_EQ(valueAt(made, PRO_E_IMPORT_FILE_NAME).w, std::u16string(c.importedAs));
    EXPECT_EQ(valueAt(made, PRO_E_IMPORT_FILE_SIZE).i, 3);
  }
}

// A failed import leaves nothing in the working directory either.
TEST_F(foreignBuilder, AFailedImportDeletesTheWrittenFile) {
  fresh("EMPTY_FORMAT");
  quilProeControl()->addRule(wildfireVersion >= 5 ? "ProImportfeatWithProfileCreate" : "ProImportfeatCreate",
                             1, PRO_TK_GENERAL_ERROR);
  std::vector<std::string> log;
  EXPECT_EQ(build(log), "ForeignFileBuilder: Import Failed.");
  EXPECT_FALSE(fs::exists(root_ + "/my_part.STP"));
  EXPECT_EQ(partData_->features.count(), 0u);
}

}  // namespace
