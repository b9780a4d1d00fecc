// Late-bound calls of dispatchInvokerC against automation objects of the Windows stand-in.

#include "QuilCadWin/dispatchInvoker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "QuilCadWin/messageFilter.h"
#include "cad/automation/automationObject.h"
#include "cadWinTestSupport.h"

namespace {

using QuilCadWin::dispatchInvokerC;
using win32::automationObjectC;

// Distinct ids let the journal show which member a call reached.
constexpr DISPID nameId = 3;
constexpr DISPID scaleId = 8;
constexpr DISPID brokenId = 11;

// A part with a property "Name", a method "Scale"(value, factor) and a method "Broken" that throws
// inside Invoke.
class dispatchInvokerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    part_ = automationObjectC::create();
    part_->addProperty(u"Name", nameId, _variant_t("bolt"));
    // The arguments arrive in the callee's order, index 0 being the value and index 1 the factor,
    // although a caller fills the invoker's list from the last argument.
    part_->addMember(u"Scale", scaleId, DISPATCH_METHOD, [](automationObjectC::callS& call) -> HRESULT {
      if (call.arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
      const double value = _variant_t(*call.arguments[0]);
      const double factor = _variant_t(*call.arguments[1]);
      // A caller that wants no value may pass no result, so it is tested before use.
      if (call.result) {
        // Frees what the result held before it is overwritten; Detach then moves the product in,
        // leaving the temporary nothing to free.
        VariantClear(call.result);
        *call.result = _variant_t(value * factor).Detach();
      }
      return S_OK;
    });
    part_->addMember(u"Broken", brokenId, DISPATCH_METHOD,
                     [](automationObjectC::callS&) -> HRESULT { throw std::runtime_error("server fault"); });
  }
  void TearDown() override {
    // The invokers are locals of the test body and gone by now, so a count above 1 means that a
    // call leaked a reference.
    EXPECT_EQ(part_->references(), 1) << "the invoker holds no reference";
    part_->Release();
  }
  automationObjectC* part_ = nullptr;
};

TEST_F(dispatchInvokerTest, PropertyGetPassesNoArgumentsAndLeavesTheValueInTheResult) {
  dispatchInvokerC invoker;
  // The property is registered as "Name"; finding it as "name" shows that the look-up ignores
  // case.
  EXPECT_EQ(invoker.invoke(part_, u"name", DISPATCH_PROPERTYGET), S_OK);
  ASSERT_EQ(invoker.result().vt, VT_BSTR);
  // The true makes a copy, so the string in the result keeps its single owner.
  EXPECT_EQ(_bstr_t(invoker.result().bstrVal, true).toUtf8(), "bolt");
  const auto journal = part_->journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].member, nameId);
  EXPECT_EQ(journal[0].flags, DISPATCH_PROPERTYGET);
  EXPECT_EQ(journal[0].argumentCount, 0u);
  EXPECT_TRUE(journal[0].namedArguments.empty());
  EXPECT_EQ(journal[0].locale, LOCALE_SYSTEM_DEFAULT) << "the call uses the system locale";
  ASSERT_EQ(part_->lookups().size(), 1u);
  EXPECT_EQ(part_->lookups()[0].second, LOCALE_USER_DEFAULT) << "the name look-up uses the user locale";
}

TEST_F(dispatchInvokerTest, PropertyPutPassesTheValueAsTheOneNamedArgument) {
  dispatchInvokerC invoker;
  invoker.addArgument(_variant_t("nut"));
  EXPECT_EQ(invoker.invoke(part_, u"Name", DISPATCH_PROPERTYPUT), S_OK);
  EXPECT_EQ(static_cast<_bstr_t>(part_->propertyValue(nameId)).toUtf8(), "nut");
  const auto journal = part_->journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].argumentCount, 1u);
  // COM marks a put's value with DISPID_PROPERTYPUT, so the one argument and the one named
  // argument are the same value.
  EXPECT_EQ(journal[0].namedArguments, std::vector<DISPID>{DISPID_PROPERTYPUT});
  EXPECT_EQ(invoker.argumentCount(), 1u) << "the list is kept for the next call";
}

