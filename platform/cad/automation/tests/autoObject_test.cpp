// Objects of the automation core reached through IDispatch: the core's checks of counts, kinds
// and types before a handler runs, collections, identity, interfaces and the journal.
#include "cad/automation/autoObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoValue.h"
#include "toyStandin.h"

namespace {

using cadauto::autoObjectC;
using cadauto::autoRefC;

// Calls reach toy objects through their IDispatch pointer, by id or by name, and the tests compare
// the status, the argument index, the result and the journal the control keeps. The control comes
// first, objects are created on it, and a part brings its collection of planes as a child.
// Argument lists are written in declared order, while the error index counts from the other end,
// as Invoke's argument array does. Trees taken from the journal belong to the test that asked for
// them and are released there.
_variant_t text(const char* value) { return _variant_t(value); }

// A by-value array of two doubles.
_variant_t doubles() {
  // The type is set by hand and carries no VT_BYREF, which is what the case with a by-reference
  // parameter needs. The variant owns the array from here on and frees it with itself.
  _variant_t out;
  out.vt = VT_ARRAY | VT_R8;
  out.parray = SafeArrayCreateVector(VT_R8, 0, 2);
  return out;
}

::testing::AssertionResult sameTree(IMetaTreeApi& store, metaTreePtrT actual,
                                    const std::string& expectedFile) {
  metaTreePtrT expected = nullptr;
  // Returns before anything has been allocated, so there is nothing to release on this path.
  if (store.readFile(expectedFile.c_str(), &expected) != 0)
    return ::testing::AssertionFailure() << "cannot read " << expectedFile;
  int32_t equal = 0;
  // A comparison that fails to run counts as a difference, because `equal` alone would not tell
  // the two apart.
  const bool same = store.compareTrees(actual, expected, 1, &equal) == 0 && equal;
  // The actual tree is written out for the failure message. It stays the caller's to release; only
  // the expected one belongs to this function.
  std::string written;
  (void)store.writeString(actual, &written, 1, 1);
  (void)store.releaseNode(expected);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the tree differs from " << expectedFile << ":\n" << written;
}

// Which object of the toy part a case calls.
enum targetE { part, planes };

// One row of the table. The argument error is an index from the last argument: for Move(missing,
// 2.0) the bad argument is declared first and so has index 1, and for Move(1.0, "x") it is 0.
// namedPut set to false makes a property put without the named argument that marks the new value.
struct callCaseS {
  const char* label;
  targetE target;
  const char16_t* name;  // spelled in another case than declared, as callers may
  DISPID id;
  WORD flags;
  std::vector<_variant_t> arguments;
  HRESULT status;
  UINT argumentError = static_cast<UINT>(-1);  // -1: not set
  bool namedPut = true;
};

// The order of the rows matters. The two planes are added before the rows that count and look them
// up, so item 3 is past the end and "SIDE" finds the second one. The journal fixture also holds
// the calls in this order.
std::vector<callCaseS> callCases() {
  // Stands for an optional argument left out in the middle or at the end of a list. Passing it for
  // a required one is refused with DISP_E_PARAMNOTOPTIONAL and its index.
  const _variant_t missing = cadauto::missingValue();
  using namespace toy;
  return {
      {"a put", part, u"sCALE", idScale, DISPATCH_PROPERTYPUT, {2.5}, S_OK},
      {"a get", part, u"scale", idScale, DISPATCH_PROPERTYGET, {}, S_OK},
      {"a put of a text coerced to a double",
       part,
       u"Scale",
       idScale,
       DISPATCH_PROPERTYPUT,
       {text("4")},
       S_OK},
      {"a put of a text that is no number",
       part,
       u"Scale",
       idScale,
       DISPATCH_PROPERTYPUT,
       {text("wide")},
       DISP_E_TYPEMISMATCH,
       0},
      {"a put without the named argument",
       part,
       u"Scale",
       idScale,
       DISPATCH_PROPERTYPUT,
       {1.0},
       DISP_E_PARAMNOTOPTIONAL,
       0,
       false},
      {"two required, the optional left out", part, u"move", idMove, DISPATCH_METHOD, {1.0, 2.0}, S_OK},
      {"all three, integers coerced to doubles", part, u"MOVE", idMove, DISPATCH_METHOD, {1, 2, 3}, S_OK},
      {"the optional passed as missing", part, u"Move", idMove, DISPATCH_METHOD, {1.0, 2.0, missing}, S_OK},
      {"a method and a read together take the method",
       part,
       u"Move",
       idMove,
       DISPATCH_METHOD | DISPATCH_PROPERTYGET,
       {1.0, 2.0},
       S_OK},
      {"too few arguments", part, u"Move", idMove, DISPATCH_METHOD, {1.0}, DISP_E_BADPARAMCOUNT},
      {"too many arguments", part, u"Move", idMove, DISPATCH_METHOD, {1.0, 2.0, 3, 4}, DISP_E_BADPARAMCOUNT},
      {"a kind the member does not take",
       part,
       u"Move",
       idMove,
       DISPATCH_PROPERTYGET,
       {1.0, 2.0},
       DISP_E_MEMBERNOTFOUND},
      {"a required argument passed as missing",
       part,
       u"Move",
       idMove,
       DISPATCH_METHOD,
       {missing, 2.0},
       DISP_E_PARAMNOTOPTIONAL,
       1},
      {"the second argument of the wrong type",
       part,
       u"Move",
       idMove,
       DISPATCH_METHOD,
       {1.0, text("x")},
       DISP_E_TYPEMISMATCH,
       0},
      {"an array by value for a by-reference one",
       part,
       u"GetRange",
       idRange,
       DISPATCH_METHOD,
       {doubles()},
       DISP_E_TYPEMISMATCH,
       0},
      {"the planes", part, u"planes", idPlanes, DISPATCH_PROPERTYGET, {}, S_OK},
      {"a plane added with the optional left out",
       planes,
       u"add",
       idAdd,
       DISPATCH_METHOD,
       {text("front")},
       S_OK},
      {"a plane added with its offset", planes, u"ADD", idAdd, DISPATCH_METHOD, {text("side"), 5.0}, S_OK},
      {"the count", planes, u"count", idCount, DISPATCH_PROPERTYGET, {}, S_OK},
      {"item 0", planes, u"Item", idItem, DISPATCH_METHOD, {0}, DISP_E_BADINDEX},
      {"the item past the end", planes, u"Item", idItem, DISPATCH_METHOD, {3}, DISP_E_BADINDEX},
      {"item 1", planes, u"item", idItem, DISPATCH_METHOD, {1}, S_OK},
      {"an item by name in another case", planes, u"Item", idItem, DISPATCH_METHOD, {text("SIDE")}, S_OK},
      {"an item by a name none has",
       planes,
       u"Item",
       idItem,
       DISPATCH_METHOD,
       {text("top")},
       DISP_E_BADINDEX},
  };
}

// The cases run on a toy part of a control of its own; answers the control's journal.
metaTreePtrT runCases(bool byName) {
  // A control of its own for each run, so the journal holds this run's calls and nothing else.
  auto control = toy::newControl();
  IMetaTreeApi* store = control->store();
  EXPECT_NE(store, nullptr) << "the tree store is not loaded";
  // An ASSERT can't be used in a function that returns a value, so the missing store is reported
  // by the EXPECT above and the run ends here with null.
  if (!store) return nullptr;
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  for (const callCaseS& c : callCases()) {
    // Both targets belong to the one part, and the child is looked up again for each row. What an
    // earlier row changed is seen by the later ones.
    IDispatch* target = c.target == part ? made->dispatch() : made->child("planes")->dispatch();
    const toy::callOutcomeS outcome =
        toy::call(target, c.name, c.id, c.flags, c.arguments, byName, c.namedPut);
    const std::string how = std::string(c.label) + (byName ? " (by name)" : " (by id)");
    EXPECT_EQ(outcome.status, c.status) << how;
    // Rows that leave the index at -1 don't have it checked, so a success or a wrong count says
    // nothing about it.
    if (c.argumentError != static_cast<UINT>(-1)) {
      EXPECT_EQ(outcome.argumentError, c.argumentError) << how;
    }
  }
  // The by-reference array, filled: the journal shows what it holds after the call.
  toy::placeS range;
  // The declared parameter is a reference to an array of doubles, so the place has that type but
  // no array yet; the member creates it. The place has to stay alive through the call, since the
  // argument points into it.
  range.value.vt = VT_ARRAY | VT_R8;
  range.value.parray = nullptr;
  EXPECT_EQ(
      toy::call(made->dispatch(), u"getrange", toy::idRange, DISPATCH_METHOD, {range.reference()}, byName)
          .status,
      S_OK);
  // A copy, so it can still be compared after this control and its objects are gone. The caller
  // releases it.
  return control->journalCopy();
}

TEST(autoObjectC, CallsByIdAndByNameReachOneHandlerAndAreJournaledAlike) {
  metaTreePtrT byId = runCases(false);
  metaTreePtrT byName = runCases(true);
  ASSERT_NE(byId, nullptr);
  // The control made here is a temporary, so the reference is usable below only because the store
  // does not belong to that control.
  IMetaTreeApi& store = *toy::newControl()->store();
  // Both runs are held against the same file: whether a member was reached by id or by name must
  // leave no trace in the journal.
  EXPECT_TRUE(sameTree(store, byId, toy::fixture("calls.journal")));
  EXPECT_TRUE(sameTree(store, byName, toy::fixture("calls.journal")));
  (void)store.releaseNode(byId);
  (void)store.releaseNode(byName);
}

TEST(autoObjectC, AByReferenceArrayIsFilledAndAnotherReferenceTypeIsRefusedWithItsIndex) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  // The member fills the array from this value: 1.5 and its double 3.0 are expected below. A value
  // other than the default shows that the handler read the object it was called on.
  made->setProperty("Scale", _variant_t(1.5));

