// Container views and their child cache.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "QuilMetaApi/metaNodeCompare.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "metaTestSupport.h"

namespace {

// An item class of keyed containers.
class pointItemC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  // The inherited constructors do not include the one without arguments, so it is declared here.
  pointItemC() = default;
  static mzComStringC getClassKey() { return "POINT"; }
};

// The key is how the container templates tie a class to its nodes. In the tests below, a container
// of memberItemC counts and finds only children named MEMBER, and adds new ones under that name.
class memberItemC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  memberItemC() = default;
  static mzComStringC getClassKey() { return "MEMBER"; }
};

class nameItemC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  nameItemC() = default;
  static mzComStringC getClassKey() { return "NAME"; }
};

// Owns a copy of a fixture tree and views it as a container C.
template <class C>
struct heldC {
  heldC(const metaFixtureC& fixture, const char* name)
      : tree(fixture.input(name)), view(tree.getThis(), false) {}
  // The tree has to be declared before the view. Members are initialized in the order of their
  // declaration, and the view is built from the tree's node.
  metaObjectC tree;
  C view;
};

}  // namespace

TEST(metaObjListContainerC, PositionalQueries) {
  metaFixtureC fixture("containers.psx");
  // The five children are a POINT, the string "a", a second POINT, an ITEM and the string "b". The
  // positions and counts below follow from this order.
  heldC<metaObjListContainerC> held(fixture, "POINTS");
  const metaObjListContainerC& list = held.view;
  EXPECT_EQ(list.countItems(), 5);
  EXPECT_EQ(keyOf(list.getFirstItemNode()), "POINT");
  EXPECT_EQ(canon(list.getLastItemNode()), "\"b\"");
  // A position past the end or below zero answers null instead of failing.
  EXPECT_EQ(list.getItemNode(5), nullptr);
  EXPECT_EQ(list.getItemNode(-1), nullptr);
  for (int32_t k : {0, 4, 5}) EXPECT_EQ(list.getItemNodeAt(k), list.getItemNode(k)) << k;
  bool found = false;
  EXPECT_EQ(list.getItemNodeChecked(3, found), held.tree.getAttrAt(3));
  EXPECT_TRUE(found);
  EXPECT_EQ(list.getItemNodeChecked(9, found), nullptr);
  EXPECT_FALSE(found);
  EXPECT_EQ(list.getStrItem(1, found).toStdString(), "a");
  EXPECT_TRUE(found);
  // Child 0 is a keyed node, not a string. The flag is what tells this from a string that is
  // really empty.
  EXPECT_TRUE(list.getStrItem(0, found).isEmpty());
  EXPECT_FALSE(found);
  EXPECT_EQ(list.getKeyItem(3, found).toStdString(), "ITEM");
  EXPECT_TRUE(found);
  EXPECT_TRUE(list.getKeyItem(7, found).isEmpty());
  EXPECT_FALSE(found);
  list.setStrItem(4, "c", found);
  EXPECT_TRUE(found);
  EXPECT_EQ(list.getStrItem(4, found).toStdString(), "c");
  // Writing a string over a keyed node is refused, and the flag reports it.
  list.setStrItem(0, "c", found);
  EXPECT_FALSE(found);
  list.setKeyItem(3, "THING", found);
  EXPECT_TRUE(found);
  // The rename goes through the same view, and a keyed query has to see it at once.
  EXPECT_EQ(list.countItemsOfClass("THING"), 1);
  EXPECT_EQ(list.indexOfItem(held.tree.getAttrAt(2)), 2);
  EXPECT_EQ(list.indexOfItem(held.tree.getThis()), -1);
  // The index counts only the children with that key: child 2 is POINT number 1. Child 1 is a
  // string, so it has no index among the points.
  EXPECT_EQ(list.indexOfItemOfClass("POINT", held.tree.getAttrAt(2)), 1);
  EXPECT_EQ(list.indexOfItemOfClass("POINT", held.tree.getAttrAt(1)), -1);
}

