// Feature patterns from fixed element-tree tables: the reference pattern, the rotational, linear
// and curve patterns (Wildfire 5), and the table-driven pattern of a coordinate system's six
// placement dimensions over a list of positions.
//
// Decided here: every selection and tree an operation allocates is freed on every path, those the
// calls below do not name (the rotational pattern's unused model selection, and everything on a
// failure path) without log entries. The rotational counts are truncated into the integer range
// (a count that is not a number writes 0).
#include "proe/tkPatterns.h"

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "proe/tkCsys.h"
#include "proe/tkElemtreeRows.h"
#include "proe/tkFeatures.h"

namespace {

using namespace tkrows;

// Creates patterns by describing each one as a flat table of element rows, turning the table into
// an element tree and handing that tree to the toolkit with the base feature. Each operation first
// rejects unusable arguments, then gathers what its table needs (selections, group status,
// dimensions), creates the pattern and reads it back into the caller's output. A heldS object owns
// the handles throughout, so an early return at a failed call needs no cleanup code. The
// reference, rotational, linear and curve operations share createPattern for their last steps,
// while the coordinate operation runs those steps itself because it adds rows to the finished tree
// first.
constexpr int kDimensionSelectionType = 1072;

// The pattern class of a base feature: a group pattern (1) when the feature's group status is 1,
// else a feature pattern. Pattern creation and the read-back take the same class.
ProPatternClass patternClassOf(ProGroupStatus groupStatus) {
  return groupStatus == 1 ? PRO_GROUP_PATTERN : PRO_FEAT_PATTERN;
}

#if QUIL_WILDFIRE_VERSION >= 5
// The direction flag beside a step's absolute value: 0 for a step above 0, else 1.
int directionFlag(double step) { return step > 0 ? 0 : 1; }

// Limits the count before the cast, because converting a double outside the int range is undefined
// behaviour. Examples: 4.9 gives 4, -2.7 gives -2 and 1e12 gives 2147483647.
int truncatedCount(double count) {
  // This test has to come first: both range comparisons below are false for a NaN, which would
  // then reach the cast unchanged.
  if (std::isnan(count)) return 0;
  constexpr double low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(count < low ? low : count > high ? high : count));
}
#endif

// What an operation holds; whatever is left when it leaves is freed without log entries.
struct heldS {
  // Six slots because the coordinate pattern holds one selection per placement dimension; the
  // other operations use two at most. Slots start null and the destructor skips null ones, so an
  // operation may leave at any point. Pass a heldS by reference only: a copy would free the same
  // handles a second time.
  std::array<ProSelection, 6> selections{};
  ProElement featureTree = nullptr;
  ~heldS() {
    if (featureTree) (void)ProElementFree(&featureTree);
    for (ProSelection& selection : selections)
      if (selection) (void)ProSelectionFree(&selection);
  }
};

// A logged free of one of the operation's selections or its tree. A handle whose free failed stays
// held, so that the operation tries once more, unlogged, when it leaves.
ProError freeSelection(const std::string& callText, ProSelection& selection,
                       mzSourceLocation where = mzSourceLocation::current()) {
  // The toolkit call gets the address of the caller's own handle, normally a slot of heldS.
  // Clearing that handle after a successful free is what keeps the heldS destructor from freeing
  // it again.
  const ProError status = tkCheckedCall(
      callText.c_str(), [&] { return ProSelectionFree(&selection); }, where);
  if (status == PRO_TK_NO_ERROR) selection = nullptr;
  return status;
}

ProError freeTree(const std::string& callText, ProElement& tree,
                  mzSourceLocation where = mzSourceLocation::current()) {
  const ProError status = tkCheckedCall(
      callText.c_str(), [&] { return ProElementFree(&tree); }, where);
  if (status == PRO_TK_NO_ERROR) tree = nullptr;
  return status;
}

