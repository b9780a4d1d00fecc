// The mate target operations against the Solid Edge stand-in: occurrences by member path,
// connection point systems by name or by their attribute, references lifted to the top assembly
// (also when the walk cannot reach it), placements and the removal of relationships. The mates
// handler through the 3D driver: each case of build3dmates.psx builds its assembly (IN) with the
// stand-in's motions of the case; the handler's log (LOG), the journal of the relationships and
// the placements put (JOURNAL) and the saved top assembly (SAVED) are compared with its trees.
#include "solidedge/build3dmates.h"
#include "solidedge/seOccurrenceWalks.h"
#include "solidedge/sePlacements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/metaTreeApi.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "solidedge/segen3d.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

matrixC4x4<double> translation(double x, double y, double z) {
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  matrix.at(3, 0) = x;
  matrix.at(3, 1) = y;
  matrix.at(3, 2) = z;
  return matrix;
}

// A part p whose coordinate systems are 1 "A_SYS", 2 "other" (its "ZKT_CONNPOINT_DATA" holds
// "CONNSENAME" "B_SYS") and 3 "A_SYS"; an assembly sub of two p; the active assembly top of p, p
// and sub; another assembly other of one p, open.
class mateTargetTest : public seStandinTest {
 protected:
  void SetUp() override {
    seStandinTest::SetUp();
    dir_ = ownFolder("build3dmates");
    const dispPtrT part = addDocument("SolidEdge.PartDocument");
    for (const char* name : {"A_SYS", "other", "A_SYS"}) {
      const dispPtrT system = createCoordinateSystemFromMatrix(part.get(), matrixC4x4<double>::identity());
      ASSERT_TRUE(system);
      (void)callById(system.get(), 5, DISPATCH_PROPERTYPUT, {_variant_t(name)});
    }
    ASSERT_EQ(seControl().setAttribute(1, "other", "ZKT_CONNPOINT_DATA", "CONNSENAME", "B_SYS"), 0);
    document::saveAs(part.get(), _bstr_t(at("p.par").c_str()));
    document::close(part.get());
    const dispPtrT sub = addDocument("SolidEdge.AssemblyDocument");
    for (int i = 0; i < 2; ++i) (void)addOccurrence(sub.get(), at("p.par"));
    document::saveAs(sub.get(), _bstr_t(at("sub.asm").c_str()));
    document::close(sub.get());
    other_ = addDocument("SolidEdge.AssemblyDocument");
    foreign_ = addOccurrence(other_.get(), at("p.par"));
    top_ = addDocument("SolidEdge.AssemblyDocument");
    document::saveAs(top_.get(), _bstr_t(at("top.asm").c_str()));
    for (const char* file : {"p.par", "p.par", "sub.asm"})
      occurrences_.push_back(addOccurrence(top_.get(), at(file)));
    subDocument_ = shownDocument(occurrences_[2].get());
    nested_ = collection::item(occurrencesOf(subDocument_.get()).get(), 1);
    ASSERT_TRUE(nested_);
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  // Coordinate system index of the part that the occurrence shows.
  static dispPtrT systemOf(IDispatch* occurrence, int32_t index) {
    return collection::item(document::coordinateSystems(shownDocument(occurrence).get()).get(), index);
  }

  fs::path dir_;
  dispPtrT top_, subDocument_, nested_, other_, foreign_;
  std::vector<dispPtrT> occurrences_;
};

TEST_F(mateTargetTest, MemberPathsAreConsumedFromTheirEnd) {
  struct caseS {
    const char* path;
    IDispatch* occurrence;
    const char* errorIn;  // the document whose name the error gives, or none
  };
  const caseS cases[] = {
      {"2", occurrences_[1].get(), nullptr},
      {"1@3", nested_.get(), nullptr},
      {"3@3", nullptr, "sub.asm"},
      {"4", nullptr, "top.asm"},
      {"0", nullptr, nullptr},
      {"1@0", nullptr, nullptr},
      // Through an occurrence of a part.
      {"1@1", nullptr, nullptr},
  };
  for (const caseS& c : cases) {
    try {
      const dispPtrT found = resolveMateOccurrence(top_.get(), mzComStringC(c.path));
      EXPECT_FALSE(c.errorIn) << c.path;
      EXPECT_TRUE(c.occurrence ? isSameObject(found.get(), c.occurrence) : !found) << c.path;
    } catch (const errorC& failure) {
      ASSERT_TRUE(c.errorIn) << c.path << ": " << failure.text().toLocal8Bit();
      const int index = c.path[0] - '0';
      EXPECT_EQ(failure.text(), mzComStringC::fromLocal8Bit(at(c.errorIn).c_str()) + " doesn´t have " +
                                    mzComStringC::number(index) + " Occurrences. Invalid mate path.")
          << c.path;
    }
  }
}

TEST_F(mateTargetTest, ConnectionPointSystemsAreFoundByNameThenByAttribute) {
  struct caseS {
    const char* name;
    int32_t index;  // 0: none
  };
  // Two systems of one name: the higher index; only the attribute names B_SYS; the attribute's
  // value is not a name of its own system.
  const caseS cases[] = {{"A_SYS", 3}, {"B_SYS", 2}, {"other", 2}, {"a_sys", 0}, {"C_SYS", 0}};
  for (const caseS& c : cases) {
    const dispPtrT found = findConnPointObject(occurrences_[0].get(), mzComStringC(c.name));
    if (!c.index) {
      EXPECT_FALSE(found) << c.name;
      continue;
    }
    EXPECT_TRUE(isSameObject(found.get(), systemOf(occurrences_[0].get(), c.index).get())) << c.name;
  }
  // An occurrence of an assembly shows no part document.
  try {
    (void)findConnPointObject(occurrences_[2].get(), mzComStringC("A_SYS"));
    ADD_FAILURE() << "no error";
  } catch (const _com_error& failure) {
    EXPECT_EQ(failure.Error(), E_POINTER);
  }
}

TEST_F(mateTargetTest, ReferencesAreEmptyWhereATargetIsMissing) {
  const IDispatch* const none = nullptr;
  struct caseS {
    const char* name;
    int32_t index;
    bool axis;
    bool made;
  };
  const caseS cases[] = {
      {"A_SYS", 4, false, true},  {"A_SYS", 6, false, true},
      {"A_SYS", 3, true, true},   {"A_SYS", 5, false, false},  // no such plane
      {"A_SYS", 1, true, false},                               // no such axis
      {"C_SYS", 4, false, false},                              // no such system
  };
  for (const caseS& c : cases) {
    const dispPtrT made =
        c.axis ? createMateAxisReference(top_.get(), occurrences_[0].get(), mzComStringC(c.name), c.index)
               : createMatePlaneReference(top_.get(), occurrences_[0].get(), mzComStringC(c.name), c.index);
    EXPECT_EQ(static_cast<bool>(made), c.made) << c.name << " " << c.index;
  }
  // An occurrence of an assembly: the COM error is caught.
  EXPECT_EQ(createMatePlaneReference(top_.get(), occurrences_[2].get(), mzComStringC("A_SYS"), 4).get(),
            none);
}

TEST_F(mateTargetTest, LiftedReferencesAreValidInTheTopAssembly) {
  const dispPtrT plane =
      resolveReference(createMatePlaneReference(top_.get(), nested_.get(), mzComStringC("A_SYS"), 4));
  ASSERT_TRUE(plane);
  const dispPtrT lifted = liftMateReference(top_.get(), nested_.get(), plane.get());
  ASSERT_TRUE(lifted);
  // The top assembly's relationships take only its own references.
  const dispPtrT other =
      createMatePlaneReference(top_.get(), occurrences_[0].get(), mzComStringC("A_SYS"), 4);
  const dispPtrT relationships = dispatchOf(callById(top_.get(), 16386, DISPATCH_PROPERTYGET));
  EXPECT_NO_THROW((void)callById(relationships.get(), 6, DISPATCH_METHOD,
                                 {_variant_t(other.get()), _variant_t(lifted.get()), vbool(false)}));
}

TEST_F(mateTargetTest, ALiftWhoseParentWalkEndsInNullGivesNothing) {
  // An occurrence of another assembly: no container below the top assembly holds it.
  const dispPtrT plane = systemOf(foreign_.get(), 1);
  ASSERT_TRUE(plane);
  const dispPtrT element = dispatchOf(
      callById(plane.get(), 18, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {_variant_t(static_cast<long>(4))}));
  ASSERT_TRUE(element);
  EXPECT_FALSE(liftMateReference(top_.get(), foreign_.get(), element.get()));
}

TEST_F(mateTargetTest, PlacementsAreReadAndWrittenRowAfterRow) {
  const matrixC4x4<double> placement = translation(1.5, -2.0, 30.25);
  setOccurrenceMatrix(occurrences_[1].get(), placement);
  const matrixC4x4<double> read = getOccurrenceMatrix(occurrences_[1].get());
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(read[i], placement[i]) << i;
}

TEST_F(mateTargetTest, RelationshipsOfAnOccurrenceAreRemovedByIdOrByName) {
  using removeF = void (*)(IDispatch*);
  for (const removeF remove : {&deleteOccurrenceRelations, &eraseOccurrenceRelations}) {
    const dispPtrT relationships = dispatchOf(callById(top_.get(), 16386, DISPATCH_PROPERTYGET));
    for (const dispPtrT& occurrence : occurrences_)
      (void)callById(relationships.get(), 4, DISPATCH_METHOD, {_variant_t(occurrence.get())});
    const dispPtrT own = dispatchOf(callById(occurrences_[1].get(), 17, DISPATCH_PROPERTYGET));
    ASSERT_EQ(collection::count(own.get()), 1);
    remove(own.get());
    EXPECT_EQ(collection::count(dispatchOf(callById(occurrences_[1].get(), 17, DISPATCH_PROPERTYGET)).get()),
              0);
    // The others keep theirs.
    for (const int i : {0, 2}) {
      const dispPtrT kept = dispatchOf(callById(occurrences_[i].get(), 17, DISPATCH_PROPERTYGET));
      EXPECT_GE(collection::count(kept.get()), 1) << i;
      eraseOccurrenceRelations(kept.get());
    }
  }
}

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "build3dmates.psx");
  return f;
}

