// Component placement with joint connections (tkMates.h): the five joint builders, one
// implementation over the tables of the kinds, and the placement that pairs a connection's
// translation and rotation mates into joints of one component feature.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "proe/tkAxes.h"
#include "proe/tkComponents.h"
#include "proe/tkElemtreeRows.h"
#include "proe/tkFeatures.h"
#include "proe/tkMates.h"
#include "tkMatesShared.h"

#if QUIL_WILDFIRE_VERSION >= 4

namespace {

using namespace tkmates;

// The set template's levels, ids and types: the header (rows 0 to 5) and the 23 rows of one motion
// axis, written twice.
struct templateRowS {
  // The type decides which member of the row's value buildJoint writes: v.i for 1, v.d for 2 and
  // v.r for 6. Rows of type -1 get no value there; they only open a group for the deeper rows
  // after them.
  int level;
  ProElemId id;
  ProValueDataType type;
};
constexpr templateRowS setHeader[] = {{2, 3341, -1}, {3, 3342, 1}, {3, 3343, 1},
                                      {3, 3606, 1},  {3, 3419, 1}, {3, 3444, -1}};
// buildJoint addresses these rows by their position, for example row[8] for id 3426, so inserting
// or moving a row here means changing the offsets there as well.
constexpr templateRowS motionAxis[] = {
    {4, 3443, -1}, {5, 3420, 1}, {5, 3424, -1}, {6, 3421, 6},  {6, 3422, 6}, {6, 3775, 2},
    {5, 3427, -1}, {6, 3425, 1}, {6, 3426, 2},  {5, 3430, -1}, {6, 3428, 1}, {6, 3429, 2},
    {5, 3433, -1}, {6, 3431, 1}, {6, 3432, 2},  {5, 3436, -1}, {6, 3434, 1}, {6, 3435, 2},
    {5, 3442, -1}, {6, 3438, 1}, {6, 3439, 2},  {6, 3440, 2},  {6, 3441, 2}};
// These positions are also used by number: row[1] is 607, row[4] the offset in 610 and row[8] the
// joint number in 3345.
constexpr templateRowS constraintRows[] = {{2, 606, -1}, {3, 607, 1},  {3, 608, 6},  {3, 609, 6}, {3, 610, 2},
                                           {3, 1020, 1}, {3, 1026, 1}, {3, 1027, 1}, {3, 3345, 1}};
constexpr int headerRows = static_cast<int>(std::size(setHeader));
constexpr int axisRows = static_cast<int>(std::size(motionAxis));
// 6 header rows and two axes of 23 rows make 52; a joint with one axis uses the first 29. The
// assertion ties the tables to the array sizes that the header publishes.
static_assert(headerRows + 2 * axisRows == tkJointSetRows);
static_assert(static_cast<int>(std::size(constraintRows)) == tkJointConstraintRows);

ProUtilElemtreeRow templateRow(const templateRowS& row) {
  // The row is made without a value and only its type is then set, so the value itself stays unset
  // until a builder writes it.
  ProUtilElemtreeRow made = tkrows::none(row.level, row.id);
  made.data.type = row.type;
  return made;
}

// Datums of one side: the axis, the Z plane and the third plane (X or Y).
enum datumE { axisDatum, zPlane, xPlane, yPlane };
// Which motion drives an axis: none (all values 0), the rotation mate or the translation mate.
enum motionE { noMotion, rotationMotion, translationMotion };

// For an axis without motion, plane is still used: both plane references are written, and only the
// motion values become 0.
struct axisValuesS {
  int type;        // 3420
  datumE plane;    // 3421 new, 3422 old
  motionE motion;  // 3425 .. 3434
};
// One constraint: its type (a dirflag picks the second), references and offset.
enum offsetE { zeroOffset, translationValue, rotationValue };
// type applies when the translation mate's direction is not 1, dirType when it is 1. Both are
// equal where the direction does not matter.
struct constraintValuesS {
  int type, dirType;
  datumE datum;
  offsetE offset;
};

// One kind of joint as data, so that buildJoint needs no branch per kind. A plane named in axis or
// constraint must be zPlane or thirdPlane, because only these and the axis are selected. Each of
// the three must also be used by at least one row, or its selection would reach no caller.
struct jointKindS {
  const char* name;
  const char* signature;
  const char* callText;
  int type3343;
  bool dirflagIn3419;
  datumE thirdPlane;
  // Only the first axes entries of axis, and likewise the first constraints entries of constraint,
  // are read; the rest are empty fillers.
  int axes;
  axisValuesS axis[2];
  int constraints;
  constraintValuesS constraint[3];
};

// Type 2 in both places: aligning the axes does not depend on the direction.
constexpr constraintValuesS axisAlignment{2, 2, axisDatum, zeroOffset};
// Type 1 for direction 1 and otherwise 3, the same choice mode 2 makes for a translation without a
// free value.
constexpr constraintValuesS planeOffset{3, 1, zPlane, translationValue};

// The entries are indexed by kindE, so their order must match that enum and also the builders
// array in PlaceComponentWithMode1Mates.
const jointKindS jointKinds[] = {
    {"CreateFixedJointFeatureTree",
     "CreateFixedJointFeatureTree(nr, assembly, component, rotZMate, transZMate, pComponentSet, "
     "pConstraints)",
     "error = CreateFixedJointFeatureTree(mateIndex, assembly, component, rotateZMate, transZMate, "
     "componentSet, constraints)",
     0,
     false,
     xPlane,
     1,
     {{6, zPlane, noMotion}, {}},
     3,
     {axisAlignment, planeOffset, {15, 15, xPlane, rotationValue}}},
    {"CreateRevoluteJointFeatureTree",
     "CreateRevoluteJointFeatureTree(nr, assembly, component, rotZMate, transZMate, pComponentSet, "
     "pConstraints)",
     "error = CreateRevoluteJointFeatureTree(mateIndex, assembly, component, rotateZMate, transZMate, "
     "componentSet, constraints)",
     1,
     false,
     xPlane,
     1,
     {{3, xPlane, rotationMotion}, {}},
     2,
     {axisAlignment, planeOffset, {}}},
    {"CreateSimplePrismaticJointFeatureTree",
     "CreateSimplePrismaticJointFeatureTree(nr, assembly, component, rotZMate, transZMate, pComponentSet, "
     "pConstraints)",
     "error = CreateSimplePrismaticJointFeatureTree(mateIndex, assembly, component, rotateZMate, transZMate, "
     "componentSet, constraints)",
     2,
     false,
     yPlane,
     1,
     {{0, zPlane, translationMotion}, {}},
     2,
     {axisAlignment, {2, 0, yPlane, zeroOffset}, {}}},
    {"CreateGeneralPrismaticJointFeatureTree",
     "CreateGeneralPrismaticJointFeatureTree(nr, assembly, component, rotZMate, transZMate, pComponentSet, "
     "pConstraints)",
     "error = CreateGeneralPrismaticJointFeatureTree(mateIndex, assembly, component, rotateZMate, "
     "transZMate, "
     "componentSet, constraints)",
     8,
     true,
     yPlane,
     1,
     {{0, zPlane, translationMotion}, {}},
     2,
     {axisAlignment, {15, 16, yPlane, rotationValue}, {}}},
    {"CreateCylindricJointFeatureTree",
     "CreateCylindricJointFeatureTree(nr, assembly, component, rotZMate, transZMate, pComponentSet, "
     "pConstraints)",
     "error = CreateCylindricJointFeatureTree(mateIndex, assembly, component, rotateZMate, transZMate, "
     "componentSet, constraints)",
     3,
     false,
     xPlane,
     2,
     {{3, xPlane, rotationMotion}, {0, zPlane, translationMotion}},
     1,
     {axisAlignment, {}, {}}},
};
enum kindE { fixedJoint, revoluteJoint, simplePrismaticJoint, generalPrismaticJoint, cylindricJoint };

// One axis gives 6 + 23 = 29 rows, the two axes of the cylindric joint give 52.
int setRowsOf(const jointKindS& kind) { return headerRows + kind.axes * axisRows; }

// The datums of one side, found by name in its model and selected with its path.
struct sideS {
  const char* prefix;  // "old" or "new"
  ProMdl model = nullptr;
  ProAsmcomppath path{};
  mzComStringC cpName;
  // Indexed by datumE. An entry stays null until its datum has been selected, and the fourth is
  // left null, since a kind uses either the X or the Y plane.
  ProSelection selections[4] = {};
};

void freeSelections(sideS& side) {
  // Null entries are passed over, so this can be called after a lookup that stopped halfway.
  for (ProSelection& selection : side.selections)
    if (selection) ProSelectionFree(&selection);
}

// The three logged lookups of one datum; false at the first failing step.
bool selectDatum(sideS& side, datumE datum, mzSourceLocation where) {
  // Both arrays are indexed by datumE and must keep its order: axis, Z, X, Y.
  static const char* const suffixes[] = {"_zaxs", "_zpln", "_xpln", "_ypln"};
  static const char* const names[] = {"Axis", "ZPlane", "XPlane", "YPlane"};
  // The texts name the variables of one side and are used for the log only. For prefix old and the
  // Z plane, the feature is called oldZPlaneAsFeature and the selection oldZPlaneAsSelection.
  const std::string p = side.prefix;
  const std::string name = p + names[datum];
  const std::string lookup = "(getFeatureByName((ProSolid)" + p + "Model, " + p + "CpName+\"" +
                             suffixes[datum] + "\", &" + name + "AsFeature))";
  const std::string item = datum == axisDatum
                               ? "(GetAxisFromFeature(&" + name + "AsFeature, &" + name + "AsModelitem))"
                               : "(GetSurfaceFromFeature(&" + name + "AsFeature, &" + name + "AsModelitem))";
  const std::string selection =
      "(ProSelectionAlloc(&" + p + "ComponentPath, &" + name + "AsModelitem, &" + name + "AsSelection))";
  ProFeature feature{};
  ProGeomitem modelitem{};
  // The three steps depend on each other: the feature gives the geometry item, and the item gives
  // the selection. The || stops at the first failure, so no step works on a result that was not
  // filled.
  if (tkCheckedCall(
          lookup.c_str(),
          [&] { return getFeatureByName(side.model, side.cpName + suffixes[datum], &feature); }, where) ||
      tkCheckedCall(
          item.c_str(),
          [&] {
            return datum == axisDatum ? GetAxisFromFeature(&feature, &modelitem)
                                      : GetSurfaceFromFeature(&feature, &modelitem);
          },
          where) ||
      tkCheckedCall(
          selection.c_str(),
          [&] { return ProSelectionAlloc(&side.path, &modelitem, &side.selections[datum]); }, where))
    return false;
  return true;
}

struct mateValuesS {
  // The values are read once per mate. The has flags are kept beside them because a limit of 0 is
  // a real limit and cannot be told from an absent one by its value.
  double value = 0, free = 0, min = 0, max = 0;
  bool hasMin = false, hasMax = false;
  explicit mateValuesS(const m3dMateC& mate)
      : value(mate.getValue()),
        free(mate.getFreeValue()),
        min(mate.getMinValue()),
        max(mate.getMaxValue()),
        hasMin(mate.hasMinValue()),
        hasMax(mate.hasMaxValue()) {}
};

ProError buildJoint(const jointKindS& kind, int32_t nr, ProMdl assembly, ProMdl component,
                    const m3dMateC& rotZMate, const m3dMateC& transZMate, ProUtilElemtreeRow* pComponentSet,
                    ProUtilElemtreeRow* pConstraints, mzSourceLocation where) {
  sideS oldSide, newSide;
  oldSide.prefix = "old";
  newSide.prefix = "new";
  // The names and components are taken from the rotation mate alone; the translation mate gives
  // only its values and the direction. Both must therefore belong to the same connection, which
  // PlaceComponentWithMode1Mates ensures by its pairing.
  connectionPointNames(rotZMate, oldSide.cpName, newSide.cpName);
  const mateValuesS rot(rotZMate), trans(transZMate);
  const bool dirflag = transZMate.getDirection() == 1;
  uint8_t inverted = 0;
  if (GetMatingComponents(assembly, component, rotZMate, &oldSide.path, &oldSide.model, &newSide.path,
                          &newSide.model, &inverted) != PRO_TK_NO_ERROR)
    return PRO_TK_NOT_EXIST;
  // After the swap, the old side has the names of the component in the assembly and the new side
  // those of the component being placed, whichever the mate names first.
  if (inverted) std::swap(oldSide.cpName, newSide.cpName);
  // Six selections are made before a row is written. If one fails, those already made on both
  // sides are freed, and the caller's templates stay as they were.
  for (sideS* side : {&oldSide, &newSide})
    for (datumE datum : {axisDatum, zPlane, kind.thirdPlane})
      if (!selectDatum(*side, datum, where)) {
        freeSelections(oldSide);
        freeSelections(newSide);
        return PRO_TK_GENERAL_ERROR;
      }
  // The output pointers are tested only after the lookups, so an unresolved mate or a failing
  // datum is reported before null outputs are.
  if (!pComponentSet || !pConstraints) {
    freeSelections(oldSide);
    freeSelections(newSide);
    return PRO_TK_BAD_INPUTS;
  }
  // The set: the header, then the axes of the kind.
  ProUtilElemtreeRow* set = pComponentSet;
  // Rows 0 and 5 of the header have no value and are left alone.
  set[1].data.v.i = 0;
  set[2].data.v.i = kind.type3343;
  set[3].data.v.i = 0;
  set[4].data.v.i = kind.dirflagIn3419 && dirflag ? 1 : 0;
  for (int a = 0; a < kind.axes; ++a) {
    const axisValuesS& axis = kind.axis[a];
    // The first axis starts at row 6 and the second at row 6 + 23 = 29.
    ProUtilElemtreeRow* row = set + headerRows + a * axisRows;
    const bool moves = axis.motion != noMotion;
    // For an axis without motion this refers to the translation mate, but moves then guards each
    // use of it.
    const mateValuesS& m = axis.motion == rotationMotion ? rot : trans;
    row[1].data.v.i = axis.type;
    row[3].data.v.r = newSide.selections[axis.plane];
    row[4].data.v.r = oldSide.selections[axis.plane];
    row[5].data.v.d = 0.0;
    // The flag and value rows come in pairs, and a value is 0 when its flag is 0. A free value of
    // 5 with limits 0 and 20 gives 1 and 5.0 in rows 7 and 8, 1 and 0.0 in rows 10 and 11, and 1
    // and 20.0 in rows 13 and 14.
    row[7].data.v.i = moves ? 1 : 0;
    row[8].data.v.d = moves ? m.free : 0.0;
    row[10].data.v.i = moves && m.hasMin ? 1 : 0;
    row[11].data.v.d = moves && m.hasMin ? m.min : 0.0;
    row[13].data.v.i = moves && m.hasMax ? 1 : 0;
    row[14].data.v.d = moves && m.hasMax ? m.max : 0.0;
    row[16].data.v.i = moves ? 1 : 0;
    row[17].data.v.d = 0.0;
    row[19].data.v.i = 0;
    row[20].data.v.d = row[21].data.v.d = row[22].data.v.d = 0.0;
  }
  for (int c = 0; c < kind.constraints; ++c) {
    const constraintValuesS& values = kind.constraint[c];
    ProUtilElemtreeRow* row = pConstraints + c * tkJointConstraintRows;
    // For planeOffset this writes 1 when the translation mate's direction is 1, otherwise 3; for
    // the second constraint of the general prismatic joint it writes 16 or 15.
    row[1].data.v.i = dirflag ? values.dirType : values.type;
    row[2].data.v.r = newSide.selections[values.datum];
    row[3].data.v.r = oldSide.selections[values.datum];
    // In a fixed joint with translation 12.5 and rotation 90, the three constraints get 0.0, 12.5
    // and 90.0. The rotation value is used as it is, without a change for the direction.
    row[4].data.v.d = values.offset == translationValue ? trans.value
                      : values.offset == rotationValue  ? rot.value
                                                        : 0.0;
    row[5].data.v.i = row[6].data.v.i = row[7].data.v.i = 0;
    // The same number goes into each constraint of the joint, so the constraints of several joints
    // can stand in one table and still be told apart.
    row[8].data.v.i = nr;
  }
  // Every kind writes each of its three selections per side; they are the caller's now.
  return PRO_TK_NO_ERROR;
}

ProError tracedJoint(kindE which, int32_t nr, ProMdl assembly, ProMdl component, const m3dMateC& rotZMate,
                     const m3dMateC& transZMate, ProUtilElemtreeRow* pComponentSet,
                     ProUtilElemtreeRow* pConstraints, mzSourceLocation where) {
  // The public builders differ only in the table entry they choose. They pass their own source
  // location, so that the log points to the builder by name and not to this shared function.
  const jointKindS& kind = jointKinds[which];
  return tkTraceResult(
      kind.signature,
      [&] {
        return buildJoint(kind, nr, assembly, component, rotZMate, transZMate, pComponentSet, pConstraints,
                          where);
      },
      where);
}

// The joint of a pair by which motions are free.
kindE jointKindOf(const m3dMateC& rotateZMate, const m3dMateC& transZMate) {
  // Neither free gives the fixed joint, only the rotation free the revolute one, and both free the
  // cylindric one. With only the translation free, a rotation of exactly 0 gives the simple
  // prismatic joint and any other value, such as 90, the general one.
  const bool transFree = transZMate.hasFreeValue(), rotFree = rotateZMate.hasFreeValue();
  if (!transFree) return rotFree ? revoluteJoint : fixedJoint;
  if (rotFree) return cylindricJoint;
  return rotateZMate.getValue() == 0.0 ? simplePrismaticJoint : generalPrismaticJoint;
}

// The mates of one connection waiting for their partner: the two member texts and the two
// connection-point names as the mate gives them.
struct pendingS {
  // These four texts are the key of the connection. The flags tell which of the two mates has
  // arrived; until then that mate is just default-constructed.
  mzComStringC members[2], points[2];
  bool hasTrans = false, hasRot = false;
  m3dMateC trans, rot;
};
bool sameConnection(const pendingS& pending, const m3dMateC& mate) {
  mzComStringC members[2], points[2];
  const m3dMateMembersC references = mate.getMateMembers();
  (void)references.getMembers(members[0], members[1]);
  (void)references.getConnPointNames(points[0], points[1]);
  // The texts are compared in the order given, so two mates that name the same members in opposite
  // order count as different connections and do not become a pair.
  return pending.members[0] == members[0] && pending.members[1] == members[1] &&
         pending.points[0] == points[0] && pending.points[1] == points[1];
}
pendingS pendingOf(const m3dMateC& mate) {
  pendingS made;
  const m3dMateMembersC references = mate.getMateMembers();
  (void)references.getMembers(made.members[0], made.members[1]);
  (void)references.getConnPointNames(made.points[0], made.points[1]);
  return made;
}

// Eight joints with one axis take 232 rows and a ninth would need 261, so it is dropped. Cylindric
// joints stop at four, with 208 rows.
constexpr int setBufferRows = 256;
// A fixed joint adds 27 rows here, so nine of them take 243.
constexpr int constraintBufferRows = 256;
// Two full buffers need 8 + 256 + 1 + 256 + 1 = 522 rows, well inside this size.
constexpr int finalTableRows = 1024;
// Must equal the number of rows that PlaceComponentWithMode1Mates writes before the connection
// sets, because the row limit is computed from it.
constexpr int baseRows = 8;

struct mode1TablesS {
  ProUtilElemtreeRow sets[setBufferRows];
  ProUtilElemtreeRow constraints[constraintBufferRows];
  ProUtilElemtreeRow table[finalTableRows];
  // Both count rows, not joints or constraints, and so give the place where the next block is
  // copied.
  int setCount = 0, constraintCount = 0;
  std::vector<ProSelection> selections;
  ~mode1TablesS() {
    for (ProSelection& selection : selections) ProSelectionFree(&selection);
  }
};

// Keeps the selections of the rows, to be freed with the tables.
void keepSelections(mode1TablesS& tables, const ProUtilElemtreeRow* rows, int count) {
  for (int k = 0; k < count; ++k)
    if (rows[k].data.type == PRO_VALUE_TYPE_SELECTION && rows[k].data.v.r)
      tables.selections.push_back(rows[k].data.v.r);
}

}  // namespace

