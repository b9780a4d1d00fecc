// The Pro/TOOLKIT stand-in's assemblies: components at a matrix and by constraints, component
// paths through a sub-assembly, constraints read, changed, removed and regenerated, references
// that stop resolving, and the assembly saved and reopened with its members. top.asm.1 in
// data/geometry gives ASM_CS0 (the identity), ASM_CS1 (turned 90 degrees about Z, at
// (200, 0, 0)), the planes ASM_FLOOR (z = 0, normal +Z), ASM_SIDE (x = 50, normal -X) and
// ASM_FRONT (y = 0, normal -Y), and the axis ASM_AXIS (through (0, 50, 0) along +X); sub.asm.1 holds
// the block of block.prt.1 turned 90 degrees about X and moved to (5, 0, 0).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::integerRow;
using proetest::row;
using proetest::selectionRow;
using proetest::wide;

using matrixT = std::array<std::array<double, 3>, 4>;

// Rows 0 to 2 tell where the member's X, Y and Z axes point in the owner and row 3 is its
// position, so a point is carried over as x * row 0 + y * row 1 + z * row 2 + row 3. A turn of 90
// degrees about Z is therefore (0 1 0 / -1 0 0 / 0 0 1): X goes to +Y and Y to -X.
const matrixT identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};

// Fills in the fourth column that matrixT leaves out: 0 for the three axis rows and 1 for the
// position row, which makes m a complete transform.
void toMatrix(const matrixT& rows, ProMatrix m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = rows[r][c];
    m[r][3] = r == 3 ? 1 : 0;
  }
}

// The axes and the position may be off by 1e-9, as they come out of products and of the constraint
// solve; the fourth column is constant and has to match exactly.
void expectMatrix(const ProMatrix m, const matrixT& expected, const std::string& label) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(m[r][c], expected[r][c], 1e-9) << label << " (" << r << ", " << c << ")";
    EXPECT_EQ(m[r][3], r == 3 ? 1 : 0) << label;
  }
}

