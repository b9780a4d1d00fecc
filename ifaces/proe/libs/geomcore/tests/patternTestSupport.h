// What the pattern tests share: the stand-in's session with data/pattern/pattern.prt.1 in a folder
// of the test's own, built-feature records of its features, the generator's reader, and the seam's
// record, the stand-in's journal, the saved model and the log compared with data/pattern/.
// QUIL_RECORD_EXPECTED set: the expected journal, model and log files are written from what the
// test sees (for a new case, to be read over before it is committed).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "geomcoreTestSupport.h"
#include "proe/ProEPartData.h"
#include "proe/build3d.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"
#include "tkproeLogSupport.h"

namespace proegeomtest {

namespace fs = std::filesystem;

inline const std::string patternData = std::string(QUIL_SOURCE_DIR) + "/" + dataFolder + "/pattern/";

inline const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolder, "pattern/patterns.psx");
  return f;
}

inline bool recordingExpected() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }

class patternModelC : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quil-pattern-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = std::string(pattern) + "/";
    reader_.setUserData(&global_);
  }
  void TearDown() override {
    tkseamScript::reset();
    quilProeControl()->reset();
    fs::remove_all(root_);
  }

  // A fresh session with the fixture model, empty seam queues and record, no messages.
  void restart() {
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    tkseamScript::reset();
    global_.messages.removeAll();
    fs::copy_file(patternData + "pattern.prt.1", root_ + "pattern.prt.1",
                  fs::copy_options::overwrite_existing);
    fs::remove(root_ + "pattern.prt.2");
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"pattern", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
  }

  // The model's feature of the name.
  ProFeature feature(const char* name) const {
    ProFeature found{};
    EXPECT_EQ(getFeatureByName(model_, mzComStringC(name), &found), PRO_TK_NO_ERROR) << name;
    return found;
  }
  // A record of BOSS built for the node, with the named features as its children (null: an id
  // that is no feature of the model).
  ProEBuiltFeatureC* addRecord(ProEPartDataC& partData, metaTreePtrT node,
                               std::initializer_list<const char*> children) const {
    ProEBuiltFeatureC* record = partData.addBuiltFeature(node, feature("BOSS"));
    for (const char* child : children) {
      ProFeature made = child ? feature(child) : ProFeature{PRO_FEATURE, 99, model_};
      record->addChildFeature(made);
    }
    return record;
  }

  // The names of the seam's recorded calls, in order.
  static std::vector<std::string> seamCallNames() {
    std::vector<std::string> names;
    for (metaTreePtrT call = metaops::firstChild(tkseamScript::calls()); call;
         call = metaops::nextSibling(call))
      names.push_back(keyOf(call));
    return names;
  }
  // The stand-in's journal lines of the functions, in order, as an element JOURNAL.
  metaObjectC journalOf(const std::vector<std::string>& functions) const {
    const std::string path = root_ + "calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    const metaObjectC whole = readTree(path);
    metaObjectC kept = metaObjectC::create(mzComStringC("JOURNAL"), true);
    for (const std::string& line : textsOf(whole.getThis())) {
      for (const std::string& function : functions) {
        if (line.rfind(function + "(", 0) != 0) continue;
        metaTreePtrT node = nullptr;
        if (store().newStringNode(line, &node) == 0 && node && !metaops::appendChild(node, kept.getThis()))
          metaops::release(node);
      }
    }
    return kept;
  }
  // The functions' journal lines equal data/pattern/<name>.
  ::testing::AssertionResult journalIs(const std::vector<std::string>& functions,
                                       const std::string& name) const {
    const metaObjectC actual = journalOf(functions);
    if (recordingExpected()) (void)actual.saveToFile(mzComStringC((patternData + name).c_str()), 1, 1);
    const metaObjectC expected = readTree(patternData + name);
    return sameTree(actual.getThis(), expected.getThis());
  }
  // The functions named by the journal lines of the functions, in order.
  std::vector<std::string> journalNames(const std::vector<std::string>& functions) const {
    std::vector<std::string> names;
    for (const std::string& line : textsOf(journalOf(functions).getThis()))
      names.push_back(line.substr(0, line.find('(')));
    return names;
  }
  // The model saved as its next version equals data/pattern/<name>.
  ::testing::AssertionResult savedIs(const std::string& name) const {
    if (ProMdlSave(model_) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    if (recordingExpected())
      fs::copy_file(root_ + "pattern.prt.2", patternData + name, fs::copy_options::overwrite_existing);
    return proetest::sameTrees(root_ + "pattern.prt.2", patternData + name);
  }
  // The traced log of the work, the entries of one source file, equals data/pattern/<name>.
  template <class Work>
  ::testing::AssertionResult logIs(const std::string& file, Work&& work, const std::string& name) const {
    std::vector<tkproetest::entryS> entries = tkproetest::logOf(true, std::forward<Work>(work));
    std::erase_if(entries, [&](const tkproetest::entryS& e) { return e.place.file != file; });
    const std::string actual = tkproetest::joined(tkproetest::normalised(entries));
    if (recordingExpected()) std::ofstream(patternData + name) << actual;
    const std::string expected = tkproetest::joined(tkproetest::readLines(patternData + name));
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the log differs from " << name << ":\n" << actual;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < global_.messages.count(); ++i) out.push_back(metaops::utf8(global_.messages[i]));
    return out;
  }

  std::string root_;
  ProEGlobalDataC global_;
  ProEReaderC reader_;
  ProMdl model_ = nullptr;
};

}  // namespace proegeomtest