TEST(metaObjListContainerC, KeyedQueriesAndCreation) {
  metaFixtureC fixture("containers.psx");
  heldC<metaObjListContainerC> held(fixture, "POINTS");
  const metaObjListContainerC& list = held.view;
  EXPECT_EQ(list.countItemsOfClass("POINT"), 2);
  EXPECT_EQ(list.getFirstItemOfClass("POINT"), held.tree.getAttrAt(0));
  EXPECT_EQ(list.getLastItemOfClass("POINT"), held.tree.getAttrAt(2));
  // A plain query never creates: position 2 is past the two points, and the count below is still
  // 5.
  EXPECT_EQ(list.getItemOfClass("POINT", 2), nullptr);
  EXPECT_EQ(list.countItems(), 5);
  // This variant adds what is missing. The third POINT is appended after the existing children, so
  // it becomes child 5.
  metaTreePtrT made = list.getSafeItemOfClass("POINT", 2);
  EXPECT_EQ(made, held.tree.getAttrAt(5));
  EXPECT_EQ(list.countItems(), 6);
  EXPECT_EQ(list.getItemOfClass("POINT", 2), made);

  heldC<metaObjListContainerC> one(fixture, "ONE_POINT");
  one.view.ensureItemsOfClass("POINT", 3);
  EXPECT_TRUE(sameTree(one.view, fixture.expected("ONE_POINT")));
  // Asking for fewer than there are changes nothing, so no surplus point is removed.
  one.view.ensureItemsOfClass("POINT", 2);
  EXPECT_TRUE(sameTree(one.view, fixture.expected("ONE_POINT")));

  metaNodeListT points;
  // The list starts with an entry in it, which shows that collecting replaces the old content
  // instead of adding to it.
  ASSERT_TRUE(points.add(nullptr));
  EXPECT_EQ(one.view.collectItemsOfClass("POINT", points), 3);
  ASSERT_EQ(points.count(), 3u);
  EXPECT_EQ(points[0], one.view.getItemNode(1));
  EXPECT_EQ(points[2], one.view.getItemNode(4));
}

// Another view changes the children; the cache sees it at its next query.
TEST(metaObjListContainerC, SeesChangesMadeThroughOtherViews) {
  metaFixtureC fixture("containers.psx");
  heldC<metaObjListContainerC> held(fixture, "POINTS");
  metaObjListContainerC& list = held.view;
  EXPECT_EQ(list.countItems(), 5);
  // Both a positional and a keyed answer are taken first, so the cache is filled before the tree
  // changes behind the view's back. Only then can a stale answer show.
  EXPECT_EQ(list.countItemsOfClass("POINT"), 2);
  (void)held.tree.addAttr("POINT");
  EXPECT_EQ(list.countItemsOfClass("POINT"), 3);
  (void)held.tree.addAttr("Z");
  EXPECT_EQ(list.countItems(), 7);
  EXPECT_TRUE(held.tree.delAttrAt(0));
  // The first POINT is gone, so the string "a" is now child 0 and the second POINT has moved up to
  // child 1.
  EXPECT_EQ(keyOf(list.getItemNode(1)), "POINT");
  EXPECT_EQ(list.countItems(), 6);
  // The name of a child changes: keyed answers follow.
  EXPECT_EQ(list.countItemsOfClass("POINT"), 2);
  (void)store().setKeyText(list.getItemNode(1), "PLACE");
  EXPECT_EQ(list.countItemsOfClass("POINT"), 1);
  // A change deeper in the tree leaves the children as they were.
  (void)metaObjectC(list.getItemNode(1), false).addAttr("DEEP");
  EXPECT_EQ(list.countItemsOfClass("POINT"), 1);
  EXPECT_EQ(list.countItems(), 6);
  // The view is pointed at another node.
  metaObjectC other = fixture.input("STRINGS");
  // The view now stands on another node, so nothing remembered about the old one may be used. The
  // new node also has six children, so the count alone would not reveal an old cache, but the next
  // two checks do.
  list.ovrThis(other.getThis(), false);
  EXPECT_EQ(list.countItems(), 6);
  EXPECT_EQ(list.countItemsOfClass("POINT"), 0);
  EXPECT_EQ(canon(list.getItemNode(0)), "\"a\"");
}

// Positional and keyed queries on one view, in an order that mixes them, answer as a new view
// (an empty cache) does.
TEST(metaObjKeyContainerC, InterleavedPositionalAndKeyedQueriesAnswerCorrectly) {
  metaFixtureC fixture("containers.psx");
  heldC<metaObjKeyContainerC> held(fixture, "POINTS");
  struct queryS {
    const char* key;  // null: positional
    int32_t position;
  };
  // The order jumps between keys and positions so that each query meets a cache left by a
  // different kind of query. POINT 2 does not exist, and both views have to answer null.
  const queryS queries[] = {{nullptr, 0}, {"POINT", 1}, {nullptr, 1}, {nullptr, 2},
                            {"POINT", 0}, {"ITEM", 0},  {nullptr, 3}, {"POINT", 1},
                            {"ITEM", 1},  {nullptr, 4}, {"POINT", 2}, {nullptr, 0}};
  for (const queryS& q : queries) {
    SCOPED_TRACE(std::string(q.key ? q.key : "*") + " " + std::to_string(q.position));
    // A new view for each query starts with an empty cache, so its answer cannot depend on the
    // queries before.
    metaObjKeyContainerC fresh(held.tree.getThis(), false);
    if (q.key) {
      EXPECT_EQ(held.view.getItemOfClass(q.key, q.position), fresh.getItemOfClass(q.key, q.position));
      EXPECT_EQ(held.view.countItemsOfClass(q.key), fresh.countItemsOfClass(q.key));
    } else {
      EXPECT_EQ(held.view.getItemNode(q.position), fresh.getItemNode(q.position));
    }
  }
  // These fixed answers make sure that the two views do not merely agree on the same wrong node.
  EXPECT_EQ(held.view.getItemOfClass("POINT", 1), held.tree.getAttrAt(2));
  EXPECT_EQ(held.view.getItemNode(1), held.tree.getAttrAt(1));
  EXPECT_EQ(held.view.getItemOfClass("ITEM", 0), held.tree.getAttrAt(3));
}