// Gives a test its own folder and a session holding top, sub, block and split. Components go into
// top_ in three ways: assemble() takes a matrix, csysComponent() builds an element tree, and
// planeComponent() adds constraints to an assembled block, which the caller then has to
// regenerate. The tests compare the positions read back, some of them after a save, a reset and a
// second retrieval; a test that resets must retrieve top_ again before it uses it.
class proeAssembly : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quil-proe-assembly-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The tests save new versions next to these files, so they work on copies. With top.asm.1
    // alone in the folder, the first save of top becomes top.asm.2.
    for (const char* name : {"block.prt.1", "split.prt.1", "top.asm.1", "sub.asm.1"})
      fs::copy_file(data + "geometry/" + name, dir_ / name);
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"top", PRO_MDL_ASSEMBLY, &top_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"sub", PRO_MDL_ASSEMBLY, &sub_), PRO_TK_NO_ERROR);
    // ProMdlInit finds a model that is already in the session, so this has to come after sub's
    // retrieval. The tests compare handles with block_, which must be the very block that sub
    // places.
    ASSERT_EQ(ProMdlInit(u"block", PRO_MDL_PART, &block_), PRO_TK_NO_ERROR) << "retrieved as sub's member";
    ASSERT_EQ(ProMdlRetrieve(u"split", PRO_MDL_PART, &split_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    // The selections are freed before the reset ends the session they were made in.
    for (ProSelection& selection : selections_) (void)ProSelectionFree(&selection);
    quilProeControl()->reset();
    // With an error code remove_all does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Selects an item without a component path and keeps the selection for TearDown to free, so
  // callers must not free it. The helpers that return a value use EXPECT_, because a fatal ASSERT_
  // returns without one and compiles in void functions only.
  ProSelection select(ProMdl owner, int type, int id) {
    ProModelitem item{type, id, owner};
    ProSelection selection = nullptr;
    EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &selection), PRO_TK_NO_ERROR);
    selections_.push_back(selection);
    return selection;
  }
  // The component stands at the matrix at once, without a regeneration, and has no constraints
  // until setConstraints() gives it some.
  ProAsmcomp assemble(ProMdl member, const matrixT& at) {
    ProMatrix m;
    toMatrix(at, m);
    ProAsmcomp component{};
    EXPECT_EQ(ProAsmcompAssemble(top_, member, m, &component), PRO_TK_NO_ERROR);
    return component;
  }
  // The block's CS0 onto ASM_CS1, from the component tree.
  ProAsmcomp csysComponent() {
    // The member goes into the tree as a pointer to the model in the session, so its value is set
    // by hand and the block has to be in the session already.
    ProUtilElemtreeRow model = row(1, 612);
    model.data.type = PRO_VALUE_TYPE_POINTER;
    model.data.v.p = block_;
    // The first argument of a row is its depth, and a row hangs below the nearest row above it
    // that is one level higher. The constraint's type and its two references at depth 3 thus
    // belong to 606, and that to 605, so moving a row can give the rows after it another parent.
    const std::vector<ProUtilElemtreeRow> rows{row(0, 386),
                                               integerRow(1, 387, 1000),
                                               model,
                                               row(1, 605),
                                               row(2, 606),
                                               integerRow(3, 607, PRO_ASM_CSYS),
                                               selectionRow(3, 608, select(block_, PRO_CSYS, 2)),
                                               selectionRow(3, 609, select(top_, PRO_CSYS, 4))};
    ProElement tree = nullptr;
    EXPECT_EQ(ProUtilElemtreeCreate(rows.data(), static_cast<int>(rows.size()), nullptr, &tree),
              PRO_TK_NO_ERROR);
    ProModelitem item{};
    EXPECT_EQ(ProMdlToModelitem(top_, &item), PRO_TK_NO_ERROR);
    // The context is top itself, selected as a model item: the model that receives the new
    // feature.
    ProSelection context = select(top_, item.type, item.id);
    ProErrorlist errors{};
    ProAsmcomp component{};
    const int options[] = {4};
    // A component is a feature of the assembly, so the call fills a ProAsmcomp directly. Callers
    // read the position straight away, without a regeneration.
    EXPECT_EQ(ProFeatureCreate(context, tree, options, 1, &component, &errors), PRO_TK_NO_ERROR);
    (void)ProElementFree(&tree);
    return component;
  }
  // A constraint of the type between the member's item and the top's.
  ProAsmcompconstraint constraint(ProAsmcompConstrType type, ProMdl member, int memberItem, int itemType,
                                  int topItem, double offset) {
    // Both references use the same item type, so a plane meets a plane and an axis an axis. The
    // member's side is 1 and the top's -1, which lets a read that swaps the two be noticed. The
    // caller owns the result and normally hands it to setConstraints().
    ProAsmcompconstraint made = nullptr;
    EXPECT_EQ(ProAsmcompconstraintAlloc(&made), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProAsmcompconstraintTypeSet(made, type), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProAsmcompconstraintOffsetSet(made, offset), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProAsmcompconstraintCompreferenceSet(made, select(member, itemType, memberItem), 1),
              PRO_TK_NO_ERROR);
    EXPECT_EQ(ProAsmcompconstraintAsmreferenceSet(made, select(top_, itemType, topItem), -1),
              PRO_TK_NO_ERROR);
    return made;
  }
  // Replaces the component's constraints; their order here is the index that reading and removing
  // use later. The constraints are used up: freeing the array at the end releases them too, so the
  // caller must not touch them afterwards.
  void setConstraints(const ProAsmcomp& component, const std::vector<ProAsmcompconstraint>& constraints) {
    ProAsmcompconstraint* array = nullptr;
    // The array starts empty. Adding can move it as it grows, which is why the loop passes its
    // address; the index -1 appends.
    ASSERT_EQ(ProArrayAlloc(0, sizeof(ProAsmcompconstraint), 1, reinterpret_cast<ProArray*>(&array)),
              PRO_TK_NO_ERROR);
    for (ProAsmcompconstraint c : constraints)
      ASSERT_EQ(ProArrayObjectAdd(reinterpret_cast<ProArray*>(&array), -1, 1, &c), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProAsmcompConstraintsSet(nullptr, &component, array), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProAsmcompconstraintArrayFree(array), PRO_TK_NO_ERROR);
  }
  // The block placed by plane constraints: its bottom 5 above ASM_FLOOR, its left face on ASM_SIDE
  // and its front on ASM_FRONT, from a start turned 90 degrees about Z.
  ProAsmcomp planeComponent() {
    // The start is wrong in both turn and position, so the constraints have to correct both. After
    // the caller's regeneration the block is unturned at (50, 0, 5): x from ASM_SIDE, y from
    // ASM_FRONT and z from the offset above ASM_FLOOR. The bottom is mated because its normal (-Z)
    // faces the floor's (+Z); the other two pairs have normals pointing the same way and are
    // aligned.
    const ProAsmcomp component = assemble(block_, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}}});
    setConstraints(component, {constraint(PRO_ASM_MATE_OFF, block_, 5, PRO_SURFACE, 6, 5),
                               constraint(PRO_ASM_ALIGN, block_, 8, PRO_SURFACE, 7, 0),
                               constraint(PRO_ASM_ALIGN, block_, 6, PRO_SURFACE, 8, 0)});
    return component;
  }
  void expectPosition(const ProAsmcomp& component, const matrixT& expected, const std::string& label) {
    ProMatrix m;
    // A failed read leaves here, since m would then hold nothing to compare.
    ASSERT_EQ(ProAsmcompPositionGet(&component, m), PRO_TK_NO_ERROR) << label;
    expectMatrix(m, expected, label);
  }

  fs::path dir_;
  ProMdl top_ = nullptr, sub_ = nullptr, block_ = nullptr, split_ = nullptr;
  std::vector<ProSelection> selections_;
};

