// metaObjectVirtualDataBaseC and metaObjectC: ownership, element access, copies and writing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaObjectCRC.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

// A copy of a fixture chain that a test hands away.
metaTreePtrT copyOfChain(metaTreePtrT chain) {
  // The caller owns the copy. EXPECT is used because ASSERT needs a void function; if copying
  // fails, the test is marked as failed and runs on with whatever the pointer holds.
  metaTreePtrT copy = nullptr;
  EXPECT_EQ(store().copyChain(chain, &copy), 0u);
  return copy;
}

// A row's name is the name of a case in the fixture file and selects both the input tree and the
// expected one.
struct elementCaseS {
  const char* name;
  // Runs the operation on the view with the case's WITH content; answers the node it returned.
  std::function<metaTreePtrT(const metaObjectC& view, metaTreePtrT with)> run;
  // Key text of the returned node, "" for null.
  const char* returned;
};

void runElementCases(const metaFixtureC& fixture, const std::vector<elementCaseS>& cases) {
  for (const elementCaseS& c : cases) {
    // The returned node is checked by its key text alone, the effect by comparing the whole tree.
    // A fresh input per row keeps one row's changes from the next.
    SCOPED_TRACE(c.name);
    metaObjectC view = fixture.input(c.name);
    metaTreePtrT returned = c.run(view, nullptr);
    EXPECT_EQ(keyOf(returned), c.returned);
    EXPECT_TRUE(sameTree(view, fixture.expected(c.name)));
  }
}

}  // namespace

