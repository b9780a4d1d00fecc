// Component placement with mates (tkMates.h): the two components a mate connects, and the
// component feature constrained by the mates that target it, checked against the neutral position.
#include <cmath>
#include <deque>
#include <iterator>
#include <memory>
#include <vector>

#include "proe/tkAxes.h"
#include "proe/tkComponents.h"
#include "proe/tkElemtreeRows.h"
#include "proe/tkFeatures.h"
#include "proe/tkMates.h"
#include "tkMatesShared.h"

namespace {

using namespace tkmates;

// The indexes of one member reference, outermost first; false for a reference without an index,
// with an index that is no positive number, or deeper than a component path reaches.
bool indexList(memberPath path, std::vector<int32_t>& out) {
  // The list is emptied first, so it never mixes with indexes of an earlier call; after a false
  // return it can still hold the indexes read so far.
  out.clear();
  path.reset();
  while (path.restLength() > 0) {
    const int32_t index = path.popIndex();
    // The size is tested before the push, so 25 indexes pass and a 26th fails. followIndexes
    // relies on both tests: it subtracts 1 from each index and writes one entry of comp_id_table
    // per index without checking either itself.
    if (index <= 0 || out.size() >= static_cast<size_t>(PRO_MAX_ASSEM_LEVEL)) return false;
    out.push_back(index);
  }
  return !out.empty();
}

// The count of the model's non-skeleton components; -1 when they cannot be listed.
int32_t componentCount(ProMdl model) {
  blockListT<ProAsmcomp> components;
  // The -1 keeps a failed listing apart from an assembly without components, which gives 0.
  // GetMatingComponents tests for a negative count before it compares indexes with it.
  if (CollectNonSkeletonComponents(static_cast<ProSolid>(model), components) != PRO_TK_NO_ERROR) return -1;
  return static_cast<int32_t>(components.count());
}

// Follows the indexes from the model: each is a 1-based place among the non-skeleton components
// of the model reached so far. False when an index is past them or a component has no model.
bool followIndexes(ProMdl from, const int32_t* indexes, size_t count, ProAsmcomppath& path, ProMdl& reached) {
  // With count 0 the loop does not run, the path stays empty and the starting model itself is
  // reached. The path is changed even when the walk fails, while reached is set only at the end.
  path = {};
  path.owner = static_cast<ProSolid>(from);
  ProMdl current = from;
  for (size_t k = 0; k < count; ++k) {
    blockListT<ProAsmcomp> components;
    // Only the upper end is tested here, because indexList has already refused 0 and negative
    // indexes. With three components, index 3 takes components[2] and index 4 fails.
    if (CollectNonSkeletonComponents(static_cast<ProSolid>(current), components) != PRO_TK_NO_ERROR ||
        indexes[k] > static_cast<int32_t>(components.count()))
      return false;
    const ProAsmcomp& component = components[static_cast<uint32_t>(indexes[k] - 1)];
    ProMdl model = nullptr;
    if (ProAsmcompMdlGet(&component, &model) != PRO_TK_NO_ERROR || !model) return false;
    // The path takes the component's feature id, not its place in the list. The place only serves
    // to find the component, and the next round lists the components of the model just reached.
    path.comp_id_table[path.table_num++] = component.id;
    current = model;
  }
  reached = current;
  return true;
}

// The component feature tree of mode 2: the base rows, then each mate's constraint groups. A
// group that would pass the table's rows is refused whole.
constexpr int mode2TableRows = 1024;

// The rows hold bare selection handles that the table owns, so the table must live until the
// feature has been created from them. The row array lies inside the object, which is why it is
// made on the heap.
class mode2TableC {
 public:
  // The result of append can be dropped, since five rows always fit into the empty table. Row 605
  // comes last at level 1 so that the level 2 groups of the mates, appended after it, fall under
  // it.
  mode2TableC(ProMdl component, ProMatrix position) {
    (void)append({tkrows::none(0, 386), tkrows::integer(1, 387, 1000), modelRow(component),
                  matrixRow(position), tkrows::none(1, 605)});
  }
  ~mode2TableC() {
    for (ProSelection& selection : selections_) ProSelectionFree(&selection);
  }
  // A copy would hold the same selection handles and free them a second time.
  mode2TableC(const mode2TableC&) = delete;
  mode2TableC& operator=(const mode2TableC&) = delete;

