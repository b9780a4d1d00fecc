// metaViewT: the constructors, class key and class tests every view class is written with, the
// checked view conversions metaDynCast and metaCast, and metaChildView.
#include "QuilMetaApi/metaView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

class plainViewC : public metaViewT<plainViewC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
};

class keyedViewC : public metaViewT<keyedViewC, metaObjectC> {
 public:
  static constexpr const char* classKey = "KEYED";
  using metaViewT::metaViewT;
};

// No key of its own: the base's.
class derivedViewC : public metaViewT<derivedViewC, keyedViewC> {
 public:
  using metaViewT::metaViewT;
};

// A family whose class tests answer 1 or 0.
class countingRootC : public metaViewT<countingRootC, metaObjectC> {
 public:
  using classTestT = int32_t;
  using metaViewT::metaViewT;
};

class countingViewC : public metaViewT<countingViewC, countingRootC> {
 public:
  static constexpr const char* classKey = "COUNTED";
  using metaViewT::metaViewT;
};

// Two bases over one node, the second from the other family.
class pairViewC : public metaViewT<pairViewC, metaObjListContainerC, countingViewC> {
 public:
  using metaViewT::metaViewT;
};

static_assert(!metaKeyedViewC<plainViewC>);
static_assert(metaKeyedViewC<keyedViewC> && metaKeyedViewC<derivedViewC> && metaKeyedViewC<pairViewC>);
static_assert(std::is_same_v<decltype(keyedViewC::isValidClass(metaTreePtrT())), bool>);
static_assert(std::is_same_v<decltype(keyedViewC().isValidClass()), bool>);
static_assert(std::is_same_v<decltype(countingViewC::isValidClass(metaTreePtrT())), int32_t>);
static_assert(std::is_same_v<decltype(countingViewC::isValidClass(plainViewC())), int32_t>);
static_assert(std::is_same_v<decltype(pairViewC::isValidClass(metaTreePtrT())), int32_t>);
static_assert(std::is_same_v<decltype(keyedViewC::getClassKey()), mzComStringC>);

// Constructing from another view: an owning source gives an owning copy of its tree, a borrowing
// one a shared node; ownership 0 or 1 then sets the flag. Who owns shows when the new view dies: an
// owned node is released, a borrowed one stays. Both parts of a two-base view hold the one node.
template <class View>
void expectConstructionFollowsOwnership() {
  struct caseS {
    bool sourceOwns;
    int32_t ownership;
    bool shared;  // the new view holds the source's node
    bool owns;    // the new view releases its node
  };
  const caseS cases[] = {
      {true, -1, false, true}, {true, 1, false, true}, {false, -1, true, false},
      {false, 0, true, false}, {false, 1, true, true},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceOwns) + " " + std::to_string(c.ownership));
    // A borrowing source views a tree nobody owns, released at the end unless the new view did.
    const metaObjectC source =
        metaObjectC::createFromString(mzComStringC("KEYED( NAME(\"n\") )"), c.sourceOwns, 0);
    const metaTreePtrT node = source.getThis();
    auto made = std::make_unique<View>(source, c.ownership);
    const metaTreePtrT held = made->getThis();
    EXPECT_EQ(held == node, c.shared);
    EXPECT_TRUE(made->isEqualTree(source));
    made.reset();
    EXPECT_EQ(isLive(held), !c.owns);
    if (!c.sourceOwns && isLive(node)) (void)store().releaseNode(node);
  }

  const View empty;
  EXPECT_FALSE(empty.isValidObj());
  const metaTreePtrT node = metaObjectC::createFromString(mzComStringC("KEYED"), false, 0).getThis();
  {
    const View borrowing(node, false);
    EXPECT_EQ(borrowing.getThis(), node);
  }
  EXPECT_TRUE(isLive(node));
  {
    const View owning(node, true);
    EXPECT_EQ(owning.getThis(), node);
    const View copy(owning);
    EXPECT_NE(copy.getThis(), node);
    EXPECT_TRUE(copy.isEqualTree(owning));
  }
  EXPECT_FALSE(isLive(node));
}

TEST(metaViewT, ConstructionFromANodeOrAnotherViewFollowsItsOwnership) {
  {
    SCOPED_TRACE("one base");
    EXPECT_NO_FATAL_FAILURE(expectConstructionFollowsOwnership<plainViewC>());
  }
  {
    SCOPED_TRACE("two bases");
    EXPECT_NO_FATAL_FAILURE(expectConstructionFollowsOwnership<pairViewC>());
  }
}

