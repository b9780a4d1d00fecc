// The application reference and the generation scopes: the flag scopes against the Solid Edge
// stand-in with its journal compared, the attachment to a running Solid Edge, the records' copies
// and the reading of the creation option "adjustable" over fixtures.
#include "solidedge/seAppRef.h"
#include "solidedge/seOpenDocuments.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seStandinTestSupport.h"

namespace {

using secomtools::callById;
using secomtools::dispPtrT;

// The helpers go to the application by dispatch id, past the scopes under test, so a flag's value
// is set and read independently of them. Each use is itself a call of the application and counts
// in the journal unless a reset follows.
class seAppRefTest : public seStandinTest {
 protected:
  // The application's boolean property id.
  void putFlag(DISPID id, bool value) {
    (void)callById(app_.get(), id, DISPATCH_PROPERTYPUT, {secomtools::vbool(value)});
  }
  bool flag(DISPID id) { return static_cast<bool>(callById(app_.get(), id, DISPATCH_PROPERTYGET)); }
};

// Every row starts from known values of 18 and 29, runs its scope on a context, and is judged
// twice: by the calls journalled and by the two values left behind.
TEST_F(seAppRefTest, TheFlagScopesSwitchAPropertyForTheirLifetime) {
  struct caseS {
    const char* name;       // the case of scopes.psx
    bool saved, suspended;  // the values of 18 and 29 before
    const char* rule;       // Setting18 fails at this call (from 1), or none
    // A scope on 18 reads it (call 1), writes the new value (call 2) and writes the old one back
    // (call 3). So 2 makes the constructor's write fail and 3 the restore.
    int32_t ruleCall;
    bool withApplication;
    void (*run)(const seGenContextC& context);
    // These need not equal the values before: a failed restore leaves 18 at false, and SUSPEND
    // expects 29 to be still true once its scope has ended.
    bool savedAfter, suspendedAfter;
  };
  const caseS cases[] = {
      {"SAVED_FALSE_OVER_FALSE", false, false, nullptr, 0, true,
       [](const seGenContextC& c) { seAppSavedFlagC scope(false, c.application); }, false, false},
      {"SAVED_NESTED", true, false, nullptr, 0, true,
       [](const seGenContextC& c) {
         // Destruction runs in reverse: inner puts back the false it found, then outer the true.
         // With the order swapped, 18 would end at false.
         seAppSavedFlagC outer(false, c.application);
         seAppSavedFlagC inner(true, c.application);
       },
       true, false},
      {"SAVED_EXCEPTION", true, false, nullptr, 0, true,
       [](const seGenContextC& c) {
         // The scope lives inside the try block, so unwinding restores 18 before the handler is
         // entered.
         try {
           seAppSavedFlagC scope(false, c.application);
           throw selink::errorC(mzComStringC("build failed"));
         } catch (const selink::errorC&) {
         }
       },
       true, false},
      {"SAVED_RESTORE_FAILS", true, false, "Setting18", 3, true,
       [](const seGenContextC& c) { EXPECT_NO_THROW(seAppSavedFlagC scope(false, c.application)); }, false,
       false},
      {"SAVED_WRITE_FAILS", true, false, "Setting18", 2, true,
       [](const seGenContextC& c) {
         // The constructor itself throws here, so no destructor runs and nothing is restored; 18
         // keeps its true because the write never took effect.
         try {
           seAppSavedFlagC scope(false, c.application);
           ADD_FAILURE() << "a failing write raises";
         } catch (const _com_error& error) {
           EXPECT_EQ(error.Error(), E_FAIL);
         }
       },
       true, false},
      {"SUSPEND", false, false, nullptr, 0, true, [](const seGenContextC& c) { seAppSuspendFlagC scope(c); },
       false, true},
      {"EMPTY", true, false, nullptr, 0, false,
       [](const seGenContextC& c) {
         { seAppSavedFlagC scope(false, c.application); }
         // The two scopes differ on an empty application: the saved-flag scope above passes
         // silently, while this one must raise E_POINTER.
         try {
           seAppSuspendFlagC scope(c);
           ADD_FAILURE() << "an empty application raises";
         } catch (const _com_error& error) {
           EXPECT_EQ(error.Error(), E_POINTER);
         }
       },
       true, false},
  };
  const metaFixtureC fixture(dataFolderInSource, "scopes.psx");
  for (const caseS& c : cases) {
    putFlag(18, c.saved);
    putFlag(29, c.suspended);
    // The reset follows the two puts so that they stay out of the journal, and the rule is added
    // after it so that its call number counts the scope's calls alone.
    seControl().reset();
    if (c.rule) seControl().addRule("Application", c.rule, c.ruleCall, static_cast<int32_t>(E_FAIL));
    seGenContextC context;
    if (c.withApplication) context.application = app_;
    c.run(context);
    // The journal is compared before the flags are read back, since those reads are calls of the
    // application too.
    EXPECT_TRUE(sameTree(journal().getThis(), fixture.expected(c.name))) << c.name;
    seControl().reset();
    EXPECT_EQ(flag(18), c.savedAfter) << c.name;
    EXPECT_EQ(flag(29), c.suspendedAfter) << c.name;
  }
}

TEST_F(seAppRefTest, EachFlagGuardConstructorSwitchesItsPropertyAndRestoresItOnAnException) {
  using selink::seAppFlagGuardC;
  struct caseS {
    const char* why;
    // Returning a pointer lets one function type cover all the constructor overloads and keeps the
    // guard alive until the caller's block ends.
    std::unique_ptr<seAppFlagGuardC> (*make)(const dispPtrT& application);
    DISPID property;  // the property switched (0: none)
    bool inside;      // its value while the guard lives
    int32_t calls;    // the application's calls made by the guard
  };
  const caseS cases[] = {
      {"application: 44 off", [](const dispPtrT& a) { return std::make_unique<seAppFlagGuardC>(a); }, 44,
       false, 3},
      {"value and application: 18 holds the value",
       [](const dispPtrT& a) { return std::make_unique<seAppFlagGuardC>(false, a); }, 18, false, 3},
      {"a member document (level 2): as without a level",
       [](const dispPtrT& a) { return std::make_unique<seAppFlagGuardC>(false, a, 2); }, 18, false, 3},
      {"the top document (level 1): no call",
       [](const dispPtrT& a) { return std::make_unique<seAppFlagGuardC>(false, a, 1); }, 0, false, 0},
      {"level 0: no call", [](const dispPtrT& a) { return std::make_unique<seAppFlagGuardC>(false, a, 0); },
       0, false, 0},
  };
  for (const caseS& c : cases) {
    // Both properties start at true, so a guard that switches to false is visible inside and a
    // missing restore shows afterwards.
    putFlag(18, true);
    putFlag(44, true);
    seControl().reset();
    try {
      const std::unique_ptr<seAppFlagGuardC> guard = c.make(app_);
      if (c.property) {
        EXPECT_EQ(flag(c.property), c.inside) << c.why;
      }
      // The guard is declared within the try, so it is destroyed during unwinding and its
      // restoring call is already journalled when the calls are counted.
      throw selink::errorC(mzComStringC("build failed"));
    } catch (const selink::errorC&) {
    }
    const metaObjectC calls = journal();
    // The extra one is the test's own read of the property inside the block: 3 + 1 = 4 calls for a
    // switching guard, 0 + 0 for a level that makes none.
    EXPECT_EQ(calls.getAttrCount(), c.calls + (c.property ? 1 : 0))
        << c.why << ": " << canon(calls.getThis());
    EXPECT_TRUE(flag(18)) << c.why;
    EXPECT_TRUE(flag(44)) << c.why;
  }
}

TEST_F(seAppRefTest, TheRunningSolidEdgeIsAttachedAndTheTextKept) {
  seAppRefC appRef;
  appRef.cadInterface = mzComStringC("seiface");
  EXPECT_EQ(&getRunningSolidEdge(appRef), &appRef);
  EXPECT_EQ(appRef.application.get(), app_.get()) << "the running application";
  EXPECT_EQ(appRef.cadInterface, mzComStringC("seiface"));
  // The fixture's own references are dropped as well, leaving appRef with the application from the
  // first call; the second call has to clear it rather than keep the old one.
  seControl().setRunning(0);
  documents_.reset();
  app_.reset();
  EXPECT_NO_THROW(getRunningSolidEdge(appRef));
  EXPECT_FALSE(appRef.application) << "none runs: empty";
  EXPECT_EQ(appRef.cadInterface, mzComStringC("seiface"));
}

TEST(getRunningSolidEdge, IsEmptyWhereSolidEdgeIsNotInstalled) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  seAppRefC appRef;
  EXPECT_NO_THROW(getRunningSolidEdge(appRef));
  EXPECT_FALSE(appRef.application);
  EXPECT_EQ(appRef.cadInterface, mzComStringC(""));
  CoUninitialize();
}