  toy::placeS range;
  range.value.vt = VT_ARRAY | VT_R8;
  range.value.parray = nullptr;
  toy::callOutcomeS outcome =
      toy::call(made->dispatch(), nullptr, toy::idRange, DISPATCH_METHOD, {range.reference()}, false);
  ASSERT_EQ(outcome.status, S_OK);
  ASSERT_NE(range.value.parray, nullptr) << "the member fills the caller's array";
  // Sized before the loop, because SafeArrayGetElement writes straight into its elements.
  std::vector<double> filled(2);
  for (LONG k = 0; k < 2; ++k) ASSERT_EQ(SafeArrayGetElement(range.value.parray, &k, &filled[k]), S_OK);
  EXPECT_EQ(filled, (std::vector<double>{1.5, 3.0}));
  EXPECT_EQ(outcome.result.vt, VT_BOOL);

  // A reference of another type than declared: the index names the argument in rgvarg.
  struct refusedS {
    const char* label;
    VARTYPE place;
  };
  // By-reference arguments are not converted, as the member writes back through them: even a
  // reference to a VARIANT is refused, and so is an array with another element type. The index is
  // 0 because the call has one argument.
  for (const refusedS& refused :
       {refusedS{"a reference to a VARIANT", VT_VARIANT}, refusedS{"a reference to a double", VT_R8},
        refusedS{"a reference to an array of integers", VT_ARRAY | VT_I4}}) {
    toy::placeS other;
    other.value.vt = refused.place;
    outcome = toy::call(made->dispatch(), nullptr, toy::idRange, DISPATCH_METHOD, {other.reference()}, false);
    EXPECT_EQ(outcome.status, DISP_E_TYPEMISMATCH) << refused.label;
    EXPECT_EQ(outcome.argumentError, 0u) << refused.label;
  }
}