// A placement the stand-in gives an occurrence after a relationship (its scripted motion).
struct motionS {
  const char* kind;
  int32_t call;
  int32_t occurrence;
  matrixC4x4<double> placement;
};

struct matesCaseS {
  const char* name;  // the case of build3dmates.psx
  std::vector<motionS> motions;
};

void PrintTo(const matesCaseS& c, std::ostream* out) { *out << c.name; }

const matesCaseS matesCases[] = {
    {"ABSENT", {}},
    {"TRANSZ_FACING", {}},
    {"TRANSZ_ALIGNED", {}},
    {"TRANSZ_PERPENDICULAR", {}},
    {"TRANSZ_FREE", {}},
    {"ROTATEZ", {}},
    {"ROTATEZ_FREE", {}},
    {"SWIVEL_SMALL", {}},
    {"SWIVEL_BIG", {}},
    {"TILT_NEGATIVE", {}},
    // The angular relationship leaves occurrence 2 away from its placement.
    {"MOVED", {{"angular", 1, 2, translation(0.0, 3.0, 10.0)}}},
    {"SECOND_CLEARED", {}},
    {"FREE_GROUP_KEEPS", {}},
    {"NESTED", {}},
};

const char* const journalFilters[][2] = {
    {"Relationships3d", nullptr}, {"Relationship", nullptr}, {"Occurrence", "PutMatrix"}};