  // False, nothing appended, when the rows would pass the table.
  bool append(std::initializer_list<ProUtilElemtreeRow> group) {
    // A fixed translation takes 5 rows and a fixed rotation 4 + 5. After 72 such pairs the table
    // holds 5 + 72 * 14 = 1013 rows; the next pair brings it to 1018 and 1022, and its last group,
    // which would reach 1027, is refused.
    if (count_ + static_cast<int>(group.size()) > mode2TableRows) return false;
    for (const ProUtilElemtreeRow& row : group) rows_[count_++] = row;
    return true;
  }
  // A selection the table's rows refer to; freed with the table (the feature keeps copies).
  ProSelection* selection() {
    // The caller lets ProSelectionAlloc write through the returned pointer. A deque keeps its
    // elements in place when more are pushed at the end, so pointers handed out earlier stay
    // valid.
    selections_.push_back(nullptr);
    return &selections_.back();
  }
  const ProUtilElemtreeRow* rows() const { return rows_; }
  int count() const { return count_; }

 private:
  ProUtilElemtreeRow rows_[mode2TableRows];
  int count_ = 0;
  std::deque<ProSelection> selections_;
};

// The first surface of the datum plane of that name as a geometry item; false when the feature or
// its surface is missing. The conversion's status is logged with the text and otherwise ignored.
bool planeItem(ProMdl model, const mzComStringC& name, const char* conversionText, ProGeomitem& item,
               mzSourceLocation where = mzSourceLocation::current()) {
  ProFeature feature{};
  if (getFeatureByName(model, name, &feature) != PRO_TK_NO_ERROR) return false;
  const ProSurface surface = GetFeatureFirstSurface(&feature);
  if (!surface) return false;
  (void)FlushOnErrorState(tkLoggedCall(
      conversionText, [&] { return ProSurfaceToGeomitem(static_cast<ProSolid>(model), surface, &item); },
      where));
  return true;
}

// A selection of the item with the path, logged; the status is ignored.
ProSelection select(mode2TableC& table, const char* text, const ProAsmcomppath& path, const ProGeomitem& item,
                    mzSourceLocation where = mzSourceLocation::current()) {
  // The handle is returned by value for use in the rows, but the table stays its owner, so callers
  // must not free it.
  ProSelection* made = table.selection();
  (void)tkCheckedCall(
      text, [&] { return ProSelectionAlloc(&path, &item, made); }, where);
  return *made;
}

// Side 1 is the component already in the assembly and side 2 the one being placed, in whatever
// order the mate names them.
struct sidesS {
  ProAsmcomppath path1{}, path2{};
  ProMdl model1 = nullptr, model2 = nullptr;
  mzComStringC cpName1, cpName2;
};

// The constraint groups of one mate; false when a group passes the table.
bool appendMateGroups(mode2TableC& table, ProMdl assembly, ProMdl component, const m3dMateC& mate) {
  // True means that the placement goes on, also when the mate added nothing. Components that
  // cannot be resolved, a datum that is not found or another class of mate only skip the mate; a
  // full table alone ends the placement.
  const int32_t dir = mate.getDirection();
  sidesS s;
  connectionPointNames(mate, s.cpName1, s.cpName2);
  uint8_t inverted = 0;
  if (GetMatingComponents(assembly, component, mate, &s.path1, &s.model1, &s.path2, &s.model2, &inverted) !=
      PRO_TK_NO_ERROR)
    return true;
  // The connection-point names come in the mate's member order, but the paths and models come with
  // the assembly side first. When the mate names the new component first, the names must change
  // places, or each datum would be looked up in the other side's model.
  if (inverted) std::swap(s.cpName1, s.cpName2);
  const bool free = mate.hasFreeValue();
  if (m3dMateTransZC::isValidClass(mate)) {
    ProGeomitem comp1ZSurMdlItem{}, comp2ZSurMdlItem{};
    if (!planeItem(s.model1, s.cpName1 + "_zpln",
                   "ProSurfaceToGeomitem((sld_part*)model1,comp1ZSur,&comp1ZSurMdlItem)", comp1ZSurMdlItem) ||
        !planeItem(s.model2, s.cpName2 + "_zpln",
                   "ProSurfaceToGeomitem((sld_part*)model2,comp2ZSur,&comp2ZSurMdlItem)", comp2ZSurMdlItem))
      return true;
    const double value = mate.getValue();
    if (free) {
      const ProSelection plane1Sel = select(
          table, "ProSelectionAlloc(&compPath1,&comp1ZSurMdlItem,&plane1Sel)", s.path1, comp1ZSurMdlItem);
      const ProSelection plane2Sel = select(
          table, "ProSelectionAlloc(&compPath2,&comp2ZSurMdlItem,&plane2Sel)", s.path2, comp2ZSurMdlItem);
      // For a free translation the direction is carried by row 1026 as 1 or -1, and row 607 stays
      // 5. As in the other groups, 608 refers to the new component and 609 to the one in the
      // assembly.
      return table.append({tkrows::none(2, 606), tkrows::integer(3, 607, 5),
                           tkrows::selection(3, 608, plane2Sel), tkrows::selection(3, 609, plane1Sel),
                           tkrows::real(3, 610, value), tkrows::integer(3, 1026, dir == 1 ? 1 : -1),
                           tkrows::integer(3, 1027, -1)});
    }
    const ProSelection plane1Sel = select(
        table, "ProSelectionAlloc(&compPath1, &comp1ZSurMdlItem, &plane1Sel)", s.path1, comp1ZSurMdlItem);
    const ProSelection plane2Sel = select(
        table, "ProSelectionAlloc(&compPath2, &comp2ZSurMdlItem, &plane2Sel)", s.path2, comp2ZSurMdlItem);
    // Without a free value there is no row 1026, so the direction selects the value of 607 itself:
    // 1 for direction 1, otherwise 3. The mate's value goes into row 610 unchanged.
    return table.append({tkrows::none(2, 606), tkrows::integer(3, 607, dir == 1 ? 1 : 3),
                         tkrows::selection(3, 608, plane2Sel), tkrows::selection(3, 609, plane1Sel),
                         tkrows::real(3, 610, value)});
  }
  if (!m3dMateRotateZC::isValidClass(mate)) return true;
  ProFeature comp1ZFeat{}, comp2ZFeat{};
  if (getFeatureByName(s.model1, s.cpName1 + "_zaxs", &comp1ZFeat) != PRO_TK_NO_ERROR ||
      getFeatureByName(s.model2, s.cpName2 + "_zaxs", &comp2ZFeat) != PRO_TK_NO_ERROR)
    return true;
  ProGeomitem comp1ZAxisMdlItem{}, comp2ZAxisMdlItem{};
  if (tkCheckedCall("GetAxisFromFeature(&comp1ZFeat, &comp1ZAxisMdlItem)",
                    [&] { return GetAxisFromFeature(&comp1ZFeat, &comp1ZAxisMdlItem); }) != PRO_TK_NO_ERROR ||
      tkCheckedCall("GetAxisFromFeature(&comp2ZFeat, &comp2ZAxisMdlItem)",
                    [&] { return GetAxisFromFeature(&comp2ZFeat, &comp2ZAxisMdlItem); }) != PRO_TK_NO_ERROR)
    return true;
  const ProSelection axis1Sel =
      select(table, "ProSelectionAlloc(&compPath1,&comp1ZAxisMdlItem,&axis1Sel)", s.path1, comp1ZAxisMdlItem);
  const ProSelection axis2Sel =
      select(table, "ProSelectionAlloc(&compPath2,&comp2ZAxisMdlItem,&axis2Sel)", s.path2, comp2ZAxisMdlItem);
  // The axis group is appended before the x planes are looked up, so a rotation whose planes
  // cannot be found still aligns the two axes.
  if (!table.append({tkrows::none(2, 606), tkrows::integer(3, 607, 2), tkrows::selection(3, 608, axis2Sel),
                     tkrows::selection(3, 609, axis1Sel)}))
    return false;
  // A free rotation needs only the axes; a plane group would pin the angle.
  if (free) return true;
  ProGeomitem comp1XSurMdlItem{}, comp2XSurMdlItem{};
  if (!planeItem(s.model1, s.cpName1 + "_xpln",
                 "ProSurfaceToGeomitem((sld_part*)model1,comp1XSur,&comp1XSurMdlItem)", comp1XSurMdlItem) ||
      !planeItem(s.model2, s.cpName2 + "_xpln",
                 "ProSurfaceToGeomitem((sld_part*)model2,comp2XSur,&comp2XSurMdlItem)", comp2XSurMdlItem))
    return true;
  const ProSelection plane1Sel =
      select(table, "ProSelectionAlloc(&compPath1,&comp1XSurMdlItem,&plane1Sel)", s.path1, comp1XSurMdlItem);
  const ProSelection plane2Sel =
      select(table, "ProSelectionAlloc(&compPath2,&comp2XSurMdlItem,&plane2Sel)", s.path2, comp2XSurMdlItem);
  const double angle = mate.getValue();
  // For a direction other than 1 the angle is measured the other way round: 30 becomes 330, and 0
  // becomes 360. If this group is refused, the axis group is already in the table, but the false
  // result stops the placement before a tree is built from it.
  return table.append({tkrows::none(2, 606), tkrows::integer(3, 607, 15),
                       tkrows::selection(3, 608, plane2Sel), tkrows::selection(3, 609, plane1Sel),
                       tkrows::real(3, 610, dir == 1 ? angle : 360 - angle)});
}

}  // namespace