TEST(autoObjectC, AByValueArgumentGivenByReferenceIsReadThroughIt) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  toy::placeS x;
  // Two steps are tested at once: the value is fetched through the reference and then converted
  // from a long to the double that Move declares. With 4 and 0.5 the result is 4.5.
  x.value.vt = VT_I4;
  x.value.lVal = 4;
  const toy::callOutcomeS outcome =
      toy::call(made->dispatch(), nullptr, toy::idMove, DISPATCH_METHOD, {x.reference(), 0.5}, false);
  ASSERT_EQ(outcome.status, S_OK);
  EXPECT_EQ(outcome.result.vt, VT_R8);
  EXPECT_EQ(outcome.result.dblVal, 4.5);
}

TEST(autoObjectC, AMemberOfExactArgumentsRefusesAnotherTypeWithItsIndex) {
  cadauto::autoClassS cls;
  cls.name = "ToyView";
  // The handler accepts whatever reaches it, so the refusals below can only come from the core's
  // check before it.
  cadauto::autoMemberS image{
      7, u"Image", cadauto::autoKindE::method, {VT_BSTR, VT_I4, VT_INT, VT_BOOL}, 4, [](cadauto::autoCallC&) {
        return S_OK;
      }};
  // Switches conversion off for this member. Without it the short and the long in the cases below
  // could be converted to the declared types, as the toy part does for Move.
  image.exact = true;
  cls.add(image);
  autoRefC view = autoObjectC::create(toy::newControl(), cls, "view1");
  _variant_t platformInt;
  // VT_INT and VT_I4 hold the same range but are different types, and an exact member tells them
  // apart. The type is set by hand to leave no doubt which one is sent.
  platformInt.vt = VT_INT;
  platformInt.intVal = 100;
  toy::placeS byReference;
  byReference.value.vt = VT_I4;
  byReference.value.lVal = 250;
  struct caseS {
    const char* label;
    std::vector<_variant_t> arguments;  // in declared order
    HRESULT status;
    UINT argumentError;
  };
  // With four arguments the index is 3 less the declared position counted from 0: the second
  // argument gives 2, the third 1 and the last 0. A long passed by reference is still accepted,
  // because the type it refers to is the declared one.
  for (const caseS& c : {
           caseS{"exactly the types", {text("a.bmp"), 250L, platformInt, true}, S_OK, static_cast<UINT>(-1)},
           caseS{"an I4 by reference",
                 {text("a.bmp"), byReference.reference(), platformInt, true},
                 S_OK,
                 static_cast<UINT>(-1)},
           caseS{"a short for the I4",
                 {text("a.bmp"), _variant_t(short{250}), platformInt, true},
                 DISP_E_TYPEMISMATCH,
                 2},
           caseS{"an I4 for the platform integer", {text("a.bmp"), 250L, 100L, true}, DISP_E_TYPEMISMATCH, 1},
           caseS{
               "an integer for the boolean", {text("a.bmp"), 250L, platformInt, 0L}, DISP_E_TYPEMISMATCH, 0},
       }) {
    const toy::callOutcomeS outcome =
        toy::call(view->dispatch(), nullptr, 7, DISPATCH_METHOD, c.arguments, false);
    EXPECT_EQ(outcome.status, c.status) << c.label;
    EXPECT_EQ(outcome.argumentError, c.argumentError) << c.label;
  }
}