TEST(metaObjectC, ChildElementOperationsGiveTheTreesOfTheirCases) {
  metaFixtureC fixture("elements.psx");
  // The node handed out stays the fixture's property, so a case either passes the copy flag 1 or
  // makes a copy first.
  auto with = [&fixture](const char* name) { return fixture.part(name, "WITH"); };
  const std::vector<elementCaseS> cases = {
      {"SAFEATTR_MISSING", [](const metaObjectC& v, metaTreePtrT) { return v.getSafeAttr("C"); }, "C"},
      {"SAFEATTR_PRESENT", [](const metaObjectC& v, metaTreePtrT) { return v.getSafeAttr("C"); }, "C"},
      {"SAFEATTR_VALUE_NAMED", [](const metaObjectC& v, metaTreePtrT) { return v.getSafeAttr("C"); }, "C"},
      {"SETATTR_FOUND",
       [&](const metaObjectC& v, metaTreePtrT) { return v.setAttr("P", with("SETATTR_FOUND"), 1); }, "P"},
      {"SETATTR_MISSING",
       [&](const metaObjectC& v, metaTreePtrT) {
         // Flag 0 moves the content into the tree, so it gets a copy and the fixture keeps its own
         // nodes.
         return v.setAttr("P", copyOfChain(with("SETATTR_MISSING")), 0);
       },
       "P"},
      {"SETATTR_NO_CONTENT", [](const metaObjectC& v, metaTreePtrT) { return v.setAttr("P"); }, "P"},
      {"SETATTRNR_SECOND_OF_ONE",
       [&](const metaObjectC& v, metaTreePtrT) {
         // Occurrences count from 0, so 1 asks for the second P while there is one; the missing
         // element is created.
         return v.setAttrNr(1, "P", with("SETATTRNR_SECOND_OF_ONE"), 1);
       },
       "P"},
      {"SETATTRNR_SECOND_OF_TWO",
       [&](const metaObjectC& v, metaTreePtrT) {
         return v.setAttrNr(1, "P", with("SETATTRNR_SECOND_OF_TWO"), 1);
       },
       "P"},
      {"SETATTRNR_FIFTH_OF_ONE",
       [&](const metaObjectC& v, metaTreePtrT) {
         return v.setAttrNr(4, "P", with("SETATTRNR_FIFTH_OF_ONE"), 1);
       },
       "P"},
      {"SETATTRAT_FIRST",
       [&](const metaObjectC& v, metaTreePtrT) { return v.setAttrAt(0, with("SETATTRAT_FIRST"), 1); }, "Q"},
      {"SETATTRAT_PAST",
       [&](const metaObjectC& v, metaTreePtrT) { return v.setAttrAt(1, with("SETATTRAT_PAST"), 1); }, ""},
      {"ADDATTR_EMPTY", [](const metaObjectC& v, metaTreePtrT) { return v.addAttr("A"); }, "A"},
      {"ADDATTR_CHAIN",
       [&](const metaObjectC& v, metaTreePtrT) { return v.addAttr("N", with("ADDATTR_CHAIN"), 1); }, "N"},
      {"APPENDATTR", [&](const metaObjectC& v, metaTreePtrT) { return v.appendAttr(with("APPENDATTR"), 1); },
       "S"},
      {"INSERTATTR_BEFORE",
       [&](const metaObjectC& v, metaTreePtrT) {
         // The first argument names the element to insert before and the second the one to insert
         // after; with both null the content goes to the end.
         return v.insertAttr(v.getAttrAt(1), nullptr, with("INSERTATTR_BEFORE"), 1);
       },
       "S"},
      {"INSERTATTR_AFTER",
       [&](const metaObjectC& v, metaTreePtrT) {
         return v.insertAttr(nullptr, v.getAttrAt(1), with("INSERTATTR_AFTER"), 1);
       },
       "S"},
      {"INSERTATTR_END",
       [&](const metaObjectC& v, metaTreePtrT) {
         return v.insertAttr(nullptr, nullptr, with("INSERTATTR_END"), 1);
       },
       "S"},
      {"DELATTR", [](const metaObjectC& v, metaTreePtrT) { return v.delAttr("P") ? v.getThis() : nullptr; },
       "E"},
      {"DELATTRNR",
       [](const metaObjectC& v, metaTreePtrT) { return v.delAttrNr(1, "P") ? v.getThis() : nullptr; }, "E"},
      {"DELATTRAT", [](const metaObjectC& v, metaTreePtrT) { return v.delAttrAt(1) ? v.getThis() : nullptr; },
       "E"},
      {"REMOVEATTRSOFCLASS",
       [](const metaObjectC& v, metaTreePtrT) {
         // The call answers a count. The right count is turned into the view's own node, key "E";
         // a wrong one gives null, whose key text "" fails the row.
         return v.removeAttrsOfClass("P") == 3 ? v.getThis() : nullptr;
       },
       "E"},
      {"DELETEATTRSOFCLASS",
       [](const metaObjectC& v, metaTreePtrT) {
         return v.deleteAttrsOfClass("P") == 3 ? v.getThis() : nullptr;
       },
       "E"},
      {"GETCRC",
       [](const metaObjectC& v, metaTreePtrT) {
         // The second call finds the element the first one made.
         const metaTreePtrT made = v.getCrc().getThis();
         return v.getCrc().getThis() == made ? made : nullptr;
       },
       "MOCRC"},
      {"CLEARATTRS",
       [](const metaObjectC& v, metaTreePtrT) {
         v.clearAttrs();
         return v.getThis();
       },
       "E"},
      {"MOVE_0_2", [](const metaObjectC& v, metaTreePtrT) { return v.moveAttr(0, 2); }, "A"},
      {"MOVE_2_0", [](const metaObjectC& v, metaTreePtrT) { return v.moveAttr(2, 0); }, "C"},
      {"MOVE_0_END", [](const metaObjectC& v, metaTreePtrT) { return v.moveAttr(0, -1); }, "A"},
      {"MOVE_1_1", [](const metaObjectC& v, metaTreePtrT) { return v.moveAttr(1, 1); }, "B"},
      {"MOVE_0_5", [](const metaObjectC& v, metaTreePtrT) { return v.moveAttr(0, 5); }, ""},
      {"MOVE_5_0", [](const metaObjectC& v, metaTreePtrT) { return v.moveAttr(5, 0); }, ""},
  };
  // In the MOVE rows -1 as the target means the end, while an index past the children, such as 5,
  // answers null; the tree is compared in those rows too.
  runElementCases(fixture, cases);
  // Copied content leaves the fixture as it was.
  metaFixtureC pristine("elements.psx");
  // These rows ran with copy flag 1, so their nodes in the used fixture must still match a second
  // fixture read from the same file.
  for (const char* name : {"SETATTR_FOUND", "ADDATTR_CHAIN", "APPENDATTR", "INSERTATTR_BEFORE"}) {
    EXPECT_TRUE(sameTree(fixture.caseNode(name), pristine.caseNode(name))) << name;
  }
}