namespace {

// The children in order, all of them or those named key, found by stepping along the siblings.
std::vector<metaTreePtrT> childrenOf(metaTreePtrT parent, const char* key) {
  std::vector<metaTreePtrT> children;
  // Stepping along the siblings uses no container and no cache, which makes the result an
  // independent answer to compare with.
  for (metaTreePtrT child = metaops::firstChild(parent); child; child = metaops::nextSibling(child))
    if (!key || keyOf(child) == key) children.push_back(child);
  return children;
}

}  // namespace

// Positions near the front are walked to, the others come from the cache: one view answers every
// position as the children stand, before and after children are removed, added and renamed.
TEST(metaObjKeyContainerC, EveryPositionAnswersTheChildThereAsTheChildrenChange) {
  metaFixtureC fixture("containers.psx");
  heldC<metaObjKeyContainerC> held(fixture, "LONG");
  const auto check = [&](const char* when) {
    // The cast gives the list one common element type. A bare nullptr next to string literals
    // would not compile.
    for (const char* key : {static_cast<const char*>(nullptr), "POINT", "ITEM"}) {
      const std::vector<metaTreePtrT> children = childrenOf(held.tree.getThis(), key);
      // Forwards, backwards and forwards again, so that the cache is filled in every order.
      std::vector<int32_t> order;
      // The loop goes one position past the end, where the answer has to be null. For three
      // children the whole order is 0 1 2 3, 3 2 1 0, 0 1 2 3.
      for (int32_t k = 0; k <= static_cast<int32_t>(children.size()); ++k) order.push_back(k);
      for (int32_t k = static_cast<int32_t>(children.size()); k >= 0; --k) order.push_back(k);
      for (int32_t k = 0; k <= static_cast<int32_t>(children.size()); ++k) order.push_back(k);
      for (int32_t k : order) {
        const metaTreePtrT expected = k < static_cast<int32_t>(children.size()) ? children[k] : nullptr;
        const metaTreePtrT answer = key ? held.view.getItemOfClass(key, k) : held.view.getItemNode(k);
        EXPECT_EQ(answer, expected) << when << ", " << (key ? key : "*") << " " << k;
      }
      EXPECT_EQ(key ? held.view.countItemsOfClass(key) : held.view.countItems(),
                static_cast<int32_t>(children.size()))
          << when;
    }
  };
  // This first check also fills the cache, so every later change meets a view that already
  // remembers the children.
  check("as read");
  ASSERT_TRUE(held.tree.delAttrAt(0));
  check("the first child removed");
  (void)held.tree.addAttr("POINT");
  check("a point added at the end");
  (void)store().setKeyText(held.view.getItemOfClass("POINT", 1), "ITEM");
  check("a point renamed");
  // Position 7 is the eighth point. The call has to append every missing one before it, not just a
  // single node, and it returns the last.
  const metaTreePtrT made = held.view.getSafeItemOfKey("POINT", 7);
  const std::vector<metaTreePtrT> points = childrenOf(held.tree.getThis(), "POINT");
  ASSERT_EQ(points.size(), 8u);
  EXPECT_EQ(made, points.back());
  check("points made up to the eighth");
}

TEST(metaObjListContainerC, NewValueNodesOfEveryKindAppendToAList) {
  metaObjectC list = parseTree("L");
  for (metaTreePtrT node :
       {metaNewStringNode("a"), metaNewIntNode(7), metaNewDoubleNode(2.5), metaNewKeyNode("K")})
    ASSERT_NE(list.appendAttr(node), nullptr);
  // The nodes have to keep both their kinds and the order in which they were appended.
  EXPECT_TRUE(sameTree(list.getThis(), parseTree("L( \"a\" 7 2.5 K )").getThis()));
}

