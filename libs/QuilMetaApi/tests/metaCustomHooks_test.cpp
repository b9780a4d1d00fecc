// The custom storage, copy and operation passes, driven by test prototypes for "TREF".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaCustomHooks.h"
#include "QuilMetaApi/metaObjectCustom.h"
#include "metaTestSupport.h"

namespace {

// Shared by all the prototypes below, so a test clears it right before the step whose calls it
// wants to see.
std::vector<std::string> gCalls;

// "name content" for a hook called on a TREF element.
void record(const char* hook, const metaObjectVirtualDataBaseC& element) {
  // The prototype is bound to the TREF element while a hook runs, so its first child tells which
  // element it is and whether it has been converted yet: 1 or 2 before, "stored" after.
  gCalls.push_back(std::string(hook) + " " + canon(element.getAttrAt(0)));
}

// A convert hook hands over a new node each time. One stored form serves several elements, so it
// must be copied and not given away.
metaTreePtrT copyOf(metaTreePtrT node) {
  metaTreePtrT copy = nullptr;
  EXPECT_EQ(store().copyNode(node, &copy), 0u);
  return copy;
}

// Being alive is what switches the hooks on: the constructor enters the object in the global
// registry and the destructor destroys that registry. A test therefore controls the hooks by where
// it declares the prototype.
class refStorageC : public metaObjectCustomStorageC {
 public:
  explicit refStorageC(metaTreePtrT stored) : stored_(stored) {
    registerPrototype(metaRegistryCustomStorage, "TREF", this, 3);
  }
  ~refStorageC() override { destroyRegistry(metaRegistryCustomStorage); }
  // The comma runs the logging, which returns nothing, and then gives 1 as the result of the hook.
  int32_t loadPrepare(metaTreePtrT) override { return record("loadPrepare", *this), 1; }
  int32_t loadResolve(metaTreePtrT) override { return record("loadResolve", *this), 1; }
  int32_t loadFinish(metaTreePtrT) override { return record("loadFinish", *this), 1; }
  int32_t savePrepare(metaTreePtrT) override { return record("savePrepare", *this), 1; }
  // Not logged itself. That it ran shows in saveFinish, which already sees the converted content.
  metaTreePtrT saveConvert(metaTreePtrT) override { return copyOf(stored_); }
  int32_t saveFinish(metaTreePtrT) override { return record("saveFinish", *this), 1; }

 private:
  // Not owned: the node belongs to the fixture, so the fixture has to be declared before the
  // prototype and outlive it.
  metaTreePtrT stored_;
};

class refCopyC : public metaObjectCustomCopyC {
 public:
  explicit refCopyC(metaTreePtrT stored) : stored_(stored) {
    registerPrototype(metaRegistryCustomCopy, "TREF", this, 3);
  }
  // Destroys the whole registry and not just this entry, so any other copy prototype registered at
  // the time would be gone too.
  ~refCopyC() override { destroyRegistry(metaRegistryCustomCopy); }
  int32_t copyPrepare(metaTreePtrT) override { return record("copyPrepare", *this), 1; }
  metaTreePtrT copyConvert(metaTreePtrT) override { return copyOf(stored_); }
  int32_t copyFinish(metaTreePtrT) override { return record("copyFinish", *this), 1; }

 private:
  metaTreePtrT stored_;
};

class refOperationC : public metaObjectCustomOperationC {
 public:
  refOperationC() { registerPrototype(metaRegistryCustomOperation, "TREF", this, 3); }
  ~refOperationC() override { destroyRegistry(metaRegistryCustomOperation); }
  // Two elements are involved: the prototype is bound to the TREF found in the tree, while the
  // argument is the node that is about to be unlinked.
  int32_t beforeUnlink(metaTreePtrT node) override {
    gCalls.push_back("beforeUnlink " + canon(getAttrAt(0)) + " for " + keyOf(node));
    return 1;
  }
};

using callsT = std::vector<std::string>;

}  // namespace

TEST(metaCustomHooks, SavingWritesTheStoredFormOnlyWhenTheTreeHasCustomElements) {
  metaFixtureC fixture("hooks.psx");
  refStorageC prototype(fixture.part("STORED", "IN"));
  gCalls.clear();

  // Without a TREF in the tree no hook may run, and the text must equal what the store writes
  // directly.
  metaObjectC plain = fixture.input("PLAIN");
  std::string live;
  ASSERT_EQ(store().writeString(plain, &live, 1, 0), 0u);
  EXPECT_EQ(plain.toText().toThirdForm(), live);
  EXPECT_EQ(gCalls, callsT{});

  metaObjectC refs = fixture.input("REFS");
  std::string stored;
  ASSERT_EQ(store().writeString(fixture.expected("REFS"), &stored, 1, 0), 0u);
  EXPECT_EQ(refs.toText().toThirdForm(), stored);
  // Both elements are prepared before either is finished, and between the two passes they are
  // converted. So prepare sees the contents 1 and 2, while finish sees the stored form twice.
  EXPECT_EQ(gCalls,
            (callsT{"savePrepare 1", "savePrepare 2", "saveFinish \"stored\"", "saveFinish \"stored\""}));
  // Saving must leave the live tree as it was, although the text holds the converted elements.
  EXPECT_TRUE(sameTree(refs, fixture.part("REFS", "IN")));
}