// The place of a component in this list is what the 1-based indexes of member references count, so
// a change of its order or its filter changes which components the mates connect.
ProError CollectNonSkeletonComponents(ProSolid model, blockListT<ProAsmcomp>& components) {
  return collectComponentFeaturesFromAssembly(model, 0, components);
}
ProMatrix& csysToMatrix(ProCsys csys, ProMatrix& matrix) { return GetCsysMatrix(csys, matrix); }
void matrixToEulerDegrees(const ProMatrix matrix, double* first, double* second, double* third) {
  MatrixToRotationAngles(matrix, first, second, third);
}

ProError GetMatingComponents(ProMdl rootModel, ProMdl newModel, const m3dMateC& mate,
                             ProAsmcomppath* pOutFirstPath, ProMdl* pOutFirstComponent,
                             ProAsmcomppath* pOutSecondPath, ProMdl* pOutSecondComponent,
                             uint8_t* pOutInverted) {
  return tkTraceResult(
      "GetMatingComponents(rootModel, newModel, mate, pOutFirstPath, pOutFirstComponent, pOutSecondPath, "
      "pOutSecondComponent, pOutInverted)",
      [&]() -> ProError {
        memberPath firstMember, secondMember;
        std::vector<int32_t> list1, list2;
        if (!mate.getMemberNames(firstMember, secondMember) || !indexList(firstMember, list1) ||
            !indexList(secondMember, list2))
          return PRO_TK_NOT_EXIST;
        // The count is taken before the new component is inserted, so a reference to that
        // component starts with an index above n. With n = 3, first indexes 2 and 4 pass, while 4
        // and 5 name nothing in the assembly and fail.
        const int32_t n = componentCount(rootModel);
        if (n < 0 || (list1.front() > n && list2.front() > n)) return PRO_TK_NOT_EXIST;
        // The side with the smaller first index is the one in the assembly. For members {4} and
        // {2, 1} with n = 3, inverted is true and {2, 1} becomes the first list.
        const bool inverted = !(list1.front() < list2.front());
        const std::vector<int32_t>& first = inverted ? list2 : list1;
        const std::vector<int32_t>& second = inverted ? list1 : list2;
        ProAsmcomppath firstPath{}, secondPath{};
        ProMdl firstModel = nullptr, secondModel = nullptr;
        // The first index of the second list stands for the new component, which the assembly does
        // not list yet, so it is skipped and the rest is followed from newModel. {4, 2} gives
        // component 2 inside newModel, and {4} gives newModel with an empty path.
        if (!followIndexes(rootModel, first.data(), first.size(), firstPath, firstModel) ||
            !followIndexes(newModel, second.data() + 1, second.size() - 1, secondPath, secondModel))
          return PRO_TK_NOT_EXIST;
        // Both walks worked on locals and have succeeded by now, which is how a failure leaves the
        // outputs untouched. Each output pointer may be null.
        if (pOutFirstPath) *pOutFirstPath = firstPath;
        if (pOutFirstComponent) *pOutFirstComponent = firstModel;
        if (pOutSecondPath) *pOutSecondPath = secondPath;
        if (pOutSecondComponent) *pOutSecondComponent = secondModel;
        if (pOutInverted) *pOutInverted = inverted ? 1 : 0;
        return PRO_TK_NO_ERROR;
      });
}

