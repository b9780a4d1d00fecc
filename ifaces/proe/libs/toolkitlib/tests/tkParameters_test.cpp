// Parameters and external data against the Pro/TOOLKIT stand-in, on the session's template part:
// values read back through the toolkit and from the saved model file (compared as trees with
// data/parameters/), the external data after the session was emptied and the model retrieved.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "proe/tkParameters.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;

// Looked for in the log of a query for a missing parameter, where it has to be absent: not finding
// a parameter is an ordinary answer there, not an error state.
const std::string flushLine = "*** flush because of error state ***";

// Gives each test a private copy of the template part, retrieved into the session as model_, with
// item_ as the same model in the form the parameter calls take. Only SetUp() fills item_; reopen()
// replaces model_ alone, so a test that has reopened the part goes on through model_ and not
// through valueOf() or designated(), which use item_.
class tkParameters : public queriesFixture {
 protected:
  void SetUp() override {
    // The base class has to run first, because part() copies into its root_ folder. A failed
    // assertion in SetUp() keeps the test body from running.
    queriesFixture::SetUp();
    model_ = part();
    ASSERT_EQ(ProMdlToModelitem(model_, &item_), PRO_TK_NO_ERROR);
  }
  ProMdl part() const {
    // The session works on a copy in root_, so a test that saves the part does not touch the
    // template in the source tree.
    std::filesystem::copy_file(std::string(QUIL_SOURCE_DIR) + "/platform/cad/proe/templates/part.prt.1",
                               root_ + "part.prt.1", std::filesystem::copy_options::overwrite_existing);
    ProMdl made = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"part", PRO_MDL_PART, &made), PRO_TK_NO_ERROR);
    return made;
  }
  static metaObjectC fixture(const std::string& name) {
    return metaObjectVirtualDataBaseC::createFromFile(
        mzComStringC::fromLocal8Bit((testData + "parameters/" + name).c_str()), true, 0);
  }
  // The parameter's value as the toolkit gives it.
  ProParamvalue valueOf(const char16_t* name) const {
    // EXPECT is used because ASSERT can't stand in a function that returns a value. For a missing
    // parameter the first check fails with its name, and the returned value then means nothing.
    ProParameter parameter{};
    ProParamvalue value{};
    EXPECT_EQ(ProParameterInit(&item_, name, &parameter), PRO_TK_NO_ERROR) << proetest::narrow(name);
    EXPECT_EQ(ProParameterValueGet(&parameter, &value), PRO_TK_NO_ERROR);
    return value;
  }
  bool designated(const char16_t* name) const {
    ProParameter parameter{};
    ProBoolean is = PRO_B_FALSE;
    EXPECT_EQ(ProParameterInit(&item_, name, &parameter), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProParameterDesignationVerify(&parameter, &is), PRO_TK_NO_ERROR);
    return is != PRO_B_FALSE;
  }
  // Writes the calls recorded so far to a file in root_ and returns its text. Every use writes and
  // reads the file again, so a count taken before a step can be compared with one taken after it.
  std::string journal() const {
    const std::string written = root_ + "calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(written.c_str()), 0);
    std::ifstream in(written);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Counts plain text matches, so the argument decides how wide the count is: "ProParameter"
  // matches every call whose name contains it, while the opening bracket in "ProExtdataSlotRead("
  // ends the name and leaves out longer ones.
  int occurrences(const std::string& call) const {
    const std::string text = journal();
    int count = 0;
    for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) ++count;
    return count;
  }
  // The session emptied and the saved model retrieved again.
  void reopen() {
    // The save has to come before fresh(), since the session's model is gone afterwards and the
    // retrieval finds only what was written to disk. A failing ASSERT here ends reopen() but not
    // the calling test, which runs on with the failure recorded.
    ASSERT_EQ(ProMdlSave(model_), PRO_TK_NO_ERROR);
    fresh();
    ASSERT_EQ(ProMdlRetrieve(u"part", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
  }

  ProMdl model_ = nullptr;
  ProModelitem item_{};
};

ProParamvalue doubleValue(double d) {
  ProParamvalue v{};
  v.type = PRO_PARAM_DOUBLE;
  v.value.d_val = d;
  return v;
}
ProParamvalue textValue(const char16_t* text) {
  ProParamvalue v{};
  v.type = PRO_PARAM_STRING;
  // One character more than the length is copied to bring the terminating zero along. The text and
  // its zero have to fit into s_val.
  std::char_traits<char16_t>::copy(v.value.s_val, text, std::char_traits<char16_t>::length(text) + 1);
  return v;
}
ProParamvalue intValue(int i) {
  ProParamvalue v{};
  v.type = PRO_PARAM_INTEGER;
  v.value.i_val = i;
  return v;
}
ProParamvalue boolValue(bool b) {
  ProParamvalue v{};
  v.type = PRO_PARAM_BOOLEAN;
  v.value.l_val = b ? 1 : 0;
  return v;
}

// --- Setting ---

TEST_F(tkParameters, TheChangeRuleWritesOnlyWhatDiffers) {
  // With hasStart the parameter is created first with the start value; without it the call under
  // test has to create the parameter itself. The field changed is the answer expected from that
  // call.
  struct caseS {
    const char16_t* name;
    bool hasStart;
    ProParamvalue start;
    ProParamvalue written;
    bool changed;
  };
  // The two doubles enclose the tolerance: a difference of 5e-7 counts as equal, one of 2e-6 is
  // written. Texts that differ only in case are different, and 3.0 against the integer 3 is a
  // change because the type differs.
  const caseS cases[] = {
      {u"WITHIN", true, doubleValue(2.0), doubleValue(2.0000005), false},
      {u"BEYOND", true, doubleValue(2.0), doubleValue(2.000002), true},
      {u"CASE", true, textValue(u"ABC"), textValue(u"abc"), true},
      {u"RETYPED", true, doubleValue(3.0), intValue(3), true},
      {u"SAMEFLAG", true, boolValue(true), boolValue(true), false},
      {u"CREATED", false, {}, intValue(5), true},
  };
  for (const caseS& c : cases) {
    ProParameter made{};
    if (c.hasStart) {
      ASSERT_EQ(ProParameterCreate(&item_, c.name, &c.start, &made), PRO_TK_NO_ERROR);
    }
    // Starts as the opposite of the expected answer, so the check passes only if the call sets the
    // flag in both directions.
    bool changed = !c.changed;
    ProParameter parameter{};
    EXPECT_EQ(SetOrCreateParameterValue(&item_, c.name, &c.written, &parameter, changed), PRO_TK_NO_ERROR);
    EXPECT_EQ(changed, c.changed) << proetest::narrow(c.name);
    EXPECT_EQ(proetest::narrow(parameter.id), proetest::narrow(c.name));
  }
  // The overloads by kind, the name as a text.
  bool changed = false;
  EXPECT_EQ(
      SetOrCreateParameterValue(&item_, mzComStringC("KINDS_TEXT"), mzComStringC("x"), nullptr, changed), 0);
  EXPECT_EQ(SetOrCreateParameterValue(&item_, mzComStringC("KINDS_DOUBLE"), 1.5, nullptr, changed), 0);
  // The braces make the literal an int32_t, so that the integer overload is the exact match. The
  // parameter output may be null in all these overloads.
  EXPECT_EQ(SetOrCreateParameterValue(&item_, mzComStringC("KINDS_INT"), int32_t{-2}, nullptr, changed), 0);
  EXPECT_EQ(SetOrCreateParameterValue(&item_, mzComStringC("KINDS_BOOL"), true, nullptr, changed), 0);
  // Shows the answer of the last call only; the values the four overloads wrote are checked by the
  // comparison of the saved model that follows.
  EXPECT_TRUE(changed);
  // The path climbs out of the folder that savedAs() compares with by default, to reach
  // data/parameters/.
  EXPECT_TRUE(savedAs(model_, "../parameters/change-rule.prt.expected"));
}

TEST_F(tkParameters, ARefusedCreationIsLoggedAndItsStatusReturned) {
  // The rule refuses the first creation, which is the one made by the call below.
  quilProeControl()->addRule("ProParameterCreate", 1, PRO_TK_NOT_VALID);
  // Starts true, so the later check shows that a refused creation resets the flag.
  bool changed = true;
  ProError status = 0;
  const std::string log = logText(
      [&] { status = SetOrCreateParameterValue(&item_, mzComStringC("REFUSED"), 1.0, nullptr, changed); });
  EXPECT_EQ(status, PRO_TK_NOT_VALID);
  EXPECT_FALSE(changed);
  EXPECT_NE(log.find("Cannot Create Parameter With Name: REFUSED"), std::string::npos) << log;
  ProParameter parameter{};
  // The toolkit's own lookup confirms that the refusal left no parameter behind.
  EXPECT_EQ(ProParameterInit(&item_, u"REFUSED", &parameter), PRO_TK_E_NOT_FOUND);
}

TEST_F(tkParameters, SafeSettingConvertsToTheExistingTypeAndPassesAFailedWriteOn) {
  ProParameter made{};
  const ProParamvalue start[] = {intValue(5), doubleValue(1.5), boolValue(true)};
  const char16_t* names[] = {u"I", u"D", u"B"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ProParameterCreate(&item_, names[i], &start[i], &made), PRO_TK_NO_ERROR);
  }
  struct caseS {
    const char* name;
    const char* value;
    bool create;
    ProError status;
    bool changed;
  };
  const caseS cases[] = {
      {"I", "12.9", false, 0, true},                                   // truncated to 12
      {"D", "abc", false, 0, false},                                   // unparsable: unchanged
      {"B", "0", false, 0, false},                                     // a boolean is not written
      {"D", "-1000000015047466219876688855040.000", false, 0, false},  // the sentinel
      {"", "1", true, 0, false},                                       // no name
      {"M", "made", false, PRO_TK_NOT_EXIST, false},
      {"M", "made", true, 0, true},  // created as a text
  };
  for (const caseS& c : cases) {
    bool changed = !c.changed;
    EXPECT_EQ(SetParameterValueSafe(&item_, mzComStringC(c.name), mzComStringC(c.value), nullptr, c.create,
                                    changed),
              c.status)
        << c.name << " " << c.value;
    EXPECT_EQ(changed, c.changed) << c.name << " " << c.value;
  }
  EXPECT_EQ(valueOf(u"I").type, PRO_PARAM_INTEGER);
  EXPECT_EQ(valueOf(u"I").value.i_val, 12);
  // Still the start value, so neither the unparsable text nor the sentinel reached the parameter.
  EXPECT_EQ(valueOf(u"D").value.d_val, 1.5);
  EXPECT_EQ(valueOf(u"B").value.l_val, 1);
  EXPECT_EQ(valueOf(u"M").type, PRO_PARAM_STRING);
  EXPECT_EQ(proetest::narrow(valueOf(u"M").value.s_val), "made");
  // An injected write failure is the answer, with nothing changed.
  quilProeControl()->addRule("ProParameterValueSet", 0, PRO_TK_GENERAL_ERROR);
  bool changed = true;
  // 7.5 differs from the stored 1.5, so the call does attempt a write and meets the injected
  // failure; an equal value would have been left alone before that.
  EXPECT_EQ(SetParameterValueSafe(&item_, "D", "7.5", nullptr, false, changed), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(changed);
  EXPECT_EQ(valueOf(u"D").value.d_val, 1.5);
}

TEST_F(tkParameters, DesignationIsAddedRemovedOrLeftAndReadOnlyIsNotImplemented) {
  ProParameter parameter{};
  bool changed = false;
  ASSERT_EQ(SetOrCreateParameterValue(&item_, mzComStringC("P"), 1.0, &parameter, changed), 0);
  // Each step starts from the state the one before it left: a new parameter is not designated, so
  // the first step changes it, the second finds it done, the third takes the designation away and
  // the fourth finds nothing to remove.
  const struct {
    bool designate;
    bool changed;
  } steps[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& step : steps) {
    bool outChanged = !step.changed;
    EXPECT_EQ(SetParameterDesignationStatus(&parameter, step.designate, outChanged), PRO_TK_NO_ERROR);
    EXPECT_EQ(outChanged, step.changed);
    EXPECT_EQ(designated(u"P"), step.designate);
  }
  bool readOnlyChanged = true;
  // Starts at -1, so the 0 expected below has to come from the call. Success is reported although
  // nothing was changed, and only the log tells the difference.
  ProError status = -1;
  const std::string log =
      logText([&] { status = SetParameterReadOnlyStatus(&parameter, true, readOnlyChanged); });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(readOnlyChanged);
  EXPECT_NE(log.find("Functionality currently not implemented!"), std::string::npos) << log;
}

TEST_F(tkParameters, TheModificationProbeLeavesEveryTypeAsItWas) {
  const ProParamvalue values[] = {doubleValue(2.5), intValue(-7), boolValue(false), textValue(u"steel")};
  const char16_t* names[] = {u"PD", u"PI", u"PB", u"PT"};
  ProParameter made{};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(ProParameterCreate(&item_, names[i], &values[i], &made), PRO_TK_NO_ERROR);
    bool result = false;
    EXPECT_EQ(CanParameterBeModified(model_, names[i], result), PRO_TK_NO_ERROR);
    EXPECT_TRUE(result) << i;
    const ProParamvalue after = valueOf(names[i]);
    EXPECT_EQ(after.type, values[i].type) << i;
    // Compares the whole union byte by byte, so a double has to come back bit for bit and a text
    // with everything stored behind its end.
    EXPECT_EQ(std::memcmp(&after.value, &values[i].value, sizeof after.value), 0) << i;
  }
  // The probe wrote a value of the parameter's own type: the text got one character more.
  EXPECT_NE(journal().find("\\\"PT\\\", 51 \\\"steelX\\\")"), std::string::npos) << journal();
  // Starts true, so the false below has to be written by the call. A missing parameter is not an
  // error for the probe: the status is good and the answer is no.
  bool result = true;
  EXPECT_EQ(CanParameterBeModified(model_, mzComStringC("NONE"), result), PRO_TK_NO_ERROR);
  EXPECT_FALSE(result);
  // A failing reset leaves the probe's value: still of the parameter's type, a text one longer.
  quilProeControl()->addRule("ProParameterValueReset", 0, PRO_TK_GENERAL_ERROR);
  // The rule's count of 0 makes it hold for every reset, so the probe of PI further down fails in
  // the same way.
  EXPECT_EQ(CanParameterBeModified(model_, u"PT", result), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(result);
  EXPECT_EQ(valueOf(u"PT").type, PRO_PARAM_STRING);
  EXPECT_EQ(proetest::narrow(valueOf(u"PT").value.s_val), "steelX");
  EXPECT_EQ(CanParameterBeModified(model_, u"PI", result), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(valueOf(u"PI").type, PRO_PARAM_INTEGER);
  // The probe adds one to an integer: -7 became -6 and stayed so, because the reset was refused.
  EXPECT_EQ(valueOf(u"PI").value.i_val, -6);
}

// --- Queries ---

TEST_F(tkParameters, QueriesOfMissingBooleanIntegerAndTextParameters) {
  ProParameter parameter{};
  ProParamvalue value{};
  ProParamvalueType type = 0;
  // Holds a recognisable text, so the checks after failing queries can tell that the output was
  // not touched.
  mzComStringC text("unchanged");
  ProError status = 0;
  const std::string log =
      logText([&] { status = GetParameter(&item_, mzComStringC("MISSING"), &parameter); });
  // The query answers PRO_TK_NOT_EXIST, while ProParameterInit itself reports a missing parameter
  // as PRO_TK_E_NOT_FOUND. Callers of the two have to test for different codes.
  EXPECT_EQ(status, PRO_TK_NOT_EXIST);
  EXPECT_EQ(log.find(flushLine), std::string::npos) << log;
  EXPECT_EQ(GetParameterValue(&item_, u"MISSING", &value), PRO_TK_NOT_EXIST);
  EXPECT_EQ(GetParameterValueType(&item_, mzComStringC("MISSING"), type), PRO_TK_NOT_EXIST);
  EXPECT_EQ(GetParameterValueAsString(&item_, u"MISSING", text), PRO_TK_NOT_EXIST);
  EXPECT_EQ(text, mzComStringC("unchanged"));

  ProParameter made{};
  const ProParamvalue flag = boolValue(true), minus = intValue(-7), label = textValue(u"M 8 x 1.25"),
                      real = doubleValue(1.0 / 3.0);
  ASSERT_EQ(ProParameterCreate(&item_, u"FLAG", &flag, &made), 0);
  ASSERT_EQ(ProParameterCreate(&item_, u"MINUS", &minus, &made), 0);
  ASSERT_EQ(ProParameterCreate(&item_, u"LABEL", &label, &made), 0);
  ASSERT_EQ(ProParameterCreate(&item_, u"REAL", &real, &made), 0);
  // A boolean has no text form here: the query returns -9 and leaves the output alone, although
  // the type query below works for the same parameter.
  EXPECT_EQ(GetParameterValueAsString(&item_, u"FLAG", text), -9);
  EXPECT_EQ(text, mzComStringC("unchanged"));
  EXPECT_EQ(GetParameterValueType(&item_, u"FLAG", type), 0);
  EXPECT_EQ(type, PRO_PARAM_BOOLEAN);
  EXPECT_EQ(GetParameterValueAsString(&item_, mzComStringC("MINUS"), text), 0);
  EXPECT_EQ(text, mzComStringC("-7"));
  EXPECT_EQ(GetParameterValueAsString(&item_, u"LABEL", text), 0);
  EXPECT_EQ(text, mzComStringC("M 8 x 1.25"));
  EXPECT_EQ(GetParameterValueAsString(&item_, u"REAL", text), 0);
  // One third is given with nine digits after the point.
  EXPECT_EQ(text, mzComStringC("0.333333333"));

  blockListT<mzComStringC> names;
  // An entry that is there beforehand shows that the names are appended to the list and do not
  // replace it.
  ASSERT_TRUE(names.add(mzComStringC("HELD")));
  EXPECT_EQ(GetAllParameterNames(&item_, names), PRO_TK_NO_ERROR);
  std::vector<std::string> listed;
  for (uint32_t i = 0; i < names.count(); ++i) listed.push_back(names[i].toLatin1());
  // The names come in the order of creation. The exact list also requires that the template part
  // brings no parameters of its own.
  EXPECT_EQ(listed, (std::vector<std::string>{"HELD", "FLAG", "MINUS", "LABEL", "REAL"}));
  // An item without parameters: the visit's answer, nothing appended.
  ProFeature csys{};
  ASSERT_EQ(ProFeatureInit(model_, 1, &csys), PRO_TK_NO_ERROR);
  EXPECT_EQ(GetAllParameterNames(&csys, names), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(names.count(), 5u);
}

// --- Attributes ---

TEST_F(tkParameters, AttributesBecomeTypedParametersByTheirKeywords) {
  const metaObjectC list = fixture("attributes.psx");
  ASSERT_TRUE(list.isValidObj());
  int32_t changes = -1;
  EXPECT_EQ(AddParameters(model_, mExtAttrListC(list.getThis(), false), changes), PRO_TK_NO_ERROR);
  // The answer is 1 although several parameters were created, so it says whether something changed
  // and not how many did.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(valueOf(u"COUNT").type, PRO_PARAM_INTEGER);
  EXPECT_EQ(valueOf(u"COUNT").value.i_val, 42);
  EXPECT_TRUE(designated(u"COUNT"));
  EXPECT_EQ(valueOf(u"FLAG_OFF").value.l_val, 0);
  EXPECT_EQ(valueOf(u"FLAG_ON").value.l_val, 1);
  EXPECT_EQ(valueOf(u"CAPITAL").type, PRO_PARAM_BOOLEAN);
  EXPECT_EQ(valueOf(u"CAPITAL").value.l_val, 0);
  EXPECT_EQ(valueOf(u"BOTH").type, PRO_PARAM_INTEGER);
  EXPECT_EQ(valueOf(u"BOTH").value.i_val, 7);
  EXPECT_EQ(valueOf(u"PLAIN").type, PRO_PARAM_DOUBLE);
  EXPECT_EQ(valueOf(u"RATIO").value.d_val, 1.25);
  ProParameter none{};
  // Attributes that are passed over leave no parameter under their names, and the call as a whole
  // still succeeds.
  for (const char16_t* skipped : {u"diameter.type", u"x.CUSTOM", u"ODD"})
    EXPECT_EQ(ProParameterInit(&item_, skipped, &none), PRO_TK_E_NOT_FOUND) << proetest::narrow(skipped);
  EXPECT_TRUE(savedAs(model_, "../parameters/attributes.prt.expected"));
  // A second identical run changes nothing.
  EXPECT_EQ(AddParameters(model_, mExtAttrListC(list.getThis(), false), changes), PRO_TK_NO_ERROR);
  // The values are already stored with the same types, so the change rule finds nothing to write
  // and the output goes back from 1 to 0.
  EXPECT_EQ(changes, 0);
}

TEST_F(tkParameters, AnAttributeOfNoKnownKindIsSkippedWithoutAParameterCall) {
  const metaObjectC list = fixture("attributes.psx");
  bool found = false;
  // The index is tied to the order in attributes.psx: item 10 has to stay the attribute of no
  // known kind.
  const mExtAttrBaseC odd = mExtAttrListC(list.getThis(), false).getItem(10, found);
  ASSERT_TRUE(found);
  bool changed = false;
  // Taken before the call, so that an equal count afterwards proves the attribute was turned down
  // before any parameter function was reached.
  const int before = occurrences("ProParameter");
  EXPECT_EQ(AddParameter(&item_, odd, changed), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(occurrences("ProParameter"), before);
  EXPECT_FALSE(changed);
  // A failing attribute (the first creation refused) is passed over; the others are written.
  quilProeControl()->addRule("ProParameterCreate", 1, PRO_TK_GENERAL_ERROR);
  int32_t changes = -1;
  EXPECT_EQ(AddParameters(model_, mExtAttrListC(list.getThis(), false), changes), PRO_TK_NO_ERROR);
  EXPECT_EQ(changes, 1);
  ProParameter none{};
  // COUNT is the creation that was refused. The failure shows neither in the status nor in the
  // change flag, only in the missing parameter.
  EXPECT_EQ(ProParameterInit(&item_, u"COUNT", &none), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(valueOf(u"MATERIAL").type, PRO_PARAM_STRING);
}

// --- External data ---

TEST_F(tkParameters, ExternalValuesReadBackEqualAfterTheSessionWasEmptied) {
  const metaObjectC negative = fixture("negative.psx");
  ASSERT_TRUE(negative.isValidObj());
  matrixC4x4<double> transform = matrixC4x4<double>::identity();
  // Two values off the identity, so a matrix that was merely reset could not pass. Both are exact
  // in binary, which suits the bytewise comparison after reading.
  transform.m[12] = 10.5;
  transform.m[13] = -2.25;
  EXPECT_EQ(AddExternalParameter(model_, "QUIL", "GENERAL", mzComStringC("ident 12")), 0);
  // The class exists now: its registration answers -2 and the slot is still written.
  EXPECT_EQ(AddExternalParameter(model_, "QUIL", "NEGATIVE_0", m3dPartC(negative.getThis(), false)), 0);
  EXPECT_EQ(AddExternalParameter(model_, "QUIL", "TRANSFORM_0", transform), 0);
  // An existing slot is refused.
  EXPECT_EQ(AddExternalParameter(model_, "QUIL", "GENERAL", mzComStringC("again")), PRO_TK_GENERAL_ERROR);
  // From here on the values can only come from the saved file, not from anything the session still
  // held.
  reopen();

  mzComStringC text;
  EXPECT_EQ(ReadExternalParameter(model_, "QUIL", "GENERAL", text), 0);
  EXPECT_EQ(text, mzComStringC("ident 12"));
  matrixC4x4<double> read;
  EXPECT_EQ(ReadExternalParameter(model_, "QUIL", "TRANSFORM_0", read), 0);
  EXPECT_EQ(std::memcmp(read.m, transform.m, sizeof read.m), 0);
  m3dDocumentC document;
  EXPECT_EQ(ReadExternalParameter(model_, "QUIL", "NEGATIVE_0", document), 0);
  ASSERT_TRUE(document.isValidClass("PART"));
  const std::string written = root_ + "negative.psx";
  ASSERT_EQ(document.saveToFile(mzComStringC::fromLocal8Bit(written.c_str()), 1, 1), 1);
  EXPECT_TRUE(proetest::sameTrees(written, testData + "parameters/negative.psx"));
  // Every slot read hands out memory that has to be released, so the journal must show as many
  // frees as reads.
  EXPECT_EQ(occurrences("ProExtdataSlotRead("), occurrences("ProExtdataFree("));
}

TEST_F(tkParameters, ExternalListsStopAtTheirFirstFailureAndMissingKeysLeaveTheOutput) {
  const metaObjectC list = fixture("external-list.psx");
  // The list's status is that of the failing entry. FIRST, written before it, stays in the model;
  // THIRD is never written, as the reads below show.
  EXPECT_EQ(AddExternalParameterList(model_, mExtAttrListC(list.getThis(), false)), PRO_TK_GENERAL_ERROR);
  mzComStringC text("unchanged");
  EXPECT_EQ(ReadExternalParameter(model_, "HIDDEN", "FIRST", text), 0);
  EXPECT_EQ(text, mzComStringC("one"));
  text = mzComStringC("unchanged");
  EXPECT_EQ(ReadExternalParameter(model_, "HIDDEN", "THIRD", text), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(text, mzComStringC("unchanged"));
  // The identity serves as the known content that a failed read has to leave as it is.
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  EXPECT_EQ(ReadExternalParameter(model_, "NOCLASS", "NOKEY", matrix), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(std::memcmp(matrix.m, matrixC4x4<double>::identity().m, sizeof matrix.m), 0);
  // A refused registration (not -2) writes nothing.
  quilProeControl()->addRule("ProExtdataClassRegister", 0, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(AddExternalParameter(model_, "OTHER", "KEY", mzComStringC("x")), PRO_TK_GENERAL_ERROR);
}

TEST_F(tkParameters, ShortAndUnterminatedSlotsAreReadWithinTheirSize) {
  ProExtdataClass proClass{};
  // The slots are made with direct toolkit calls, because AddExternalParameter() would not write
  // contents this short or without a final zero.
  ASSERT_EQ(ProExtdataClassRegister(model_, u"RAW", &proClass), 0);
  ProExtdataSlot shortSlot{}, openSlot{};
  ASSERT_EQ(ProExtdataSlotCreate(&proClass, u"SHORT", &shortSlot), 0);
  ASSERT_EQ(ProExtdataSlotCreate(&proClass, u"OPEN", &openSlot), 0);
  // No zero anywhere; the first five read as a text that holds no tree.
  const char bytes[10] = {'a', 'b', '(', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  // Ten bytes are far fewer than the 128 of sixteen doubles, so the matrix read has to refuse the
  // slot and not copy past its end.
  ASSERT_EQ(ProExtdataSlotWrite(&shortSlot, KEY_BY_NAME, PRO_STREAM_TYPE, 10, bytes), 0);
  ASSERT_EQ(ProExtdataSlotWrite(&openSlot, KEY_BY_NAME, PRO_STREAM_TYPE, 5, bytes), 0);
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  EXPECT_EQ(ReadExternalParameter(model_, "RAW", "SHORT", matrix), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(std::memcmp(matrix.m, matrixC4x4<double>::identity().m, sizeof matrix.m), 0);
  mzComStringC text;
  EXPECT_EQ(ReadExternalParameter(model_, "RAW", "OPEN", text), 0);
  // Exactly the five stored bytes: the length comes from the slot's size, as there is no zero to
  // end the text.
  EXPECT_EQ(text, mzComStringC("ab(de"));
  m3dDocumentC document;
  EXPECT_EQ(ReadExternalParameter(model_, "RAW", "OPEN", document), PRO_TK_GENERAL_ERROR);
  EXPECT_FALSE(document.isValidObj());
  // Three reads and three frees: the memory is released also where the contents were then
  // rejected, as for the matrix and the document.
  EXPECT_EQ(occurrences("ProExtdataSlotRead("), 3);
  EXPECT_EQ(occurrences("ProExtdataFree("), 3);
}

}  // namespace
