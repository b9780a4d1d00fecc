// The host's dispatch wrapper: calls by name of the host's scripts reach a Windows automation
// object through GetIDsOfNames and Invoke, their values converted both ways.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "cad/automation/automationObject.h"
#include "hostTestSupport.h"
#include "zentrova/prxMetaBaseI.h"
#include "zentrova/zentrovaHost.h"

namespace {

using win32::automationObjectC;

// Puts a Windows automation object, a small CAD part, behind the host's dispatch wrapper and
// checks what passes through in both directions. makePart builds the part, wrap places it in a new
// wrapper, and calls by name on that wrapper end in the part's lambdas. Results are compared as
// trees by resultIs, failures by status and last error text, and the host's journal must show the
// same calls. The fixture owns one reference to the part and ends the host before it checks that
// this reference is the last.
std::string scriptPath() { return std::string(QUIL_SOURCE_DIR) + "/host/zentrova/tests/data/wrapper.psx"; }

// The result equals the value written in the host script's syntax (compared as trees).
::testing::AssertionResult resultIs(hostSimulationC& host, const mzComVariantC& result,
                                    const std::string& text) {
  IMetaTreeApi& store = *getMetaTreeApi();
  metaTreePtrT expected = nullptr;
  // Leaves before the second tree is made, so there is nothing to release on this path.
  if (store.parseString(text, &expected) != 0) return ::testing::AssertionFailure() << "cannot read " << text;
  // Takes the result from variant to host value to tree node, the form the parsed text already
  // has.
  metaTreePtrT actual = host.valueNode(host.fromVariant(hostValue(result)));
  int32_t equal = 0;
  // Both parts are needed: the status tells whether the comparison ran, equal what it found.
  const bool same = store.compareTrees(actual, expected, 1, &equal) == 0 && equal;
  // Written while the node still exists; the failure message is put together after both trees are
  // released.
  std::string written;
  (void)store.writeString(actual, &written, 1, 0);
  (void)store.releaseNode(actual);
  (void)store.releaseNode(expected);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << written << " is not " << text;
}

// A CAD part as an automation object: members of each kind, values of each type, failures.
automationObjectC* makePart() {
  automationObjectC* part = automationObjectC::create();
  // The number is the member's dispatch id, which Invoke receives in place of the name, so each
  // member needs its own. Owner, added by a later test, takes 20.
  part->addProperty(u"Name", 1, _variant_t("bolt"));
  part->addProperty(u"Visible", 2, _variant_t(true));
  part->addProperty(u"Count", 3, _variant_t(12));
  // Answers the product of two numbers: 10 and 0.5 give 5.0. Detach hands the value to the
  // caller's result, so the temporary does not clear it on its way out.
  part->addMember(u"Scale", 4, DISPATCH_METHOD, [](automationObjectC::callS& call) -> HRESULT {
    if (call.arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
    *call.result =
        _variant_t(double(_variant_t(*call.arguments[0])) * double(_variant_t(*call.arguments[1]))).Detach();
    return S_OK;
  });
  // Answers 1.5, 3.0 and 4.5 in an array whose lower bound is 1, so a conversion that counted from
  // 0 would miss elements.
  part->addGetter(u"Origin", 5, [] {
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 1, 3);
    for (LONG k = 1; k <= 3; ++k) {
      double value = k * 1.5;
      (void)SafeArrayPutElement(array, &k, &value);
    }
    VARIANT value;
    value.vt = VT_ARRAY | VT_R8;
    value.parray = array;
    _variant_t out;
    // Attach takes the array over without a copy; from here on the _variant_t destroys it.
    out.Attach(value);
    return out;
  });
  // The sum of an array of numbers.
  part->addMember(u"Sum", 6, DISPATCH_METHOD, [](automationObjectC::callS& call) -> HRESULT {
    // Takes an array of VARIANT and no other kind, which pins down the form in which the wrapper
    // has to pass a host list.
    if (call.arguments.size() != 1 || call.arguments[0]->vt != (VT_ARRAY | VT_VARIANT))
      return DISP_E_TYPEMISMATCH;
    SAFEARRAY* array = call.arguments[0]->parray;
    // These starting bounds describe an empty range, so the loop does not run if the bounds cannot
    // be read.
    LONG lower = 0, upper = -1;
    (void)SafeArrayGetLBound(array, 1, &lower);
    (void)SafeArrayGetUBound(array, 1, &upper);
    double sum = 0;
    for (LONG k = lower; k <= upper; ++k) {
      // A new item for each element: SafeArrayGetElement writes a copy into it, and the destructor
      // frees that copy.
      _variant_t item;
      (void)SafeArrayGetElement(array, &k, &item);
      sum += double(item);
    }
    *call.result = _variant_t(sum).Detach();
    return S_OK;
  });
  // Fails with a source and a description, which the wrapper joins into "part: the part is checked
  // out". By the rules of Invoke the caller frees both strings.
  part->addMember(u"Lock", 7, DISPATCH_METHOD, [](automationObjectC::callS& call) -> HRESULT {
    call.exception->bstrSource = SysAllocString(u"part");
    call.exception->bstrDescription = SysAllocString(u"the part is checked out");
    return DISP_E_EXCEPTION;
  });
  // Throws a C++ exception out of the member; the caller must see it as DISP_E_EXCEPTION with a
  // general text, without "server fault".
  part->addMember(u"Crash", 8, DISPATCH_METHOD,
                  [](automationObjectC::callS&) -> HRESULT { throw std::runtime_error("server fault"); });
  // 2 to the power of 40 is far above 2147483647, the largest 32-bit integer, so the call succeeds
  // in the part and fails when its result is converted.
  part->addGetter(u"Mass", 9, [] { return _variant_t(int64_t{1} << 40, VT_I8); });
  part->addMember(u"Echo", 10, DISPATCH_METHOD, [](automationObjectC::callS& call) -> HRESULT {
    if (call.arguments.size() != 1) return DISP_E_BADPARAMCOUNT;
    return VariantCopy(call.result, call.arguments[0]);
  });
  return part;
}

class hostDispatchWrapperTest : public ::testing::Test {
 protected:
  // The part is made last. If the host does not start, part_ stays null and TearDown returns
  // early.
  void SetUp() override {
    ASSERT_TRUE(host_->start(QUIL_INST_DIR));
    ASSERT_TRUE(host_->startSimulation(scriptPath()));
    part_ = makePart();
  }
  // The host goes first, because wrappers and values it still keeps may hold the part; only then
  // does a count of 1 prove that they let go.
  void TearDown() override {
    host_->stop();
    host_->unloadModules();
    host_.reset();
    if (!part_) return;
    EXPECT_EQ(part_->references(), 1) << "the wrappers let go of the object";
    part_->Release();
  }
  // A new wrapper of the engine holding the object.
  mzIDispatchC wrap(IDispatch* object) {
    mzIDispatchC wrapper = mzIDispatchC::createObject("comadapter.dspwrapper");
    const mzComPtrT<mzIComDispatchWrapper> host(wrapper);
    EXPECT_TRUE(host.isValid());
    // A function that returns a value cannot use ASSERT_TRUE, so a failed check is reported above
    // and the null pointer is avoided here.
    if (host.isValid()) {
      EXPECT_EQ(host->reservedOperation3(), 1u);
      EXPECT_EQ(host->setWrappedObject(object), 0u);
    }
    return wrapper;
  }
  std::unique_ptr<zentrovaHostC> host_ = std::make_unique<zentrovaHostC>();
  automationObjectC* part_ = nullptr;
};

// One call and what it must give. The flags are those of Invoke: 1 calls a method, 2 reads a
// property, 4 writes one.
struct wrapperCaseS {
  const char* member;
  unsigned flags;
  std::vector<mzComVariantC> arguments;
  unsigned status;
  // The result in the host script's syntax; for failures the last error's text.
  std::string result;
};

TEST_F(hostDispatchWrapperTest, PassesCallsByNameOnWithTheirValues) {
  mzIDispatchC dictionary = mzIDispatchC::createObject("scripting.dictionary");
  mzComVariantArrayC numbers;
  numbers.append(mzComVariantC(1));
  numbers.append(mzComVariantC(2.5));
  mzComVariantC list;
  list = numbers;
  // The order matters: the second case writes "nut" over the name that the first one read as
  // "bolt", and the third reads it back.
  const wrapperCaseS cases[] = {
      {"name", 2, {}, 0, "\"bolt\""},
      {"Name", 4, {mzComVariantC("nut")}, 0, "#E"},
      {"Name", 2, {}, 0, "\"nut\""},
      {"Visible", 2, {}, 0, "BOOL(1)"},
      {"Count", 2, {}, 0, "12"},
      {"Scale", 1, {mzComVariantC(10), mzComVariantC(0.5)}, 0, "5.0"},
      {"Origin", 2, {}, 0, "ARRAY(1.5 3.0 4.5)"},
      {"Sum", 1, {list}, 0, "3.5"},
      {"Echo", 1, {mzComVariantC(true)}, 0, "BOOL(1)"},
      {"Echo", 1, {mzComVariantC()}, 0, "#E"},
      {"Missing",
       1,
       {},
       static_cast<unsigned>(DISP_E_UNKNOWNNAME),
       "\ncomadapter.dspwrapper\nunknown member 'Missing'"},
      {"Scale",
       1,
       {mzComVariantC(1)},
       static_cast<unsigned>(DISP_E_BADPARAMCOUNT),
       "\ncomadapter.dspwrapper\nthe call of 'Scale' failed with 0x8002000E"},
      {"Lock",
       1,
       {},
       static_cast<unsigned>(DISP_E_EXCEPTION),
       "\ncomadapter.dspwrapper\npart: the part is checked out"},
      {"Crash",
       1,
       {},
       static_cast<unsigned>(DISP_E_EXCEPTION),
       "\ncomadapter.dspwrapper\nthe object raised an exception"},
      {"Mass",
       2,
       {},
       static_cast<unsigned>(DISP_E_OVERFLOW),
       "\ncomadapter.dspwrapper\nthe result of 'Mass': the integer does not fit 32 bits"},
      {"Echo",
       1,
       {mzComVariantC(dictionary)},
       static_cast<unsigned>(DISP_E_TYPEMISMATCH),
       "\ncomadapter.dspwrapper\nargument 0 of 'Echo': an object of the host has no automation form"},
  };
  mzIDispatchC wrapper = wrap(part_);
  hostSimulationC& host = *host_->simulation();
  for (const wrapperCaseS& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.flags));
    mzComVariantArrayC arguments;
    for (const mzComVariantC& argument : c.arguments) arguments.append(argument);
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    const unsigned status =
        wrapper->invokeByName(mzComStringC(c.member), c.flags, arguments, result, exception);
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_TRUE(resultIs(host, result, c.result));
    } else {
      ASSERT_TRUE(exception.isValid());
      EXPECT_EQ(mzComExceptionText(exception, "\n").toStdString(), c.result);
    }
  }
  const std::vector<hostJournalEntryS> journal = host.journal();
  // Failed calls count too, even one to an unknown member. The check also guards the indexing of
  // cases in the loop below.
  ASSERT_EQ(journal.size(), std::size(cases)) << "every call is journaled";
  for (size_t k = 0; k < journal.size(); ++k) {
    EXPECT_EQ(journal[k].object, "comadapter.dspwrapper");
    EXPECT_EQ(journal[k].member, cases[k].member);
    EXPECT_EQ(journal[k].status, cases[k].status);
  }
}

