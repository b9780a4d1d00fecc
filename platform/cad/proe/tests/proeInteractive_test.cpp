// The Pro/TOOLKIT stand-in's interactive calls on the block with a bore (data/geometry/bore.prt.1)
// and the installation's mass UDF: the user's selections from the control's queue, the group of a
// feature and the UDF name and instance of a placed group (kept through a save and a retrieve),
// whether a model changed since its last save, the values of a configuration option given more
// than once, and a UDF found by its name without extension.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitData.h"
#include "cad/proe/proetoolkitInteractive.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;
using proetest::wide;

// Gives each test a new folder with the bored block and the mass UDF, and a session with the part
// already retrieved. Tests may save or write files there without touching the fixtures or the
// installation.
class proeInteractive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/quil-proe-interactive-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::copy_file(data + "geometry/bore.prt.1", dir_ / "bore.prt.1");
    // This file comes from the installation's templates and not from the test data, so the group
    // test runs against the UDF that is installed.
    fs::copy_file(fs::path(QUIL_INST_DIR) / "cad/proe/templates/mass.gph", dir_ / "mass.gph");
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"bore", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  // Resetting drops the queued selections and the option values along with the models, so none of
  // them are left for the next test.
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Places a UDF of the working directory into part_ with no assembly reference and no options.
  // The UDF data is needed for the placing alone and is freed before the group is returned; the
  // group stays usable afterwards. On a failure the checks record it and the caller gets the group
  // as it then stands.
  ProGroup placeMass(const char16_t* name, const char16_t* instance) const {
    ProUdfdata udf = nullptr;
    EXPECT_EQ(ProUdfdataAlloc(&udf), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProUdfdataNameSet(udf, name, instance), PRO_TK_NO_ERROR);
    ProGroup group{};
    EXPECT_EQ(ProUdfCreate(part_, udf, nullptr, nullptr, 0, &group), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProUdfdataFree(udf), PRO_TK_NO_ERROR);
    return group;
  }
  // Answers -1 when no feature array came back. The id is copied out first, because the array is
  // freed before the return.
  static int firstFeatureOf(const ProGroup& group) {
    ProFeature* features = nullptr;
    EXPECT_EQ(ProGroupFeaturesCollect(&group, &features), PRO_TK_NO_ERROR);
    const int id = features ? features[0].id : -1;
    EXPECT_EQ(ProArrayFree(reinterpret_cast<ProArray*>(&features)), PRO_TK_NO_ERROR);
    return id;
  }

  fs::path dir_;
  // Belongs to the current session. A test that resets the control must retrieve the part again
  // and replace this handle before using it.
  ProMdl part_ = nullptr;
};

// Queues three answers and asks four times, so that the last call meets an empty queue.
TEST_F(proeInteractive, TheSelectionsComeFromTheQueueInOrder) {
  ProFeature a{}, b{};
  ASSERT_EQ(quilProeControl()->addFeature(part_, 922, &a), PRO_TK_NO_ERROR);
  ASSERT_EQ(quilProeControl()->addFeature(part_, 922, &b), PRO_TK_NO_ERROR);
  const ProFeature both[] = {a, b};
  quilProeControl()->addSelectAnswer(both, 2);
  // Null and an empty list are different answers: a null pointer stands for a user who aborts,
  // while a list with count 0, queued next, is a finished selection with nothing picked.
  quilProeControl()->addSelectAnswer(nullptr, 0);
  quilProeControl()->addSelectAnswer(both, 0);
  struct caseS {
    ProError status;
    std::vector<int> ids;
  };
  // One row per ProSelect call, in the order queued. The fourth has no answer waiting and must end
  // like an abort.
  const caseS answers[] = {{PRO_TK_NO_ERROR, {a.id, b.id}},
                           {PRO_TK_USER_ABORT, {}},
                           {PRO_TK_NO_ERROR, {}},
                           {PRO_TK_USER_ABORT, {}}};
  for (const caseS& expected : answers) {
    ProSelection* selections = nullptr;
    int count = -1;
    ASSERT_EQ(ProSelect("feature", 1, nullptr, nullptr, nullptr, nullptr, &selections, &count),
              expected.status);
    // After an abort there are no selections to read, so the outputs are left alone.
    if (expected.status != PRO_TK_NO_ERROR) continue;
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
      ProModelitem item{};
      ASSERT_EQ(ProSelectionModelitemGet(selections[i], &item), PRO_TK_NO_ERROR);
      EXPECT_EQ(item.type, PRO_FEATURE);
      // A pick must name the part as well as the id, since ids are counted per model.
      EXPECT_EQ(item.owner, part_);
      ids.push_back(item.id);
    }
    EXPECT_EQ(ids, expected.ids);
  }
  ProSelection* selections = nullptr;
  int count = 0;
  // The queue is empty by now, so a valid call would answer PRO_TK_USER_ABORT. PRO_TK_BAD_INPUTS
  // shows that the arguments, here a maximum of 0 and then a missing output, are checked before
  // the queue is asked.
  EXPECT_EQ(ProSelect("feature", 0, nullptr, nullptr, nullptr, nullptr, &selections, &count),
            PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProSelect("feature", 1, nullptr, nullptr, nullptr, nullptr, nullptr, &count), PRO_TK_BAD_INPUTS);
}

