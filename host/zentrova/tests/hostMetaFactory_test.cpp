// The host's own meta-object factory and the services a script withholds.
#include <gtest/gtest.h>

#include "hostTestSupport.h"
#include "zentrova/prxMetaBaseI.h"

namespace {

mzComPtrC create(mzIDispatchC& factory, const char* key) {
  mzComVariantArrayC arguments;
  arguments.append(mzComVariantC(key));
  mzComVariantC answer;
  EXPECT_EQ(factory.invoke(mzComStringC("Create"), arguments, answer), 0u) << key;
  mzComPtrC object;
  (void)answer.getExt(object);  // an empty answer leaves it empty
  return object;
}

TEST_F(hostSimulationTest, TheMetaObjectFactoryMakesANewObjectForEachListedKey) {
  startWith("metafactory.psx");
  mzIDispatchC factory = mzIDispatchC::createObject("zkttools.metaobjectfactory");
  ASSERT_TRUE(factory.isValid());
  const mzComPtrC first = create(factory, "PART");
  const mzComPtrC second = create(factory, "PART");
  ASSERT_TRUE(mzComPtrT<prxMetaBaseI>(first).isValid());
  EXPECT_NE(first.iface(), second.iface());
  // a listed object without the interface; keys compare with regard to case; an unlisted key
  const mzComPtrC note = create(factory, "NOTE");
  EXPECT_TRUE(mzIDispatchC(note).isValid());
  EXPECT_FALSE(mzComPtrT<prxMetaBaseI>(note).isValid());
  EXPECT_FALSE(create(factory, "part").isValid());
  EXPECT_FALSE(create(factory, "ASM").isValid());
  mzComVariantC answer;
  EXPECT_EQ(factory.invoke(mzComStringC("Create"), mzComVariantArrayC(), answer), hostBadArgumentCount);
  // both journaled under the names they have
  metaTreePtrT node = parse("PART( NAME(\"bolt\") )");
  EXPECT_EQ(mzComPtrT<prxMetaBaseI>(second)->attachNode(node, 0), 0u);
  (void)store().releaseNode(node);
  EXPECT_TRUE(journalIs(simulation(), "metafactory.journal.psx"));
}

TEST_F(hostSimulationTest, AServiceOrClassTheScriptNamesAbsentIsNotOffered) {
  startWith("metafactory.psx");
  EXPECT_FALSE(mzIDispatchC::getActiveObject("iface.xchgservice", 0).isValid());
  EXPECT_FALSE(mzIDispatchC::getActiveObject("Zentrova.application", 0).isValid());
  EXPECT_FALSE(mzIDispatchC::createObject("Zentrova.application").isValid());
  // the others stay
  EXPECT_TRUE(mzIDispatchC::getActiveObject("iface.metaoptionservice", 0).isValid());
  EXPECT_TRUE(mzIDispatchC::getActiveObject("iface.contextservice", 0).isValid());
  EXPECT_TRUE(mzIDispatchC::createObject("scripting.dictionary").isValid());
}

}  // namespace
