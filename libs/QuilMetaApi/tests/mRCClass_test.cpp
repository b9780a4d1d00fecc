// Classification classes: definitions, instances built from them, property lookup through the
// base-class instances, and definitions that name themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/mRCClass.h"
#include "metaTestSupport.h"

namespace {

using namesT = std::vector<std::string>;

// Googletest builds a new fixture object for each test, so changes that reading or setting makes
// to the definitions do not reach the next test. The members depend on each other in the order
// they are declared: the file is loaded first, then the DEFS tree is taken from it, then the list
// views that tree without owning it.
class mRCClassTest : public ::testing::Test {
 protected:
  metaFixtureC fixture_{"classes.psx"};
  metaObjectC defsTree_ = fixture_.input("DEFS");
  metaObjListContainerC defs_{defsTree_.getThis(), false};

  // A failure is only reported, not fatal: the caller then gets an empty instance and goes on with
  // it.
  mRCClassInstanceC instanceOf(const char* className) {
    mRCClassInstanceC out;
    EXPECT_EQ(mRCClassInstanceC::createFromDefinition(defs_, className, out), 1) << className;
    return out;
  }
};

namesT namesOf(const mRCClassInstancePropertyListT& list) {
  namesT names;
  for (uint32_t k = 0; k < list.count(); ++k) names.push_back(list[k].getName().toThirdForm());
  return names;
}

// Views the property as a string property whatever its real kind is, so it is meant for properties
// known to hold text.
std::string valueOf(const mRCClassInstancePropertyC& property) {
  return mRCClassInstanceStringPropertyC(property.getThis(), false).getValue().toThirdForm();
}

}  // namespace

TEST_F(mRCClassTest, InstancesFromDefinitionsCarryDefaultsAndBases) {
  for (const char* name : {"A", "E", "Z"}) {
    SCOPED_TRACE(name);
    const mRCClassInstanceC made = instanceOf(name);
    EXPECT_TRUE(sameTree(made, fixture_.expected(name)));
    // The instance stands alone.
    EXPECT_EQ(made.getParent(), nullptr);
  }
  // An unknown class name must answer 0 and leave the output alone. Comparing the node pointer as
  // well as the name shows that the instance was not replaced by an equal one.
  mRCClassInstanceC untouched = mRCClassInstanceC::create(true);
  untouched.setName("KEEP");
  const metaTreePtrT before = untouched.getThis();
  EXPECT_EQ(mRCClassInstanceC::createFromDefinition(defs_, "NOSUCH", untouched), 0);
  EXPECT_EQ(untouched.getThis(), before);
  EXPECT_EQ(untouched.getName().toThirdForm(), "KEEP");
  // Reading the entry without an item modifier gave it an empty one.
  const mRCClassDefinitionC a = mRCClassDefinitionC::findDefinition(defs_, "A");
  EXPECT_TRUE(metaObjectC(a.getBaseClassList().getItem(2).getThis(), false).hasAttr("RCIM"));
}

TEST_F(mRCClassTest, CollectPropertiesHonoursTheStopClass) {
  const mRCClassInstanceC a = instanceOf("A");
  struct rowS {
    const char* stop;
    bool include;
    namesT names;
  };
  // Names come in search order: A's own in document order, then what B adds, then what C adds. A
  // name already collected is not listed again.
  const namesT own = {"x", "part", "list", "texts", "odd", "nothing"};
  namesT withB = own;
  withB.push_back("Material");
  namesT all = withB;
  all.push_back("depth");
  // The flag decides whether the stop class itself still counts. Stopping at B gives A's names
  // plus Material with the flag and A's names alone without it, and stopping at A without it gives
  // nothing. Stopping before C equals stopping after B.
  const rowS rows[] = {{nullptr, true, all}, {"B", true, withB},  {"B", false, own}, {"A", true, own},
                       {"A", false, {}},     {"C", false, withB}, {"C", true, all}};
  for (const rowS& r : rows) {
    SCOPED_TRACE(std::string(r.stop ? r.stop : "(none)") + (r.include ? " include" : " exclude"));
    mRCClassInstancePropertyListT list;
    // No stop class means the short form of the call, which must collect from all the bases.
    if (r.stop) {
      a.collectProperties(list, r.stop, r.include);
    } else {
      a.collectProperties(list);
    }
    EXPECT_EQ(namesOf(list), r.names);
  }
  // The first of a name wins: A's own x hides B's and C's.
  mRCClassInstancePropertyListT list;
  a.collectProperties(list);
  EXPECT_EQ(valueOf(list[0]), "a-x");
}

