// The part build data: the creation-option getters, the exact-mass test and the registry of built
// features, over the parts of partdata.psx.
#include "proe/ProEPartData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuilMetaApi/m3d/m3dFeature.h"
#include "geomcoreTestSupport.h"

namespace {

using namespace proegeomtest;

// The parts are loaded once, on the first call, and then shared by the tests, so a test works on a
// copyTree of a part and the shared tree stays usable as the reference for comparisons.
const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolder, "partdata.psx");
  return f;
}

// The owner is null, so such a feature is told apart only by its id; the tests give distinct ids
// to follow each one through the registry.
ProFeature cadFeature(int id) { return ProFeature{PRO_FEATURE, id, nullptr}; }

std::string text(const mzComStringC& value) { return value.toUtf8(); }
// A path text in its plain form ("a/b/../c" is "a/c"), other texts as they are.
std::string plainPath(const mzComStringC& value) {
  // lexically_normal works on the text alone, so the files named in the options need not exist.
  return value.isEmpty() ? std::string() : std::filesystem::path(value.toUtf8()).lexically_normal().string();
}

TEST(ProEPartDataC, AnswersEachCreationOptionWithItsTypeAndDefault) {
  // getenv answers null for an unset variable, which must not reach the path constructor. The
  // value is normalised the same way as in plainPath so that both sides compare as equal text.
  const std::string inst =
      std::getenv("TAVORIN") ? std::filesystem::path(std::getenv("TAVORIN")).lexically_normal().string() : "";
  ASSERT_FALSE(inst.empty()) << "the test runs with TAVORIN naming the installation";
  struct caseS {
    const char* part;
    int32_t adjust, adjustFlag, createMass, compressed, sketchesStay;
    double sketchAccuracy, upper, lower;
    std::string axisLayer, thread, sweepAdd, sweepSub, massFile, massPdm;
  };
  // The rows are filled by position, so their order must follow the fields of caseS. NO_OPTIONS
  // gives the defaults; in OPTIONS the upper bound is again 0.01, the default standing in for its
  // empty text.
  const caseS cases[] = {
      {"NO_OPTIONS", 0, 0, 0, 0, 0, 0.0001, 0.01, 0.000001, "", "", "", "", "", ""},
      // an empty number text takes the default text; path values have their variables resolved
      {"OPTIONS", 3, 3, 1, 2, 4, 0.5, 0.01, 1e-9, "AXES", inst + "/udf/thread.gph", "add.gph",
       inst + "/sub.gph", "mass.gph", inst + "/pdm.gph"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.part);
    const metaObjectC part = copyTree(fixture().part(c.part, "IN"));
    // Taken before the part data is constructed, so the comparison at the end of the loop covers
    // the constructor as well as the getters.
    const metaObjectC before = copyTree(part.getThis());
    const ProEPartDataC data{m3dPartC(part.getThis(), false)};
    // The part data works on the very node it was given, not on a copy; otherwise the final tree
    // comparison would prove nothing.
    EXPECT_EQ(data.getThis(), part.getThis());
    EXPECT_EQ(data.handle, nullptr);
    EXPECT_EQ(data.features.count(), 0u);
    EXPECT_EQ(data.sketchPlanes.count(), 0u);
    EXPECT_EQ(data.adjustAccuracyOnFail(), c.adjust);
    EXPECT_EQ(data.adjustAccuracyOnFailFlag(), c.adjustFlag);
    EXPECT_EQ(data.createMassFeature(), c.createMass);
    EXPECT_EQ(data.forceCompressedTree(), c.compressed);
    EXPECT_EQ(data.forceSketchesStay(), c.sketchesStay);
    EXPECT_DOUBLE_EQ(data.defaultSketchAccuracy(), c.sketchAccuracy);
    EXPECT_DOUBLE_EQ(data.accuracyUpperBound(), c.upper);
    EXPECT_DOUBLE_EQ(data.accuracyLowerBound(), c.lower);
    EXPECT_EQ(text(data.tempAxisLayer()), c.axisLayer);
    EXPECT_EQ(plainPath(data.threadUdfFile()), c.thread);
    EXPECT_EQ(plainPath(data.sweepAddUdfFile()), c.sweepAdd);
    EXPECT_EQ(plainPath(data.sweepSubUdfFile()), c.sweepSub);
    EXPECT_EQ(plainPath(data.massUdfFile()), c.massFile);
    EXPECT_EQ(plainPath(data.massUdfPDM()), c.massPdm);
    EXPECT_FALSE(data.hasExactMass());
    EXPECT_TRUE(sameTree(part.getThis(), before.getThis())) << "reading the options changes nothing";
  }
}

