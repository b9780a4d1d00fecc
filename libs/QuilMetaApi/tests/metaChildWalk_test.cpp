// The children of a container handed to the reader one by one: document order, the filter, and a
// child that replaces itself in the tree while it is executed (as a resolved pattern does).
#include "QuilMetaApi/metaread/reader/metaChildWalk.h"

#include <gtest/gtest.h>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

const metaFixtureC& fixture() {
  static const metaFixtureC f("childWalk.psx");
  return f;
}

// What the handlers saw: a copy of each executed node, in order.
metaObjectC seen;

class seeingC : public metaComC {
 public:
  explicit seeingC(const char* name) : metaComC(mzComStringC(name)) {}
  void execute(metaReaderC&, metaTreePtrT content, void*) override {
    (void)seen.insertAttr(nullptr, nullptr, metaops::parentOf(content), 1);
  }
};

// Sees its node, then puts COPY("p1") COPY("p2") in its place and releases it.
class replacingC : public seeingC {
 public:
  replacingC() : seeingC("PATTERN") {}
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override {
    seeingC::execute(reader, content, data);
    const metaTreePtrT node = metaops::parentOf(content);
    const metaObjectC container(metaops::parentOf(node), false);
    const metaObjectC copies = parseTree("COPY(\"p1\")");
    const metaObjectC second = parseTree("COPY(\"p2\")");
    const metaTreePtrT first = container.insertAttr(node, nullptr, copies.getThis(), 1);
    (void)container.insertAttr(nullptr, first, second.getThis(), 1);
    metaops::release(metaops::unlink(node));
  }
};

TEST(executeChildrenOf, WalksInOrderAndGoesOnWhereAChildReplacedItself) {
  for (const char* name : {"MIDDLE", "FIRST", "LAST", "EMPTY"}) {
    seen = metaObjectC::create(mzComStringC("SEEN"), true);
    metaReaderC reader;
    for (const char* element : {"A", "B", "C", "COPY", "NOTE"}) reader.addCom(new seeingC(element));
    reader.addCom(new replacingC());
    const metaObjectC tree = fixture().input(name);
    executeChildrenOf(reader, tree.getThis(), nullptr, [](metaTreePtrT child) {
      return !metaObjectC(child, false).isValidClass(mzComStringC("NOTE"));
    });
    EXPECT_TRUE(sameTree(seen.getThis(), fixture().expected(name))) << name;
  }
  // No node: nothing.
  metaReaderC reader;
  executeChildrenOf(reader, nullptr, nullptr);
}

}  // namespace
