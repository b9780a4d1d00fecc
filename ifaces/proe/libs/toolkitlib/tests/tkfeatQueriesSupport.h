// A session fixture for the feature and geometry operations: model files copied into the test's
// folder from data/queries/ (and the stand-in's geometry fixtures: block, split, slot) and
// retrieved, items of them found by name.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "proe/tkFeatures.h"
#include "tkproeSessionSupport.h"

namespace tkproetest {

// The ids of a list of item records (features, components, dimensions), in order.
inline std::vector<int> itemIds(const blockListT<ProModelitem>& list) {
  std::vector<int> out;
  for (uint32_t i = 0; i < list.count(); ++i) out.push_back(list[i].id);
  return out;
}

class queriesFixture : public sessionFixture {
 protected:
  // Copies the model file (a name of data/queries/ or of the stand-in's geometry fixtures).
  void copyIn(const std::string& file) const {
    namespace fs = std::filesystem;
    const std::string own = testData + "queries/" + file;
    const std::string source = fs::exists(own) ? own : proetest::data + "geometry/" + file;
    fs::copy_file(source, root_ + file, fs::copy_options::overwrite_existing);
  }
  // The model retrieved from the folder (its file copied in first).
  ProMdl open(const std::string& name, ProMdlType type) const {
    copyIn(name + (type == PRO_MDL_ASSEMBLY ? ".asm.1" : ".prt.1"));
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), type, &model), PRO_TK_NO_ERROR) << name;
    return model;
  }
  static ProFeature feature(ProMdl model, const char16_t* name) {
    ProFeature found{};
    EXPECT_EQ(ProUtilFindFeatureByName(model, name, &found), PRO_TK_NO_ERROR);
    return found;
  }
  static ProSurface surface(ProMdl model, int id) {
    ProSurface found = nullptr;
    EXPECT_EQ(ProSurfaceInit(model, id, &found), PRO_TK_NO_ERROR) << id;
    return found;
  }
  static ProEdge edge(ProMdl model, int id) {
    ProEdge found = nullptr;
    EXPECT_EQ(ProEdgeInit(model, id, &found), PRO_TK_NO_ERROR) << id;
    return found;
  }
  // The id of a face's or an edge's handle (one handle type); -1 for none.
  static int idOf(ProSurface handle) {
    int id = 0;
    if (ProSurfaceIdGet(handle, &id) == PRO_TK_NO_ERROR || ProEdgeIdGet(handle, &id) == PRO_TK_NO_ERROR)
      return id;
    return -1;
  }
  // The model file as saved now equals data/<folder>/<expected> (compareTrees).
  ::testing::AssertionResult savedIn(ProMdl model, const std::string& folder,
                                     const std::string& expected) const {
    if (ProMdlSave(model) != PRO_TK_NO_ERROR) return ::testing::AssertionFailure() << "not saved";
    ProMdldata data{};
    ProMdldataGet(model, &data);
    return fileAs(root_ + proetest::narrow(data.name) + "." + proetest::narrow(data.type) + "." +
                      std::to_string(data.version),
                  folder + "/" + expected);
  }
  // The same for data/queries/.
  ::testing::AssertionResult savedAs(ProMdl model, const std::string& expected) const {
    return savedIn(model, "queries", expected);
  }
  // A file the test wrote equals data/<expected> (compareTrees).
  ::testing::AssertionResult fileAs(const std::string& file, const std::string& expected) const {
    record(file, expected);
    return proetest::sameTrees(file, testData + expected);
  }
  // The journal so far equals data/journal/<name>.
  ::testing::AssertionResult journalAs(const std::string& name) const {
    if (recording()) {
      const ::testing::AssertionResult written = journalIs(name);
      record(root_ + "calls.journal", "journal/" + name);
    }
    return journalIs(name);
  }
  // The log text equals data/log/<name>.
  ::testing::AssertionResult logIs(const std::string& name, const std::string& actual) const {
    if (recording()) std::ofstream(testData + "log/" + name) << actual;
    if (actual == expected(name)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the log differs from " << name << ":\n" << actual;
  }

 private:
  // QUIL_RECORD_EXPECTED set: the expected files are written from what the test sees (for a new
  // case, to be read over before it is committed).
  static bool recording() { return std::getenv("QUIL_RECORD_EXPECTED") != nullptr; }
  static void record(const std::string& actual, const std::string& expected) {
    if (recording())
      std::filesystem::copy_file(actual, testData + expected,
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

}  // namespace tkproetest