TEST(autoObjectC, AHandlerSeesEachArgumentAsSentBesideItsCoercedValue) {
  cadauto::autoClassS recorder;
  recorder.name = "Recorder";
  // Take(integer, double, optional): "sent type:coerced type" of each argument.
  recorder.add(
      {1, u"Take", cadauto::autoKindE::method, {VT_I4, VT_R8, VT_VARIANT}, 2, [](cadauto::autoCallC& call) {
         std::string types;
         // Runs over all three declared parameters although the call below passes two, so the core
         // must supply a value for the optional one that was left out.
         for (size_t k = 0; k < 3; ++k)
           types += std::to_string(call.sent(k).vt) + ":" + std::to_string(call.argument(k).vt) + " ";
         call.setResult(_variant_t(types.c_str()));
         return S_OK;
       }});
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, recorder, "recorder1");
  toy::placeS y;
  y.value.vt = VT_R8;
  y.value.dblVal = 2.5;
  const toy::callOutcomeS outcome = toy::call(made->dispatch(), nullptr, 1, DISPATCH_METHOD,
                                              {_variant_t(static_cast<short>(4)), y.reference()}, false);
  ASSERT_EQ(outcome.status, S_OK);
  // The numbers are VARTYPE values: 2 is VT_I2 and 3 is VT_I4, 16389 is VT_BYREF (0x4000) plus
  // VT_R8 (5), and 10 is VT_ERROR, the type of a missing argument. sent() therefore keeps the
  // reference as it came, while argument() has the value behind it.
  EXPECT_EQ(_bstr_t(outcome.result).toUtf8(), "2:3 16389:5 10:10 ")
      << "a short as a long, a reference as its value, a left-out optional missing";
}

