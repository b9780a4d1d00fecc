// Class registries: registration by level, lookups, and forwarding to a re-pointed prototype.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "QuilMetaApi/metaClassRegistry.h"
#include "metaTestSupport.h"

namespace {

metaObjClassRegistryC* gShapes = nullptr;

// A family with one forwarded operation: the number of children of the viewed element, as the
// class registered for its name counts them.
class shapeC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  shapeC() = default;
  virtual int32_t weight() {
    return metaForwardToPrototype(gShapes, *this, -1, [](shapeC& p) { return p.weight(); });
  }
};

// The prototype of "LINE": its own node is the forwarded one while the call runs.
class lineC : public shapeC {
 public:
  explicit lineC(int32_t level, bool throws = false) : throws_(throws) {
    registerPrototype(gShapes, "LINE", this, level);
  }
  ~lineC() override { destroyRegistry(gShapes); }
  int32_t weight() override {
    if (throws_) throw std::runtime_error("weight failed");
    return 10 + getAttrCount();
  }

 private:
  bool throws_;
};

// A prototype that only takes the base form.
class plainC : public shapeC {
 public:
  plainC() { registerPrototype(gShapes, "PLAIN", this, 3); }
};

}  // namespace

TEST(metaObjClassRegistryC, AHigherLevelReplacesAnEqualOrLowerKeeps) {
  metaObjClassRegistryC* registry = nullptr;
  shapeC a, b, c, d;
  struct stepS {
    shapeC* prototype;
    int32_t level;
    shapeC* found;  // registered for "LINE" afterwards
    uint64_t replaced;
    uint64_t equal;
  };
  const stepS steps[] = {{&a, 3, &a, 0, 0}, {&b, 4, &b, 1, 0}, {&c, 4, &b, 1, 1}, {&d, 3, &b, 1, 1}};
  const metaRegistryStatsS before = metaRegistryStats;
  for (const stepS& s : steps) {
    registerPrototype(registry, "LINE", s.prototype, s.level);
    EXPECT_EQ(findPrototype(registry, "LINE"), s.found);
    EXPECT_EQ(metaRegistryStats.entriesReplaced - before.entriesReplaced, s.replaced);
    EXPECT_EQ(metaRegistryStats.equalLevelRegistrations - before.equalLevelRegistrations, s.equal);
  }
  EXPECT_EQ(metaRegistryStats.prototypesConstructed - before.prototypesConstructed, 4u);
  EXPECT_EQ(metaRegistryStats.entriesInserted - before.entriesInserted, 1u);
  EXPECT_EQ(registry->count(), 1u);
  destroyRegistry(registry);
  EXPECT_EQ(registry, nullptr);
  destroyRegistry(registry);

  // The same through the class's names.
  metaObjClassRegistryC::registerPrototype(registry, "LINE", &a, 3);
  metaObjClassRegistryC::registerPrototype(registry, "LINE", &b, 4);
  EXPECT_EQ(metaObjClassRegistryC::findPrototype(registry, "LINE"), &b);
  metaObjClassRegistryC::destroy(registry);
  EXPECT_EQ(registry, nullptr);
}

// Small registries are scanned, larger ones searched by halves; both find every name, in any
// order of registration, and nothing else.
TEST(metaObjClassRegistryC, FindsEveryRegisteredNameAndNoOther) {
  const std::vector<std::string> names = {"PART", "ASSEMBLY", "MEMBER", "TRANSZ", "PLANE", "SKETCH", "BASE",
                                          "CUT",  "ITEMS",    "MATES",  "A",      "ZZ",    "PARTS"};
  for (size_t size : {size_t{1}, size_t{5}, size_t{6}, names.size()}) {
    SCOPED_TRACE(size);
    metaObjClassRegistryC* registry = nullptr;
    std::vector<shapeC> prototypes(size);
    for (size_t k = 0; k < size; ++k) registerPrototype(registry, names[k].c_str(), &prototypes[k], 5);
    ASSERT_EQ(registry->count(), size);
    for (uint32_t k = 1; k < registry->count(); ++k)
      EXPECT_LT(registry->at(k - 1).name, registry->at(k).name);
    for (size_t k = 0; k < size; ++k)
      EXPECT_EQ(findPrototype(registry, names[k].c_str()), &prototypes[k]) << names[k];
    for (const char* absent : {"part", "PAR", "PARTZ", "", "0", "zz"}) {
      EXPECT_EQ(findPrototype(registry, absent), nullptr) << absent;
    }
    destroyRegistry(registry);
  }
  EXPECT_EQ(findPrototype(nullptr, "PART"), nullptr);
}

TEST(metaForwardToPrototype, CallsThePrototypeOnTheViewsNodeAndRestoresIt) {
  metaObjectC tree = metaObjectC::createFromString("L( LINE( A B ) PLAIN(C) OTHER \"LINE\" )", true, 0);
  {
    lineC line(3);
    plainC plain;
    EXPECT_EQ(line.getThis(), nullptr);
    EXPECT_EQ(shapeC(tree.getAttrAt(0), false).weight(), 12);
    EXPECT_EQ(line.getThis(), nullptr);
    // No prototype, a value node, a prototype without an override, the prototype itself.
    EXPECT_EQ(shapeC(tree.getAttrAt(2), false).weight(), -1);
    EXPECT_EQ(shapeC(tree.getAttrAt(3), false).weight(), -1);
    EXPECT_EQ(shapeC(tree.getAttrAt(1), false).weight(), -1);
    EXPECT_EQ(plain.weight(), -1);
    EXPECT_EQ(static_cast<shapeC&>(line).weight(), 10);
  }
  EXPECT_EQ(gShapes, nullptr);
  EXPECT_EQ(shapeC(tree.getAttrAt(0), false).weight(), -1);

  lineC throwing(3, true);
  shapeC view(tree.getAttrAt(0), false);
  EXPECT_THROW(view.weight(), std::runtime_error);
  EXPECT_EQ(throwing.getThis(), nullptr);
}
