// Failures that carry error information: a failure rule with a description and a source, and a
// member whose handler fails with them, reach a caller through IDispatch as DISP_E_EXCEPTION with
// the status and the texts in its exception record; a caller without a record, and a failure
// without texts, get the status itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoObject.h"
#include "toyStandin.h"

namespace {

using cadauto::autoObjectC;
using cadauto::autoRefC;
using cadauto::autoRuleS;

// Calls on toy objects go through invoke(), which packs the arguments for IDispatch::Invoke and
// leaves the status and the exception record in an outcomeS for the test to compare. The failures
// come from two places: rules put on a control, either built in code or read from control text,
// and the handler of a class made here whose one member refuses its call. The rule tests create a
// control first, give it its rules and then call, because the call is what meets the rule. Reading
// the texts back goes through textOf(), and the outcomeS frees them when it goes out of scope.
constexpr DISPID idOpen = 40;

// A class with one member, Open(name), that refuses every name with its own error information.
const cadauto::autoClassS& refusingClass() {
  // Built once by the lambda on first use and kept as a static, so the reference handed out stays
  // valid for objects created from it until the program ends.
  static const cadauto::autoClassS cls = [] {
    cadauto::autoClassS c;
    c.name = "ToyFiles";
    // The number after the type list is the count of required arguments: Open takes one text and
    // needs it, so a call without arguments is turned away before this handler. fail() gives the
    // handler its return value, so the texts and the status travel in one step.
    c.add({idOpen, u"Open", cadauto::autoKindE::method, {VT_BSTR}, 1, [](cadauto::autoCallC& call) {
             return call.fail(E_INVALIDARG, u"The file cannot be found.", u"ToyFiles");
           }});
    return c;
  }();
  return cls;
}

// Owns the strings of the record, since under the IDispatch convention the caller of Invoke frees
// them. SysFreeString accepts null, so a record nobody filled is destroyed without a check. It is
// filled in place through a reference because a copy would hold the same strings and free them a
// second time. The status starts as E_UNEXPECTED so that a call that was not made can't pass for a
// success.
struct outcomeS {
  HRESULT status = E_UNEXPECTED;
  EXCEPINFO record{};
  ~outcomeS() {
    SysFreeString(record.bstrDescription);
    SysFreeString(record.bstrSource);
    SysFreeString(record.bstrHelpFile);
  }
};

// One call by id with the arguments in declared order; withRecord: the caller passes an exception
// record.
void invoke(IDispatch* target, DISPID id, std::vector<_variant_t> arguments, bool withRecord, outcomeS& out) {
  // Invoke expects the last argument first: {1.0, 2.0} is passed as 2.0, 1.0. The VARIANTs here
  // are plain copies that share their strings with `arguments`, which keeps ownership, so nothing
  // in this vector may be cleared.
  std::vector<VARIANT> reversed;
  for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
    reversed.push_back(static_cast<const VARIANT&>(*it));
  // No named arguments are passed, which suits method calls; a property put would need
  // DISPID_PROPERTYPUT named here. With no arguments the count is 0 and the data pointer isn't
  // read.
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  _variant_t result;
  UINT argumentError = 0;
  // With a null record pointer the core has nowhere to put the texts, and out.record keeps the
  // zeros it was initialised with. That is why the tests can compare the record in both cases.
  out.status = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &result,
                              withRecord ? &out.record : nullptr, &argumentError);
}

// Takes the length from the BSTR itself, so a text with a null character inside is compared whole.
// A null BSTR reads as an empty text; where the difference matters the tests compare the pointer
// with nullptr instead.
std::u16string textOf(BSTR text) {
  return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

struct reportCaseS {
  const char* label;
  bool withRecord;
  HRESULT answer;
  // The record's status and texts (when the caller passed one).
  HRESULT scode;
  std::u16string description;
  std::u16string source;
};

}  // namespace

TEST(autoErrorInfo, ARuleWithTextsReportsThemToACallerWithARecord) {
  // One rule, two callers: with a record the status is DISP_E_EXCEPTION and E_FAIL moves into
  // scode; without one E_FAIL is the status and the record stays zero.
  const std::vector<reportCaseS> cases = {
      {"with a record", true, DISP_E_EXCEPTION, E_FAIL, u"Die Datei ist gesperrt.", u"Toy CAD"},
      {"without a record", false, E_FAIL, 0, u"", u""},
  };
  for (const reportCaseS& c : cases) {
    // A new control for each case keeps the journal down to the single call compared below and
    // leaves no rule over from the case before.
    auto control = toy::newControl();
    autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
    // The rule says "move" while the journal below writes the member as "Move", so the match must
    // ignore case.
    autoRuleS rule{"ToyPart", u"move", 0, autoRuleS::fail, E_FAIL};
    rule.description = u"Die Datei ist gesperrt.";
    rule.source = u"Toy CAD";
    control->addRule(rule);
    outcomeS out;
    invoke(made->dispatch(), toy::idMove, {1.0, 2.0}, c.withRecord, out);
    EXPECT_EQ(out.status, c.answer) << c.label;
    EXPECT_EQ(out.record.scode, c.scode) << c.label;
    EXPECT_EQ(textOf(out.record.bstrDescription), c.description) << c.label;
    EXPECT_EQ(textOf(out.record.bstrSource), c.source) << c.label;
    EXPECT_EQ(out.record.bstrHelpFile, nullptr) << c.label;
    // property() answers VT_EMPTY for a key that was not set, so this shows that the rule took the
    // place of the member's own work.
    EXPECT_EQ(made->property("Moves").vt, VT_EMPTY) << c.label << ": the handler did not run";

    // The journal keeps the failure's own status.
    metaTreePtrT journal = control->journalCopy();
    IMetaTreeApi& store = *control->store();
    metaTreePtrT expected = nullptr;
    // -2147467259 is E_FAIL (0x80004005) written as a signed decimal. The same tree is expected
    // for both cases, so the journal must not depend on whether the caller passed a record.
    ASSERT_EQ(
        store.parseString("JOURNAL( CALL( OBJECT(\"part1\") CLASS(\"ToyPart\") MEMBER(\"Move\") KIND(METHOD) "
                          "ARGS(1.0 2.0) STATUS(-2147467259) ) )",
                          &expected),
        0u);
    int32_t equal = 0;
    // compareTrees reports its own success and the outcome of the comparison separately, so both
    // are checked; 0 as the return value means that the comparison took place.
    EXPECT_EQ(store.compareTrees(journal, expected, 0, &equal), 0u);
    EXPECT_TRUE(equal) << c.label;
    (void)store.releaseNode(journal);
    (void)store.releaseNode(expected);
  }
}