void tkJointTemplates(ProUtilElemtreeRow (&componentSet)[tkJointSetRows],
                      ProUtilElemtreeRow (&constraints)[tkJointConstraints * tkJointConstraintRows]) {
  // Both motion axes and all three constraints are written whatever the kind of joint; the caller
  // takes only the leading rows that the kind uses.
  int at = 0;
  for (const templateRowS& row : setHeader) componentSet[at++] = templateRow(row);
  for (int a = 0; a < 2; ++a)
    for (const templateRowS& row : motionAxis) componentSet[at++] = templateRow(row);
  for (int c = 0; c < tkJointConstraints; ++c)
    for (int r = 0; r < tkJointConstraintRows; ++r)
      constraints[c * tkJointConstraintRows + r] = templateRow(constraintRows[r]);
}

ProError CreateFixedJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component, const m3dMateC& rotZMate,
                                     const m3dMateC& transZMate, ProUtilElemtreeRow* pComponentSet,
                                     ProUtilElemtreeRow* pConstraints) {
  return tracedJoint(fixedJoint, nr, assembly, component, rotZMate, transZMate, pComponentSet, pConstraints,
                     mzSourceLocation::current());
}
ProError CreateRevoluteJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component,
                                        const m3dMateC& rotZMate, const m3dMateC& transZMate,
                                        ProUtilElemtreeRow* pComponentSet, ProUtilElemtreeRow* pConstraints) {
  return tracedJoint(revoluteJoint, nr, assembly, component, rotZMate, transZMate, pComponentSet,
                     pConstraints, mzSourceLocation::current());
}
ProError CreateSimplePrismaticJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component,
                                               const m3dMateC& rotZMate, const m3dMateC& transZMate,
                                               ProUtilElemtreeRow* pComponentSet,
                                               ProUtilElemtreeRow* pConstraints) {
  return tracedJoint(simplePrismaticJoint, nr, assembly, component, rotZMate, transZMate, pComponentSet,
                     pConstraints, mzSourceLocation::current());
}
ProError CreateGeneralPrismaticJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component,
                                                const m3dMateC& rotZMate, const m3dMateC& transZMate,
                                                ProUtilElemtreeRow* pComponentSet,
                                                ProUtilElemtreeRow* pConstraints) {
  return tracedJoint(generalPrismaticJoint, nr, assembly, component, rotZMate, transZMate, pComponentSet,
                     pConstraints, mzSourceLocation::current());
}
ProError CreateCylindricJointFeatureTree(int32_t nr, ProMdl assembly, ProMdl component,
                                         const m3dMateC& rotZMate, const m3dMateC& transZMate,
                                         ProUtilElemtreeRow* pComponentSet,
                                         ProUtilElemtreeRow* pConstraints) {
  return tracedJoint(cylindricJoint, nr, assembly, component, rotZMate, transZMate, pComponentSet,
                     pConstraints, mzSourceLocation::current());
}