TEST_F(seAppRefTest, CopiesShareTheApplicationAndCopyTheList) {
  // Release returns the count that remains, so an AddRef and Release pair reads the current number
  // without changing it.
  const auto references = [this] {
    app_->AddRef();
    return app_->Release();
  };
  const ULONG before = references();
  seGenContextC context;
  context.application = app_;
  context.cadInterface = mzComStringC("seiface");
  ASSERT_TRUE(context.builtFiles.add(mzComStringC("bolt.par")));
  {
    seGenContextC copy = context;
    // The context's own application is the first reference above before and the copy's the second;
    // the seAppRefC made below adds a third, and leaving the block drops back to one.
    EXPECT_EQ(references(), before + 2) << "one reference more";
    EXPECT_EQ(copy.application.get(), app_.get());
    EXPECT_EQ(copy.cadInterface, mzComStringC("seiface"));
    ASSERT_TRUE(copy.builtFiles.add(mzComStringC("plate.par")));
    EXPECT_EQ(copy.builtFiles.count(), 2u);
    EXPECT_EQ(context.builtFiles.count(), 1u) << "the list is copied";
    const seAppRefC appRef = copy;
    EXPECT_EQ(references(), before + 3);
  }
  EXPECT_EQ(references(), before + 1);
}

TEST(readAdjustableOptions, PartAndAssemblyFlags) {
  struct caseS {
    const char* name;  // the case of adjustable.psx
    adjustableFlags before;
    bool part, assembly;  // after
  };
  // Flags that should change start at the opposite value. ASM_WITHOUT_PARTS appears twice to show
  // that part keeps whatever it was, true or false, while assembly becomes true both times.
  const caseS cases[] = {
      {"PART_ON", {false, true, {}}, true, true},
      {"PART_OFF", {true, false, {}}, false, false},
      {"PART_WITHOUT", {true, true, {}}, false, true},
      {"ASM_SECOND_MEMBER", {false, true, {}}, true, false},
      {"ASM_WITHOUT_MEMBERS", {true, false, {}}, false, true},
      {"ASM_WITHOUT_PARTS", {true, false, {}}, true, true},
      {"ASM_WITHOUT_PARTS", {false, false, {}}, false, true},
  };
  const metaFixtureC fixture(dataFolderInSource, "adjustable.psx");
  for (const caseS& c : cases) {
    const metaObjectC root = fixture.input(c.name);
    adjustableFlags flags = c.before;
    // The message is set beforehand to prove that reading the options leaves it untouched.
    flags.message = mzComStringC("carried");
    EXPECT_TRUE(readAdjustableOptions(flags, mDocumentC(root.getThis(), false).getCreationOptions(), root));
    EXPECT_EQ(flags.part, c.part) << c.name;
    EXPECT_EQ(flags.assembly, c.assembly) << c.name;
    EXPECT_EQ(flags.message, mzComStringC("carried")) << c.name;
  }
}

}  // namespace