TEST(metaObjectC, GetSafeAttrAppendsOneElementAndThenFindsIt) {
  metaFixtureC fixture("elements.psx");
  metaObjectC view = fixture.input("SAFEATTR_MISSING");
  metaTreePtrT made = view.getSafeAttr("C");
  EXPECT_EQ(view.getSafeAttr("C"), made);
  // The input has two children, so the new element sits at index 2 and makes the count 3; the
  // second getSafeAttr call must not add a fourth.
  EXPECT_EQ(view.getAttrAt(2), made);
  EXPECT_EQ(view.getAttrCount(), 3);
  EXPECT_TRUE(sameTree(view, fixture.expected("SAFEATTR_MISSING")));
}

TEST(metaObjectC, SetAttrNrBeyondTheLastCreatesTheNextOccurrence) {
  metaFixtureC fixture("elements.psx");
  metaObjectC view = fixture.input("SETATTRNR_SECOND_OF_ONE");
  // Number 2 is asked for while there is one P. The new element becomes occurrence 1, with no
  // filler for the gap, so the expected tree is that of asking for 1.
  metaTreePtrT made = view.setAttrNr(2, "P", fixture.part("SETATTRNR_SECOND_OF_ONE", "WITH"), 1);
  EXPECT_EQ(view.findAttrNr(1, "P"), made);
  EXPECT_EQ(view.findAttrNr(2, "P"), nullptr);
  EXPECT_TRUE(sameTree(view, fixture.expected("SETATTRNR_SECOND_OF_ONE")));
}

// Content handed over without copying moves: the moved nodes are the ones now in the tree.
TEST(metaObjectC, ContentWithoutCopyIsMovedUnderTheElement) {
  metaFixtureC fixture("elements.psx");
  metaObjectC view = fixture.input("ADDATTR_CHAIN");
  metaTreePtrT content = copyOfChain(fixture.part("ADDATTR_CHAIN", "WITH"));
  metaTreePtrT made = view.addAttr("N", content, 0);
  metaTreePtrT first = nullptr;
  ASSERT_EQ(store().getFirstChild(made, &first), 0u);
  EXPECT_EQ(first, content);
  EXPECT_TRUE(sameTree(view, fixture.expected("ADDATTR_CHAIN")));
  // insertAttr without copy takes the node alone; the rest of its chain stays where it was.
  metaObjectC other = fixture.input("INSERTATTR_BEFORE");
  metaTreePtrT chain = copyOfChain(fixture.part("INSERTATTR_BEFORE", "WITH"));
  metaTreePtrT rest = nullptr;
  // The rest is fetched first, since chain loses its sibling link once it is moved under another
  // parent.
  ASSERT_EQ(store().getNextSibling(chain, &rest), 0u);
  EXPECT_EQ(other.insertAttr(other.getAttrAt(1), nullptr, chain, 0), chain);
  EXPECT_TRUE(sameTree(other, fixture.expected("INSERTATTR_BEFORE")));
  EXPECT_TRUE(isLive(rest));
  // Only the head was taken over by other, so the remaining chain still belongs to the test.
  metaops::releaseChain(rest);
}

TEST(metaObjectC, ReplaceAttrsMovesOrCopiesTheChildrenOfTheSource) {
  metaFixtureC fixture("elements.psx");
  metaTreePtrT source = fixture.part("REPLACEATTRS", "WITH");
  metaObjectC copied = fixture.input("REPLACEATTRS");
  copied.replaceAttrs(source, 1);
  EXPECT_TRUE(sameTree(copied, fixture.expected("REPLACEATTRS")));
  int32_t left = 0;
  // The variable is reused: from here it is the source's first child, and countChain counts from
  // there. The 2 shows that copying left the children in place.
  ASSERT_EQ(store().getFirstChild(source, &source), 0u);
  ASSERT_EQ(store().countChain(source, &left), 0u);
  EXPECT_EQ(left, 2);

  metaObjectC moved = fixture.input("REPLACEATTRS");
  // This view owns the copied node, so the emptied element is released with it after its children
  // have moved.
  metaObjectC from(copyOfChain(fixture.part("REPLACEATTRS", "WITH")), true);
  moved.replaceAttrs(from, 0);
  EXPECT_TRUE(sameTree(moved, fixture.expected("REPLACEATTRS")));
  EXPECT_EQ(from.getAttrCount(), 0);

  // A source among the element's own children is copied before the children are released.
  metaObjectC own = fixture.input("REPLACEATTRS_BY_OWN_CHILD");
  own.replaceAttrs(own.findAttr("F"), 1);
  EXPECT_TRUE(sameTree(own, fixture.expected("REPLACEATTRS_BY_OWN_CHILD")));
}