TEST_F(proeAssembly, ComponentsArePlacedAndPathsTransformBothWays) {
  const matrixT turned{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}}};
  const ProAsmcomp atMatrix = assemble(block_, turned);
  expectPosition(atMatrix, turned, "at a matrix");
  const ProAsmcomp byCsys = csysComponent();
  // The two coordinate systems coincide, so the component takes on ASM_CS1's own frame.
  expectPosition(byCsys, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {200, 0, 0}}}, "the block's CS0 onto ASM_CS1");
  ProMdl member = nullptr;
  ASSERT_EQ(ProAsmcompMdlGet(&byCsys, &member), PRO_TK_NO_ERROR);
  EXPECT_EQ(member, block_);
  ProMdlType type = PRO_MDL_UNUSED;
  ProName name{};
  ASSERT_EQ(ProAsmcompMdlNameGet(&atMatrix, &type, name), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(name), "block");
  EXPECT_EQ(type, PRO_MDL_PART);

  // The sub-assembly turned 90 degrees about Z at (0, 0, 100); its block below it.
  const ProAsmcomp subComponent = assemble(sub_, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 100}}});
  // A path lists component ids from the top down, each one an id in the assembly above it: first
  // sub's component in top, then 3, the block's component in sub.
  const int ids[] = {subComponent.id, 3};
  ProAsmcomppath path{};
  ASSERT_EQ(ProAsmcomppathInit(top_, ids, 2, &path), PRO_TK_NO_ERROR);
  ProMdl bottom = nullptr;
  ASSERT_EQ(ProAsmcomppathMdlGet(&path, &bottom), PRO_TK_NO_ERROR);
  EXPECT_EQ(bottom, block_);
  ProMatrix up, down;
  ASSERT_EQ(ProAsmcomppathTrfGet(&path, PRO_B_TRUE, up), PRO_TK_NO_ERROR);
  // (1 0 0 / 0 0 1 / 0 -1 0 / 5 0 0) then (0 1 0 / -1 0 0 / 0 0 1 / 0 0 100).
  expectMatrix(up, {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 5, 100}}}, "from the block into the top");
  // The other direction is the inverse. The turn is transposed and the position turned back and
  // negated: (0, 5, 100) gives (-5, -100, 0).
  ASSERT_EQ(ProAsmcomppathTrfGet(&path, PRO_B_FALSE, down), PRO_TK_NO_ERROR);
  expectMatrix(down, {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-5, -100, 0}}}, "from the top into the block");
  ProAsmcomppath one{};
  // The same id table with a count of 1 stops at sub, so the result is sub's own placement.
  ASSERT_EQ(ProAsmcomppathInit(top_, ids, 1, &one), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProAsmcomppathTrfGet(&one, PRO_B_TRUE, up), PRO_TK_NO_ERROR);
  expectMatrix(up, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 100}}}, "one level");
  ProAsmcomppath none{};
  // A path of no levels takes a null table and stands for the top itself, in either direction the
  // identity.
  ASSERT_EQ(ProAsmcomppathInit(top_, nullptr, 0, &none), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProAsmcomppathTrfGet(&none, PRO_B_FALSE, up), PRO_TK_NO_ERROR);
  expectMatrix(up, identity, "no component");
  // The ids in the wrong order: 3 is a feature of top but not a component. ProAsmcomppathInit does
  // not look the ids up, so the error comes when the path is followed.
  const int wrong[] = {3, subComponent.id};
  ProAsmcomppath broken{};
  ASSERT_EQ(ProAsmcomppathInit(top_, wrong, 2, &broken), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProAsmcomppathTrfGet(&broken, PRO_B_TRUE, up), PRO_TK_BAD_INPUTS) << "an id that is no component";
  int many[26] = {};
  EXPECT_EQ(ProAsmcomppathInit(top_, many, 26, &broken), PRO_TK_BAD_INPUTS) << "more than 25 levels";
}