// One part has an exact mass; each of the others must answer false without failing, including
// those whose data is absent or cannot be read.
TEST(ProEPartDataC, HasAnExactMassOnlyForANonEmptyExactMassOfTheCatalogEntry) {
  const struct {
    const char* part;
    bool exact;
  } cases[] = {
      {"MASS_EXACT", true},       {"MASS_EMPTY", false},      {"MASS_OTHER_ENTRY", false},
      {"MASS_NO_PHYPROP", false}, {"MASS_UNREADABLE", false}, {"MASS_NO_ATTRIBUTES", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const metaObjectC part = copyTree(fixture().part(c.part, "IN"));
    const ProEPartDataC data{m3dPartC(part.getThis(), false)};
    EXPECT_EQ(data.hasExactMass(), c.exact);
  }
}

// The ITEMS of the FEATURES part: s1, twin (a BASE), twin (a CUT), Twin.
class registryTest : public ::testing::Test {
 protected:
  registryTest()
      : part_(copyTree(fixture().part("FEATURES", "IN"))), data_(m3dPartC(part_.getThis(), false)) {}
  // The index counts from 0 in the order of ITEMS, so item(1) is the BASE named twin and item(2)
  // the CUT of the same name. The node belongs to the tree of part_, which lets tests compare
  // pointers.
  metaTreePtrT item(int32_t index) const {
    return metaObjectC(part_.findAttr(mzComStringC("ITEMS")), false).getAttrAt(index);
  }
  // Must stay declared before data_: members are initialised in declaration order, and data_ is
  // built from this tree's node.
  metaObjectC part_;
  ProEPartDataC data_;
};

TEST_F(registryTest, FindsTheFirstEntryOfANameExactlyAndNullForNone) {
  ProEBuiltFeatureC* const sketch = data_.addBuiltFeature(item(0), cadFeature(10));
  // An entry without a node is allowed; it is the one found under the empty name in the table
  // below.
  ProEBuiltFeatureC* const datum = data_.addBuiltFeature(nullptr, cadFeature(11));
  // The node named twin is already among the ITEMS, so a null here shows that the lookup searches
  // the added entries and not the tree.
  EXPECT_EQ(data_.findBuiltFeature(mzComStringC("twin")), nullptr) << "not added yet";
  ProEBuiltFeatureC* const base = data_.addBuiltFeature(item(1), cadFeature(12));
  ProEBuiltFeatureC* const cut = data_.addBuiltFeature(item(2), cadFeature(13));
  ProEBuiltFeatureC* const upper = data_.addBuiltFeature(item(3), cadFeature(14));
  const struct {
    const char* name;
    ProEBuiltFeatureC* found;
  } cases[] = {
      {"s1", sketch}, {"twin", base}, {"Twin", upper}, {"TWIN", nullptr}, {"absent", nullptr}, {"", datum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(data_.findBuiltFeature(mzComStringC(c.name)), c.found);
    EXPECT_EQ(data_.findFeature(mzComStringC(c.name)), c.found);
  }
  // Adding a second feature named twin makes a separate entry instead of returning the first; the
  // lookup still answers base because it was added earlier.
  EXPECT_NE(cut, base);
  EXPECT_EQ(base->feature.proFeature.id, 12);
  EXPECT_EQ(base->feature.metaFeature.getThis(), item(1));
  EXPECT_FALSE(datum->feature.metaFeature.isValidObj()) << "no node, an empty view";
  EXPECT_EQ(datum->childFeatureIdList.count(), 0u);
  // Looking up creates nothing in the neutral tree.
  EXPECT_TRUE(sameTree(part_.getThis(), fixture().part("FEATURES", "IN")));
}

TEST_F(registryTest, TakesOverOnlyMissingChildrenAndThenAlwaysTheOthersFeature) {
  ProEBuiltFeatureC* const sketch = data_.addBuiltFeature(item(0), cadFeature(20));
  sketch->addChildFeature(cadFeature(21));
  sketch->addChildFeature(cadFeature(22));
  sketch->addChildFeature(cadFeature(23));
  ProEBuiltFeatureC* const base = data_.addBuiltFeature(item(1), cadFeature(30));
  base->addChildFeature(cadFeature(22));
  base->addChildFeature(cadFeature(20));  // the other's own feature already present
  // The base holds 22 and 20. Of the sketch's children 21, 22 and 23, the 22 is skipped and 21 and
  // 23 are appended; then the sketch's own feature 20 is appended without a check, so 20 appears
  // twice.
  base->addChildFeaturesOf(*sketch);
  std::string ids;
  for (uint32_t k = 0; k < base->childFeatureIdList.count(); ++k)
    ids += std::to_string(base->childFeatureIdList[k].proFeature.id) + " ";
  EXPECT_EQ(ids, "22 20 21 23 20 ");
  // Children have no neutral counterpart; the other's feature keeps its own.
  for (uint32_t k = 0; k < 4; ++k) EXPECT_FALSE(base->childFeatureIdList[k].metaFeature.isValidObj()) << k;
  // The fifth child is the sketch's own feature, copied with its node, unlike the four bare
  // children before it.
  EXPECT_EQ(base->childFeatureIdList[4].metaFeature.getThis(), item(0));
  EXPECT_EQ(sketch->childFeatureIdList.count(), 3u) << "the other entry is unchanged";

  // A copy holds its own copies of every child.
  ProEBuiltFeatureC copy = *base;
  copy.addChildFeature(cadFeature(99));
  EXPECT_EQ(copy.childFeatureIdList.count(), 6u);
  EXPECT_EQ(base->childFeatureIdList.count(), 5u);
}

TEST_F(registryTest, AnEntryKeepsItsAddressWhileEntriesAreAppended) {
  ProEBuiltFeatureC* const first = data_.addBuiltFeature(item(0), cadFeature(1));
  first->addChildFeature(cadFeature(2));
  // The items cycle through 1, 2, 3, so k = 0 adds the BASE twin with id 100 as the second entry,
  // and many later entries share its name.
  for (int k = 0; k < 100; ++k) (void)data_.addBuiltFeature(item(1 + k % 3), cadFeature(100 + k));
  EXPECT_EQ(data_.features.count(), 101u);
  // Callers keep the returned pointers while adding more, so growth must not move an entry or lose
  // its children.
  EXPECT_EQ(&data_.features[0], first);
  EXPECT_EQ(first->feature.proFeature.id, 1);
  EXPECT_EQ(first->childFeatureIdList[0].proFeature.id, 2);
  EXPECT_EQ(data_.findBuiltFeature(mzComStringC("s1")), first);
  // The first twin added sits at index 1 and wins over the later ones of that name.
  EXPECT_EQ(data_.findBuiltFeature(mzComStringC("twin")), &data_.features[1]);
}

}  // namespace