TEST(autoObjectC, QueryInterfaceAndTypeInformationAnswerTheDeclaredInterfacesOnly) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  IDispatch* dispatch = made->dispatch();
  struct interfaceS {
    const char* label;
    IID iid;
    HRESULT status;
  };
  for (const interfaceS& c :
       {interfaceS{"IUnknown", IID_IUnknown, S_OK}, interfaceS{"IDispatch", IID_IDispatch, S_OK},
        interfaceS{"the type interface", toy::IID_ToyPart, S_OK},
        interfaceS{"the second declared interface", toy::IID_ToyPartOld, S_OK},
        interfaceS{"an interface not declared", toy::IID_Unrelated, E_NOINTERFACE},
        interfaceS{"the class factory", IID_IClassFactory, E_NOINTERFACE}}) {
    // Starts as something other than null, so the check for a refused interface shows that
    // QueryInterface cleared it and did not just leave it alone.
    void* answered = reinterpret_cast<void*>(1);
    EXPECT_EQ(dispatch->QueryInterface(c.iid, &answered), c.status) << c.label;
    if (c.status == S_OK) {
      // The declared interfaces are all answered with the same pointer, so a client may compare
      // pointers to see whether it has the same object.
      EXPECT_EQ(answered, static_cast<void*>(dispatch)) << c.label << ": one object";
      // A successful QueryInterface adds a reference; without this the part would outlive the
      // test.
      static_cast<IUnknown*>(answered)->Release();
    } else {
      EXPECT_EQ(answered, nullptr) << c.label;
    }
  }

  UINT count = 0;
  ASSERT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  // The part declares two interfaces, and the type information is that of the first. The
  // attributes have to go back to the ITypeInfo before it is released.
  EXPECT_TRUE(IsEqualGUID(attributes->guid, toy::IID_ToyPart)) << "the first declared interface";
  info->ReleaseTypeAttr(attributes);
  info->Release();
  // With a count of 1 the only valid index is 0.
  EXPECT_EQ(dispatch->GetTypeInfo(1, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX);

  // A class without interfaces has no type information.
  IDispatch* planes = made->child("planes")->dispatch();
  ASSERT_EQ(planes->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  void* answered = nullptr;
  EXPECT_EQ(planes->QueryInterface(toy::IID_ToyPart, &answered), E_NOINTERFACE);
}

TEST(autoObjectC, TypeIsReadByNameFromTheBag) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  // The name is given in lower case and the id as 0, so the answer has to come from looking up the
  // name.
  toy::callOutcomeS outcome = toy::call(made->dispatch(), u"type", 0, DISPATCH_PROPERTYGET, {}, true);
  ASSERT_EQ(outcome.status, S_OK);
  EXPECT_EQ(outcome.result.vt, VT_I4);
  EXPECT_EQ(outcome.result.lVal, 7) << "the class's Type";
  // The value set on the object hides the one from its class; the class itself is not changed by
  // this.
  made->setProperty("Type", _variant_t(10));
  outcome = toy::call(made->dispatch(), u"Type", 0, DISPATCH_PROPERTYGET, {}, true);
  EXPECT_EQ(outcome.result.lVal, 10) << "a stand-in may set another";
}

TEST(autoObjectC, TheBagKeepsEachKeysLastValue) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  // Keys out of order, with prefixes of one another, an empty one and both cases, so that a lookup
  // depending on order, length or case would mix some of them up.
  const std::vector<std::string> keys = {"m", "b", "zz", "a", "Z", "ab", "", "mm"};
  for (size_t k = 0; k < keys.size(); ++k) made->setProperty(keys[k], _variant_t(static_cast<long>(k)));
  // Replaces the number stored under "ab" with a text, so the type of the value changes as well.
  // The loop below treats this key apart.
  made->setProperty("ab", _variant_t("again"));
  for (size_t k = 0; k < keys.size(); ++k) {
    ASSERT_TRUE(made->hasProperty(keys[k])) << keys[k];
    if (keys[k] == "ab")
      EXPECT_EQ(std::u16string(made->property(keys[k]).bstrVal), u"again");
    else
      EXPECT_EQ(made->property(keys[k]).lVal, static_cast<long>(k)) << keys[k];
  }
  // "a" is in the bag and "A" isn't: keys are told apart by case, unlike the names of members in a
  // call.
  EXPECT_FALSE(made->hasProperty("A"));
  EXPECT_FALSE(made->hasProperty("zzz"));
  EXPECT_EQ(made->property("zzz").vt, VT_EMPTY);
  EXPECT_EQ(made->property("Type").lVal, 7) << "beside the class's Type";
}