// Asks the toolkit for the group status from which callers choose the pattern class. baseName
// serves only the call text, so that it shows the argument name the calling operation uses; base
// is the feature actually queried.
ProError groupStatusOf(const char* baseName, const ProFeature* base, ProGroupStatus& groupStatus) {
  const std::string text = std::string("error = ProFeatureGroupStatusGet(") + baseName + ", &groupStatus)";
  return tkCheckedCall(text.c_str(), [&] { return ProFeatureGroupStatusGet(base, &groupStatus); });
}

// The common tail of the four feature patterns: the tree from its table, the pattern of the class
// and its read-back, then the tree freed. baseName and outName are the names the call texts give
// the base feature and the output.
template <size_t N>
ProError createPattern(const ProUtilElemtreeRow (&tree)[N], const char* baseName, const ProFeature* base,
                       ProPatternClass patternClass, const char* outName, ProPattern* out, heldS& held) {
  // The row count comes from the array type through N, so a table can gain or lose rows without a
  // count to keep in step. The tree goes straight into held, which frees it if a later step fails.
  if (const ProError status = tkCheckedCall(
          "error = ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &patternFeatureTree)",
          [&] { return ProUtilElemtreeCreate(tree, static_cast<int>(N), nullptr, &held.featureTree); }))
    return status;
  const std::string create =
      std::string("error = ProPatternCreate(") + baseName + ", patternClass, patternFeatureTree)";
  // The pattern is created here, so a failure status from the read-back or a later free does not
  // mean that no pattern was made.
  if (const ProError status = tkCheckedCall(
          create.c_str(), [&] { return ProPatternCreate(base, patternClass, held.featureTree); }))
    return status;
  const std::string get =
      std::string("error = ProFeaturePatternGet(") + baseName + ", patternClass, " + outName + ")";
  // The read-back has to use the same base and class as the creation, since those two arguments
  // are how the new pattern is found. out is passed to the toolkit only here, after the creation
  // succeeded.
  if (const ProError status =
          tkCheckedCall(get.c_str(), [&] { return ProFeaturePatternGet(base, patternClass, out); }))
    return status;
  // Frees the tree with a log entry and clears held.featureTree. If this free fails, its status
  // becomes the result of the whole operation, although the pattern exists and out has been
  // filled.
  return freeTree("error = ProElementFree(&patternFeatureTree)", held.featureTree);
}

// The three angles of a placement (degrees, about X, Y and Z) and its translation.
std::array<double, 6> placementValues(const ProMatrix matrix) {
  // Slots 0 to 2 receive the angles and slots 3 to 5 the translation, which is read from row 3 of
  // the matrix, not from column 3. A matrix whose row 3 begins 10, 20, 5 gives values[3] = 10,
  // values[4] = 20 and values[5] = 5. The coordinate pattern relies on this order to match values
  // to dimensions.
  std::array<double, 6> values{};
  MatrixToRotationAngles(matrix, &values[0], &values[1], &values[2]);
  for (int c = 0; c < 3; ++c) values[3 + c] = matrix[3][c];
  return values;
}

}  // namespace