// One component is constrained, read, changed and stripped of its constraints step by step, each
// step starting from the state the last one left. Two more components then take an axis constraint
// and a pair that cannot hold together.
TEST_F(proeAssembly, ConstraintsAreReadChangedRemovedAndRegenerated) {
  const ProAsmcomp component = planeComponent();
  ASSERT_EQ(ProAsmcompRegenerate(&component, PRO_B_TRUE), PRO_TK_NO_ERROR);
  expectPosition(component, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {50, 0, 5}}}, "on the three planes");

  // The constraints come back in the order they were set, so read[0] is the mate with ASM_FLOOR.
  // The array is the caller's to free.
  ProAsmcompconstraint* read = nullptr;
  ASSERT_EQ(ProAsmcompConstraintsGet(&component, &read), PRO_TK_NO_ERROR);
  int count = 0;
  ASSERT_EQ(ProArraySizeGet(read, &count), PRO_TK_NO_ERROR);
  ASSERT_EQ(count, 3);
  ProAsmcompConstrType type = -1;
  double offset = 0;
  ASSERT_EQ(ProAsmcompconstraintTypeGet(read[0], &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, PRO_ASM_MATE_OFF);
  ASSERT_EQ(ProAsmcompconstraintOffsetGet(read[0], &offset), PRO_TK_NO_ERROR);
  EXPECT_EQ(offset, 5);
  ProSelection reference = nullptr;
  ProDatumside side = 0;
  ASSERT_EQ(ProAsmcompconstraintCompreferenceGet(read[0], &reference, &side), PRO_TK_NO_ERROR);
  ProModelitem item{};
  ASSERT_EQ(ProSelectionModelitemGet(reference, &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(item.id, 5);
  EXPECT_EQ(item.owner, block_);
  EXPECT_EQ(side, 1);
  (void)ProSelectionFree(&reference);
  // The first reference was freed just above because this call overwrites the handle.
  ASSERT_EQ(ProAsmcompconstraintAsmreferenceGet(read[0], &reference, &side), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionModelitemGet(reference, &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(item.id, 6);
  EXPECT_EQ(side, -1);
  (void)ProSelectionFree(&reference);

  // A larger offset lifts it; without the side constraint it stays where it was.
  ASSERT_EQ(ProAsmcompconstraintOffsetSet(read[0], 8), PRO_TK_NO_ERROR);
  // The changed constraint has to be set on the component again and the component regenerated; the
  // position then goes from z = 5 to z = 8 while x and y stay.
  ASSERT_EQ(ProAsmcompConstraintsSet(nullptr, &component, read), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProAsmcompconstraintArrayFree(read), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProAsmcompRegenerate(&component, PRO_B_TRUE), PRO_TK_NO_ERROR);
  expectPosition(component, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {50, 0, 8}}}, "offset 8");
  // Indexes count from 0, so this removes the second constraint, the one with ASM_SIDE.
  ASSERT_EQ(ProAsmcompConstrRemove(&component, 1), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProAsmcompConstraintsGet(&component, &read), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProArraySizeGet(read, &count), PRO_TK_NO_ERROR);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(ProAsmcompconstraintArrayFree(read), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProAsmcompRegenerate(&component, PRO_B_TRUE), PRO_TK_NO_ERROR);
  // Nothing holds x any longer, yet it stays at 50: a free direction keeps the value the component
  // had before the regeneration.
  expectPosition(component, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {50, 0, 8}}}, "without the side");
  // Two constraints are left, at 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(ProAsmcompConstrRemove(&component, 2), PRO_TK_BAD_INPUTS) << "past the end";
  // The index -1 removes whatever constraints remain. Reading them then reports not found rather
  // than an empty array.
  ASSERT_EQ(ProAsmcompConstrRemove(&component, -1), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProAsmcompConstraintsGet(&component, &read), PRO_TK_E_NOT_FOUND);

  // An axis aligned with ASM_AXIS: the cylinder's axis (Z) turned onto X through (0, 50, 0).
  const ProAsmcomp cylinder = assemble(split_, identity);
  setConstraints(cylinder, {constraint(PRO_ASM_ALIGN, split_, 15, PRO_AXIS, 10, 0)});
  ASSERT_EQ(ProAsmcompRegenerate(&cylinder, PRO_B_TRUE), PRO_TK_NO_ERROR);
  // An axis leaves the turn about it and the shift along it open. The expected result is the
  // smallest turn from the start, 90 degrees about Y, which takes Z to +X and X to -Z, with no
  // shift along X.
  expectPosition(cylinder, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 50, 0}}}, "on the axis");

  // Planes that cannot all hold: the bottom mated with ASM_FLOOR and aligned with ASM_SIDE.
  const ProAsmcomp torn = assemble(block_, identity);
  // One face cannot lie on z = 0 and on x = 50 at once, as the two planes are perpendicular. The
  // regeneration has to fail without leaving the component half moved.
  setConstraints(torn, {constraint(PRO_ASM_MATE, block_, 5, PRO_SURFACE, 6, 0),
                        constraint(PRO_ASM_ALIGN, block_, 5, PRO_SURFACE, 7, 0)});
  EXPECT_EQ(ProAsmcompRegenerate(&torn, PRO_B_TRUE), PRO_TK_GENERAL_ERROR);
  expectPosition(torn, identity, "kept where it was");
}

