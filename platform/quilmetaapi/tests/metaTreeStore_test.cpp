// The store's operations: checked handles, links, copies, comparison, matching, tags, stamps,
// positional access and the placement of new nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "metaVariantSeam.h"
#include "quilcore/mzIVariantService.h"
#include "quilcore/quilcoreVariantControl.h"

// Drives the node store through its handle calls, which return 0 on success and 1 on refusal. A
// typical test parses a short text into a chain of nodes, changes or queries it, and reads the
// outcome back as text, by navigation or by comparison. The table tests parse a fresh tree for a
// case that changes it, so no case sees the result of another. What a test parses, copies or
// creates it must also release, and several tests compare the live node count before and after to
// prove it. Output variables are often preset to a wrong value so that a call which forgets to
// write them fails.
extern "C" unsigned getVariantService(mzIVariantService** service);
// Gives access to the count of live variants, which the variant service test reads before and
// after its work to find handles that were not released.
extern "C" const quilcoreVariantControlS* quilcoreVariantControl();
#include "storeTestSupport.h"

namespace {

// Returns null both for a node without children and for a position past the last child. Neither
// counts as a failure, because the store answers such questions with status 0 and a null node.
metaTreePtrT child(metaTreePtrT node, int32_t position) {
  metaTreePtrT first = nullptr;
  metaTreePtrT out = nullptr;
  EXPECT_EQ(store().getFirstChild(node, &first), 0u);
  // childAt counts along a sibling chain from the node it is given, so it needs the first child
  // and not the parent. Without children it is not called and out stays null.
  if (first) {
    EXPECT_EQ(store().childAt(first, position, &out), 0u);
  }
  return out;
}

// Turns a plain number into a handle that the store never issued. The cast goes through uintptr_t,
// so the upper half of the value is kept only where pointers have 64 bits.
metaTreePtrT fake(uint64_t value) { return reinterpret_cast<metaTreePtrT>(static_cast<uintptr_t>(value)); }

}  // namespace