// Sets up a feature placed from a UDF, one in a local group and one in no group, then looks at
// them again in a new session, where the information can come from the saved file alone.
TEST_F(proeInteractive, AGroupsUdfNameAndInstanceSurviveASaveAndARetrieve) {
  const ProGroup placed = placeMass(u"mass.gph", u"MASS_A");
  ProFeature plain{}, grouped{};
  ASSERT_EQ(quilProeControl()->addFeature(part_, 922, &plain), PRO_TK_NO_ERROR);
  ASSERT_EQ(quilProeControl()->addFeature(part_, 922, &grouped), PRO_TK_NO_ERROR);
  ProGroup local{};
  ASSERT_EQ(ProLocalGroupCreate(part_, &grouped.id, 1, u"LOCAL", &local), PRO_TK_NO_ERROR);
  // The id is taken before the reset because it is what carries over: the group and part handles
  // belong to the old session, while the id is found again in the saved part.
  const int placedFeature = firstFeatureOf(placed);
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  // Ends the session, which also forgets the working directory, so the directory is set again
  // before the part is retrieved by name.
  quilProeControl()->reset();
  ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"bore", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);

  struct caseS {
    const char* what;
    int feature;
    ProError groupStatus;
    // Checked for rows that have a group; the loop leaves a row without one before it asks for the
    // name.
    ProError nameStatus;
    const char* name;
    const char* instance;
  };
  // The UDF was placed as "mass.gph" but is reported as "mass", without the extension, while the
  // instance name comes back as given. The local group is a group without a UDF behind it, so the
  // first call succeeds and the second finds nothing.
  const caseS cases[] = {
      {"placed from the UDF", placedFeature, PRO_TK_NO_ERROR, PRO_TK_NO_ERROR, "mass", "MASS_A"},
      {"in a local group", grouped.id, PRO_TK_NO_ERROR, PRO_TK_E_NOT_FOUND, "", ""},
      {"in no group", plain.id, PRO_TK_E_NOT_FOUND, PRO_TK_E_NOT_FOUND, "", ""},
  };
  for (const caseS& c : cases) {
    // Built by hand from the saved id and the newly retrieved part, since the feature items from
    // before the reset name the old handle.
    const ProFeature feature{PRO_FEATURE, c.feature, part_};
    ProGroup group{};
    ASSERT_EQ(ProFeatureGroupGet(&feature, &group), c.groupStatus) << c.what;
    if (c.groupStatus != PRO_TK_NO_ERROR) continue;
    EXPECT_EQ(group.type, PRO_GROUP) << c.what;
    // Zeroed so that the local group, for which no name is found, must leave both texts empty.
    ProName name{}, instance{};
    ASSERT_EQ(ProUdfNameGet(&group, name, instance), c.nameStatus) << c.what;
    EXPECT_EQ(narrow(name), c.name) << c.what;
    EXPECT_EQ(narrow(instance), c.instance) << c.what;
  }
  // An id that is no feature of the part is bad input, unlike the plain feature above, which
  // exists and merely has no group.
  const ProFeature none{PRO_FEATURE, 999, part_};
  ProGroup group{};
  EXPECT_EQ(ProFeatureGroupGet(&none, &group), PRO_TK_BAD_INPUTS);
  ProName name{}, instance{};
  // Features and groups can be passed here alike without an error from the compiler, so the call
  // has to tell them apart by the item's type field.
  EXPECT_EQ(ProUdfNameGet(&none, name, instance), PRO_TK_BAD_INPUTS) << "a feature is no group";
}

TEST_F(proeInteractive, AModelIsModifiedUntilItIsSaved) {
  // The flag starts at -1, which is neither of the two answers, so a call that succeeds without
  // writing it fails the comparison.
  const auto modified = [](ProMdl model) {
    ProBoolean flag = -1;
    EXPECT_EQ(ProMdlModificationVerify(model, &flag), PRO_TK_NO_ERROR);
    return flag;
  };
  // Loading the part must not itself count as a change.
  EXPECT_EQ(modified(part_), PRO_B_FALSE) << "as retrieved";
  ProFeature added{};
  ASSERT_EQ(quilProeControl()->addFeature(part_, 922, &added), PRO_TK_NO_ERROR);
  EXPECT_EQ(modified(part_), PRO_B_TRUE) << "a feature added";
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  // The save clears the mark in the running session; the part is not retrieved again in between.
  EXPECT_EQ(modified(part_), PRO_B_FALSE) << "saved";
  ProBoolean flag = 0;
  EXPECT_EQ(ProMdlModificationVerify(nullptr, &flag), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProMdlModificationVerify(part_, nullptr), PRO_TK_BAD_INPUTS);
}