TEST(autoObjectC, AChildIsOnePointerForLifeAndOutlivesItsParentWhenHeld) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  IDispatch* part = made->dispatch();
  // The two outcomes keep their results, and with them the references a client would hold. Those
  // references are what keeps the collection alive when the part is let go further down.
  const toy::callOutcomeS first = toy::call(part, nullptr, toy::idPlanes, DISPATCH_PROPERTYGET, {}, false);
  const toy::callOutcomeS second = toy::call(part, nullptr, toy::idPlanes, DISPATCH_PROPERTYGET, {}, false);
  ASSERT_EQ(first.result.vt, VT_DISPATCH);
  EXPECT_EQ(first.result.pdispVal, second.result.pdispVal);
  EXPECT_EQ(first.result.pdispVal, made->child("planes")->dispatch());

  IDispatch* planes = first.result.pdispVal;
  (void)toy::call(planes, nullptr, toy::idAdd, DISPATCH_METHOD, {text("front")}, false);
  const toy::callOutcomeS one = toy::call(planes, nullptr, toy::idItem, DISPATCH_METHOD, {1}, false);
  const toy::callOutcomeS again = toy::call(planes, u"Item", 0, DISPATCH_METHOD, {text("front")}, true);
  ASSERT_EQ(one.result.vt, VT_DISPATCH);
  EXPECT_EQ(one.result.pdispVal, again.result.pdispVal) << "by index and by name: one object";

  // Finds the object behind a pointer that a client holds. Wrapping it in a reference keeps the
  // plane alive for the last call of this test.
  autoRefC plane(autoObjectC::fromDispatch(control, one.result.pdispVal));
  ASSERT_TRUE(plane);
  // The name is built from the parent's name, the child's name and the item's position counted
  // from 1.
  EXPECT_EQ(plane->name(), "part1.planes.1");
  EXPECT_EQ(plane->parent(), made->child("planes"));
  // Taken before the part is released, because afterwards there is no way to ask the part for it.
  autoObjectC* planesObject = made->child("planes");
  made = autoRefC();
  // The client's references keep the collection; the part is gone.
  EXPECT_EQ(planesObject->parent(), nullptr);
  const toy::callOutcomeS name = toy::call(plane->dispatch(), u"Name", 0, DISPATCH_PROPERTYGET, {}, true);
  EXPECT_EQ(name.status, S_OK) << "a held object still answers";
}

// The item after an item in its collection, also after an earlier item was removed; a child that
// is no item, and the last item, have none.
TEST(autoObjectC, AnItemsNextSiblingFollowsItInItsCollection) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  autoObjectC* planes = made->child("planes");
  std::vector<autoObjectC*> items;
  // The collection owns its items; the list here holds plain pointers that are good for as long as
  // the items stay in it.
  for (int k = 0; k < 4; ++k) items.push_back(planes->addItem(toy::planeClass()));
  EXPECT_EQ(items[0]->nextSibling(), items[1]);
  EXPECT_EQ(items[3]->nextSibling(), nullptr);
  EXPECT_EQ(planes->nextSibling(), nullptr) << "a child is no item";
  // From here on items[1] is no longer used, since the removal may have released it. The
  // neighbours are expected to close the gap: item 0 is followed by item 2.
  ASSERT_TRUE(planes->removeItem(items[1]));
  EXPECT_EQ(items[0]->nextSibling(), items[2]);
  EXPECT_EQ(items[2]->nextSibling(), items[3]);
  EXPECT_EQ(items[3]->nextSibling(), nullptr);
}