ProError PlaceComponentWithMode1Mates(ProAssembly assembly, ProMdl component,
                                      const matrixC4x4<double>& initialPosition, const mateList& mates,
                                      ProAsmcomp* pOutResult) {
  return tkTraceResult(
      "PlaceComponentWithMode1Mates(assembly, component, initialPosition, mates, pOutResult)",
      [&]() -> ProError {
        ProMatrix positionMatrix{};
        // The qualified name is needed because the local matrix of the same name hides the
        // function here.
        if (tkmates::positionMatrix(
                "(ProMatrixInit(initialPosition.getXVec().getDataPtr(), "
                "initialPosition.getYVec().getDataPtr(), "
                "initialPosition.getZVec().getDataPtr(), initialPosition.getTVec().getDataPtr(), "
                "positionMatrix))",
                initialPosition, positionMatrix))
          return PRO_TK_GENERAL_ERROR;
        if (tkCheckedCall("(DisplayModel(assembly))",
                          [&] { return static_cast<ProError>(DisplayModel(assembly, false, false)); }))
          return PRO_TK_GENERAL_ERROR;
        // The tables hold 1536 rows and would be large for the stack. They live until the function
        // returns, so the selections in the rows are still valid when the feature is created.
        auto tables = std::make_unique<mode1TablesS>();
        ProUtilElemtreeRow componentSet[tkJointSetRows];
        ProUtilElemtreeRow constraints[tkJointConstraints * tkJointConstraintRows];
        // Counts only the joints that reach the tables, so the number written into the constraints
        // equals the place of the joint's set, starting at 0.
        int32_t mateIndex = 0;
        std::deque<pendingS> pending;
        for (uint32_t k = 0; k < mates.count(); ++k) {
          const m3dMateC& mate = mates[k];
          const bool isTrans = m3dMateTransZC::isValidClass(mate),
                     isRot = m3dMateRotateZC::isValidClass(mate);
          // Mates that are neither a Z translation nor a Z rotation take no part in joints.
          if (!isTrans && !isRot) continue;
          auto at = pending.begin();
          while (at != pending.end() && !sameConnection(*at, mate)) ++at;
          // The first mate of a connection opens an entry, and the partner may come at any later
          // place in the list. A mate whose partner never comes stays here and adds nothing to the
          // feature.
          if (at == pending.end()) at = pending.insert(pending.end(), pendingOf(mate));
          if (isTrans) {
            // A second translation that arrives before the rotation replaces the first: with
            // translations 10 and 20 followed by a rotation, the joint uses 20.
            at->trans = mate;
            at->hasTrans = true;
          } else {
            at->rot = mate;
            at->hasRot = true;
          }
          if (!at->hasTrans || !at->hasRot) continue;
          // The mates are copied because the erase destroys the entry. With the entry gone, a
          // further mate of the same connection starts a new pair.
          const m3dMateC rotateZMate = at->rot, transZMate = at->trans;
          pending.erase(at);
          const kindE which = jointKindOf(rotateZMate, transZMate);
          const jointKindS& kind = jointKinds[which];
          // The two arrays are reused for every joint, so they are set back to the templates to
          // hold no value or selection of the joint before.
          tkJointTemplates(componentSet, constraints);
          // Indexed by kindE like jointKinds, so the order of the functions must follow the enum.
          ProError (*const builders[])(int32_t, ProMdl, ProMdl, const m3dMateC&, const m3dMateC&,
                                       ProUtilElemtreeRow*, ProUtilElemtreeRow*) = {
              CreateFixedJointFeatureTree, CreateRevoluteJointFeatureTree,
              CreateSimplePrismaticJointFeatureTree, CreateGeneralPrismaticJointFeatureTree,
              CreateCylindricJointFeatureTree};
          const ProError built = tkCheckedCall(kind.callText, [&] {
            return builders[which](mateIndex, assembly, component, rotateZMate, transZMate, componentSet,
                                   constraints);
          });
          // A joint that cannot be built is left out and the others are still used. Its builder
          // has already freed the selections it made, so there is nothing to take over.
          if (built != PRO_TK_NO_ERROR) continue;
          const int setRows = setRowsOf(kind), constraintRows = kind.constraints * tkJointConstraintRows;
          const char* limit = nullptr;
          // The limits are tested for the joint as a whole, so sets and constraints never get out
          // of step. A later, smaller joint can still fit: after four cylindric joints with 208
          // rows a fifth would need 260 and is dropped, but a fixed one reaches only 237.
          if (tables->setCount + setRows > setBufferRows)
            limit = "the connection sets' 256 rows";
          else if (tables->constraintCount + constraintRows > constraintBufferRows)
            limit = "the constraints' 256 rows";
          else if (baseRows + tables->setCount + setRows + 1 + tables->constraintCount + constraintRows + 1 >
                   finalTableRows)
            limit = "the table's 1024 rows";
          // The tables take the selections before the limit is acted on, because a dropped joint's
          // selections would otherwise have no owner.
          keepSelections(*tables, componentSet, setRows);
          keepSelections(*tables, constraints, constraintRows);
          if (limit) {
            mzLogMessage(mzComStringC("PlaceComponentWithMode1Mates: joint dropped, it would pass ") + limit);
            continue;
          }
          std::copy(componentSet, componentSet + setRows, tables->sets + tables->setCount);
          tables->setCount += setRows;
          std::copy(constraints, constraints + constraintRows, tables->constraints + tables->constraintCount);
          tables->constraintCount += constraintRows;
          ++mateIndex;
        }
        ProUtilElemtreeRow* featureTree = tables->table;
        int nTreeElements = 0;
        // Levels and order make the tree: the set rows start at level 2 and must directly follow
        // row 3340, which is therefore the last of these eight.
        for (const ProUtilElemtreeRow& row :
             {tkrows::none(0, 386), tkrows::integer(1, 387, 1000), modelRow(component),
              tkrows::integer(1, 681, 0), matrixRow(positionMatrix), tkrows::none(1, 3600),
              tkrows::integer(2, 3601, -1), tkrows::none(1, 3340)})
          featureTree[nTreeElements++] = row;
        for (int k = 0; k < tables->setCount; ++k) featureTree[nTreeElements++] = tables->sets[k];
        // Closes the sets and opens the group for the constraints, whose rows also start at level
        // 2. With no joint at all both groups stay empty, and the feature is still created and its
        // position checked.
        featureTree[nTreeElements++] = tkrows::none(1, 605);
        for (int k = 0; k < tables->constraintCount; ++k)
          featureTree[nTreeElements++] = tables->constraints[k];
        featureTree[nTreeElements++] = tkrows::none(1, 1064);
        ProElement tree = nullptr;
        if (tkCheckedCall("(ProUtilElemtreeCreate(featureTree, nTreeElements, 0, &tree))",
                          [&] { return ProUtilElemtreeCreate(featureTree, nTreeElements, nullptr, &tree); }))
          return PRO_TK_GENERAL_ERROR;
        // The guard is declared only after the creation has succeeded, and covers the returns from
        // here on.
        const elementReleaseC treeRelease(tree);
        ProModelitem assemblyAsModelitem{};
        ProSelection assemblyAsSelection = nullptr;
        if (tkCheckedCall("(ProMdlToModelitem(assembly, &assemblyAsModelitem))",
                          [&] { return ProMdlToModelitem(assembly, &assemblyAsModelitem); }) ||
            tkCheckedCall("(ProSelectionAlloc(0, &assemblyAsModelitem, &assemblyAsSelection))", [&] {
              return ProSelectionAlloc(nullptr, &assemblyAsModelitem, &assemblyAsSelection);
            }))
          return PRO_TK_GENERAL_ERROR;
        const selectionReleaseC selectionRelease(assemblyAsSelection);
        const ProFeatureCreateOptions creationOptions[] = {4};
        ProErrorlist featureErrors{};
        const ProError created = tkCheckedCall(
            "error = ProFeatureCreate(assemblyAsSelection, tree, creationOptions, "
            "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), pOutResult, &featureErrors)",
            [&] {
              return ProFeatureCreate(assemblyAsSelection, tree, creationOptions, std::size(creationOptions),
                                      pOutResult, &featureErrors);
            });
        // A failed creation is not returned as an error: control falls through to the insertion by
        // position. Nothing is deleted then, as there is no feature to delete.
        if (created == PRO_TK_NO_ERROR) {
          if (placedAt(pOutResult, initialPosition, tkMode1PositionTolerance)) return PRO_TK_NO_ERROR;
          // As in mode 2, the misplaced feature is deleted while *pOutResult still names it, and
          // the insertion follows even if the deletion fails.
          const ProFeatureDeleteOptions redefOptions[] = {1};
          (void)tkCheckedCall(
              "error = ProFeatureDelete((ProSolid)pOutResult->owner, &pOutResult->id, 1, redefOptions, 1)",
              [&] {
                return ProFeatureDelete(static_cast<ProSolid>(pOutResult->owner), &pOutResult->id, 1,
                                        redefOptions, 1);
              });
        }
        ProMatrix neutral{};
        neutralMatrix(initialPosition, neutral);
        // Last resort for both cases, a creation that failed and a component in the wrong place.
        // The component then stands at the neutral position without joints, and only a failure of
        // this call makes the whole placement fail.
        if (tkCheckedCall("(insertComponent((ProSolid)assembly, (ProSolid)component, initialPosition, 1, 0, "
                          "pOutResult))",
                          [&] {
                            return insertComponent(assembly, component, neutral, tkInsertFixed, nullptr,
                                                   pOutResult);
                          }))
          return PRO_TK_GENERAL_ERROR;
        return PRO_TK_NO_ERROR;
      });
}

#endif