TEST(metaObjListContainerC, StringItems) {
  metaFixtureC fixture("containers.psx");
  heldC<metaObjListStrContainerC> held(fixture, "STRINGS");
  const metaObjListStrContainerC& list = held.view;
  // The string occurs at 2 and again at 3, and the first position counts. Upper and lower case
  // differ, so "B" is found at 1.
  EXPECT_EQ(list.indexOfStrItem("b"), 2);
  EXPECT_EQ(list.indexOfStrItem("B"), 1);
  EXPECT_EQ(list.indexOfStrItem("X"), -1);
  EXPECT_EQ(list.indexOfStrItem("c"), -1);
  pageMemC<mzComStringC, 8> items = list.getItems();
  ASSERT_EQ(items.count(), 6u);
  EXPECT_EQ(items[3].toStdString(), "b");
  EXPECT_TRUE(items[4].isEmpty());
  // The list grows from 6 to 8 strings, and both new ones, at 6 and 7, are "z". This is why "w"
  // lands at 8 afterwards.
  list.ensureStrItems(8, "z");
  EXPECT_EQ(list.countItems(), 8);
  EXPECT_EQ(list.indexOfStrItem("z"), 6);
  EXPECT_NE(list.addStrItem("w"), nullptr);
  EXPECT_EQ(list.indexOfStrItem("w"), 8);
  // Written back: the same strings as string nodes only.
  list.setItems(items);
  pageMemC<mzComStringC, 8> again = list.getItems();
  // By now there are nine children, and writing back the six saved strings has to replace them
  // all, not add to them.
  ASSERT_EQ(again.count(), items.count());
  for (uint32_t k = 0; k < items.count(); ++k) EXPECT_TRUE(again[k] == items[k]) << k;
  EXPECT_EQ(list.countItemsOfClass("X"), 0);
  EXPECT_EQ(list.indexOfStrItem(""), 4);
}

TEST(metaObjKeyContainerC, PatternSearches) {
  metaFixtureC fixture("containers.psx");
  heldC<metaObjKeyContainerTemplateC<memberItemC>> held(fixture, "MEMBERS");
  const auto& members = held.view;
  // The node has four children, but the one at position 2 is an OTHER and is not counted.
  EXPECT_EQ(members.countItems(), 3);
  EXPECT_EQ(members.findByItemAttr("NAME", "b"), held.tree.getAttrAt(1));
  EXPECT_EQ(members.findByItemAttr("NAME", "c"), nullptr);
  metaObjectC pattern = metaObjectC::createFromString("MEMBER( NAME(\"b\") )", true, 0);
  metaNodeListT found;
  // The pattern matches the members at child 1 and child 3, and they are collected in the order of
  // the children. The single search below stops at the first.
  EXPECT_EQ(members.collectItemsByPattern(pattern, found), 2);
  ASSERT_EQ(found.count(), 2u);
  EXPECT_EQ(found[0], held.tree.getAttrAt(1));
  EXPECT_EQ(found[1], held.tree.getAttrAt(3));
  EXPECT_EQ(members.findItemByPattern(pattern), held.tree.getAttrAt(1));
  // Positions count members only, so member 2 is child 3.
  memberItemC third = members.getItem(2);
  EXPECT_EQ(third.getThis(), held.tree.getAttrAt(3));
  // A position past the last member gives an object without a node, and no member is created for
  // it.
  EXPECT_FALSE(members.getItem(3).isValidObj());
  memberItemC added = members.addItem();
  EXPECT_EQ(added.getThis(), held.tree.getAttrAt(4));
  EXPECT_EQ(members.countItems(), 4);
}

TEST(metaObjKeyContainerC, ObjectListsAndDictionaries) {
  metaFixtureC fixture("containers.psx");
  heldC<metaObjListObjectCommonBaseTemplateC<memberItemC>> held(fixture, "MEMBERS");
  bool found = false;
  memberItemC other = held.view.getItem(2, found);
  EXPECT_TRUE(found);
  // An object list takes the children whatever their key, so position 2 is the OTHER that the
  // keyed container above skips.
  EXPECT_TRUE(other.isValidClass("OTHER"));
  EXPECT_FALSE(held.view.getItem(4, found).isValidObj());
  EXPECT_FALSE(found);
  EXPECT_TRUE(held.view.addItem("MEMBER").isValidClass("MEMBER"));

  metaObjectC root = metaObjectC::create("DICT", true);
  metaObjDictTemplateC<nameItemC, pointItemC> dict(root.getThis(), false);
  auto pair = dict.addItem();
  EXPECT_TRUE(pair.isValidClass("PAIR"));
  EXPECT_TRUE(pair.getKey().isValidClass("NAME"));
  // Asking again has to give the same node, not create a second key in the pair.
  EXPECT_EQ(pair.getKey().getThis(), pair.getKey().getThis());
  EXPECT_TRUE(pair.getValue().isValidClass("POINT"));
  EXPECT_EQ(dict.countItems(), 1);
  EXPECT_EQ(dict.getItem(0).getThis(), pair.getThis());
}