namespace tkpatterns {

// Needs no selections, so the element tree is the only thing held can own here. The model argument
// is accepted but not used; the feature handle alone identifies the base.
ProError CreateReferencePattern(ProMdl model, const ProFeature* feature, ProPattern* outPattern) {
  (void)model;
  return tkTraceResult("CreateReferencePattern(model, feature, outPattern)", [&]() -> ProError {
    if (!feature || !outPattern) return PRO_TK_BAD_INPUTS;
    heldS held;
    ProGroupStatus groupStatus = 0;
    if (const ProError status = groupStatusOf("feature", feature, groupStatus)) return status;
    // In each row the first number is the depth in the tree and the second the element id, so the
    // three integer rows are children of element 604. The value of 364 follows the same test as
    // patternClassOf: group status 1 writes 1 and selects the group class, any other status writes
    // 0 and selects the feature class. The two must stay in agreement.
    const ProUtilElemtreeRow tree[] = {
        none(0, 604),
        integer(1, 363, 1),
        integer(1, 365, 4),
        integer(1, 364, groupStatus == 1 ? 1 : 0),
    };
    return createPattern(tree, "feature", feature, patternClassOf(groupStatus), "outPattern", outPattern,
                         held);
  });
}

#if QUIL_WILDFIRE_VERSION >= 5
// Builds selections for the model and the axis, then writes both directions of the pattern into
// one table. Steps may be negative, because the sign is split off into a direction flag; only a
// step or count of exactly 0 is refused.
ProError CreateRotationalPattern(ProMdl model, const ProFeature* patternBaseObject,
                                 const ProGeomitem* patternAxis, double angularPatternStep,
                                 double angularPatternCount, double orthogonalPatternStep,
                                 double orthogonalPatternCount, ProPattern* outResult) {
  return tkTraceResult(
      "CreateRotationalPattern(model, patternBaseObject, patternAxis, angularPatternStep, "
      "angularPatternCount, "
      "orthogonalPatternStep, orthogonalPatternCount, outResult)",
      [&]() -> ProError {
        if (!patternBaseObject || !patternAxis || !outResult || angularPatternStep == 0.0 ||
            angularPatternCount == 0.0 || orthogonalPatternStep == 0.0 || orthogonalPatternCount == 0.0)
          return PRO_TK_BAD_INPUTS;
        heldS held;
        // These names are references to slots in held, so whatever the allocations below write is
        // already owned by the destructor.
        ProSelection& modelAsSelection = held.selections[0];
        ProSelection& patternAxisAsSelection = held.selections[1];
        ProModelitem modelAsModelitem{};
        if (const ProError status = tkCheckedCall("error = ProMdlToModelitem(model, &modelAsModelitem)", [&] {
              return ProMdlToModelitem(model, &modelAsModelitem);
            }))
          return status;
        // Not used further; freed when the operation leaves.
        if (const ProError status = tkCheckedCall(
                "error = ProSelectionAlloc( 0, &modelAsModelitem, &modelAsSelection)",
                [&] { return ProSelectionAlloc(nullptr, &modelAsModelitem, &modelAsSelection); }))
          return status;
        if (const ProError status = tkCheckedCall(
                "error = ProSelectionAlloc(0, patternAxis, &patternAxisAsSelection)",
                [&] { return ProSelectionAlloc(nullptr, patternAxis, &patternAxisAsSelection); }))
          return status;
        ProGroupStatus groupStatus = 0;
        if (const ProError status = groupStatusOf("patternBaseObject", patternBaseObject, groupStatus))
          return status;
        // Each step takes two rows, its absolute value and its direction flag. An angular step of
        // -30 writes 30 to element 3276 and 1 to element 3309; a step of 30 writes 30 and 0. The
        // counts arrive as doubles and are truncated on the way in, so 4.9 is written as 4.
        const ProUtilElemtreeRow tree[] = {
            none(0, 604),
            integer(1, 3124, 6),
            integer(1, 3131, 4),
            none(1, 3130),
            selection(2, 3273, patternAxisAsSelection),
            real(2, 3276, std::fabs(angularPatternStep)),
            integer(2, 3309, directionFlag(angularPatternStep)),
            real(2, 3277, std::fabs(orthogonalPatternStep)),
            integer(2, 3318, directionFlag(orthogonalPatternStep)),
            integer(2, 3134, truncatedCount(angularPatternCount)),
            integer(2, 3136, truncatedCount(orthogonalPatternCount)),
        };
        if (const ProError status = createPattern(tree, "patternBaseObject", patternBaseObject,
                                                  patternClassOf(groupStatus), "outResult", outResult, held))
          return status;
        // Runs after createPattern has finished with the tree that was built from this selection.
        // A failure here is returned even though outResult already holds the pattern.
        return freeSelection("error = ProSelectionFree(&patternAxisAsSelection)", patternAxisAsSelection);
      });
}

// Turns each reference plane into a geometry item and then a selection, and writes one block of
// rows per direction. Both surfaces are required, even when only the first direction is of
// interest.
ProError CreateLinearPattern(ProMdl model, const ProFeature* patternBaseObject,
                             ProSurface direction1ReferencePlane, double direction1PatternStep,
                             int32_t direction1PatternCount, ProSurface direction2ReferencePlane,
                             double direction2PatternStep, int32_t direction2PatternCount,
                             ProPattern* outResult) {
  return tkTraceResult(
      "CreateLinearPattern(model, patternBaseObject, direction1ReferencePlane, direction1PatternStep, "
      "direction1PatternCount, direction2ReferencePlane, direction2PatternStep, direction2PatternCount, "
      "outResult)",
      [&]() -> ProError {
        // Only the first direction's step and count are tested for zero. A zero in the second
        // direction passes on to the table, where a step of 0 becomes the length 0.0 with
        // direction flag 1.
        if (!patternBaseObject || !direction1ReferencePlane || !direction2ReferencePlane || !outResult ||
            direction1PatternStep == 0.0 || direction1PatternCount == 0)
          return PRO_TK_BAD_INPUTS;
        heldS held;
        ProSelection& dir1Selection = held.selections[0];
        ProSelection& dir2Selection = held.selections[1];
        // The items live as long as the operation's lambda, because the selections are allocated
        // from their addresses and set from them again further down.
        ProGeomitem plane1Item{}, plane2Item{};
        if (const ProError status = tkCheckedCall(
                "error = ProSurfaceToGeomitem((ProSolid)model, *direction1ReferencePlane, &plane1Item)",
                [&] { return ProSurfaceToGeomitem(model, direction1ReferencePlane, &plane1Item); }))
          return status;
        if (const ProError status =
                tkCheckedCall("error = ProSelectionAlloc(0, &plane1Item, &dir1Selection)",
                              [&] { return ProSelectionAlloc(nullptr, &plane1Item, &dir1Selection); }))
          return status;
        if (const ProError status = tkCheckedCall(
                "error = ProSurfaceToGeomitem((ProSolid)model, *direction2ReferencePlane, &plane2Item)",
                [&] { return ProSurfaceToGeomitem(model, direction2ReferencePlane, &plane2Item); }))
          return status;
        if (const ProError status =
                tkCheckedCall("error = ProSelectionAlloc(0, &plane2Item, &dir2Selection)",
                              [&] { return ProSelectionAlloc(nullptr, &plane2Item, &dir2Selection); }))
          return status;
        (void)ProSelectionSet(dir1Selection, nullptr, &plane1Item);
        (void)ProSelectionSet(dir2Selection, nullptr, &plane2Item);
        ProGroupStatus groupStatus = 0;
        if (const ProError status = groupStatusOf("patternBaseObject", patternBaseObject, groupStatus))
          return status;
        // The two directions use parallel blocks: 3291, 3307, 3274 and 3134 for the first, 3292,
        // 3308, 3275 and 3136 for the second. Elements 3252, 3253 and 3254 occur in both and are
        // told apart only by the parent row above them, so moving a row changes which direction it
        // belongs to. A first step of -25 writes flag 1 and length 25. The counts are already
        // integers and are written as given.
        const ProUtilElemtreeRow tree[] = {
            none(0, 604),
            integer(1, 3124, 5),
            integer(1, 3131, 4),
            none(1, 3129),
            integer(2, 4026, -1),
            none(2, 3291),
            none(3, 3252),
            selection(4, 3253, dir1Selection),
            integer(4, 3254, 0),
            integer(2, 3307, directionFlag(direction1PatternStep)),
            real(2, 3274, std::fabs(direction1PatternStep)),
            integer(2, 3134, direction1PatternCount),
            integer(2, 4027, -1),
            none(2, 3292),
            none(3, 3252),
            selection(4, 3253, dir2Selection),
            integer(4, 3254, 0),
            integer(2, 3308, directionFlag(direction2PatternStep)),
            real(2, 3275, std::fabs(direction2PatternStep)),
            integer(2, 3136, direction2PatternCount),
        };
        if (const ProError status = createPattern(tree, "patternBaseObject", patternBaseObject,
                                                  patternClassOf(groupStatus), "outResult", outResult, held))
          return status;
        // If this free fails, the operation returns at once and the destructor of held deals with
        // both selections.
        if (const ProError status = freeSelection("error = ProSelectionFree(&dir1Selection)", dir1Selection))
          return status;
        return freeSelection("error = ProSelectionFree(&dir2Selection)", dir2Selection);
      });
}

// Takes no model, because the sketch's selection is obtained from its feature handle. There is a
// step but no count: the table carries only the spacing along the curve.
ProError CreateCurvePattern(const ProFeature* patternBaseObject, const ProFeature* patternCurveSketch,
                            double patternStep, ProPattern* outResult) {
  return tkTraceResult(
      "CreateCurvePattern(patternBaseObject, patternCurveSketch, patternStep, outResult)", [&]() -> ProError {
        if (!patternBaseObject || !patternCurveSketch || !outResult || patternStep == 0.0)
          return PRO_TK_BAD_INPUTS;
        heldS held;
        ProSelection& patternCurveSketchAsSelection = held.selections[0];
        // The selection received here belongs to this operation, which frees it at the end or
        // through held on an early return.
        if (const ProError status = tkCheckedCall(
                "error = ProFeatureSelectionGet(patternCurveSketch, &patternCurveSketchAsSelection)",
                [&] { return ProFeatureSelectionGet(patternCurveSketch, &patternCurveSketchAsSelection); }))
          return status;
        ProGroupStatus groupStatus = 0;
        if (const ProError status = groupStatusOf("patternBaseObject", patternBaseObject, groupStatus))
          return status;
        // The step and its flag sit under element 3632, while the sketch selection sits under its
        // sibling 447. A step of -12.5 writes 12.5 to 3634 and 1 to 3636.
        const ProUtilElemtreeRow tree[] = {
            none(0, 604),
            integer(1, 3124, 40),
            integer(1, 3131, 4),
            none(1, 3632),
            integer(2, 3638, 0),
            real(2, 3634, std::fabs(patternStep)),
            integer(2, 3636, directionFlag(patternStep)),
            none(1, 447),
            selection(2, 2195, patternCurveSketchAsSelection),
        };
        if (const ProError status = createPattern(tree, "patternBaseObject", patternBaseObject,
                                                  patternClassOf(groupStatus), "outResult", outResult, held))
          return status;
        return freeSelection("error = ProSelectionFree(&patternCurveSketchAsSelection)",
                             patternCurveSketchAsSelection);
      });
}
#endif

// Makes one table row set per position, each giving values for the six dimensions of the
// coordinate system. The dimensions, the values computed by placementValues and the value rows
// must all keep one order, since nothing but the index links them.
ProError CreateCoordinatePattern(ProMdl model, const ProFeature* cSysFeature,
                                 const blockListT<matrixC4x4<double>>& positions, ProPattern* outResult) {
  (void)model;
  return tkTraceResult(
      "CreateCoordinatePattern(model, cSysFeature, positions, outResult)", [&]() -> ProError {
        if (!cSysFeature || !outResult || positions.isEmpty()) return PRO_TK_BAD_INPUTS;
        // The visit hands this list to the callback as its data pointer. The selections below are
        // allocated from the addresses of its entries, so the list must not grow or shrink after
        // the visit.
        blockListT<ProDimension> dims;
        if (const ProError status = tkCheckedCall(
                "error = ProFeatureDimensionVisit(cSysFeature, GetFeatureDimsCallback, 0, &dims)", [&] {
                  return ProFeatureDimensionVisit(cSysFeature, GetFeatureDimsCallback, nullptr, &dims);
                }))
          return status;
        // Guards the loop below, which reads dims[0] to dims[5] without a further check. It tests
        // the number only; that the angles come before the offsets is taken from the visiting
        // order.
        if (dims.count() != 6) return PRO_TK_GENERAL_ERROR;
        heldS held;
        static const char* const allocTexts[6] = {
            "error = ProSelectionAlloc(0, &dims[0], &aDimSelection)",
            "error = ProSelectionAlloc(0, &dims[1], &bDimSelection)",
            "error = ProSelectionAlloc(0, &dims[2], &cDimSelection)",
            "error = ProSelectionAlloc(0, &dims[3], &xDimSelection)",
            "error = ProSelectionAlloc(0, &dims[4], &yDimSelection)",
            "error = ProSelectionAlloc(0, &dims[5], &zDimSelection)",
        };
        // Dimension i goes into slot i, which fixes the column order of the table. If an
        // allocation fails partway, the slots filled so far are freed by held and the rest are
        // still null.
        for (uint32_t i = 0; i < 6; ++i)
          if (const ProError status = tkCheckedCall(
                  allocTexts[i], [&] { return ProSelectionAlloc(nullptr, &dims[i], &held.selections[i]); }))
            return status;
        ProCsys cSys = nullptr;
        if (const ProError status =
                tkCheckedCall("error = GetCoordSystemFromFeature(cSysFeature, &cSys)",
                              [&] { return GetCoordSystemFromFeature(cSysFeature, &cSys); }))
          return status;
        ProMatrix csysMatrix;
        // The placement of the base coordinate system itself, split up in the same way as each
        // requested position further down, so that the two can be compared slot by slot.
        const std::array<double, 6> own = placementValues(GetCsysMatrix(cSys, csysMatrix));
        std::array<double, 6> signs{};
        // Records the sign of each of the base's own values, with 0 counting as positive. Own
        // values of -30, 0 and 15 give signs of -1, 1 and 1.
        for (size_t k = 0; k < 6; ++k) signs[k] = own[k] < 0 ? -1.0 : 1.0;

        const auto& s = held.selections;
        // The six selection rows under 368 name the varied dimensions in slot order. The branch
        // 369, 560, 891 is the table that receives the instances; it starts without any, and they
        // are added below it once the tree exists.
        const ProUtilElemtreeRow tree[] = {
            none(0, 604),
            integer(1, 363, 3),
            integer(1, 365, 4),
            none(1, 368),
            selection(2, kDimensionSelectionType, s[0]),
            selection(2, kDimensionSelectionType, s[1]),
            selection(2, kDimensionSelectionType, s[2]),
            selection(2, kDimensionSelectionType, s[3]),
            selection(2, kDimensionSelectionType, s[4]),
            selection(2, kDimensionSelectionType, s[5]),
            none(1, 369),
            none(2, 560),
            wide(3, 370, const_cast<char16_t*>(u"TABLE1")),
            none(3, 891),
        };
        // The steps of createPattern are spelled out in this operation because the instance rows
        // must go in between building the tree and creating the pattern.
        if (const ProError status = tkCheckedCall(
                "error = ProUtilElemtreeCreate(tree,(sizeof(tree)/(sizeof(tree[0]))), 0, &featureTree)", [&] {
                  return ProUtilElemtreeCreate(tree, static_cast<int>(std::size(tree)), nullptr,
                                               &held.featureTree);
                }))
          return status;
        // The path repeats the nesting of the table above, 369 at depth 1, 560 at depth 2 and 891
        // at depth 3. If those rows are moved or renumbered, this path and its length of 3 have to
        // change with them.
        const ProElempathItem element_path_item[3] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, 369},
                                                      {PRO_ELEM_PATH_ITEM_TYPE_ID, 560},
                                                      {PRO_ELEM_PATH_ITEM_TYPE_ID, 891}};
        // Points to an element inside held.featureTree and is therefore not freed separately. It
        // is usable only while that tree exists.
        ProElement insertPos = nullptr;
        if (const ProError status = tkCheckedCall(
                "error = ProUtilElemtreeElementGet(featureTree, element_path_item, 3, &insertPos)", [&] {
                  return ProUtilElemtreeElementGet(held.featureTree, element_path_item, 3, &insertPos);
                }))
          return status;
        // Adds the instances in list order. A failure on any position ends the operation before
        // ProPatternCreate, so no pattern is made from a partly filled table.
        for (uint32_t i = 0; i < positions.count(); ++i) {
          // Copied entry by entry with row and column unchanged. Because placementValues reads the
          // translation from row 3, the caller's positions must store it there too.
          ProMatrix position;
          for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) position[r][c] = positions[i].at(r, c);
          std::array<double, 6> values = placementValues(position);
          // Expresses each value relative to the sign of the base's own value, so it comes out
          // positive when both have the same sign. With an own X offset of -5, a position at -12
          // is written as 12 and one at 3 as -3. With an own offset of 5, both would stay as they
          // are.
          for (size_t k = 0; k < 6; ++k) values[k] *= signs[k];
          // Depths here count from the insertion element, so 892 at depth 1 becomes a child of
          // 891. Element 893 numbers the instances from 1: the first position, i = 0, gets 1. The
          // six value rows share the id 895 and differ only in order, which must match the
          // selection rows s[0] to s[5].
          const ProUtilElemtreeRow consTree[] = {
              none(1, 892),
              integer(2, 893, static_cast<int>(i) + 1),
              none(2, 894),
              real(3, 895, values[0]),
              real(3, 895, values[1]),
              real(3, 895, values[2]),
              real(3, 895, values[3]),
              real(3, 895, values[4]),
              real(3, 895, values[5]),
          };
          // The rows go below the table element, which is what the out tree names.
          ProElement instTree = nullptr;
          // instTree is needed only as the output argument. The new rows are part of
          // held.featureTree and are released with it, so freeing instTree here as well would
          // damage the tree still in use.
          if (const ProError status = tkCheckedCall(
                  "error = ProUtilElemtreeCreate(consTree,(sizeof(consTree)/(sizeof(consTree[0]))), "
                  "insertPos, "
                  "&instTree)",
                  [&] {
                    return ProUtilElemtreeCreate(consTree, static_cast<int>(std::size(consTree)), insertPos,
                                                 &instTree);
                  }))
            return status;
        }
        // The class is fixed to a feature pattern without asking for the group status, unlike the
        // other operations. The read-back below has to name the same class.
        if (const ProError status = tkCheckedCall(
                "error = ProPatternCreate(cSysFeature, PRO_FEAT_PATTERN, featureTree)",
                [&] { return ProPatternCreate(cSysFeature, PRO_FEAT_PATTERN, held.featureTree); }))
          return status;
        if (const ProError status =
                tkCheckedCall("error = ProFeaturePatternGet(cSysFeature, PRO_FEAT_PATTERN, outResult)",
                              [&] { return ProFeaturePatternGet(cSysFeature, PRO_FEAT_PATTERN, outResult); }))
          return status;
        static const char* const freeTexts[6] = {
            "error = ProSelectionFree(&aDimSelection)", "error = ProSelectionFree(&bDimSelection)",
            "error = ProSelectionFree(&cDimSelection)", "error = ProSelectionFree(&xDimSelection)",
            "error = ProSelectionFree(&yDimSelection)", "error = ProSelectionFree(&zDimSelection)",
        };
        // Frees in slot order and stops at the first failure. The handle that failed, the later
        // selections and the tree are then left to held. On success each slot is null, so the
        // destructor finds nothing more to free there.
        for (size_t i = 0; i < 6; ++i)
          if (const ProError status = freeSelection(freeTexts[i], held.selections[i])) return status;
        return freeTree("error = ProElementFree(&featureTree)", held.featureTree);
      });
}

}  // namespace tkpatterns
