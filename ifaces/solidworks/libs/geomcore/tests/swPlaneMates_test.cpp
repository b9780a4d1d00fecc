// Plane mates between components, the retries over alignment and flip, the parallel reference
// plane of a component and new components mated by planes, against the SolidWorks stand-in: the
// mates and transforms are read back from the written assembly and the journal.
#include <string>
#include <vector>

#include "swLogCapture.h"

#include "solidworks/swgeomtools.h"
#include "swPlacementSupport.h"

namespace {

using swcom::swPtrC;
using swlinktest::featureWhere;
using swlinktest::journalArguments;
using swtest::heldC;
using pointT = vectorC3d<double>;

class swPlaneMatesTest : public swlinktest::swPlacementTest {
 protected:
  // data/placement/mates.sldasm: Left-1 at the origin, Right-1 turned half about x (its z axis
  // against Left-1's) and at z 5, Tilted-1 with two planes tilted by 1 and 0.5 degrees.
  void SetUp() override {
    swPlacementTest::SetUp();
    position_ = openAssembly(assembly_, "mates.sldasm");
    ASSERT_GT(position_, 0);
    components_ = componentsOf(assembly_.p);
    ASSERT_EQ(components_.size(), 3u);
    heldC<ISwModelDoc> block;
    documentAt(positionOf(u"block.sldprt"), block);
    // The plane is looked up in the part document, not in a component. One feature therefore
    // serves both sides of a mate, and the component passed beside it decides which occurrence is
    // selected, as in "Front Plane@Left-1@mates".
    front_ = featureWhere(
        block.p, [](const std::u16string& name, const std::u16string&) { return name == u"Front Plane"; });
    ASSERT_TRUE(front_);
    // Opening the assembly and the block makes calls too; without this reset they would stay in
    // the journal the tests count from.
    swtest::swControl().reset();
  }
  void tryFrontPlanes() {
    tryPlanePlaneMates(assembly_.p, components_[0].get(), front_.get(), components_[1].get(), front_.get(),
                       2.5);
  }
  // Counts exact member names in the journal since the last reset; each comparison adds 0 or 1.
  size_t calls(const std::string& member) {
    size_t n = 0;
    for (const std::string& called : members()) n += called == member;
    return n;
  }
  // Gives one argument position across the AddMate calls, one entry per call in call order, so
  // four tries give four entries.
  std::vector<std::string> addMateArguments(int index) {
    return journalArguments(at("mates.journal"), "AddMate", index);
  }
  int32_t position_ = 0;
  heldC<ISwModelDoc> assembly_;
  std::vector<swPtrC<ISwComponent>> components_;
  swPtrC<ISwFeature> front_;
};

// With no rule set, the first mate moves nothing, so the search stops after one AddMate and
// deletes nothing.
TEST_F(swPlaneMatesTest, OppositeComponentsAreFirstTriedWithAlignmentZeroAndTheMateStays) {
  tryFrontPlanes();
  EXPECT_EQ(calls("AddMate"), 1u);
  EXPECT_EQ(addMateArguments(0), std::vector<std::string>{"5"});
  EXPECT_EQ(addMateArguments(1), std::vector<std::string>{"1"}) << "alignment 0 is the aligned flag 1";
  EXPECT_EQ(addMateArguments(2), std::vector<std::string>{"BOOL(1)"});
  EXPECT_EQ(journalArguments(at("select.journal"), "SelectByID2", 0),
            (std::vector<std::string>{"Front Plane@Left-1@mates", "Front Plane@Right-1@mates"}));
  EXPECT_EQ(calls("DeleteSelection"), 0u);
  EXPECT_TRUE(writtenAs(position_, "placement/mated-first.expected"));
}

TEST_F(swPlaneMatesTest, AMateThatMovesAComponentIsDeletedAndTheNextCombinationTried) {
  // Nine rotation values come first, then the translation 7, 7, 7 and the scale 1. Right-1 stands
  // at z 5 before the mate, so the move is plain to see.
  const double moved[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 7, 7, 1, 0, 0, 0};
  // The rule concerns the first AddMate alone: the second try's mate moves nothing and may stay.
  swtest::swControl().addMateRule(1, "components.2", moved, 16, 1);
  tryFrontPlanes();
  EXPECT_EQ(calls("AddMate"), 2u);
  // The flip changes before the alignment does: the second try goes from BOOL(1) to BOOL(0).
  EXPECT_EQ(addMateArguments(2), (std::vector<std::string>{"BOOL(1)", "BOOL(0)"}));
  EXPECT_EQ(calls("DeleteSelection"), 1u);
  EXPECT_EQ(calls("DeleteFollowUpCall"), 1u);
  EXPECT_EQ(calls("SetTransform"), 2u);
  // Entries 0 and 1 are the two planes of the first try; entry 2 is the mate itself, selected by
  // name so that DeleteSelection has something to act on.
  EXPECT_EQ(journalArguments(at("mate.journal"), "SelectByID2", 0).at(2), "Mate1@mates");
  // Right-1 back where it was, the second try's mate the only one.
  EXPECT_TRUE(writtenAs(position_, "placement/mated-second.expected"));
}

// Each refused AddMate is still followed by a deletion, hence four of both. The flags 1, 1, 0, 0
// show the order: both flips under one alignment, then both under the other.
TEST_F(swPlaneMatesTest, WhenAllFourCombinationsAreRefusedNoMateRemains) {
  swtest::swControl().addMateRule(0, "", nullptr, 0, 0);
  tryFrontPlanes();
  EXPECT_EQ(calls("AddMate"), 4u);
  EXPECT_EQ(addMateArguments(1), (std::vector<std::string>{"1", "1", "0", "0"}));
  EXPECT_EQ(calls("DeleteSelection"), 4u);
  EXPECT_TRUE(writtenAs(position_, "placement/mated-none.expected"));
}

// A failed selection must end the attempt before AddMate, because a mate is made from what is
// selected. The plane here belongs to another part than the one Right-1 shows.
TEST_F(swPlaneMatesTest, PlanesThatCannotBeSelectedGiveZeroAndNoMate) {
  heldC<ISwModelDoc> tilted;
  documentAt(positionOf(u"tilted.sldprt"), tilted);
  const swPtrC<ISwFeature> tiltedPlane = featureWhere(
      tilted.p, [](const std::u16string& name, const std::u16string&) { return name == u"Tilted-1"; });
  // Right-1 shows the block, which has no plane of that name.
  EXPECT_EQ(makePlanePlaneConstraint(assembly_.p, components_[0].get(), front_.get(), components_[1].get(),
                                     tiltedPlane.get(), 0, 0, 1),
            0);
  EXPECT_EQ(calls("AddMate"), 0u);
  swtest::swControl().reset();
  tryPlanePlaneMates(assembly_.p, components_[0].get(), front_.get(), components_[1].get(), tiltedPlane.get(),
                     0);
  // Eight clearings over four combinations make two per try, even though no try gets as far as a
  // mate.
  EXPECT_EQ(calls("ClearSelection2"), 8u) << "all four combinations are tried";
  EXPECT_EQ(calls("AddMate"), 0u);
}

// The direction need not have unit length, and its sign only picks the side: (0, 0, 1) and (0, 0,
// -2) both find Tilted-05, with side 1 and side 0. Nothing lies near (1, 0, 0), so the result is 0
// and the name is empty.
TEST_F(swPlaneMatesTest, APlaneHalfADegreeOffIsParallelAndOneADegreeOffIsNot) {
  struct rowS {
    pointT direction;
    int32_t found;
    std::u16string name;
    int32_t side;
  };
  for (const rowS& row : {rowS{{0, 0, 1}, 1, u"Tilted-05", 1}, rowS{{0, 0, -2}, 1, u"Tilted-05", 0},
                          rowS{{1, 0, 0}, 0, u"", -1}}) {
    swPtrC<ISwFeature> plane;
    _bstr_t name;
    // The start value -1 is neither of the two sides, so the last row can tell "no plane found"
    // from side 0.
    int32_t side = -1;
    EXPECT_EQ(findParallelRefPlane(components_[2].get(), row.direction, plane, name, side), row.found);
    EXPECT_EQ(swtest::text(name.GetBSTR()), row.name);
    EXPECT_EQ(side, row.side);
  }
}

// The second component is placed at (0, 0, 5) from the first without a turn, so its planes are
// parallel to the first one's. The three mates carry the offset as distances 0, 0 and 5.
TEST_F(swPlaneMatesTest, NewComponentsAreMatedToTheFirstByTheirParallelPlanes) {
  heldC<ISwModelDoc> assembly;
  const int32_t position = openAssembly(assembly, "empty.sldasm");
  ASSERT_GT(position, 0);
  const _bstr_t file(u"block.sldprt");
  const std::vector<swPtrC<ISwComponent>> made =
      addComponentsMatedByPlanes(assembly.p, {{file, translation(0, 0, 0)}, {file, translation(0, 0, 5)}});
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(calls("AddMate"), 3u) << "one mate per axis";
  EXPECT_EQ(addMateArguments(3), (std::vector<std::string>{"0", "0", "5"})) << "the planes' distances";
  EXPECT_TRUE(writtenAs(position, "placement/added.expected"));
}

TEST_F(swPlaneMatesTest, TheConstraintIsTracedUnderItsSignatureAndSource) {
  // The capture has to exist before the call whose trace line it is to collect.
  const swlinktest::logCaptureC log("swPlaneMates_trace", true, false);
  EXPECT_EQ(makePlanePlaneConstraint(assembly_.p, components_[0].get(), front_.get(), components_[1].get(),
                                     front_.get(), 0, 1, 0),
            1);
  // One line must hold all three texts: the trace level, the signature and the source.
  EXPECT_GE(log.linesWith({"[trace]", "makePlanePlaneConstraint,exec", "swgeomtools"}), 1u);
}

}  // namespace