TEST(metaNodeCompareKeyNrC, AcceptsTheNthOccurrenceOnly) {
  metaFixtureC fixture("containers.psx");
  metaObjectC list = fixture.input("POINTS");
  metaTreePtrT first = list.getAttrAt(0);
  // The comparer counts the matches it has seen, so its answer depends on the nodes passed before.
  // It is good for one pass from the start, and a second search needs a new one.
  metaNodeCompareKeyNrC second("POINT", 1);
  std::vector<bool> accepted;
  // The call stores the next sibling in n, and the loop ends when that is null.
  for (metaTreePtrT n = first; n; (void)store().getNextSibling(n, &n)) accepted.push_back(second.compare(n));
  EXPECT_EQ(accepted, (std::vector<bool>{false, false, true, false, false}));
  metaNodeCompareKeyNrC again("POINT", 1);
  EXPECT_EQ(metaFindNode(first, again, 0), list.getAttrAt(2));
  metaNodeCompareKeyC point("POINT");
  EXPECT_EQ(metaCountNodes(first, point, 0), 2);
}

// Searches below the chain: depth 0 the chain alone, 1 one level of children, negative all.
TEST(metaFindNode, DepthLimitsTheDescent) {
  metaFixtureC fixture("trees.psx");
  metaObjectC doc = fixture.input("DOC");
  metaTreePtrT part = doc.getAttrAt(0);
  struct caseS {
    const char* key;
    int32_t depth;
    int32_t count;
  };
  // The count grows with the depth: TYP first appears three levels below the chain, so depth 2
  // finds none while depth 3 finds the same two as the unlimited search.
  const caseS cases[] = {{"PART", 0, 1}, {"NAME", 0, 0}, {"NAME", 1, 1}, {"TYP", 1, 0},
                         {"TYP", 2, 0},  {"TYP", 3, 2},  {"TYP", -1, 2}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.depth));
    metaNodeCompareKeyC byKey(c.key);
    EXPECT_EQ(metaCountNodes(part, byKey, c.depth), c.count);
    // The search for one node and the count have to agree: a node is found exactly when the count
    // is not zero.
    EXPECT_EQ(metaFindNodeByKey(part, c.key, c.depth) != nullptr, c.count > 0);
  }
  // A result of 0 means success. The search reads part before getParent overwrites it with the
  // parent, and the key is then taken from that new value.
  EXPECT_EQ(keyOf(store().getParent(metaFindNodeByKey(part, "TYP", -1), &part) == 0 ? part : nullptr),
            "BASE");
}

// Threads sharing one container view: the cache's lock keeps each answer right while the queries
// of the threads (positional and keyed) take turns at it.
TEST(metaObjKeyContainerC, ThreadsSharingOneViewGetTheAnswersOfAFreshView) {
  metaFixtureC fixture("containers.psx");
  heldC<metaObjKeyContainerC> held(fixture, "POINTS");
  std::vector<metaTreePtrT> positional;
  std::vector<metaTreePtrT> points;
  // The expected answers are gathered before any thread starts, each pair from a new view.
  // Position 5 and POINT 2 do not exist, so null answers are checked as well.
  for (int32_t k = 0; k < 6; ++k) {
    metaObjKeyContainerC fresh(held.tree.getThis(), false);
    positional.push_back(fresh.getItemNode(k));
    points.push_back(fresh.getItemOfClass("POINT", k % 3));
  }
  const mzComStringC point("POINT");
  // Each thread counts its errors in an element of its own, so the counters need no lock.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value, because the loop goes on changing t while the thread
    // runs.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 500; ++round) {
        // Adding t makes the threads start at different places, so positional and keyed queries
        // run side by side. Since 6 is even, odd k are always positional (1, 3, 5) and even k
        // keyed (POINT 0, 2, 1).
        const int32_t k = (round + t) % 6;
        if ((round + t) % 2) {
          wrong[t] += held.view.getItemNode(k) != positional[static_cast<size_t>(k)];
        } else {
          wrong[t] += held.view.getItemOfClass(point, k % 3) != points[static_cast<size_t>(k)];
        }
      }
    });
  }
  // The counters may be read only after every thread has ended.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