TEST_F(dispatchInvokerTest, MethodCallTakesTheListInComOrder) {
  dispatchInvokerC invoker;
  // Element 0 of the list is the last argument: Scale(10, 0.5).
  invoker.addArgument(_variant_t(0.5));
  // Added second, so it becomes the first parameter: 10 * 0.5 gives the 5.0 expected below.
  invoker.addArgument(_variant_t(10));
  EXPECT_EQ(invoker.invoke(part_, u"Scale", DISPATCH_METHOD), S_OK);
  EXPECT_EQ(invoker.result().vt, VT_R8);
  EXPECT_EQ(invoker.result().dblVal, 5.0);
  EXPECT_EQ(part_->journal()[0].argumentTexts, (std::vector<std::u16string>{u"10", u"0.5"}));
  invoker.clearArguments();
  // With the list emptied, Scale's own count check fails, and its code comes back from invoke
  // unchanged.
  EXPECT_EQ(invoker.invoke(part_, u"Scale", DISPATCH_METHOD), DISP_E_BADPARAMCOUNT);
}

TEST_F(dispatchInvokerTest, FailuresAnswerTheFailingCode) {
  dispatchInvokerC invoker;
  EXPECT_EQ(invoker.invoke(part_, u"Type", DISPATCH_PROPERTYGET), DISP_E_UNKNOWNNAME);
  EXPECT_TRUE(part_->journal().empty()) << "a failed look-up makes no call";
  // Here the look-up succeeds, since Scale exists; the call fails because it is registered as a
  // method and not as a property.
  EXPECT_EQ(invoker.invoke(part_, u"Scale", DISPATCH_PROPERTYGET), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoker.invoke(nullptr, u"Name", DISPATCH_PROPERTYGET), E_POINTER);
  // After three failures there is still no value to read, so callers must go by the returned code.
  EXPECT_EQ(invoker.result().vt, VT_EMPTY);
}

TEST_F(dispatchInvokerTest, AnExceptionInsideInvokeIsAFailureNotTheLookupsSuccess) {
  dispatchInvokerC invoker;
  // The name look-up has already answered S_OK when Invoke throws, so that status must be replaced
  // before invoke returns.
  const HRESULT answer = invoker.invoke(part_, u"Broken", DISPATCH_METHOD);
  EXPECT_EQ(answer, DISP_E_EXCEPTION);
  EXPECT_TRUE(FAILED(answer));
  int32_t value = 77;
  // Throws a plain int, so a handler for std::exception alone would let it escape.
  part_->addMember(u"Count", 12, DISPATCH_PROPERTYGET, [](automationObjectC::callS&) -> HRESULT { throw 1; });
  // The property readers answer 1 for a failed call and 0 for success, not the HRESULT.
  EXPECT_EQ(invoker.getPropertyInt(part_, u"Count", value), 1u);
  EXPECT_EQ(value, 77) << "the integer is left alone";
}

TEST_F(dispatchInvokerTest, TracesTheCallWithTheNameAndTheAnsweredCode) {
  logCaptureC log(true);
  dispatchInvokerC invoker;
  EXPECT_EQ(invoker.invoke(part_, u"Type", DISPATCH_PROPERTYGET), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(invoker.invoke(part_, u"Broken", DISPATCH_METHOD), DISP_E_EXCEPTION);
  // A failed look-up logs just the name; the extra "exception" entry belongs to the call that
  // threw.
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"Function Name:Type", "Function Name:Broken", "exception"}));
  // Each call leaves a level 0 entry with its signature and a level 1 entry with the answer as a
  // signed decimal: DISP_E_UNKNOWNNAME, 0x80020006, reads -2147352570, and DISP_E_EXCEPTION,
  // 0x80020009, reads -2147352567.
  EXPECT_EQ(log.traces(), (std::vector<std::string>{"0 invoke(obj,fncName,fncType)", "1 -2147352570",
                                                    "0 invoke(obj,fncName,fncType)", "1 -2147352567"}));
}