TEST_F(proeAssembly, AReferenceWhoseTargetIsDeletedFreezesItsComponent) {
  const ProAsmcomp byCsys = csysComponent();
  // Starts as true, so the check below fails if the call writes nothing.
  ProBoolean frozen = PRO_B_TRUE;
  ASSERT_EQ(ProAsmcompIsFrozen(&byCsys, &frozen), PRO_TK_NO_ERROR);
  EXPECT_EQ(frozen, PRO_B_FALSE);
  ProAsmcompconstraint* read = nullptr;
  ASSERT_EQ(ProAsmcompConstraintsGet(&byCsys, &read), PRO_TK_NO_ERROR);
  ProSelection reference = nullptr;
  // The side may be left out with a null pointer when the caller has no use for it.
  ASSERT_EQ(ProAsmcompconstraintAsmreferenceGet(read[0], &reference, nullptr), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionVerify(reference), PRO_TK_NO_ERROR);

  // Feature 3 makes ASM_CS1, whose item id is 4, the one csysComponent() refers to. Feature ids
  // and item ids are separate numbers.
  const int csysFeature = 3;
  ASSERT_EQ(ProFeatureDelete(top_, &csysFeature, 1, nullptr, 0), PRO_TK_NO_ERROR);
  // The selection was taken before the deletion and its handle is still usable; what changes is
  // that its item can no longer be found. The component counts as frozen at once, before any
  // regeneration.
  EXPECT_EQ(ProSelectionVerify(reference), PRO_TK_NOT_VALID);
  ASSERT_EQ(ProAsmcompIsFrozen(&byCsys, &frozen), PRO_TK_NO_ERROR);
  EXPECT_EQ(frozen, PRO_B_TRUE);
  // Without its reference the component cannot be solved again, so the call fails and the last
  // position stays.
  EXPECT_EQ(ProAsmcompRegenerate(&byCsys, PRO_B_TRUE), PRO_TK_GENERAL_ERROR);
  expectPosition(byCsys, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {200, 0, 0}}}, "kept where it was");
  (void)ProSelectionFree(&reference);
  (void)ProAsmcompconstraintArrayFree(read);
}

