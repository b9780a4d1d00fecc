// The Pro/TOOLKIT stand-in's parameters of model items: creation and refusals, values with the
// one before the last set, the visit, designation, and their fields in model files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Tests parameters owned by two items of one part, the model itself and its feature 3. number and
// text build the typed values, the fixture retrieves the part from a scratch copy of the template,
// and names gathers parameter names through the toolkit's visit. The part, model and feature
// records belong to the current session, so a test that resets it must change the directory and
// call retrieve again before using them. Values are followed from creation through set and reset
// in session, and then through a saved file into a new session.
ProParamvalue number(double d) {
  ProParamvalue v{};
  v.type = PRO_PARAM_DOUBLE;
  v.value.d_val = d;
  return v;
}
// The copy takes length + 1 units to include the terminator, so the text and its terminator must
// fit s_val.
ProParamvalue text(const char16_t* t) {
  ProParamvalue v{};
  v.type = PRO_PARAM_STRING;
  std::char_traits<char16_t>::copy(v.value.s_val, t, std::char_traits<char16_t>::length(t) + 1);
  return v;
}

class proeParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The address of a reference cannot be null; what this line does is call store() before the
    // session is reset.
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-parameters-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::copy_file(fs::path(QUIL_SOURCE_DIR) / "platform/cad/proe/templates/part.prt.1", dir_ / "part.prt.1");
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    retrieve();
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Kept apart from SetUp so that a test can refill the three records after a reset. Feature 3 has
  // to exist in the template part.
  void retrieve() {
    ASSERT_EQ(ProMdlRetrieve(u"part", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlToModelitem(part_, &model_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProFeatureInit(part_, 3, &feature_), PRO_TK_NO_ERROR);
  }
  // Returns at most three names, because the action ends the visit at the third. The visit's own
  // status goes to the caller through status when that is given.
  static std::vector<std::string> names(const ProModelitem& owner, ProParameterFilter filter = nullptr,
                                        ProError* status = nullptr) {
    std::vector<std::string> out;
    const ProError visited = ProParameterVisit(
        &owner, filter,
        [](ProParameter* p, ProError, ProAppData data) -> ProError {
          // The lambda captures nothing, since it has to convert to a plain function pointer; the
          // list reaches it through the visit's data argument.
          auto* list = static_cast<std::vector<std::string>*>(data);
          list->push_back(proetest::narrow(p->id));
          return list->size() == 3 ? PRO_TK_GENERAL_ERROR : PRO_TK_NO_ERROR;
        },
        &out);
    if (status) *status = visited;
    return out;
  }

  fs::path dir_;
  ProMdl part_ = nullptr;
  ProModelitem model_{};
  ProFeature feature_{};
};

TEST_F(proeParameters, ParametersBelongToTheirItemAndRefuseWhatIsNoParameter) {
  ProParameter p{};
  const ProParamvalue one = number(1.0);
  EXPECT_EQ(ProParameterCreate(&model_, u"A", &one, &p), PRO_TK_NO_ERROR);
  // The same name on the feature does not clash with the model's A; the next create, again on the
  // model, does.
  EXPECT_EQ(ProParameterCreate(&feature_, u"A", &one, &p), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProParameterCreate(&model_, u"a", &one, &p), PRO_TK_BAD_INPUTS);  // names meet in any case
  ProParamvalue bad = one;
  bad.type = 57;
  EXPECT_EQ(ProParameterCreate(&model_, u"B", &bad, &p), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProParameterCreate(&model_, u"", &one, &p), PRO_TK_BAD_INPUTS);
  // The record is well formed but names feature 99, so the owner has to be looked up in the part
  // for this to be refused.
  const ProModelitem gone{PRO_FEATURE, 99, part_};
  EXPECT_EQ(ProParameterCreate(&gone, u"A", &one, &p), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProParameterInit(&model_, u"MISSING", &p), PRO_TK_E_NOT_FOUND);
  ASSERT_EQ(ProParameterInit(&model_, u"a", &p), PRO_TK_NO_ERROR);
  // The lookup was made with "a", yet the record carries the name as it was created.
  EXPECT_EQ(proetest::narrow(p.id), "A");
  // Reset: nothing before a set; the value before the last set after one; once.
  EXPECT_EQ(ProParameterValueReset(&p), PRO_TK_E_NOT_FOUND);
  const ProParamvalue word = text(u"word");
  // A set may change the type as well as the value: A goes from the double 1.0 to a string, and
  // the reset brings back both.
  EXPECT_EQ(ProParameterValueSet(&p, &word), PRO_TK_NO_ERROR);
  ProParamvalue read{};
  ASSERT_EQ(ProParameterValueGet(&p, &read), PRO_TK_NO_ERROR);
  EXPECT_EQ(read.type, PRO_PARAM_STRING);
  EXPECT_EQ(ProParameterValueReset(&p), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProParameterValueGet(&p, &read), PRO_TK_NO_ERROR);
  EXPECT_EQ(read.type, PRO_PARAM_DOUBLE);
  EXPECT_EQ(read.value.d_val, 1.0);
  // One earlier value is kept, not a history, so a second reset finds nothing.
  EXPECT_EQ(ProParameterValueReset(&p), PRO_TK_E_NOT_FOUND);
  // The feature's parameter is its own.
  ProParameter q{};
  ASSERT_EQ(ProParameterInit(&feature_, u"A", &q), PRO_TK_NO_ERROR);
  // Starts as true so that the false expected below must have been written by the call. The
  // designation goes to the feature's A through q, while p is still the model's A.
  ProBoolean designated = PRO_B_TRUE;
  EXPECT_EQ(ProParameterDesignationAdd(&q), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProParameterDesignationVerify(&p, &designated), PRO_TK_NO_ERROR);
  EXPECT_EQ(designated, PRO_B_FALSE);
}

TEST_F(proeParameters, TheVisitGoesInCreationOrderAndEndsWhereTheActionSays) {
  ProError status = 0;
  // With no parameter to visit the action is not called, and the visit answers not found instead
  // of success.
  EXPECT_TRUE(names(model_, nullptr, &status).empty());
  EXPECT_EQ(status, PRO_TK_E_NOT_FOUND);
  ProParameter p{};
  const ProParamvalue one = number(1.0);
  for (const char16_t* name : {u"Z", u"SKIP", u"Y", u"X", u"W"})
    ASSERT_EQ(ProParameterCreate(&model_, name, &one, &p), 0);
  // The action ends the visit at its third name.
  EXPECT_EQ(names(model_, nullptr, &status), (std::vector<std::string>{"Z", "SKIP", "Y"}));
  // The status is the one the action returned at Y, the third name; X and W are not reached.
  EXPECT_EQ(status, PRO_TK_GENERAL_ERROR);
  const ProParameterFilter skip = [](ProParameter* p, ProAppData) -> ProError {
    return proetest::narrow(p->id) == "SKIP" ? PRO_TK_CONTINUE : PRO_TK_NO_ERROR;
  };
  // A filtered name does not reach the action and so does not count towards its three: Z, Y and X
  // are listed, where the visit without a filter stopped at Y.
  EXPECT_EQ(names(model_, skip, &status), (std::vector<std::string>{"Z", "Y", "X"}));
}

TEST_F(proeParameters, ModelFilesKeepOwnersValuesPreviousValuesAndDesignation) {
  ProParameter p{};
  // The quotation marks inside the text check that a string value survives being written to a file
  // and read back.
  const ProParamvalue one = number(1.0), word = text(u"S \"235\"");
  ASSERT_EQ(ProParameterCreate(&model_, u"MASS", &one, &p), 0);
  // The set makes 1.0 the previous value, which has to go into the file for the reset in the new
  // session to work.
  ASSERT_EQ(ProParameterValueSet(&p, &word), 0);
  ASSERT_EQ(ProParameterDesignationAdd(&p), 0);
  ASSERT_EQ(ProParameterCreate(&feature_, u"OFFSET", &one, &p), 0);
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  // QUIL_RECORD_EXPECTED set: the expected file is written from the saved one (to be read over).
  if (std::getenv("QUIL_RECORD_EXPECTED"))
    fs::copy_file(dir_ / "part.prt.2", proetest::data + "parameters/part.prt.2",
                  fs::copy_options::overwrite_existing);
  EXPECT_TRUE(proetest::sameTrees((dir_ / "part.prt.2").string(), proetest::data + "parameters/part.prt.2"));
  // In a new session the model's parameters are read back from the file.
  quilProeControl()->reset();
  ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  retrieve();
  // Both versions of the part are in the directory by now. MASS is in part.prt.2 alone, so finding
  // it shows that retrieve took the newer file.
  ASSERT_EQ(ProParameterInit(&model_, u"MASS", &p), PRO_TK_NO_ERROR);
  ProParamvalue read{};
  ASSERT_EQ(ProParameterValueGet(&p, &read), 0);
  EXPECT_EQ(proetest::narrow(read.value.s_val), "S \"235\"");
  ProBoolean designated = PRO_B_FALSE;
  EXPECT_EQ(ProParameterDesignationVerify(&p, &designated), 0);
  EXPECT_EQ(designated, PRO_B_TRUE);
  // Nothing was set in this session, so the value that the reset goes back to must have come from
  // the file.
  EXPECT_EQ(ProParameterValueReset(&p), 0);
  EXPECT_EQ(names(feature_), std::vector<std::string>{"OFFSET"});
}

TEST_F(proeParameters, BrokenParameterFieldsRefuseTheFile) {
  const std::string head = "PROEMODEL( UNITS(\"mmKs\") ";
  // One fault in each: no owner, an empty name, 54 in VALUE, 2 after 53, 1.5 after 52, 2 after 51
  // in PREVIOUS, an extra word, and two names of one owner that differ in case alone.
  const char* broken[] = {
      "PARAMETER( NAME(\"A\") VALUE(50 1.0) )",
      "PARAMETER( OWNER(2 -1) NAME(\"\") VALUE(50 1.0) )",
      "PARAMETER( OWNER(2 -1) NAME(\"A\") VALUE(54 1.0) )",
      "PARAMETER( OWNER(2 -1) NAME(\"A\") VALUE(53 2) )",
      "PARAMETER( OWNER(2 -1) NAME(\"A\") VALUE(52 1.5) )",
      "PARAMETER( OWNER(2 -1) NAME(\"A\") VALUE(50 1.0) PREVIOUS(51 2) )",
      "PARAMETER( OWNER(2 -1) NAME(\"A\") VALUE(50 1.0) EXTRA )",
      "PARAMETER( OWNER(2 -1) NAME(\"A\") VALUE(50 1.0) ) PARAMETER( OWNER(2 -1) NAME(\"a\") VALUE(50 2.0) )",
  };
  for (const char* field : broken) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is retrieved. Each round overwrites the one before.
    std::ofstream(dir_ / "broken.prt.1", std::ios::trunc) << head << field << " )\n";
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"broken", PRO_MDL_PART, &model), PRO_TK_BAD_FILE) << field;
  }
}

}  // namespace