TEST(metaViewT, TheClassKeyAndTheClassTestsComeFromTheKeyConstant) {
  const metaObjectC tree = parseTree("X( KEYED COUNTED keyed OTHER \"KEYED\" )");
  const metaTreePtrT keyed = metaops::firstChild(tree.getThis());
  const metaTreePtrT counted = metaops::nextSibling(keyed);
  EXPECT_EQ(keyedViewC::getClassKey().toStdString(), "KEYED");
  EXPECT_EQ(derivedViewC::getClassKey().toStdString(), "KEYED");
  EXPECT_EQ(pairViewC::getClassKey().toStdString(), "COUNTED");

  EXPECT_TRUE(keyedViewC::isValidClass(keyed));
  EXPECT_TRUE(keyedViewC::isValidClass(plainViewC(keyed, false)));
  EXPECT_TRUE(keyedViewC(keyed, false).isValidClass());
  EXPECT_TRUE(derivedViewC::isValidClass(keyed));
  EXPECT_EQ(countingViewC::isValidClass(counted), 1);
  EXPECT_EQ(pairViewC(counted, false).isValidClass(), 1);
  // Another key, the same key in lower case, a string node, no node.
  for (metaTreePtrT other = counted; other; other = metaops::nextSibling(other)) {
    SCOPED_TRACE(canon(other));
    EXPECT_FALSE(keyedViewC::isValidClass(other));
  }
  EXPECT_FALSE(keyedViewC::isValidClass(metaTreePtrT()));
  EXPECT_FALSE(keyedViewC().isValidClass());
  EXPECT_EQ(countingViewC::isValidClass(keyed), 0);
  EXPECT_EQ(countingViewC().isValidClass(), 0);
  // The test by name stays.
  EXPECT_TRUE(keyedViewC(counted, false).isValidClass(mzComStringC("COUNTED")));
}

// metaDynCast gives a view on the node itself, borrowing it, for an element of the class, and an
// empty view for anything else; metaCast the same view for a node that must be of the class.
TEST(metaDynCast, GivesABorrowingViewOnlyForAnElementOfTheClass) {
  metaObjectC tree = parseTree("KEYED( COUNTED )");
  const metaTreePtrT keyed = tree.getThis();
  const metaTreePtrT counted = metaops::firstChild(keyed);
  struct caseS {
    const char* name;
    std::function<metaTreePtrT()> cast;
    metaTreePtrT expected;
  };
  const caseS cases[] = {
      {"node of the class", [&] { return metaDynCast<keyedViewC>(keyed).getThis(); }, keyed},
      {"view of the class", [&] { return metaDynCast<keyedViewC>(tree).getThis(); }, keyed},
      {"by an inherited key", [&] { return metaDynCast<derivedViewC>(keyed).getThis(); }, keyed},
      {"two-base view", [&] { return metaDynCast<pairViewC>(counted).getThis(); }, counted},
      {"node of another class", [&] { return metaDynCast<keyedViewC>(counted).getThis(); }, nullptr},
      {"view of another class", [&] { return metaDynCast<countingViewC>(tree).getThis(); }, nullptr},
      {"no node", [&] { return metaDynCast<keyedViewC>(metaTreePtrT()).getThis(); }, nullptr},
      {"empty view", [&] { return metaDynCast<keyedViewC>(plainViewC()).getThis(); }, nullptr},
      {"metaCast of a node", [&] { return metaCast<countingViewC>(counted).getThis(); }, counted},
      {"metaCast of a view", [&] { return metaCast<keyedViewC>(tree).getThis(); }, keyed},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.cast(), c.expected);
  }
  // The views borrowed: the owning source still holds a live tree.
  EXPECT_TRUE(isLive(keyed));
  EXPECT_TRUE(isLive(counted));
  EXPECT_EQ(tree.getThis(), keyed);
}

// metaChildView finds the first child of the class's key, or appends one when there is none; a
// view without node gets an empty view and creates nothing.
TEST(metaChildView, FindsTheChildOfTheKeyOrAppendsOne) {
  const metaObjectC tree = parseTree("X( OTHER KEYED( A ) KEYED( B ) )");
  const metaTreePtrT first = metaops::nextSibling(metaops::firstChild(tree.getThis()));
  EXPECT_EQ(metaChildView<keyedViewC>(tree).getThis(), first);
  const metaObjectC bare = parseTree("X( OTHER )");
  const keyedViewC added = metaChildView<keyedViewC>(bare);
  EXPECT_TRUE(sameTree(bare.getThis(), parseTree("X( OTHER KEYED )").getThis()));
  EXPECT_EQ(added.getThis(), metaops::lastSibling(metaops::firstChild(bare.getThis())));
  EXPECT_EQ(metaChildView<keyedViewC>(bare).getThis(), added.getThis());
  EXPECT_FALSE(metaChildView<keyedViewC>(plainViewC()).isValidObj());
}

TEST(metaCast, RequiresAnElementOfTheClass) {
  const metaObjectC tree = parseTree("OTHER");
  EXPECT_DEBUG_DEATH((void)metaCast<keyedViewC>(tree.getThis()), "metaCast");
}

}  // namespace