TEST(autoErrorInfo, AFailureWithoutTextsAnswersItsStatusAndLeavesTheRecordAlone) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  // The rule is the same kind of failure as in the test above but has neither description nor
  // source. The caller does pass a record here, so the plain status comes from the lack of texts
  // and not from a missing record.
  control->addRule({"ToyPart", u"Move", 0, autoRuleS::fail, E_NOTIMPL});
  outcomeS out;
  invoke(made->dispatch(), toy::idMove, {1.0, 2.0}, true, out);
  EXPECT_EQ(out.status, E_NOTIMPL);
  EXPECT_EQ(out.record.scode, 0);
  EXPECT_EQ(out.record.bstrDescription, nullptr);
}

TEST(autoErrorInfo, AMemberThatFailsWithTextsReportsThem) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, refusingClass(), "files");
  outcomeS reported;
  invoke(made->dispatch(), idOpen, {_variant_t("a.prt")}, true, reported);
  EXPECT_EQ(reported.status, DISP_E_EXCEPTION);
  EXPECT_EQ(reported.record.scode, E_INVALIDARG);
  EXPECT_EQ(textOf(reported.record.bstrDescription), u"The file cannot be found.");
  EXPECT_EQ(textOf(reported.record.bstrSource), u"ToyFiles");
  // A second outcome rather than the first one again: `reported` still owns its strings, and its
  // texts would remain in the record.
  outcomeS plain;
  invoke(made->dispatch(), idOpen, {_variant_t("a.prt")}, false, plain);
  EXPECT_EQ(plain.status, E_INVALIDARG) << "no record: the status itself";
  // A call the core refuses before the member runs reports nothing.
  outcomeS refused;
  // Open requires one argument, so the empty list fails the count check. The null description
  // shows that the handler, which would have supplied a text, was not reached.
  invoke(made->dispatch(), idOpen, {}, true, refused);
  EXPECT_EQ(refused.status, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(refused.record.bstrDescription, nullptr);
}

TEST(autoErrorInfo, AControlFileRuleCarriesItsTextsWithFailOnly) {
  auto control = toy::newControl();
  IMetaTreeApi& store = *control->store();
  struct textCaseS {
    const char* text;
    const char* error;  // empty: read
  };
  // The cases share one control. The first leaves its rule there and the other two are refused, so
  // the call after the loop must meet the first rule's status and texts.
  const std::vector<textCaseS> cases = {
      {"RULE( CLASS(\"ToyPart\") MEMBER(\"Move\") EVERY FAIL(-2147467259) DESCRIPTION(\"gesperrt\") "
       "SOURCE(\"Toy CAD\") )",
       ""},
      {"RULE( CLASS(\"ToyPart\") MEMBER(\"Move\") EVERY SFALSE DESCRIPTION(\"gesperrt\") )",
       "RULE: DESCRIPTION and SOURCE go with FAIL only"},
      {"RULE( CLASS(\"ToyPart\") MEMBER(\"Move\") EVERY FAIL(-1) SOURCE(12) )",
       "RULE: SOURCE holds one text"},
  };
  for (const textCaseS& c : cases) {
    metaTreePtrT first = nullptr;
    ASSERT_EQ(store.parseString(c.text, &first), 0u) << c.text;
    std::string error;
    // An empty expected error stands for a successful read, so the answer has to be true exactly
    // when the case names no error.
    EXPECT_EQ(control->readControlTree(first, "/tmp", error), std::string(c.error).empty()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    (void)store.releaseNode(first);
  }
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  outcomeS out;
  invoke(made->dispatch(), toy::idMove, {1.0, 2.0}, true, out);
  EXPECT_EQ(out.status, DISP_E_EXCEPTION);
  EXPECT_EQ(out.record.scode, E_FAIL);
  EXPECT_EQ(textOf(out.record.bstrDescription), u"gesperrt");
  EXPECT_EQ(textOf(out.record.bstrSource), u"Toy CAD");
}