TEST(metaCustomHooks, LoadPassesRunInTurnOverTheWholeTree) {
  metaFixtureC fixture("hooks.psx");
  // Written before the hooks exist, so the text holds the live form.
  const mzComStringC text = metaObjectC(fixture.part("REFS", "IN"), false).toText();
  refStorageC prototype(fixture.part("STORED", "IN"));
  gCalls.clear();
  metaObjectC read = metaObjectC::createFromString(text, true, 1);
  // Each pass covers the whole tree before the next begins, so when loadResolve runs on the first
  // element, the second has already been prepared.
  EXPECT_EQ(gCalls, (callsT{"loadPrepare 1", "loadPrepare 2", "loadResolve 1", "loadResolve 2",
                            "loadFinish 1", "loadFinish 2"}));
  gCalls.clear();
  // The last argument of 0 reads the same text without the hooks. These hooks only log, so both
  // trees must be equal.
  metaObjectC without = metaObjectC::createFromString(text, true, 0);
  EXPECT_EQ(gCalls, callsT{});
  EXPECT_TRUE(sameTree(read, without));
}

TEST(metaCustomHooks, CopiesWithHooksTakeTheConvertedForm) {
  metaFixtureC fixture("hooks.psx");
  refCopyC prototype(fixture.part("STORED", "IN"));
  metaObjectC refs = fixture.input("REFS");
  gCalls.clear();
  // The second argument of dup turns the hooks on, and with 0, as used further down, the copy
  // keeps the live form.
  metaObjectC hooked(refs.dup(1, 1), true);
  EXPECT_TRUE(sameTree(hooked, fixture.expected("REFS")));
  EXPECT_EQ(gCalls,
            (callsT{"copyPrepare 1", "copyPrepare 2", "copyFinish \"stored\"", "copyFinish \"stored\""}));
  metaObjectC plain(refs.dup(1, 0), true);
  EXPECT_TRUE(sameTree(plain, refs));
  // Assigning an owning view copies with the hooks.
  metaObjectC assigned;
  assigned = refs;
  EXPECT_TRUE(sameTree(assigned, fixture.expected("REFS")));
}

TEST(metaCustomHooks, UnlinkRunsTheOperationPassOverTheWholeTree) {
  metaFixtureC fixture("hooks.psx");
  refOperationC prototype;
  metaObjectC refs = fixture.input("REFS");
  metaObjectC part(refs.findAttr("PART"), false);
  gCalls.clear();
  EXPECT_EQ(part.unlink(true), 1);
  // Both elements lie below PART, and each is told about PART, the node really being unlinked, not
  // about its own parent.
  EXPECT_EQ(gCalls, (callsT{"beforeUnlink 1 for PART", "beforeUnlink 2 for PART"}));

  metaObjectC again = fixture.input("REFS");
  gCalls.clear();
  EXPECT_EQ(again.removeAttrsOfClass("PART"), 1);
  EXPECT_EQ(gCalls, (callsT{"beforeUnlink 1 for PART", "beforeUnlink 2 for PART"}));
  metaObjectC plain = fixture.input("REFS");
  gCalls.clear();
  // In contrast to the two ways of removal above, delAttr does not run the operation pass.
  EXPECT_TRUE(plain.delAttr("PART"));
  EXPECT_EQ(gCalls, callsT{});
}

TEST(metaCustomHooks, HasCustomPrototypesLooksBelowKeyNodes) {
  metaFixtureC fixture("hooks.psx");
  struct caseS {
    const char* name;
    // When set, only the start node and what lies below it are searched. Otherwise the siblings
    // after it are searched too. In REF_SECOND the TREF is thus missed from the first child alone,
    // but found with its siblings or from the second child.
    bool single;
    bool second;  // walk from the second child
  };
  struct rowS {
    caseS c;
    bool found;
  };
  const rowS rows[] = {
      {{"VALUE_FIRST", true, false}, true}, {{"REF_SECOND", true, false}, false},
      {{"REF_SECOND", false, false}, true}, {{"REF_SECOND", true, true}, true},
      {{"REF_DEEP", true, false}, true},    {{"NO_REF", false, false}, false},
  };
  // Asked before the prototype exists: an element named TREF does not count as custom until its
  // name is registered.
  EXPECT_FALSE(metaHasCustomPrototypes(metaCustomStorage, fixture.part("REF_DEEP", "IN"), 1));
  refStorageC prototype(fixture.part("STORED", "IN"));
  for (const rowS& r : rows) {
    SCOPED_TRACE(std::string(r.c.name) + " " + std::to_string(r.c.single) + " " + std::to_string(r.c.second));
    metaObjectC list(fixture.part(r.c.name, "IN"), false);
    metaTreePtrT start = list.getAttrAt(r.c.second ? 1 : 0);
    EXPECT_EQ(metaHasCustomPrototypes(metaCustomStorage, start, r.c.single), r.found);
  }
  // Each family has its own registry, so the storage prototype alive here does not make the tree
  // custom for copying.
  EXPECT_FALSE(metaHasCustomPrototypes(metaCustomCopy, fixture.part("REF_DEEP", "IN"), 0));
}