TEST_F(hostDispatchWrapperTest, ObjectsTravelWrappedOutAndUnwrappedBackIn) {
  // The part now holds a reference to itself, which would keep its count above 1 in TearDown; the
  // test empties Owner at the end of the block to break the circle.
  part_->addProperty(u"Owner", 20, _variant_t(static_cast<IDispatch*>(part_)));
  {
    mzIDispatchC wrapper = wrap(part_);
    // An object the part answers reaches the host wrapped in turn, and can be called.
    mzIDispatchC owner = wrapper.getObject(mzComStringC("Owner"));
    ASSERT_TRUE(owner.isValid());
    EXPECT_EQ(owner.getProperty(mzComStringC("Name")).toString().toStdString(), "bolt");
    // Handed back, a wrapper gives the part its own object.
    mzComVariantArrayC arguments;
    arguments.append(mzComVariantC(owner));
    mzComVariantC echoed;
    ASSERT_EQ(wrapper.invoke(mzComStringC("Echo"), arguments, echoed), 0u);
    EXPECT_EQ(part_->journal().back().argumentTexts.size(), 1u);
    ASSERT_EQ(wrapper.setProperty(mzComStringC("Owner"), mzComVariantC()), 0u);
  }
  // A null object is accepted when it is set; it is the later call that fails, with E_POINTER.
  mzIDispatchC empty = wrap(nullptr);
  mzComVariantC value;
  EXPECT_EQ(empty.getProperty(mzComStringC("Name"), value), static_cast<unsigned>(E_POINTER));
}

}  // namespace