TEST_F(mRCClassTest, FindPropertySearchesOwnValuesFirst) {
  const mRCClassInstanceC a = instanceOf("A");
  struct rowS {
    const char* name;
    const char* stop;
    bool include;
    bool caseSensitive;
    const char* value;  // nullptr: not found
  };
  // The case flag covers the stop class as well as the property name. With case regarded, "b" does
  // not match class B, so the search for depth runs on and finds it, while stop "B" ends the
  // search before depth is reached. Stopping at A without including it leaves nothing to search,
  // so even x is not found.
  const rowS rows[] = {
      {"x", "", true, true, "a-x"},
      {"Material", "", true, true, "steel"},
      {"MATERIAL", "", true, true, nullptr},
      {"MATERIAL", "", true, false, "steel"},
      {"material", "b", true, false, "steel"},
      {"Material", "B", false, true, nullptr},
      {"x", "A", false, true, nullptr},
      {"depth", "B", true, true, nullptr},
      {"depth", "b", true, true, "?"},
      {"none", "", true, false, nullptr},
  };
  for (const rowS& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " stop " + r.stop);
    const mRCClassInstancePropertyC found = a.findProperty(r.name, r.stop, r.include, r.caseSensitive);
    EXPECT_EQ(found.isValidObj(), r.value != nullptr);
    // A question mark means that the property must be found but its value is not compared. The
    // value is turned into a string first, since comparing the pointers would compare addresses.
    if (r.value && std::string(r.value) != "?") {
      EXPECT_EQ(valueOf(found), r.value);
    }
  }
  EXPECT_EQ(valueOf(a.findProperty("x", true)), "a-x");
  EXPECT_FALSE(a.findProperty("X", true).isValidObj());
  EXPECT_EQ(valueOf(a.findProperty("X", false)), "a-x");
}

TEST_F(mRCClassTest, FindClassInstanceLooksThroughTheBases) {
  const mRCClassInstanceC a = instanceOf("A");
  // A class finds itself first, and the answer is a view on the same node, not a copy.
  EXPECT_EQ(a.findClassInstance("A").getThis(), a.getThis());
  const mRCClassInstanceC c = a.findClassInstance("C");
  ASSERT_TRUE(mRCClassInstanceC::isValidClass(c.getThis()));
  EXPECT_EQ(c.getName().toThirdForm(), "C");
  EXPECT_TRUE(a.hasBaseClasses());
  // Has to be asked before the search for D below. That search fails only after looking through
  // every base, and on its way it adds the missing list to C. The answer therefore tells whether
  // the list element is present, not whether it has entries.
  EXPECT_FALSE(c.hasBaseClasses());
  // D is only the class of a property value, and its base entry has item modifier 1.
  EXPECT_FALSE(a.findClassInstance("D").isValidObj());
  // Searching from an empty instance answers an empty instance.
  EXPECT_FALSE(mRCClassInstanceC().findClassInstance("A").isValidObj());
  // Searching reads RCCIBC through getSafeAttr, which adds the missing element.
  EXPECT_TRUE(c.hasBaseClasses());
}

TEST_F(mRCClassTest, DerivationFollowsOnlyDefinedBases) {
  struct rowS {
    const char* cls;
    const char* base;
    int32_t derived;
  };
  // A counts as derived from D here, although no instance of D is found among the bases of an A
  // instance. Derivation runs one way only, so C is not derived from A, and a class is not derived
  // from itself: B from B is 0.
  const rowS rows[] = {{"A", "B", 1}, {"A", "C", 1},      {"A", "D", 1}, {"A", "MISSING", 0},
                       {"C", "A", 0}, {"Z", "M", 0},      {"E", "C", 1}, {"DIAMOND", "C", 1},
                       {"B", "B", 0}, {"DIAMOND", "X", 0}};
  for (const rowS& r : rows) {
    SCOPED_TRACE(std::string(r.cls) + " from " + r.base);
    const mRCClassDefinitionC definition = mRCClassDefinitionC::findDefinition(defs_, r.cls);
    // Without this check a misspelled class would pass unnoticed in the rows that expect 0.
    ASSERT_TRUE(mRCClassDefinitionC::isValidClass(definition.getThis()));
    EXPECT_EQ(mRCClassDefinitionC::isDerivedFrom(defs_, r.base, definition), r.derived);
  }
  EXPECT_FALSE(mRCClassDefinitionC::findDefinition(defs_, "a").isValidObj());
  EXPECT_FALSE(mRCClassDefinitionC::findDefinition(metaObjListContainerC(), "A").isValidObj());
}

// Each call must come to an end and answer 0, and the output must stay empty, as no part of an
// instance is handed out.
TEST_F(mRCClassTest, CyclicDefinitionsEndWithAnError) {
  metaObjectC tree = fixture_.input("CYCLES");
  const metaObjListContainerC defs(tree.getThis(), false);
  for (const char* name : {"P", "Q", "T", "S", "U", "V"}) {
    SCOPED_TRACE(name);
    mRCClassInstanceC out;
    EXPECT_EQ(mRCClassInstanceC::createFromDefinition(defs, name, out), 0);
    EXPECT_FALSE(out.isValidObj());
    const mRCClassDefinitionC definition = mRCClassDefinitionC::findDefinition(defs, name);
    // Filling works on an instance that already exists, so one is made first. Only the answer is
    // checked, not what the failed call leaves in it.
    const mRCClassInstanceC filled = mRCClassInstanceC::create(true);
    EXPECT_EQ(mRCClassInstanceC::fillFromDefinition(filled, definition, defs), 0);
    // No class has this name, so the search cannot stop early at a match and has to notice by
    // itself that it is going round in a circle.
    EXPECT_EQ(mRCClassDefinitionC::isDerivedFrom(defs, "NONE", definition), 0);
  }
  EXPECT_EQ(mRCClassDefinitionC::isDerivedFrom(defs, "Q", mRCClassDefinitionC::findDefinition(defs, "P")), 1);
  // Following the bases of P leads back to P, so here a class is derived from itself, unlike B in
  // the test without cycles.
  EXPECT_EQ(mRCClassDefinitionC::isDerivedFrom(defs, "P", mRCClassDefinitionC::findDefinition(defs, "P")), 1);
}