TEST(metaObjectC, ViewsWithoutNodeAnswerNeutrallyAndChangeNothing) {
  metaObjectC empty;
  EXPECT_FALSE(empty.isValidObj());
  EXPECT_EQ(empty.getSafeAttr("A"), nullptr);
  EXPECT_EQ(empty.addAttr("A"), nullptr);
  EXPECT_EQ(empty.setAttr("A"), nullptr);
  EXPECT_EQ(empty.moveAttr(0, 1), nullptr);
  EXPECT_FALSE(empty.delAttr("A"));
  EXPECT_EQ(empty.removeAttrsOfClass("A"), 0);
  EXPECT_EQ(empty.getAttrCount(), 0);
  EXPECT_EQ(empty.countAttrs("A"), 0);
  EXPECT_EQ(empty.dup(1, 1), nullptr);
  EXPECT_EQ(empty.unlink(true), 0);
  EXPECT_EQ(empty.setClassKey("A"), 0);
  EXPECT_FALSE(empty.hasClassKey());
  EXPECT_TRUE(empty.getNodeClassKey().isEmpty());
  EXPECT_EQ(empty.getParent(), nullptr);
  EXPECT_EQ(empty.getRoot(), nullptr);
  EXPECT_FALSE(empty.getAttrEnum().isValid());
  // The text starts as "x" so that the failed save is seen to empty it, not just to leave it
  // alone.
  mzComStringC text("x");
  EXPECT_EQ(empty.saveToString(text, 1, 0), 0);
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(empty.saveToFile("/tmp/never-written.psx", 1, 1), 0);
}

TEST(metaObjectC, ClassKeyAndNavigation) {
  metaFixtureC fixture("trees.psx");
  metaObjectC doc = fixture.input("DOC");
  // The views over inner nodes borrow, since doc owns the tree; a second owner would release the
  // same node again.
  metaObjectC part(doc.findAttr("PART"), false);
  metaObjectC items(part.findAttr("ITEMS"), false);
  metaObjectC typ(metaObjectC(items.findAttr("BASE"), false).findAttr("TYP"), false);
  EXPECT_TRUE(part.hasClassKey());
  EXPECT_EQ(part.getNodeHandle(), part.getThis());
  EXPECT_EQ(part.getChildAt(1), part.getAttrAt(1));
  EXPECT_EQ(metaTreeApiC::seek_par(typ.getThis()), items.findAttr("BASE"));
  EXPECT_EQ(metaTreeApiC::seek_par(doc.getThis()), nullptr);
  EXPECT_EQ(metaTreeApiC::getClassKeyOfNode(items.getThis()).toStdString(), "ITEMS");
  EXPECT_TRUE(metaTreeApiC::getClassKeyOfNode(nullptr).isEmpty());
  EXPECT_TRUE(part.isValidClass("PART"));
  EXPECT_FALSE(part.isValidClass("part"));
  EXPECT_EQ(part.getNodeClassKey().toStdString(), "PART");
  // The search begins at the parent. "" accepts whatever class stands there, "PART" climbs past
  // BASE and ITEMS, and "TYP" finds nothing because the node's own class is not considered.
  EXPECT_EQ(typ.findParentOfClass(""), items.findAttr("BASE"));
  EXPECT_EQ(typ.findParentOfClass("PART"), part.getThis());
  EXPECT_EQ(typ.findParentOfClass("TYP"), nullptr);
  EXPECT_EQ(typ.getRoot(), doc.getThis());
  EXPECT_EQ(doc.findParentOfClass(""), nullptr);
  EXPECT_EQ(items.countAttrs("CUT"), 1);
  EXPECT_EQ(items.getAttrCount(), 2);
  // NAME's first child is a value node, which has no key; asking for one gives an empty text.
  metaObjectC value(metaObjectC(part.findAttr("NAME"), false).getAttrAt(0), false);
  EXPECT_FALSE(value.hasClassKey());
  EXPECT_TRUE(value.getNodeClassKey().isEmpty());
  EXPECT_TRUE(metaTreeApiC::getClassKeyOfNode(value.getThis()).isEmpty());
  EXPECT_EQ(part.setClassKey("PARTX"), 1);
  EXPECT_TRUE(part.isValidClass("PARTX"));
  metaObjectC same = fixture.input("DOC");
  // The changed key alone makes the trees differ; once it is set back they are equal again.
  EXPECT_FALSE(doc.isEqualTree(same));
  EXPECT_EQ(part.setClassKey("PART"), 1);
  EXPECT_TRUE(doc.isEqualTree(same));
}