TEST_F(dispatchInvokerTest, PropertyReadsConvertTheResultOrThrowComError) {
  // Text with blanks around the digits, which must still convert to 12.
  part_->addProperty(u"Count", 20, _variant_t(" 12 "));
  part_->addProperty(u"Label", 21, _variant_t(2.5));
  part_->addProperty(u"Owner", 22, _variant_t(static_cast<IDispatch*>(part_)));
  dispatchInvokerC invoker;
  int32_t count = 0;
  EXPECT_EQ(invoker.getPropertyInt(part_, u"Count", count), 0u);
  EXPECT_EQ(count, 12);
  _bstr_t label;
  EXPECT_EQ(invoker.getPropertyString(part_, u"Label", label), 0u);
  EXPECT_EQ(label.toUtf8(), "2.5");
  // The failed read answers 1 and must not touch label, which keeps "2.5" from the read before.
  EXPECT_EQ(invoker.getPropertyString(part_, u"Missing", label), 1u);
  EXPECT_EQ(label.toUtf8(), "2.5");
  try {
    // The get itself succeeds and delivers an object; what fails is the conversion, and that is
    // thrown instead of being answered as 1.
    invoker.getPropertyInt(part_, u"Owner", count);
    FAIL() << "an object is no integer";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), DISP_E_TYPEMISMATCH);
  }
  // The conversion threw before anything was stored, so count keeps its earlier value.
  EXPECT_EQ(count, 12);
  // The stored object refers to the part itself: drop it so the part's count comes back to one.
  dispatchInvokerC put;
  put.addArgument(_variant_t());
  EXPECT_EQ(put.invoke(part_, u"Owner", DISPATCH_PROPERTYPUT), S_OK);
}

// A fake automation object with a property, a method of three parameters that answers its
// first, a member that raises, and scripted rejections, called through the invoker while the CAD
// link's message filter is installed.
struct invokeCaseS {
  const char* title;
  const char16_t* name;
  WORD kind;
  std::vector<_variant_t> list;  // the invoker's argument list, element 0 first
  // How many calls the part turns away, with rejectType as the reason, before it lets one through.
  int rejections;
  DWORD rejectType;
  HRESULT answer;
  // What reached the object (none when the name look-up failed).
  bool called;
  // The positional parameters in the callee's order, first parameter first (a put's value is the
  // named argument, not among them).
  std::vector<std::u16string> parameters;
  std::vector<DISPID> named;
  // What the message filter answered to each rejection, in order: 5000 to retry, (DWORD)-1 to
  // cancel. Empty when nothing was rejected.
  std::vector<DWORD> filterAnswers;
  // Not compared for puts and failed calls, whose rows leave it empty.
  const char* result;  // the result as text, for a successful call
};