TEST_F(mRCClassTest, SettersMoveTheChildrenIn) {
  metaObjectC instance = fixture_.input("MOVE");
  const mRCClassInstanceC x(instance.getThis(), false);
  metaObjectC first(fixture_.part("MOVE", "WITH"), false);
  // The setters empty the element they are given, so each gets its own copy, and the fixture's
  // part stays whole for the second one.
  metaObjectC withBases(first.dup(1, 0), true);
  x.setBaseClasses(withBases);
  EXPECT_EQ(withBases.getAttrCount(), 0);
  metaObjectC withInstance(first.dup(1, 0), true);
  bool found = false;
  const mRCClassInstanceClassPropertyC p(x.getProperties().getItem(0, found).getThis(), false);
  ASSERT_TRUE(found);
  // The argument is a temporary view on the node that withInstance owns. The children are moved
  // out of that node, which is why withInstance is found empty afterwards.
  p.setClassInstance(mRCClassInstanceC(withInstance.getThis(), false));
  EXPECT_EQ(withInstance.getAttrCount(), 0);
  EXPECT_TRUE(sameTree(instance, fixture_.expected("MOVE")));
}

// A double property's value: its number, else the default given; "VALUE" is made when missing.
TEST_F(mRCClassTest, ADoublePropertyAnswersItsNumberOrTheDefault) {
  // The default of -1 differs from every stored value and from 0, so a result of 0 for the text
  // "many" or for the missing value would fail.
  const struct {
    const char* property;
    double expected;
  } cases[] = {{"RCIPD( VALUE(2.5) )", 2.5}, {"RCIPD( VALUE(\"many\") )", -1.0}, {"RCIPD", -1.0}};
  for (const auto& c : cases) {
    const metaObjectC tree = parseTree(c.property);
    const mRCClassInstanceDoublePropertyC property(tree.getThis(), false);
    EXPECT_EQ(property.getValue(-1.0), c.expected) << c.property;
    // Must follow the reading, because in the last case it is getValue that adds the missing
    // element.
    EXPECT_TRUE(property.hasAttr(mzComStringC("VALUE"))) << c.property;
  }
}

// A property looked up by name in an instance's list: the first of the name, none for an empty
// kind, else a new one of the kind appended.
TEST_F(mRCClassTest, APropertyOfTheListIsFoundOrMadeOfTheKindAsked) {
  // Mass occurs twice with different kinds, so the answer shows which one was taken: 2.5 from the
  // first, not the text of the second.
  const metaObjectC tree = parseTree(
      "RCIPL( RCIPS( NAME(\"Material\") VALUE(\"steel\") ) RCIPD( NAME(\"Mass\") VALUE(2.5) ) "
      "RCIPS( NAME(\"Mass\") VALUE(\"second\") ) )");
  const mRCClassInstancePropertiesC list(tree.getThis(), false);
  const mRCClassInstancePropertyC mass = list.getProperty(mzComStringC("Mass"), mzComStringC());
  EXPECT_EQ(mRCClassInstanceDoublePropertyC(mass.getThis(), false).getValue(0.0), 2.5)
      << "the first of the name";
  // The kind only matters when a property has to be made. Material exists as RCIPS, so it is
  // returned as it is although RCIPD was asked for.
  EXPECT_EQ(valueOf(list.getProperty(mzComStringC("Material"), mzComStringC("RCIPD"))), "steel");
  const mRCClassInstancePropertyC absent = list.getProperty(mzComStringC("mass"), mzComStringC());
  EXPECT_FALSE(absent.isValidObj()) << "names compare with regard to case";
  // Reading through a view without a node gives the default instead of failing.
  EXPECT_EQ(mRCClassInstanceDoublePropertyC(absent.getThis(), false).getValue(0.0), 0.0);
  // Still the three properties from the text: neither the hits nor the miss with an empty kind
  // added one.
  EXPECT_EQ(list.getAttrCount(), 3);
  const mRCClassInstancePropertyC made = list.getProperty(mzComStringC("Density"), mzComStringC("RCIPD"));
  ASSERT_TRUE(made.isValidObj());
  EXPECT_EQ(list.getAttrCount(), 4);
  // The result is a view on the node now standing last in the list, not on a copy, so values set
  // through it reach the list.
  EXPECT_EQ(list.getAttrAt(3), made.getThis());
  EXPECT_TRUE(sameTree(made.getThis(), parseTree("RCIPD( NAME(\"Density\") )").getThis()));
}