// Shows three ways to reach an option: a set replaces its values, addOptionValue appends one, and
// the two readers return the first value or the whole list.
TEST_F(proeInteractive, AnOptionGivenMoreThanOnceAnswersEveryValueInOrder) {
  ProPath* values = nullptr;
  EXPECT_EQ(ProConfigoptArrayGet(u"search_path", &values), PRO_TK_NOT_EXIST) << "never set";
  ASSERT_EQ(ProConfigoptSet(u"search_path", u"/a/"), PRO_TK_NO_ERROR);
  // The name is written in another case on purpose: option names match regardless of case, so this
  // joins the value set above and does not start a second option.
  quilProeControl()->addOptionValue("SEARCH_PATH", "/b/");
  quilProeControl()->addOptionValue("search_path", "/c/");
  ASSERT_EQ(ProConfigoptArrayGet(u"Search_Path", &values), PRO_TK_NO_ERROR);
  // ProConfigoptArrayGet returns no count, so the length is read from the array itself.
  int count = 0;
  ASSERT_EQ(ProArraySizeGet(values, &count), PRO_TK_NO_ERROR);
  std::vector<std::string> read;
  for (int i = 0; i < count; ++i) read.push_back(narrow(values[i]));
  EXPECT_EQ(read, (std::vector<std::string>{"/a/", "/b/", "/c/"}));
  EXPECT_EQ(ProArrayFree(reinterpret_cast<ProArray*>(&values)), PRO_TK_NO_ERROR);
  ProLine first{};
  // The single-value reader answers with the first value given, not the latest.
  ASSERT_EQ(ProConfigoptGet(u"search_path", first), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(first), "/a/");
  // A set leaves the option one value.
  ASSERT_EQ(ProConfigoptSet(u"search_path", u"/d/"), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProConfigoptArrayGet(u"search_path", &values), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProArraySizeGet(values, &count), PRO_TK_NO_ERROR);
  // The set must drop all three earlier values and not just the first one. This check also guards
  // the read of values[0] below.
  ASSERT_EQ(count, 1);
  EXPECT_EQ(narrow(values[0]), "/d/");
  EXPECT_EQ(ProArrayFree(reinterpret_cast<ProArray*>(&values)), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProConfigoptArrayGet(u"search_path", nullptr), PRO_TK_BAD_INPUTS);
}

// Writes three files for one UDF, whose first variable dimension has a different name in each, so
// the name read back tells which file was opened.
TEST_F(proeInteractive, AUdfNameWithoutExtensionFindsItsHighestVersion) {
  // The stream is a temporary and is closed at the end of the statement, so the file is complete
  // before the toolkit opens it.
  std::ofstream(dir_ / "shaft.gph.2") << "PROEUDF( VARDIM(\"OLD\" 1.0) FEATURE(922 \"SHAFT\") )\n";
  // Versions compare as numbers: 10 is higher than 2, although "10" sorts before "2" as text.
  std::ofstream(dir_ / "shaft.gph.10") << "PROEUDF( VARDIM(\"NEW\" 2.0) FEATURE(922 \"SHAFT\") )\n";
  std::ofstream(dir_ / "shaft.gph") << "PROEUDF( VARDIM(\"BARE\" 3.0) FEATURE(922 \"SHAFT\") )\n";
  struct caseS {
    const char16_t* name;
    ProError status;
    const char* first;
  };
  // A bare name takes the highest numbered version, here "NEW". A name with its extension takes
  // exactly that file, here "BARE", even though numbered versions exist.
  const caseS cases[] = {
      {u"shaft", PRO_TK_NO_ERROR, "NEW"},
      {u"shaft.gph", PRO_TK_NO_ERROR, "BARE"},
      {u"missing", PRO_TK_E_NOT_FOUND, ""},
  };
  for (const caseS& c : cases) {
    ProUdfdata udf = nullptr;
    ASSERT_EQ(ProUdfdataAlloc(&udf), PRO_TK_NO_ERROR);
    // Setting a name succeeds for the missing UDF too; the file is looked for when its contents
    // are first asked for, so the error appears at the next call.
    ASSERT_EQ(ProUdfdataNameSet(udf, c.name, nullptr), PRO_TK_NO_ERROR);
    ProUdfvardim* vardims = nullptr;
    ASSERT_EQ(ProUdfdataVardimsGet(udf, &vardims), c.status) << narrow(c.name);
    // The array is there to read and free just when the call succeeded; the UDF data is freed in
    // either case.
    if (c.status == PRO_TK_NO_ERROR) {
      ProName name{};
      ASSERT_EQ(ProUdfvardimNameGet(vardims[0], name), PRO_TK_NO_ERROR);
      EXPECT_EQ(narrow(name), c.first);
      EXPECT_EQ(ProArrayFree(reinterpret_cast<ProArray*>(&vardims)), PRO_TK_NO_ERROR);
    }
    EXPECT_EQ(ProUdfdataFree(udf), PRO_TK_NO_ERROR);
  }
}

}  // namespace