ProError PlaceComponentWithMode2Mates(ProAssembly assembly, ProMdl component,
                                      const matrixC4x4<double>& posMat, const mateList& mates,
                                      ProAsmcomp* pOutResult) {
  return tkTraceResult(
      "PlaceComponentWithMode2Mates(assembly, component, posMat, mates, pOutResult)", [&]() -> ProError {
        // PRO_TK_NO_ERROR is 0, so a checked call used as a condition is true when it failed.
        if (tkCheckedCall("(DisplayModel(assembly))",
                          [&] { return static_cast<ProError>(DisplayModel(assembly, false, false)); }))
          return PRO_TK_GENERAL_ERROR;
        ProMatrix position{};
        if (positionMatrix("(ProMatrixInit(posMat.getXVec().getDataPtr(), posMat.getYVec().getDataPtr(), "
                           "posMat.getZVec().getDataPtr(), posMat.getTVec().getDataPtr(), position))",
                           posMat, position))
          return PRO_TK_GENERAL_ERROR;
        auto table = std::make_unique<mode2TableC>(component, position);
        // The mates must be resolved before the feature is created, because their indexes are
        // counted against the assembly without the new component.
        for (uint32_t k = 0; k < mates.count(); ++k)
          if (!appendMateGroups(*table, assembly, component, mates[k])) return PRO_TK_GENERAL_ERROR;
        ProElement componentTree = nullptr;
        if (tkCheckedCall("(ProUtilElemtreeCreate(tree, nTreeElements, 0, &componentTree))", [&] {
              return ProUtilElemtreeCreate(table->rows(), table->count(), nullptr, &componentTree);
            }))
          return PRO_TK_GENERAL_ERROR;
        const elementReleaseC treeRelease(componentTree);
        ProModelitem modelitem{};
        ProSelection sel = nullptr;
        if (tkCheckedCall("(ProMdlToModelitem(assembly, &modelitem))",
                          [&] { return ProMdlToModelitem(assembly, &modelitem); }) ||
            tkCheckedCall("(ProSelectionAlloc(0, &modelitem, &sel))",
                          [&] { return ProSelectionAlloc(nullptr, &modelitem, &sel); }))
          return PRO_TK_GENERAL_ERROR;
        const selectionReleaseC selRelease(sel);
        const ProFeatureCreateOptions opts[] = {4};
        ProErrorlist errors{};
        // A failure here ends the placement with an error. Mode 1 differs: there a failed creation
        // still leads to insertion by position.
        if (tkCheckedCall("(ProFeatureCreate(sel, componentTree, opts, sizeof(opts)/sizeof(opts[0]), "
                          "pOutResult, &errors))",
                          [&] {
                            return ProFeatureCreate(sel, componentTree, opts, std::size(opts), pOutResult,
                                                    &errors);
                          }))
          return PRO_TK_GENERAL_ERROR;
        // The constraints can be met and the component still lie elsewhere, for example on the
        // other side of a plane, so the result is compared with the wanted matrix.
        if (placedAt(pOutResult, posMat, tkMode2PositionTolerance)) return PRO_TK_NO_ERROR;
        // The misplaced feature has to be deleted before insertComponent runs, since that call
        // puts the new component into *pOutResult, from which the owner and id are read here. A
        // failed deletion does not stop the insertion.
        const ProFeatureDeleteOptions redefine_options[] = {1};
        (void)tkCheckedCall(
            "ProFeatureDelete((ProSolid)pOutResult->owner,&pOutResult->id,1,redefine_options,1)", [&] {
              return ProFeatureDelete(static_cast<ProSolid>(pOutResult->owner), &pOutResult->id, 1,
                                      redefine_options, 1);
            });
        ProMatrix neutral{};
        neutralMatrix(posMat, neutral);
        // The status of the insertion is passed on as it is, unlike the earlier failures, which
        // become PRO_TK_GENERAL_ERROR.
        return insertComponent(assembly, component, neutral, tkInsertFixed, nullptr, pOutResult);
      });
}