TEST(dispatchInvokerTable, CallsReachTheObjectAsComPassesThem) {
  // The message filter can only be installed on a thread with COM, so this comes before the filter
  // is created.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const DWORD cancelled = static_cast<DWORD>(-1);
  // The rows run in order against one part, so they depend on each other: after the put, a later
  // get of "Name" must expect "nut" and no longer "bolt".
  const invokeCaseS cases[] = {
      {"a get without arguments passes none and no named argument",
       u"Name",
       DISPATCH_PROPERTYGET,
       {},
       0,
       0,
       S_OK,
       true,
       {},
       {},
       {},
       "bolt"},
      {"a put passes exactly one named argument, DISPID_PROPERTYPUT",
       u"Name",
       DISPATCH_PROPERTYPUT,
       {_variant_t("nut")},
       0,
       0,
       S_OK,
       true,
       {},
       {DISPID_PROPERTYPUT},
       {},
       ""},
      {"the list (a, b, c) is rgvarg (a, b, c): the callee's first parameter is c",
       u"First",
       DISPATCH_METHOD,
       {_variant_t("a"), _variant_t("b"), _variant_t("c")},
       0,
       0,
       S_OK,
       true,
       {u"c", u"b", u"a"},
       {},
       {},
       "c"},
      {"an unknown name answers the look-up's code",
       u"Missing",
       DISPATCH_METHOD,
       {},
       0,
       0,
       DISP_E_UNKNOWNNAME,
       false,
       {},
       {},
       {},
       ""},
      {"a raising Invoke answers DISP_E_EXCEPTION",
       u"Broken",
       DISPATCH_METHOD,
       {},
       0,
       0,
       DISP_E_EXCEPTION,
       true,
       {},
       {},
       {},
       ""},
      // the value the put above stored
      {"one 'retry later' is retried once, after the filter's 5000 ms",
       u"Name",
       DISPATCH_PROPERTYGET,
       {},
       1,
       SERVERCALL_RETRYLATER,
       S_OK,
       true,
       {},
       {},
       {5000},
       "nut"},
      {"a rejected call is cancelled",
       u"Name",
       DISPATCH_PROPERTYGET,
       {},
       1,
       SERVERCALL_REJECTED,
       RPC_E_CALL_REJECTED,
       true,
       {},
       {},
       {cancelled},
       ""},
  };
  automationObjectC* part = automationObjectC::create();
  part->addProperty(u"Name", 1, _variant_t("bolt"));
  // Answers its first parameter, which makes the order visible: for the list (a, b, c) the result
  // is "c".
  part->addMember(u"First", 2, DISPATCH_METHOD, [](automationObjectC::callS& call) -> HRESULT {
    if (call.arguments.size() != 3) return DISP_E_BADPARAMCOUNT;
    return VariantCopy(call.result, call.arguments[0]);
  });
  part->addMember(u"Broken", 3, DISPATCH_METHOD,
                  [](automationObjectC::callS&) -> HRESULT { throw std::runtime_error("server fault"); });
  {
    // The enclosing block ends the filter's life before CoUninitialize, while its destructor can
    // still restore the previous registration.
    QuilCadWin::IMessageFilterImpl filter;
    for (const invokeCaseS& c : cases) {
      SCOPED_TRACE(c.title);
      // The journal keeps growing over the rows, so each row is judged by what it adds.
      const size_t before = part->journal().size();
      // Set for each row, also to 0, so no rejection is carried over from the row before.
      part->rejectCalls(c.rejections, c.rejectType);
      dispatchInvokerC invoker;
      for (const _variant_t& value : c.list) invoker.addArgument(value);
      EXPECT_EQ(invoker.invoke(part, c.name, c.kind), c.answer);
      const auto journal = part->journal();
      // A retried call is still one entry: its rejection shows up in filterAnswers and not as a
      // second call.
      ASSERT_EQ(journal.size(), before + (c.called ? 1 : 0));
      // Without an entry of its own, back() would show the call of an earlier row.
      if (!c.called) continue;
      const auto& call = journal.back();
      // Counts a put's value too, while argumentTexts leaves it out: the put row has a count of 1
      // and no parameters.
      EXPECT_EQ(call.argumentCount, c.list.size());
      EXPECT_EQ(call.argumentTexts, c.parameters);
      EXPECT_EQ(call.namedArguments, c.named);
      EXPECT_EQ(call.filterAnswers, c.filterAnswers);
      if (c.answer == S_OK && c.kind != DISPATCH_PROPERTYPUT) {
        EXPECT_EQ(static_cast<_bstr_t>(_variant_t(invoker.result())).toUtf8(), c.result);
      }
    }
  }
  // The filter and the invokers are gone, so only the reference from create() may remain.
  EXPECT_EQ(part->references(), 1);
  part->Release();
  CoUninitialize();
}

}  // namespace