TEST(metaTreeStore, ReleasedAndNeverIssuedHandlesAreRefused) {
  metaTreePtrT root = parse("A(B C)");
  metaTreePtrT b = child(root, 0);
  // X is created and released before the loop, and nothing in the loop creates a node, so its
  // handle stays stale for all the checks.
  metaTreePtrT released = nullptr;
  ASSERT_EQ(store().newKeyNode("X", &released), 0u);
  ASSERT_EQ(store().releaseNode(released), 0u);
  uint64_t real = reinterpret_cast<uintptr_t>(b);
  // A handle's low 32 bits are its slot. Clearing the upper half of b's handle, or adding 2^32 to
  // it, therefore still names the occupied slot of b, and the refusal shows that the upper half is
  // checked too. The other values are small numbers, a far higher slot and all bits set.
  const metaTreePtrT bad[] = {released,
                              fake(1),
                              fake(3),
                              fake(real & 0xFFFFFFFFu),
                              fake(real + (uint64_t{1} << 32)),
                              fake(real + 100000000),
                              fake(~uint64_t{0})};
  for (metaTreePtrT h : bad) {
    // The outputs start as a live node, 7 and "x". A refused call must reset them to null, 0 and
    // the empty text, so a caller that ignores the status does not go on with old data.
    metaTreePtrT out = root;
    int32_t flag = 7;
    std::string t = "x";
    EXPECT_EQ(store().getParent(h, &out), 1u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(store().isKey(h, &flag), 1u);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(store().getKeyText(h, &t), 1u);
    EXPECT_EQ(t, "");
    EXPECT_EQ(store().isInside(root, h, 1, &flag), 1u);
    // The bad handle is tried as the child and then as the parent, since both arguments have to be
    // checked before any link is touched.
    EXPECT_EQ(store().appendChild(h, root), 1u);
    EXPECT_EQ(store().appendChild(b, h), 1u);
    EXPECT_EQ(store().setTag(h, 5), 1u);
    EXPECT_EQ(store().releaseNode(h), 1u);
    EXPECT_EQ(store().compareTrees(root, h, 1, &flag), 1u);
  }
  // Proves that the refused calls changed nothing: a half-done append of root or B would show up
  // in the text.
  EXPECT_EQ(text(root), "A(B C)");
  releaseChain(root);
}

// A parsed text may have several top nodes. They form a chain without a parent, here A, E and F,
// and the sibling calls must work on it just as they do on the children B, C and D.
TEST(metaTreeStore, NavigationOverChildrenAndParentlessChains) {
  metaTreePtrT root = parse("A(B C D) E F");
  metaTreePtrT c = child(root, 1);
  metaTreePtrT out = nullptr;
  EXPECT_EQ(store().getPrevSibling(c, &out), 0u);
  EXPECT_EQ(keyOf(out), "B");
  EXPECT_EQ(store().getFirstSibling(c, &out), 0u);
  EXPECT_EQ(keyOf(out), "B");
  EXPECT_EQ(store().getLastSibling(c, &out), 0u);
  EXPECT_EQ(keyOf(out), "D");
  EXPECT_EQ(store().getRoot(c, &out), 0u);
  EXPECT_EQ(out, root);
  // Having no previous sibling is an ordinary answer, status 0 with null, and not a refusal.
  EXPECT_EQ(store().getPrevSibling(child(root, 0), &out), 0u);
  EXPECT_EQ(out, nullptr);
  metaTreePtrT f = nullptr;
  EXPECT_EQ(store().getLastSibling(root, &f), 0u);
  EXPECT_EQ(keyOf(f), "F");
  EXPECT_EQ(store().getFirstSibling(f, &out), 0u);
  EXPECT_EQ(out, root);
  int32_t count = 0;
  // Counts A, E and F only. The children of A do not belong to the chain, so the result is 3 and
  // not 6.
  EXPECT_EQ(store().countChain(root, &count), 0u);
  EXPECT_EQ(count, 3);
  // Position 3 is one past the last of three nodes. The store reports success with null, which
  // lets loops by position use null as their end mark.
  EXPECT_EQ(store().childAt(root, 3, &out), 0u);
  EXPECT_EQ(out, nullptr);
  releaseChain(root);
}

TEST(metaTreeStore, LinkOperationsPlaceNodesAndKeepChainsWhole) {
  // Each case gets the root of a fresh R(A B C), and its result is the combined status of its
  // calls, so one refusal anywhere makes it nonzero. The expected text lists the children of R
  // afterwards.
  struct caseS {
    const char* name;
    unsigned (*op)(metaTreePtrT root);
    const char* expected;
  };
  // The insert calls take the node to move first and the reference node second. Moving C before A
  // gives C A B, and moving A after C gives B C A, so the node leaves its old place in the same
  // call.
  const caseS cases[] = {
      {"insertBefore first", [](metaTreePtrT r) { return store().insertBefore(child(r, 2), child(r, 0)); },
       "C A B"},
      {"insertBefore middle", [](metaTreePtrT r) { return store().insertBefore(child(r, 0), child(r, 2)); },
       "B A C"},
      {"insertAfter last", [](metaTreePtrT r) { return store().insertAfter(child(r, 0), child(r, 2)); },
       "B C A"},
      {"unlink middle",
       [](metaTreePtrT r) {
         metaTreePtrT d = nullptr;
         unsigned rc = store().unlinkNode(child(r, 1), &d);
         // An unlinked node is no longer reached from the root, so the case has to release it
         // itself, or the live count at the end would be one too high.
         return rc | store().releaseNode(d);
       },
       "A C"},
      {"setContent",
       [](metaTreePtrT r) {
         metaTreePtrT v = nullptr;
         return store().newIntNode(5, &v) | store().setContent(v, r);
       },
       "5 A B C"},
      {"createChild at 1",
       [](metaTreePtrT r) {
         metaTreePtrT n = nullptr;
         return store().createChild(r, "N", 1, &n);
       },
       "A N B C"},
      {"createChild past the end",
       [](metaTreePtrT r) {
         metaTreePtrT n = nullptr;
         // R has three children, so position 9 lies past the end and N is appended instead of
         // being refused. Other tests pass -1 to append.
         return store().createChild(r, "N", 9, &n);
       },
       "A B C N"},
      {"linkAfter a chain",
       [](metaTreePtrT r) {
         // The chain X Y goes in as a whole behind A. It belongs to the tree from then on and is
         // released with it, so the case does not release it.
         metaTreePtrT chain = parse("X Y");
         return store().linkAfter(chain, child(r, 0));
       },
       "A X Y B C"},
      {"appendChild a chain from its middle",
       [](metaTreePtrT r) {
         // Appending Y takes its following sibling Z along but not X before it. The chain is cut
         // in two, and X remains on its own.
         metaTreePtrT chain = parse("X Y Z");
         metaTreePtrT y = nullptr;
         unsigned rc = store().getNextSibling(chain, &y) | store().appendChild(y, r);
         // Only X is still outside the tree here, so this releases the one node that releasing the
         // root would miss.
         return rc | store().releaseNode(chain);
       },
       "A B C Y Z"},
      {"clearChildren", [](metaTreePtrT r) { return store().clearChildren(r); }, ""},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the parse, so the check at the end covers the tree as well as every node the
    // case made.
    uint64_t before = liveNodes();
    metaTreePtrT root = parse("R(A B C)");
    EXPECT_EQ(c.op(root), 0u);
    EXPECT_EQ(childrenText(root), c.expected);
    // prev links stay consistent: walking back from the last child gives the reverse order.
    metaTreePtrT last = nullptr;
    metaTreePtrT first = child(root, 0);
    // After clearChildren there is no first child, and the backward walk has nothing to check.
    if (first) {
      EXPECT_EQ(store().getLastSibling(first, &last), 0u);
      std::string backwards;
      for (metaTreePtrT x = last; x;) {
        std::string token;
        EXPECT_EQ(store().appendNodeText(x, &token), 0u);
        // Each token is put in front of those read before it. For C A B the walk visits B, A and
        // C, and the text grows from "B" to "A B" to "C A B", so it can be compared with the
        // forward text.
        backwards = backwards.empty() ? token : token + " " + backwards;
        metaTreePtrT p = nullptr;
        EXPECT_EQ(store().getPrevSibling(x, &p), 0u);
        x = p;
      }
      EXPECT_EQ(backwards, c.expected);
    }
    releaseChain(root);
    EXPECT_EQ(liveNodes(), before);
  }
}

// A node must never come to lie inside itself. Every operation that sets a parent has to look at
// the ancestors of the target, because a cycle would keep tree walks from ending.
TEST(metaTreeStore, LinksThatWouldMakeACycleAreRefused) {
  metaTreePtrT root = parse("A(B(C(D)))");
  metaTreePtrT b = child(root, 0);
  metaTreePtrT c = child(b, 0);
  metaTreePtrT d = child(c, 0);
  EXPECT_EQ(store().appendChild(root, d), 1u);
  EXPECT_EQ(store().appendChild(b, b), 1u);
  // Here the target is a sibling position. B beside D would become a child of C, which itself lies
  // inside B, so the parent of the reference node has to be checked, not just the reference node.
  EXPECT_EQ(store().insertBefore(b, d), 1u);
  EXPECT_EQ(store().insertAfter(c, c), 1u);
  EXPECT_EQ(store().linkAfter(b, d), 1u);
  EXPECT_EQ(store().setContent(b, c), 1u);
  // The second argument gives up its children to the first. The child of B is C, and D lies inside
  // C, so the move would put C below itself.
  EXPECT_EQ(store().moveChildren(d, b), 1u);
  metaTreePtrT value = nullptr;
  ASSERT_EQ(store().newIntNode(1, &value), 0u);
  EXPECT_EQ(store().appendChild(d, value), 1u);  // only keys have children
  EXPECT_EQ(text(root), "A( B( C(D) ) )");
  // The allowed direction: D leaves C and is added behind B as the last child of A, while C stays
  // in place without children.
  EXPECT_EQ(store().moveChildren(root, c), 0u);
  EXPECT_EQ(text(root), "A( B(C) D )");
  releaseChain(root);
  // The refused append left the value outside the tree, so it needs a release of its own.
  releaseChain(value);
}

// A string stays a string and a key stays a key, while integer and double nodes may turn into each
// other. An empty node has no kind yet and takes the one it is given first.
TEST(metaTreeStore, SettersKeepKindsAndEmptyNodesTakeOne) {
  metaTreePtrT root = parse("A(\"s\" 1 2.5 #E K)");
  metaTreePtrT s = child(root, 0), i = child(root, 1), d = child(root, 2), e = child(root, 3),
               k = child(root, 4);
  EXPECT_EQ(store().setInt(s, 3), 1u);
  EXPECT_EQ(store().setStringText(k, "x"), 1u);
  EXPECT_EQ(store().setKeyText(i, "X"), 1u);
  EXPECT_EQ(store().setDouble(i, 0.5), 0u);
  EXPECT_EQ(store().setInt(d, -4), 0u);
  EXPECT_EQ(store().setStringText(s, "a longer text than eight"), 0u);
  EXPECT_EQ(store().setKeyText(e, "NEW"), 0u);
  // A key text with a space cannot be written as a bare word. The writer uses the form #K"two
  // words" for it, as the expected text below shows.
  EXPECT_EQ(store().setKeyText(k, "two words"), 0u);
  EXPECT_EQ(childrenText(root), "\"a longer text than eight\" 0.5 -4 NEW #K\"two words\"");
  releaseChain(root);
}

// The three copying calls differ in reach: copyNode takes the node with its subtree, copyChain
// adds the following siblings, and cloneNode takes the single node without children. All of them
// carry the tag of B.
TEST(metaTreeStore, CopiesAreDeepEqualAndCarryTags) {
  uint64_t before = liveNodes();
  metaTreePtrT root = parse("A(B(1 \"long string value\") C(#V(2))) D");
  metaTreePtrT b = child(root, 0);
  ASSERT_EQ(store().setTag(b, 42), 0u);
  metaTreePtrT one = nullptr, chain = nullptr, clone = nullptr;
  ASSERT_EQ(store().copyNode(root, &one), 0u);
  ASSERT_EQ(store().copyChain(root, &chain), 0u);
  ASSERT_EQ(store().cloneNode(b, &clone), 0u);
  EXPECT_EQ(text(one), "A( B(1 \"long string value\") C(#V(2)) )");
  EXPECT_EQ(text(chain), text(root));
  EXPECT_EQ(text(clone), "B");
  int32_t equal = 0;
  // The third argument decides whether following siblings count. With 0 the chain A D differs from
  // the copy that has only A; with 1 just the two A subtrees are compared, and they are equal.
  EXPECT_EQ(store().compareTrees(root, chain, 0, &equal), 0u);
  EXPECT_EQ(equal, 1);
  EXPECT_EQ(store().compareTrees(root, one, 0, &equal), 0u);
  EXPECT_EQ(equal, 0);
  EXPECT_EQ(store().compareTrees(root, one, 1, &equal), 0u);
  EXPECT_EQ(equal, 1);
  intptr_t tag = 0;
  EXPECT_EQ(store().getTag(child(one, 0), &tag), 0u);
  EXPECT_EQ(tag, 42);
  EXPECT_EQ(store().getTag(clone, &tag), 0u);
  EXPECT_EQ(tag, 42);
  // C was never tagged, so its copy reports 0. This also shows that the tag of B did not spread to
  // its neighbour.
  EXPECT_EQ(store().getTag(child(one, 1), &tag), 0u);
  EXPECT_EQ(tag, 0);
  // Changing the copy leaves the original.
  ASSERT_EQ(store().setInt(child(child(one, 0), 0), 9), 0u);
  EXPECT_EQ(store().compareTrees(root, one, 1, &equal), 0u);
  EXPECT_EQ(equal, 0);
  releaseChain(root);
  releaseChain(one);
  releaseChain(chain);
  releaseChain(clone);
  EXPECT_EQ(liveNodes(), before);
}

TEST(metaTreeStore, CompareTreesTellsClassesValuesAndShapesApart) {
  // Equality here is that of tree content, not of floating point: a NaN equals a NaN, although the
  // language's own comparison says otherwise. The two zeros are equal as well, and empty
  // parentheses add nothing.
  const std::pair<const char*, const char*> equal[] = {
      {"A(1 2.5 \"x\")", "A(1 2.5 \"x\")"}, {"A(0.0)", "A(-0.0)"}, {"#NAN", "#NAN"}, {"#V(#NAN)", "#V(#NAN)"},
      {"#V(\"v\")", "#V(\"v\")"},           {"A()", "A"}};
  // The kind of a value counts, so the integer 1 differs from the double 1.0, in plain nodes and
  // in variants, and a string differs from a key of the same text. The last pair differs only in
  // the following sibling, which is compared because the call passes 0.
  const std::pair<const char*, const char*> different[] = {
      {"A(1)", "A(1.0)"},   {"A(1)", "A(1 2)"}, {"A(B(C))", "A(B C)"}, {"\"a\"", "a"},
      {"#V(1)", "#V(1.0)"}, {"#E", "#V()"},     {"A(B) C", "A(B) D"}};
  for (auto& [a, b] : equal) {
    metaTreePtrT x = parse(a), y = parse(b);
    int32_t eq = 0;
    EXPECT_EQ(store().compareTrees(x, y, 0, &eq), 0u);
    EXPECT_EQ(eq, 1) << a << " vs " << b;
    releaseChain(x);
    releaseChain(y);
  }
  for (auto& [a, b] : different) {
    metaTreePtrT x = parse(a), y = parse(b);
    // Preset to the opposite of the expected answer, as in the loop above, so an output that is
    // not written cannot pass.
    int32_t eq = 1;
    EXPECT_EQ(store().compareTrees(x, y, 0, &eq), 0u);
    EXPECT_EQ(eq, 0) << a << " vs " << b;
    releaseChain(x);
    releaseChain(y);
  }
  int32_t eq = 0;
  // Null stands for an empty tree here: two of them are equal, and the call is not refused as it
  // is for a stale handle.
  EXPECT_EQ(store().compareTrees(nullptr, nullptr, 1, &eq), 0u);
  EXPECT_EQ(eq, 1);
}

// A pattern matches a node that has the pattern's key and, for each child of the pattern, a
// matching child. Further children of the node are ignored, so M(NAME) finds the first M although
// that also holds N.
TEST(metaTreeStore, FindMatchUsesValuesAndChildrenOfThePattern) {
  metaTreePtrT list = parse(
      "L(M(NAME(\"a\") N(1)) M(NAME(\"b\") N(2.0)) M(NAME(\"c\") SUB(M(NAME(\"deep\")))) X(NAME(\"b\")))");
  struct caseS {
    const char* pattern;
    int32_t single;
    int32_t expectedChild;  // position among L's children, -1 none
  };
  // Numbers match by value across kinds, unlike in compareTrees: N(2) finds N(2.0), and N(1.0)
  // finds N(1). With single 1 only the nodes of the chain are tried, so the nested M and the NAME
  // nodes are not found, and the match is null with status 0.
  const caseS cases[] = {{"M(NAME(\"b\"))", 1, 1},
                         {"M(N(2))", 1, 1},
                         {"M(N(1.0))", 1, 0},
                         {"M(NAME)", 1, 0},
                         {"X", 1, 3},
                         {"M(NAME(\"z\"))", 1, -1},
                         {"M(NAME(\"deep\"))", 1, -1},
                         {"NAME(\"b\")", 1, -1}};
  metaTreePtrT first = child(list, 0);
  for (const caseS& c : cases) {
    metaTreePtrT pattern = parse(c.pattern);
    metaTreePtrT match = nullptr;
    EXPECT_EQ(store().findMatch(pattern, first, c.single, &match), 0u);
    EXPECT_EQ(match, c.expectedChild < 0 ? nullptr : child(list, c.expectedChild)) << c.pattern;
    releaseChain(pattern);
  }
  // single 0 also searches below the chain, in pre-order.
  metaTreePtrT pattern = parse("M(NAME(\"deep\"))");
  metaTreePtrT match = nullptr;
  EXPECT_EQ(store().findMatch(pattern, first, 0, &match), 0u);
  EXPECT_EQ(match, child(child(child(list, 2), 1), 0));
  metaTreePtrT name = parse("NAME(\"b\")");
  EXPECT_EQ(store().findMatch(name, first, 0, &match), 0u);
  // X also holds a NAME("b"), but the one in the second M comes earlier in pre-order, so it is the
  // match.
  EXPECT_EQ(match, child(child(list, 1), 0));
  releaseChain(pattern);
  releaseChain(name);
  releaseChain(list);
}

// The first argument is the place to search and the second the node looked for. With 1 only the
// first one's subtree counts, the node itself included; with 0 the subtrees of its following
// siblings count too.
TEST(metaTreeStore, IsInsideWithAndWithoutFollowingSiblings) {
  metaTreePtrT root = parse("A(B(C)) D(E) F");
  metaTreePtrT d = nullptr;
  ASSERT_EQ(store().getNextSibling(root, &d), 0u);
  metaTreePtrT c = child(child(root, 0), 0);
  metaTreePtrT e = child(d, 0);
  int32_t in = 0;
  EXPECT_EQ(store().isInside(root, c, 1, &in), 0u);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(store().isInside(root, root, 1, &in), 0u);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(store().isInside(root, e, 1, &in), 0u);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(store().isInside(root, e, 0, &in), 0u);
  EXPECT_EQ(in, 1);
  // Only siblings after the starting node are added. C lies under A, which stands before D, so it
  // is outside.
  EXPECT_EQ(store().isInside(d, c, 0, &in), 0u);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(store().isInside(c, root, 1, &in), 0u);
  EXPECT_EQ(in, 0);
  releaseChain(root);
}

TEST(metaTreeStore, ChangeStampMovesOnEveryChange) {
  metaTreePtrT root = parse("A(B)");
  // The stamp belongs to the whole store and not to a node. The test compares for difference only,
  // so callers should not rely on the size or direction of a step.
  auto stamp = [] {
    int64_t s = 0;
    EXPECT_EQ(store().getChangeStamp(&s), 0u);
    return s;
  };
  int64_t s0 = stamp();
  metaTreePtrT out = nullptr;
  EXPECT_EQ(store().getFirstChild(root, &out), 0u);
  // Navigation must leave the stamp alone; otherwise a reader that caches by stamp would drop its
  // data because of its own queries.
  EXPECT_EQ(stamp(), s0);
  ASSERT_EQ(store().setKeyText(out, "C"), 0u);
  int64_t s1 = stamp();
  EXPECT_NE(s1, s0);
  ASSERT_EQ(store().createChild(root, "D", -1, &out), 0u);
  int64_t s2 = stamp();
  EXPECT_NE(s2, s1);
  ASSERT_EQ(store().releaseNode(out), 0u);
  EXPECT_NE(stamp(), s2);
  releaseChain(root);
}

// Each case changes the tree "L(A(X) B C)" and says whether L's child stamp moved; the change
// stamp moves in every case.
TEST(metaTreeStore, ChildStampMovesOnlyWhenTheChildrenOfTheNodeChange) {
  struct caseS {
    const char* what;
    bool moves;
    unsigned (*change)(metaTreePtrT list, metaTreePtrT a, metaTreePtrT b);
  };
  // Whatever alters the list of children or a child itself counts, including a child's new key and
  // a mere change of order. Changes one level deeper do not: Y below A leaves the child stamp of L
  // as it was.
  const caseS cases[] = {
      {"a grandchild appended", false,
       [](metaTreePtrT, metaTreePtrT a, metaTreePtrT) {
         metaTreePtrT made = nullptr;
         return store().createChild(a, "Y", -1, &made);
       }},
      {"a grandchild's key set", false,
       [](metaTreePtrT, metaTreePtrT a, metaTreePtrT) {
         metaTreePtrT x = nullptr;
         (void)store().getFirstChild(a, &x);
         return store().setKeyText(x, "Z");
       }},
      {"a child's key set", true,
       [](metaTreePtrT, metaTreePtrT, metaTreePtrT b) { return store().setKeyText(b, "Q"); }},
      {"a child appended", true,
       [](metaTreePtrT list, metaTreePtrT, metaTreePtrT) {
         metaTreePtrT made = nullptr;
         return store().createChild(list, "D", -1, &made);
       }},
      {"a child released", true,
       [](metaTreePtrT, metaTreePtrT, metaTreePtrT b) { return store().releaseNode(b); }},
      {"a child unlinked", true,
       [](metaTreePtrT, metaTreePtrT a, metaTreePtrT) {
         metaTreePtrT out = nullptr;
         unsigned status = store().unlinkNode(a, &out);
         return status | store().releaseNode(out);
       }},
      {"children moved out", true,
       [](metaTreePtrT list, metaTreePtrT, metaTreePtrT) {
         metaTreePtrT target = nullptr;
         unsigned status = store().newElementNode("T", &target) | store().moveChildren(target, list);
         return status | store().releaseNode(target);
       }},
      {"a child moved away", true,
       [](metaTreePtrT, metaTreePtrT a, metaTreePtrT b) { return store().appendChild(b, a); }},
      {"a child put first", true,
       [](metaTreePtrT, metaTreePtrT a, metaTreePtrT b) { return store().insertBefore(b, a); }},
      {"children cleared", true,
       [](metaTreePtrT list, metaTreePtrT, metaTreePtrT) { return store().clearChildren(list); }},
      {"content set", true,
       [](metaTreePtrT list, metaTreePtrT, metaTreePtrT) {
         metaTreePtrT made = nullptr;
         return store().newIntNode(3, &made) | store().setContent(made, list);
       }},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    metaTreePtrT list = parse("L(A(X) B C)");
    metaTreePtrT a = nullptr;
    metaTreePtrT b = nullptr;
    ASSERT_EQ(store().getFirstChild(list, &a), 0u);
    ASSERT_EQ(store().getNextSibling(a, &b), 0u);
    int64_t before = 0;
    int64_t changeBefore = 0;
    ASSERT_EQ(store().getChildStamp(list, &before), 0u);
    ASSERT_EQ(store().getChangeStamp(&changeBefore), 0u);
    EXPECT_EQ(c.change(list, a, b), 0u);
    int64_t after = 0;
    int64_t changeAfter = 0;
    ASSERT_EQ(store().getChildStamp(list, &after), 0u);
    ASSERT_EQ(store().getChangeStamp(&changeAfter), 0u);
    // Checks both directions: the stamp must move where the case says so and must stay put where
    // it says not.
    EXPECT_EQ(after != before, c.moves);
    EXPECT_NE(changeAfter, changeBefore);
    releaseChain(list);
  }
  metaTreePtrT value = nullptr;
  ASSERT_EQ(store().newStringNode("s", &value), 0u);
  int64_t stamp = -1;
  // A string node has no children, yet the question is valid and gives 0. After the release below,
  // the same handle is refused.
  EXPECT_EQ(store().getChildStamp(value, &stamp), 0u);
  EXPECT_EQ(stamp, 0);
  EXPECT_EQ(store().releaseNode(value), 0u);
  EXPECT_EQ(store().getChildStamp(value, &stamp), 1u);
}

TEST(metaTreeStore, VariantNodesHoldTheirOwnCopies) {
  metastore::metaVariantValueS value;
  value.kind = metastore::metaVariantValueS::text;
  value.textValue = "held";
  metaVariantT mine = metastore::metaVariantSeam().create(value);
  metaTreePtrT node = nullptr;
  ASSERT_EQ(store().newEmptyNode(&node), 0u);
  ASSERT_EQ(store().setVariant(node, mine), 0u);
  // The test gives up its own handle before the node is read, so the text can only come from what
  // the node itself holds.
  metastore::metaVariantSeam().release(mine);
  int32_t yes = 0;
  EXPECT_EQ(store().isVariant(node, &yes), 0u);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(text(node), "#V(\"held\")");
  metaVariantT got = nullptr;
  ASSERT_EQ(store().getVariant(node, &got), 0u);
  EXPECT_EQ(metastore::metaVariantSeam().describe(got).textValue, "held");
  // getVariant hands out a handle that the caller has to release, separately from the one the node
  // keeps.
  metastore::metaVariantSeam().release(got);
  EXPECT_EQ(store().setVariant(node, nullptr), 1u);
  metaTreePtrT number = nullptr;
  ASSERT_EQ(store().newIntNode(1, &number), 0u);
  EXPECT_EQ(store().getVariant(number, &got), 1u);
  // Before the call, got still held the handle released above. The null proves that a refused
  // getVariant clears its output.
  EXPECT_EQ(got, nullptr);
  releaseChain(node);
  releaseChain(number);
}

// Variant nodes hold handles of the core library's variant service: what the system's variant
// client puts in comes out as the service's value, and no handle outlives its node.
TEST(metaTreeStore, VariantsAreTheCoreVariantServicesValues) {
  mzIVariantService* vs = nullptr;
  ASSERT_EQ(getVariantService(&vs), 0u);
  const quilcoreVariantControlS* control = quilcoreVariantControl();
  // Read before any case runs. The same count is expected at the very end, after the nodes and the
  // handles of this test are gone.
  int32_t liveBefore = control->liveVariants();

  struct caseS {
    const char* text;     // as read
    int32_t kind;         // kind code in the service
    const char* written;  // as written back
  };
  const caseS cases[] = {
      {"#V()", mzVariantEmpty, "#V()"},
      {"#V(-7)", mzVariantInt, "#V(-7)"},
      {"#V( 2.5e-3 )", mzVariantDouble, "#V(0.0025)"},
      {"#V(#-INF)", mzVariantDouble, "#V(#-INF)"},
      {"#V(\"h\\u00e9 \\\"q\\\" \\u0000z\")", mzVariantString, "#V(\"hé \\\"q\\\" \\u0000z\")"},
      {"#V(\"\")", mzVariantString, "#V(\"\")"},
      {"#V(\"\xE2\x82\xAC \xF0\x9D\x84\x9E\")", mzVariantString, "#V(\"\xE2\x82\xAC \xF0\x9D\x84\x9E\")"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.text);
    metaTreePtrT node = parse(c.text);
    metaVariantT held = nullptr;
    ASSERT_EQ(store().getVariant(node, &held), 0u);
    int32_t kind = -1;
    // The handle from the node is passed straight to the service. This works only because a node
    // holds the service's own handles and not a private format.
    EXPECT_EQ(vs->kind(static_cast<mzVariantH>(held), &kind), 0u);
    EXPECT_EQ(kind, c.kind);
    std::string written = text(node);
    EXPECT_EQ(written, c.written);
    // Reading the written text again must give an equal tree, even where the text was normalized,
    // as with 2.5e-3, which is written as 0.0025.
    metaTreePtrT again = parse(written);
    int32_t equal = 0;
    EXPECT_EQ(store().compareTrees(node, again, 1, &equal), 0u);
    EXPECT_EQ(equal, 1);
    // releaseVariant takes the address of a handle of the service's type, so the handle is copied
    // into a variable of that type first.
    mzVariantH h = static_cast<mzVariantH>(held);
    EXPECT_EQ(vs->releaseVariant(&h), 0u);
    releaseChain(node);
    releaseChain(again);
  }

  // Kinds the text cannot carry: a bool as its number, an object or a list as an empty variant.
  mzVariantH truth = nullptr;
  ASSERT_EQ(vs->createFromBool(1, &truth), 0u);
  metaTreePtrT node = nullptr;
  ASSERT_EQ(store().newEmptyNode(&node), 0u);
  ASSERT_EQ(store().setVariant(node, truth), 0u);
  EXPECT_EQ(text(node), "#V(1)");
  metaTreePtrT back = parse(text(node));
  int32_t equal = 0;
  // The node holds a bool and the tree read back holds the number 1. They compare equal, so a bool
  // survives writing and reading without counting as a change.
  EXPECT_EQ(store().compareTrees(node, back, 1, &equal), 0u);
  EXPECT_EQ(equal, 1);
  double nativeValue[16] = {1};
  // A user type of sixteen doubles that streams nothing: the text form never reaches it.
  static constexpr mzVariantUserTypeS sixteen{
      "sixteenDoubles",
      sizeof nativeValue,
      [](void* storage, const void* source) {
        if (source) std::memcpy(storage, source, sizeof nativeValue);
      },
      [](void* target, const void* source) { std::memcpy(target, source, sizeof nativeValue); },
      [](void*) {},
      [](const void*, mzIDataStreamService*, mzDataStreamH) { return 1u; },
      [](void*, mzIDataStreamService*, mzDataStreamH) { return 1u; }};
  mzNativeValueH native = nullptr;
  ASSERT_EQ(vs->registerUserType(nullptr, &sixteen, &native), 0u);
  // The variant that held the bool now carries the user type's value, and the node takes it in
  // place of its former variant. As the text has no form for it, the writer gives an empty
  // variant.
  ASSERT_EQ(vs->carryNative(truth, native, nullptr, nativeValue), 0u);
  ASSERT_EQ(store().setVariant(node, truth), 0u);
  EXPECT_EQ(text(node), "#V()");
  EXPECT_EQ(vs->releaseVariant(&truth), 0u);
  releaseChain(node);
  releaseChain(back);
  EXPECT_EQ(control->liveVariants(), liveBefore);
}

TEST(metaTreeStore, VeryDeepTreesAreCopiedComparedAndReleasedWithoutRecursion) {
  uint64_t before = liveNodes();
  metaTreePtrT top = nullptr;
  ASSERT_EQ(store().newElementNode("D", &top), 0u);
  metaTreePtrT at = top;
  // Builds a single path of 200001 nodes. A walk that called itself once per level would need as
  // many stack frames, so copying, comparing, matching and releasing have to keep their own list
  // of pending nodes or follow the links.
  for (int k = 0; k < 200000; ++k) {
    metaTreePtrT c = nullptr;
    ASSERT_EQ(store().createChild(at, "D", -1, &c), 0u);
    at = c;
  }
  metaTreePtrT copy = nullptr;
  ASSERT_EQ(store().copyNode(top, &copy), 0u);
  int32_t equal = 0;
  EXPECT_EQ(store().compareTrees(top, copy, 1, &equal), 0u);
  EXPECT_EQ(equal, 1);
  metaTreePtrT match = nullptr;
  // The pattern is as deep as the tree it is matched against, so matching has to go down the whole
  // path as well.
  EXPECT_EQ(store().findMatch(top, copy, 1, &match), 0u);
  releaseChain(top);
  releaseChain(copy);
  EXPECT_EQ(liveNodes(), before);
}

namespace {

metaTreePtrT nextOf(metaTreePtrT node) {
  metaTreePtrT next = nullptr;
  EXPECT_EQ(store().getNextSibling(node, &next), 0u);
  return next;
}

// The nodes of the chain from start, asked by position, as one text: first the positions from
// firstAsked to the end, then those before it, backwards.
std::string chainByPositions(metaTreePtrT start, int32_t firstAsked) {
  // For five nodes and firstAsked 3 the order is 3, 4, 2, 1, 0, which makes the store step both
  // forwards and backwards from a remembered place. If the chain has become shorter than
  // firstAsked, min limits the start, and all positions are asked backwards.
  int32_t count = 0;
  EXPECT_EQ(store().countChain(start, &count), 0u);
  std::vector<int32_t> order;
  for (int32_t k = std::min(firstAsked, count); k < count; ++k) order.push_back(k);
  for (int32_t k = std::min(firstAsked, count) - 1; k >= 0; --k) order.push_back(k);
  // Tokens are stored by position and not by time of asking, so the joined text is in chain order
  // whatever the order of the questions.
  std::vector<std::string> tokens(static_cast<size_t>(count));
  for (const int32_t position : order) {
    metaTreePtrT node = nullptr;
    EXPECT_EQ(store().childAt(start, position, &node), 0u);
    EXPECT_NE(node, nullptr) << position;
    EXPECT_EQ(store().writeString(node, &tokens[static_cast<size_t>(position)], 1, 0), 0u);
  }
  // Starts as a real node, so the null expected for the position after the last one must have been
  // written by the call.
  metaTreePtrT past = start;
  EXPECT_EQ(store().childAt(start, count, &past), 0u);
  EXPECT_EQ(past, nullptr);
  std::string out;
  for (const std::string& t : tokens) out += (out.empty() ? "" : " ") + t;
  return out;
}

}  // namespace

// Positional access remembers where it was; each case changes the chain A B C D E (children of
// L, or a chain without parent) after positions were asked, and the positions asked afterwards,
// from the remembered one on and backwards, give the chain's text as the writer gives it.
TEST(metaTreeStore, PositionsFollowEveryChangeOfTheChain) {
  // The change gets the nodes A to E as an array, since it may alter the chain while it works.
  // Cases marked needsParent act through the parent and are skipped for the chain without one.
  struct caseS {
    const char* what;
    bool needsParent;
    unsigned (*change)(metaTreePtrT parent, metaTreePtrT const* nodes);
  };
  const caseS cases[] = {
      {"nothing changed", false, [](metaTreePtrT, metaTreePtrT const*) { return 0u; }},
      {"a node inserted before the remembered one", false,
       [](metaTreePtrT, metaTreePtrT const* n) {
         metaTreePtrT x = nullptr;
         return store().newKeyNode("X", &x) | store().insertAfter(x, n[1]);
       }},
      {"the remembered node released", false,
       [](metaTreePtrT, metaTreePtrT const* n) { return store().releaseNode(n[3]); }},
      {"the last node moved to the front half", false,
       [](metaTreePtrT, metaTreePtrT const* n) { return store().insertBefore(n[4], n[1]); }},
      {"a key text set", false,
       [](metaTreePtrT, metaTreePtrT const* n) { return store().setKeyText(n[2], "Q"); }},
      {"a chain linked in", false,
       [](metaTreePtrT, metaTreePtrT const* n) { return store().linkAfter(parse("X Y"), n[3]); }},
      {"a node unlinked", false,
       [](metaTreePtrT, metaTreePtrT const* n) {
         metaTreePtrT out = nullptr;
         return store().unlinkNode(n[2], &out) | store().releaseNode(out);
       }},
      {"a grandchild added", false,
       [](metaTreePtrT, metaTreePtrT const* n) {
         // The grandchild leaves all positions as they are. Only the text of D changes, to one
         // that includes G.
         metaTreePtrT made = nullptr;
         return store().createChild(n[3], "G", -1, &made);
       }},
      {"created at a position", true,
       [](metaTreePtrT parent, metaTreePtrT const*) {
         metaTreePtrT made = nullptr;
         return store().createChild(parent, "N", 2, &made);
       }},
      {"the children moved away and back", true,
       [](metaTreePtrT parent, metaTreePtrT const* n) {
         metaTreePtrT other = nullptr;
         unsigned status = store().newElementNode("T", &other) | store().moveChildren(other, parent);
         // E is released while the children are under T, so the four that come back to the old
         // parent must not be counted as five.
         status |= store().releaseNode(n[4]) | store().moveChildren(parent, other);
         return status | store().releaseNode(other);
       }},
  };
  for (const bool withParent : {true, false}) {
    for (const caseS& c : cases) {
      if (c.needsParent && !withParent) continue;
      // Positions are relative to the node asked from. D is position 3 from A but 2 from B, so
      // both starts check that the remembered place is not mixed up between them.
      for (const int32_t from : {0, 1}) {
        SCOPED_TRACE(std::string(c.what) + (withParent ? ", children" : ", chain") + ", from " +
                     std::to_string(from));
        const uint64_t before = liveNodes();
        metaTreePtrT top = parse(withParent ? "L(A B C D E)" : "A B C D E");
        metaTreePtrT parent = withParent ? top : nullptr;
        metaTreePtrT nodes[5] = {};
        if (withParent) {
          ASSERT_EQ(store().getFirstChild(parent, &nodes[0]), 0u);
        } else {
          nodes[0] = top;
        }
        for (int k = 1; k < 5; ++k) ASSERT_EQ(store().getNextSibling(nodes[k - 1], &nodes[k]), 0u);
        // The positions are asked first from where the last query arrived (D), so that the
        // remembered place is the one tried after the change.
        metaTreePtrT start = nodes[from];
        EXPECT_EQ(chainByPositions(start, 0), text(start));
        metaTreePtrT at = nullptr;
        // The last question before the change is for D, which leaves D as the remembered place.
        // The next check begins at the same position, where an outdated answer would show at once.
        ASSERT_EQ(store().childAt(start, 3 - from, &at), 0u);
        ASSERT_EQ(at, nodes[3]);
        EXPECT_EQ(c.change(parent, nodes), 0u);
        EXPECT_EQ(chainByPositions(start, 3 - from), text(start));
        EXPECT_EQ(chainByPositions(start, 1), text(start));
        // No case moves or releases A or puts a node before it, so nodes[0] is still the head of
        // the chain, and releasing from it reaches every node.
        releaseChain(withParent ? top : nodes[0]);
        EXPECT_EQ(liveNodes(), before);
      }
    }
  }
}

// Loops by position over the children of many elements at once (an outer loop over the items and
// an inner one over each item's children), and creation at rising positions.
TEST(metaTreeStore, NestedPositionalLoopsAndCreationAtRisingPositions) {
  std::string fixture = "L(";
  for (int k = 0; k < 40; ++k)
    fixture += " I( N(\"" + std::to_string(k) + "\") S(" + std::to_string(k) + ") T )";
  metaTreePtrT list = parse(fixture + " )");
  metaTreePtrT first = nullptr;
  ASSERT_EQ(store().getFirstChild(list, &first), 0u);
  std::string visited;
  // The loop has no bound of its own and ends when childAt returns null, here at position 40.
  for (int32_t k = 0;; ++k) {
    metaTreePtrT item = nullptr;
    ASSERT_EQ(store().childAt(first, k, &item), 0u);
    if (!item) break;
    metaTreePtrT inner = nullptr;
    ASSERT_EQ(store().getFirstChild(item, &inner), 0u);
    // The inner questions go to other chains between two outer ones, and k % 3 varies where they
    // begin. The outer loop must still get the right item each time.
    visited += " I( " + chainByPositions(inner, k % 3) + " )";
  }
  EXPECT_EQ("L(" + visited + " )", text(list));
  releaseChain(list);

  metaTreePtrT made = parse("R(Z)");
  for (int32_t k = 0; k < 6; ++k) {
    metaTreePtrT c = nullptr;
    // Each new node goes in at position k, just before Z: first C0 Z, then C0 C1 Z. Z therefore
    // stays last all the way.
    ASSERT_EQ(store().createChild(made, "C" + std::to_string(k), k, &c), 0u);
  }
  EXPECT_EQ(text(made), "R(C0 C1 C2 C3 C4 C5 Z)");
  releaseChain(made);
}

// A tree that is read or copied takes the lowest free slots in the order a walk visits its nodes,
// whichever slots were released before and in which order (a handle's low 32 bits are its slot).
TEST(metaTreeStore, ReadAndCopiedTreesTakeTheirSlotsInWalkOrder) {
  // Walks with its own stack and returns the slots in the order of the visits, parents before
  // their children.
  auto slotsInPreOrder = [](metaTreePtrT root) {
    std::vector<uint32_t> slots;
    std::vector<metaTreePtrT> stack{root};
    while (!stack.empty()) {
      metaTreePtrT node = stack.back();
      stack.pop_back();
      slots.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node)));
      std::vector<metaTreePtrT> children;
      metaTreePtrT c = nullptr;
      EXPECT_EQ(store().getFirstChild(node, &c), 0u);
      for (; c; c = nextOf(c)) children.push_back(c);
      // Pushed in reverse, so the first child is on top of the stack and is visited next, before
      // its siblings.
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return slots;
  };
  std::string fixture = "L(";
  // Each item consists of five nodes, namely I, N, its string, S and its number, so the tree has
  // 15001 nodes with L.
  for (int k = 0; k < 3000; ++k)
    fixture += " I( N(\"item " + std::to_string(k) + "\") S(" + std::to_string(k) + ") )";
  fixture += " )";
  // Two trees read in turn, then every other item of both released in reverse order, so that
  // free slots are scattered and were released high ones first.
  metaTreePtrT one = parse(fixture);
  metaTreePtrT two = parse(fixture);
  for (metaTreePtrT tree : {one, two}) {
    // The items are collected first and released afterwards, because the walk needs the link of a
    // node to reach the next one, and a released handle would be refused.
    std::vector<metaTreePtrT> items;
    metaTreePtrT c = nullptr;
    ASSERT_EQ(store().getFirstChild(tree, &c), 0u);
    for (int k = 0; c; ++k, c = nextOf(c)) {
      if (k % 2) items.push_back(c);
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it) ASSERT_EQ(store().releaseNode(*it), 0u);
  }
  metaTreePtrT three = parse(fixture);
  metaTreePtrT copy = nullptr;
  ASSERT_EQ(store().copyNode(three, &copy), 0u);
  for (metaTreePtrT tree : {three, copy}) {
    const std::vector<uint32_t> slots = slotsInPreOrder(tree);
    // Sorted order alone would allow equal neighbours. Together with the adjacent_find check below
    // it means strictly rising slots, so no slot is used twice within a tree.
    EXPECT_TRUE(std::is_sorted(slots.begin(), slots.end()));
    EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());
  }
  EXPECT_EQ(text(copy), text(three));
  for (metaTreePtrT tree : {one, two, three, copy}) releaseChain(tree);
}