// Constructing or assigning from another view: an owning source gives an owning copy of its
// tree, a borrowing one a shared node; ownership 0 or 1 then sets the flag. Who owns shows when
// the new view dies: an owned node is released, a borrowed one stays.
TEST(metaObjectC, ConstructionAndAssignmentFromAnotherViewFollowItsOwnership) {
  // Lies outside -1, 0 and 1, the ownership values that the constructor gets from the table.
  constexpr int32_t kAssign = -2;
  struct caseS {
    bool sourceOwns;
    int32_t ownership;  // kAssign: assignment instead of construction
    bool shared;        // the new view holds the source's node
    bool owns;          // the new view releases its node
  };
  // Row {true, 0, false, false}: the source owns, so the new view gets a copy, and ownership 0
  // then leaves that copy without an owner. Row {false, 1, true, true}: a borrowing source shares
  // its node, and 1 makes the new view release it. With -1 the flag follows the source.
  const caseS cases[] = {
      {true, -1, false, true},      {true, 0, false, false},       {true, 1, false, true},
      {true, kAssign, false, true}, {false, -1, true, false},      {false, 0, true, false},
      {false, 1, true, true},       {false, kAssign, true, false},
  };
  metaFixtureC fixture("trees.psx");
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceOwns) + " " + std::to_string(c.ownership));
    metaObjectC holder = fixture.input("DOC");
    // holder owns its tree, so source gets a copy whichever flag is chosen; 0 makes it a borrowing
    // view of that copy. A node released through the new view is therefore not the one holder has.
    metaObjectC source(holder, c.sourceOwns ? 1 : 0);
    if (c.sourceOwns) holder.ovrThis(nullptr, false);
    metaTreePtrT node = source.getThis();
    auto made = c.ownership == kAssign ? std::make_unique<metaObjectC>()
                                       : std::make_unique<metaObjectC>(source, c.ownership);
    if (c.ownership == kAssign) *made = source;
    metaTreePtrT held = made->getThis();
    EXPECT_EQ(held == node, c.shared);
    EXPECT_TRUE(made->isEqualTree(source));
    made.reset();
    EXPECT_EQ(isLive(held), !c.owns);
    // Applies to one row, {true, 0}: its copy has no owner and would otherwise stay in the store.
    if (!c.shared && isLive(held)) (void)store().releaseNode(held);
  }
}

// Two owning views of one tree are independent; an owning view given a borrowing view of its own
// node keeps its tree.
TEST(metaObjectC, AssigningAnOwningViewCopiesTheTree) {
  metaFixtureC fixture("trees.psx");
  metaObjectC first = fixture.input("DOC");
  metaObjectC second;
  second = first;
  EXPECT_NE(second.getThis(), first.getThis());
  EXPECT_TRUE(second.isEqualTree(first));
  (void)second.addAttr("MORE");
  EXPECT_FALSE(second.isEqualTree(first));

  metaObjectC copy(first);
  EXPECT_NE(copy.getThis(), first.getThis());
  EXPECT_TRUE(copy.isEqualTree(first));

  metaTreePtrT node = first.getThis();
  metaObjectC borrowed(node, false);
  // The view already holds this node, so an assignment that released the old node first would
  // leave it dead.
  first = borrowed;
  EXPECT_EQ(first.getThis(), node);
  EXPECT_TRUE(isLive(node));
  // Setting the same node with true must keep it live as well, and makes first its owner.
  first.ovrThis(node, true);
  EXPECT_TRUE(isLive(node));
  EXPECT_TRUE(copy.isEqualTree(first));
}