TEST(autoObjectC, TheJournalKeepsTheFilteredCallsAndNothingWhenOff) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  IDispatch* planes = made->child("planes")->dispatch();
  // The filter names a class and a member and ignores case. It keeps the call to Add and drops the
  // put of Scale and the read of the count.
  control->addJournalFilter("ToyPlanes", u"ADD");
  (void)toy::call(made->dispatch(), nullptr, toy::idScale, DISPATCH_PROPERTYPUT, {2.0}, false);
  (void)toy::call(planes, nullptr, toy::idAdd, DISPATCH_METHOD, {text("front")}, false);
  (void)toy::call(planes, nullptr, toy::idCount, DISPATCH_PROPERTYGET, {}, false);
  // The second Add would pass the filter, so its absence from the fixture shows that switching the
  // journal off works by itself.
  control->setJournalOn(false);
  (void)toy::call(planes, nullptr, toy::idAdd, DISPATCH_METHOD, {text("side")}, false);
  metaTreePtrT journal = control->journalCopy();
  EXPECT_TRUE(sameTree(*control->store(), journal, toy::fixture("filtered.journal")));
  (void)control->store()->releaseNode(journal);

  // The object made earlier goes on working after the reset. Reading the count was filtered out
  // before and the journal was off, so the one entry below needs both settings to be cleared.
  control->reset();
  (void)toy::call(planes, nullptr, toy::idCount, DISPATCH_PROPERTYGET, {}, false);
  journal = control->journalCopy();
  int32_t calls = 0;
  metaTreePtrT first = nullptr;
  (void)control->store()->getFirstChild(journal, &first);
  (void)control->store()->countChain(first, &calls);
  EXPECT_EQ(calls, 1) << "after reset the journal is on, empty and unfiltered";
  (void)control->store()->releaseNode(journal);
}

TEST(autoObjectC, ObjectsAreReleasedWithTheirLastReference) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  IDispatch* part = made->dispatch();
  (void)toy::call(made->child("planes")->dispatch(), nullptr, toy::idAdd, DISPATCH_METHOD, {text("front")},
                  false);
  // Neither this pointer nor `part` holds a reference, so that letting go of `made` really drops
  // the last one. Afterwards they serve as bare addresses that fromDispatch() no longer finds.
  IDispatch* plane = made->child("planes")->item(1)->dispatch();
  ASSERT_EQ(autoObjectC::fromDispatch(control, plane), made->child("planes")->item(1));
  made = autoRefC();
  EXPECT_EQ(autoObjectC::fromDispatch(control, part), nullptr);
  EXPECT_EQ(autoObjectC::fromDispatch(control, plane), nullptr) << "the part's items went with it";
}

TEST(autoObjectC, ItemByATextNoItemIsNamedByTriesTheOtherNameOfTheClass) {
  // The function in the collection's description is asked when no item has the text as its name.
  // It answers the other name to try, or an empty text when there is none: "#2" leads to "back".
  static const cadauto::autoClassS aliased{
      .name = "ToyAliasedPlanes",
      .collection = cadauto::autoCollectionS{toy::idCount, toy::idItem, true,
                                             [](std::u16string_view text) {
                                               return text == u"#2" ? std::u16string(u"back")
                                                                    : std::u16string();
                                             }},
  };
  auto control = toy::newControl();
  autoRefC planes = autoObjectC::create(control, aliased, "planes");
  // "front" becomes item 1 and "back" item 2, which the comparisons below rely on.
  for (const char* name : {"front", "back"})
    planes->addItem(toy::planeClass())->setProperty("Name", text(name));
  const auto found = [&](const char* index) {
    return toy::call(planes->dispatch(), nullptr, toy::idItem, DISPATCH_METHOD, {text(index)}, false);
  };
  EXPECT_EQ(found("#2").result.pdispVal, planes->item(2)->dispatch());
  // Found by the item's own name without regard to case, so the other name isn't needed here.
  EXPECT_EQ(found("BACK").result.pdispVal, planes->item(2)->dispatch());
  EXPECT_EQ(found("#3").status, DISP_E_BADINDEX) << "no other name";
}

}  // namespace
