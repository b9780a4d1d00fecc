// The core's early-bound path on a toy interface: a method reached through its function-table
// slot runs the member keyed (interface, slot) with the same checks, rules and journal as a call
// through IDispatch, and its journal entry names the interface and the slot.
#include <gtest/gtest.h>

#include "cad/automation/autoEarly.h"
#include "toyStandin.h"

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoKindE;
using cadauto::autoMemberS;

// Checks that a method called through its function table reaches the same member as a call by
// dispatch id. IToyGauge fixes the slot numbers by the order of its virtual methods, toyGaugeViewC
// passes each call on with its number, and gaugeClass keys its members to the same interface and
// number. The view is attached when the object is created, and QueryInterface then hands it out.
// The numbers 8 and 9 must agree in all these places, so a method added or moved means changing
// them together.
struct IToyGauge : IDispatch {
  static constexpr IID iid{0x1D6E0A21, 0x5E3C, 0x4B0A, {0x9A, 0x11, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01}};
  // IUnknown takes slots 0 to 2 and IDispatch 3 to 6, so this method fills slot 7. Without it
  // Scaled would move to 7 and no longer match its key.
  virtual HRESULT unnamed7() { return E_NOTIMPL; }
  virtual HRESULT Scaled(double factor, LONG* steps, double* result) = 0;  // 8
  virtual HRESULT Self(IToyGauge** self) = 0;                              // 9
};

class toyGaugeViewC final : public cadauto::autoViewC<IToyGauge> {
 public:
  using autoViewC::autoViewC;
  HRESULT Scaled(double factor, LONG* steps, double* result) override {
    // The place for the result comes first here although the signature has it last; the arguments
    // follow in the member's order, factor as 0 and steps as 1.
    return slot(8, result, factor, steps);
  }
  HRESULT Self(IToyGauge** self) override { return slot(9, self); }
};

// Makes a method member tied to a slot of IToyGauge, with all its arguments required.
autoMemberS keyed(DISPID id, std::u16string name, int32_t slot, std::vector<VARTYPE> arguments,
                  cadauto::autoHandlerT handler) {
  // Counted before the vector is moved into the member, since its size cannot be relied on
  // afterwards.
  const size_t required = arguments.size();
  autoMemberS member{id,       std::move(name),   autoKindE::method, std::move(arguments),
                     required, std::move(handler)};
  member.slot = autoMemberS::slotS{IToyGauge::iid, slot};
  return member;
}

const autoClassS& gaugeClass() {
  static const autoClassS cls{
      .name = "ToyGauge",
      .interfaces = {IToyGauge::iid},
      .members = cadauto::members(keyed(1, u"Scaled", 8, {VT_R8, VT_BYREF | VT_I4},
                                        [](autoCallC& call) {
                                          // Argument 1 is the by-reference steps.
                                          call.setOut(1, _variant_t(7L));
                                          call.setResult(_variant_t(call.argument(0).dblVal * 2));
                                          return S_OK;
                                        }),
                                  keyed(2, u"Self", 9, {},
                                        [](autoCallC& call) {
                                          // Answers the object itself; a caller by slot receives
                                          // it as its IToyGauge view.
                                          call.setResult(&call.object());
                                          return S_OK;
                                        })),
      .onCreate = [](cadauto::autoObjectC& gauge) { cadauto::attachView<toyGaugeViewC>(gauge); },
  };
  return cls;
}

TEST(autoEarly, SlotCallsRunTheKeyedMembersWithRulesAndAreJournaledWithInterfaceAndSlot) {
  auto control = toy::newControl();
  cadauto::autoRefC gauge = cadauto::autoObjectC::create(control, gaugeClass(), "gauge");
  ASSERT_TRUE(gauge);
  IToyGauge* early = nullptr;
  ASSERT_EQ(gauge->dispatch()->QueryInterface(IToyGauge::iid, reinterpret_cast<void**>(&early)), S_OK);
  // Each rule counts the calls of its own member: the second Scaled fails, and the first Self
  // answers null.
  control->addRule({"ToyGauge", u"Scaled", 2, cadauto::autoRuleS::fail, E_FAIL});
  control->addRule({"ToyGauge", u"Self", 1, cadauto::autoRuleS::nullResult});

  LONG steps = 0;
  double result = 0;
  EXPECT_EQ(early->Scaled(1.5, &steps, &result), S_OK);
  EXPECT_EQ(result, 3.0);
  EXPECT_EQ(steps, 7) << "the by-reference argument is written through";
  // Neither -1 here nor the non-null start of self below can be mistaken for the expected answer,
  // so 0.0 and null prove that the call wrote them.
  result = -1;
  EXPECT_EQ(early->Scaled(2.0, &steps, &result), E_FAIL);
  EXPECT_EQ(result, 0.0) << "a failed call leaves the out value empty";
  IToyGauge* self = early;
  EXPECT_EQ(early->Self(&self), S_OK);
  EXPECT_EQ(self, nullptr) << "the null result is a null out object";
  // The second Self is past its rule and answers a real object, whose reference the caller must
  // release.
  ASSERT_EQ(early->Self(&self), S_OK);
  EXPECT_EQ(self, early) << "the object answers its view";
  self->Release();
  // A slot without a member, and the raw entry of a keyed slot.
  EXPECT_EQ(early->unnamed7(), E_NOTIMPL);
  EXPECT_EQ(cadauto::probeSlot(early, 9, &IToyGauge::Self), S_OK);
  // Through IDispatch the same member is journaled without interface and slot.
  const toy::callOutcomeS byId = toy::call(gauge->dispatch(), nullptr, 2, DISPATCH_METHOD, {}, false);
  EXPECT_EQ(byId.status, S_OK);
  early->Release();

  // Taken after the last call, and released here like the tree read from the fixture.
  metaTreePtrT journal = control->journalCopy();
  ASSERT_NE(journal, nullptr);
  IMetaTreeApi& store = *control->store();
  metaTreePtrT expected = nullptr;
  ASSERT_EQ(store.readFile(toy::fixture("early.journal").c_str(), &expected), 0u);
  int32_t equal = 0;
  std::string written;
  (void)store.writeString(journal, &written, 1, 1);
  EXPECT_TRUE(store.compareTrees(journal, expected, 1, &equal) == 0 && equal) << written;
  (void)store.releaseNode(journal);
  (void)store.releaseNode(expected);
}

TEST(autoEarly, TheSlotTableCheckNamesATwiceUsedSlotAMissingMethodAndASlotOfIDispatch) {
  const IID a = IToyGauge::iid, b = toy::IID_ToyPart;
  struct caseS {
    std::vector<cadauto::slotRowS> rows;
    std::string problem;
  };
  // An empty problem means the table is in order. Slot 8 may occur under both A and B, because a
  // slot has to be unique only within its interface. An empty and a null method name are reported
  // alike, and 6 is the last slot of IDispatch.
  for (const caseS& c : {caseS{{{a, "A", 8, u"m"}, {b, "B", 8, u"m"}, {a, "A", 9, u"n", true}}, ""},
                         caseS{{{a, "A", 8, u"m"}, {a, "A", 8, u"n"}}, "A slot 8: the slot twice"},
                         caseS{{{a, "A", 8, u""}}, "A slot 8: no method"},
                         caseS{{{a, "A", 8, nullptr}}, "A slot 8: no method"},
                         caseS{{{a, "A", 6, u"m"}}, "A slot 6: a slot of IUnknown or IDispatch"}})
    EXPECT_EQ(cadauto::checkSlotTable(c.rows), c.problem);
}

}  // namespace