TEST_F(proeAssembly, TheAssemblyIsSavedAndReopensWithItsMembers) {
  // One component of each kind, so the saved file holds a bare matrix, a coordinate system
  // constraint and three plane constraints. The order in which they are made decides their ids and
  // so belongs to what top.expected describes.
  const ProAsmcomp atMatrix = assemble(split_, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}}});
  const ProAsmcomp byCsys = csysComponent();
  const ProAsmcomp byPlanes = planeComponent();
  // Without this the file would be saved before the plane constraints had been solved.
  ASSERT_EQ(ProAsmcompRegenerate(&byPlanes, PRO_B_TRUE), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlSave(top_), PRO_TK_NO_ERROR);
  EXPECT_TRUE(proetest::sameTrees((dir_ / "top.asm.2").string(), data + "geometry/top.expected"));

  // After the reset the folder is set and top read again, so the checks below see what the file
  // holds and not what the session remembered.
  quilProeControl()->reset();
  ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"top", PRO_MDL_ASSEMBLY, &top_), PRO_TK_NO_ERROR);
  ProMdl member = nullptr;
  // Neither sub nor a part was retrieved this time, so the block can be in the session only
  // because top brought it along.
  EXPECT_EQ(ProMdlInit(u"block", PRO_MDL_PART, &member), PRO_TK_NO_ERROR) << "a member came with it";
  EXPECT_EQ(ProMdlInit(u"split", PRO_MDL_PART, &member), PRO_TK_NO_ERROR) << "so did the other";
  // The ids survive the file but the owner is a new handle, so the components are put together
  // again from the old ids and the new top_.
  const ProAsmcomp reopened[] = {
      {PRO_FEATURE, atMatrix.id, top_}, {PRO_FEATURE, byCsys.id, top_}, {PRO_FEATURE, byPlanes.id, top_}};
  expectPosition(reopened[0], {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}}}, "at a matrix");
  expectPosition(reopened[1], {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {200, 0, 0}}}, "by csys");
  expectPosition(reopened[2], {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {50, 0, 5}}}, "by planes");
  ASSERT_EQ(ProAsmcompRegenerate(&reopened[2], PRO_B_TRUE), PRO_TK_NO_ERROR) << "its constraints came too";
  ASSERT_EQ(ProMdlSave(top_), PRO_TK_NO_ERROR);
  // Reading, regenerating and saving again has to give the same content as the first save, so
  // nothing is lost or shifted on the way through the file.
  EXPECT_TRUE(proetest::sameTrees((dir_ / "top.asm.3").string(), data + "geometry/top.expected"));
}

TEST_F(proeAssembly, AReferencePathReadFromTheFileNamesItsTop) {
  const ProAsmcomp placed = assemble(block_, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}});
  ProAsmcomppath path{};
  // The path leads from top through the placed component. Its owner is a handle, which cannot be
  // the same after the file has been read again.
  ASSERT_EQ(ProAsmcomppathInit(top_, &placed.id, 1, &path), PRO_TK_NO_ERROR);
  ProModelitem face{PRO_SURFACE, 5, block_};
  ProSelection withPath = nullptr;
  ASSERT_EQ(ProSelectionAlloc(&path, &face, &withPath), PRO_TK_NO_ERROR);
  // select() makes selections without a path, so this one is allocated by hand and has to be
  // listed for TearDown by hand as well.
  selections_.push_back(withPath);
  ProAsmcompconstraint made = constraint(PRO_ASM_MATE_OFF, block_, 5, PRO_SURFACE, 6, 5);
  // Replaces the reference without a path that constraint() has just set.
  ASSERT_EQ(ProAsmcompconstraintCompreferenceSet(made, withPath, 1), PRO_TK_NO_ERROR);
  setConstraints(placed, {made});
  ASSERT_EQ(ProMdlSave(top_), PRO_TK_NO_ERROR);

  quilProeControl()->reset();
  ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"top", PRO_MDL_ASSEMBLY, &top_), PRO_TK_NO_ERROR);
  const ProAsmcomp reopened{PRO_FEATURE, placed.id, top_};
  ProAsmcompconstraint* constraints = nullptr;
  ASSERT_EQ(ProAsmcompConstraintsGet(&reopened, &constraints), PRO_TK_NO_ERROR);
  ProSelection reference = nullptr;
  ProDatumside side = 0;
  ASSERT_EQ(ProAsmcompconstraintCompreferenceGet(constraints[0], &reference, &side), PRO_TK_NO_ERROR);
  ProAsmcomppath read{};
  ASSERT_EQ(ProSelectionAsmcomppathGet(reference, &read), PRO_TK_NO_ERROR);
  // The owner has to be the top retrieved after the reset, not empty and not the earlier handle.
  EXPECT_EQ(read.owner, top_);
  ASSERT_EQ(read.table_num, 1);
  EXPECT_EQ(read.comp_id_table[0], placed.id);
  ProMatrix placement;
  // The path read from the file can be followed as well; just the status is checked, not the
  // matrix.
  EXPECT_EQ(ProAsmcomppathTrfGet(&read, PRO_B_TRUE, placement), PRO_TK_NO_ERROR);
  (void)ProSelectionFree(&reference);
  (void)ProAsmcompconstraintArrayFree(constraints);
}

}  // namespace