TEST(metaObjectC, TreesReadFromTextAndFilesWriteBackTheSameTree) {
  metaFixtureC fixture("trees.psx");
  metaTreePtrT original = fixture.part("DOC", "IN");
  std::string canonical;
  // The reference text comes straight from the store, so toText is compared with something the
  // view did not write.
  ASSERT_EQ(store().writeString(original, &canonical, 1, 0), 0u);

  metaObjectC fromText =
      metaObjectC::createFromString(mzComStringC::fromThirdForm(canonical.c_str()), true, 1);
  ASSERT_TRUE(fromText.isValidObj());
  EXPECT_TRUE(sameTree(fromText, original));
  EXPECT_EQ(fromText.toText().toThirdForm(), canonical);
  mzComStringC text;
  EXPECT_EQ(fromText.saveToString(text, 1, 1), 1);
  metaObjectC reread = metaObjectC::createFromString(text, true, 0);
  EXPECT_TRUE(sameTree(reread, original));

  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/metaObject_roundtrip.psx";
  EXPECT_EQ(fromText.saveToFile(mzComStringC::fromLocal8Bit(path.c_str()), 1, 1), 1);
  metaObjectC fromFile = metaObjectC::createFromFile(mzComStringC::fromLocal8Bit(path.c_str()), true, 1);
  EXPECT_TRUE(sameTree(fromFile, original));
  ::unlink(path.c_str());

  EXPECT_EQ(fromText.saveToFile(mzComStringC::fromLocal8Bit((path + ".missing/x.psx").c_str()), 1, 1), 0);
  // The bracket is not closed, so reading fails and the view holds no node.
  EXPECT_FALSE(metaObjectC::createFromString("A( B", true, 1).isValidObj());
  EXPECT_FALSE(metaObjectC::createFromFile(mzComStringC::fromLocal8Bit((path + ".none").c_str()), true, 1)
                   .isValidObj());
}

TEST(metaObjectC, CreateDupAndUnlink) {
  // Declared outside the block so that the handle can be tested after the owning view is gone.
  metaTreePtrT made = nullptr;
  {
    metaObjectC element = metaObjectC::create("X", true);
    made = element.getThis();
    EXPECT_TRUE(element.isValidClass("X"));
    EXPECT_EQ(element.getAttrCount(), 0);
  }
  EXPECT_FALSE(isLive(made));

  metaFixtureC fixture("trees.psx");
  metaObjectC list = fixture.input("CHAIN");
  metaObjectC b(list.getAttrAt(1), false);
  metaObjectC alone(b.dup(1, 0), true);
  EXPECT_TRUE(sameTree(alone, b));
  EXPECT_EQ(alone.getParent(), nullptr);
  // dup(1, 0) copied b alone; 0 as the first argument copies the siblings after it too. The list
  // has four children and b is at index 1, so the chain is 3 long.
  metaObjectC chain(b.dup(0, 1), true);
  int32_t copied = 0;
  ASSERT_EQ(store().countChain(chain, &copied), 0u);
  EXPECT_EQ(copied, 3);
  // The view owns just the head of the chain; the other two copies have to be released here.
  metaops::releaseChain(metaops::nextSibling(chain));

  metaTreePtrT detached = b.getThis();
  {
    // owner begins as a borrowing view; unlink(true) gives it the ownership, so the node stays
    // live within the block and is released at its end. After that b holds a dead handle and is
    // not used again.
    metaObjectC owner(detached, false);
    EXPECT_EQ(owner.unlink(true), 1);
    EXPECT_EQ(owner.getParent(), nullptr);
    EXPECT_EQ(list.getAttrCount(), 3);
    EXPECT_TRUE(isLive(detached));
  }
  EXPECT_FALSE(isLive(detached));
  metaObjectC c(list.getAttrAt(1), false);
  // With false the detached node has no owner, so the test has to release it itself.
  EXPECT_EQ(c.unlink(false), 1);
  EXPECT_TRUE(isLive(c.getThis()));
  EXPECT_EQ(list.getAttrCount(), 2);
  (void)store().releaseNode(c.getThis());
}

// A tree the store's writer refuses (deeper than its reader would read back) gives no text and 0.
TEST(metaObjectC, SaveToStringReportsATreeTheWriterRefuses) {
  metaObjectC root = metaObjectC::create("D", true);
  metaObjectC deepest(root.getThis(), false);
  // The view is moved down step by step: addAttr answers the new child and ovrThis points deepest
  // at it without taking ownership. 1001 rounds below the root make a nest of 1002 elements.
  for (int level = 0; level < 1001; ++level) deepest.ovrThis(deepest.addAttr("D"), false);
  mzComStringC text("before");
  EXPECT_EQ(root.saveToString(text, 1, 0), 0);
  EXPECT_TRUE(text.isEmpty());
  EXPECT_TRUE(root.toText().isEmpty());
  // Cut back to a depth the writer takes, the same view writes.
  metaObjectC(root.getAttrAt(0), false).clearAttrs();
  // The root and one child are left, two levels in place of 1002.
  EXPECT_EQ(root.saveToString(text, 1, 0), 1);
  EXPECT_FALSE(text.isEmpty());
}