class build3dMatesTest : public seStandinTest, public ::testing::WithParamInterface<matesCaseS> {
 protected:
  void SetUp() override {
    dir_ = ownFolder("build3dmates");
    fs::copy_file(fs::path(dataFolder) / "template part.par", dir_ / "template part.par");
    fs::copy_file(fs::path(QUIL_INST_DIR) / "cad/solidedge/templates/iso assembly.asm",
                  dir_ / "template assembly.asm");
    previous_ = fs::current_path();
    fs::current_path(dir_);
    seStandinTest::SetUp();
  }
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    seStandinTest::TearDown();
    fs::current_path(previous_);
  }
  zentrovaHostC host_;
  fs::path dir_;
  fs::path previous_;
};

TEST_P(build3dMatesTest, MatesBecomeRelationshipsThatKeepThePlacements) {
  const matesCaseS& c = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  seControl().reset();
  seControl().setRoot(dir_.c_str());
  for (const char* const* filter : journalFilters) seControl().addJournalFilter(filter[0], filter[1]);
  for (const motionS& motion : c.motions)
    ASSERT_EQ(seControl().addMotion(motion.kind, motion.call, motion.occurrence, &motion.placement[0]), 0);
  const m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  seGenContextC context;
  context.application = app_;
  context.cadInterface = mzComStringC("seiface");
  // The parts get no features.
  seGen3dHandlerTableT handlers = seGen3dHandlers();
  handlers[0] = nullptr;
  const metaObjectC document = copyTree(fixture().part(c.name, "IN"));
  adjustableFlags occProps;
  EXPECT_EQ(seGen3d(context, document.getThis(), occProps, handlers), 1) << context.errorText.toLocal8Bit();
  EXPECT_EQ(log.messages("build3dmates.cpp"), textsOf(childNamed(fixture().caseNode(c.name), "LOG")));
  const metaObjectC calls = journal();
  EXPECT_TRUE(sameTree(calls.getThis(), fixture().part(c.name, "JOURNAL")));
  const metaObjectC saved = readTree(dir_ / "out/frame.asm");
  EXPECT_TRUE(sameTree(saved.getThis(), fixture().part(c.name, "SAVED")));
}

INSTANTIATE_TEST_SUITE_P(mates, build3dMatesTest, ::testing::ValuesIn(matesCases),
                         [](const ::testing::TestParamInfo<matesCaseS>& info) { return info.param.name; });

}  // namespace
