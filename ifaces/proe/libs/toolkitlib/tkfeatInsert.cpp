// Component insertion: at a matrix, fixed by a coordinate-system constraint, by the session's
// default placement, and placed by the user (tkComponents.h).
#include <iterator>

#include "proe/tkAnalysis.h"
#include "proe/tkComponents.h"
#include "proe/tkCsys.h"
#include "proe/tkElemtreeRows.h"
#include "proe/tkFeatures.h"

namespace {

// The component feature tree: root, type 1000, the model, one constraint of the type with the
// component's and the assembly's references. The default placement hands over its first six rows.
constexpr int componentTreeRows = 8;
// Rows 0 to 5 end with the constraint type, so the two reference rows are cut off and may hold
// null selections.
constexpr int defaultPlacementRows = 6;

// Fills all eight rows whatever the placement; the caller decides how many are handed over. The
// first argument of a row is its depth in the tree, so the order is binding: the type and both
// references at depth 3 belong to the row at depth 2 before them.
void componentTree(ProUtilElemtreeRow (&tree)[componentTreeRows], ProMdl model, int constraintType,
                   ProSelection componentReference, ProSelection assemblyReference) {
  // The model travels as a plain pointer value, so this row starts without a value and gets its
  // type and pointer by hand.
  ProUtilElemtreeRow modelRow = tkrows::none(1, 612);
  modelRow.data.type = PRO_VALUE_TYPE_POINTER;
  modelRow.data.v.p = model;
  tree[0] = tkrows::none(0, 386);
  tree[1] = tkrows::integer(1, 387, 1000);
  tree[2] = modelRow;
  tree[3] = tkrows::none(1, 605);
  tree[4] = tkrows::none(2, 606);
  tree[5] = tkrows::integer(3, 607, constraintType);
  tree[6] = tkrows::selection(3, 608, componentReference);
  tree[7] = tkrows::selection(3, 609, assemblyReference);
}

// Frees the selection when it is held (no log entry).
void release(ProSelection& selection) {
  if (selection) ProSelectionFree(&selection);
  // Clearing the handle makes a second release of the same selection do nothing.
  selection = nullptr;
}

// Modes 2 and 3: the component feature from the tree.
ProError insertByTree(ProMdl asmHandle, ProMdl compHandle, int32_t usePos, ProSelection parentSys,
                      ProFeature* feature) {
  const bool onCsys = usePos == tkInsertOntoCsys;
  ProSelection componentCsys = nullptr;
  // A component without a usable coordinate system ends the insertion here, before anything else
  // has been allocated. For the default placement the selection simply stays null.
  if (onCsys && getFirstModelCoordSelection(compHandle, 1, &componentCsys) != PRO_TK_NO_ERROR)
    return PRO_TK_NOT_VALID;
  ProModelitem modelitem{};
  ProSelection sel = nullptr;
  tkCheckedCall("ProMdlToModelitem (asmHandle, &modelitem)",
                [&] { return ProMdlToModelitem(asmHandle, &modelitem); });
  // The null component path makes the selection stand for the assembly itself, which is what the
  // feature is created in.
  tkCheckedCall("ProSelectionAlloc (0, &modelitem, &sel)",
                [&] { return ProSelectionAlloc(nullptr, &modelitem, &sel); });
  ProUtilElemtreeRow tree[componentTreeRows];
  componentTree(tree, compHandle, onCsys ? PRO_ASM_CSYS : PRO_ASM_DEF_PLACEMENT, componentCsys, parentSys);
  const int size = onCsys ? componentTreeRows : defaultPlacementRows;
  ProElement elem_tree = nullptr;
  const ProError built = tkCheckedCall("ProUtilElemtreeCreate( tree, size, 0, &elem_tree )", [&] {
    return ProUtilElemtreeCreate(tree, size, nullptr, &elem_tree);
  });
  // Without a tree there is nothing to create, so both selections are released on this early way
  // out as well.
  if (built != PRO_TK_NO_ERROR) {
    release(sel);
    release(componentCsys);
    return built;
  }
  const ProFeatureCreateOptions opts[] = {2, 4};
  ProErrorlist errors{};
  const ProError created = tkCheckedCall(
      "ProFeatureCreate (sel, elem_tree, opts, (sizeof(opts)/(sizeof(opts[0]))), feature,&errors)",
      [&] { return ProFeatureCreate(sel, elem_tree, opts, std::size(opts), feature, &errors); });
  // The tree is freed whether or not the creation succeeded; the creation's status is kept aside
  // so that freeing cannot hide it.
  const ProError freed =
      tkCheckedCall("error = ProElementFree (&elem_tree )", [&] { return ProElementFree(&elem_tree); });
  // The created feature keeps copies of the references.
  release(sel);
  release(componentCsys);
  // A creation error takes precedence; a failure to free the tree is reported only when the
  // feature was created.
  return created != PRO_TK_NO_ERROR ? created : freed;
}

// Places a component at the assembly's origin without rotation. Callers also pass it for the modes
// that go through insertByTree, which takes no matrix.
const ProMatrix identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

}  // namespace

// Chooses the way of insertion by usePos, and the mode decides which arguments count. The matrix
// matters for tkInsertAtMatrix and, without a parentSys, for tkInsertFixed. The parentSys matters
// for tkInsertFixed and tkInsertOntoCsys.
ProError insertComponent(ProMdl asmHandle, ProMdl compHandle, const ProMatrix posMat, int32_t usePos,
                         ProSelection parentSys, ProFeature* feature) {
  return tkTraceScope(
      "insertComponent(asmHandle, compHandle, posMat, usePos, parentSys, feature)", [&]() -> ProError {
        switch (usePos) {
          case tkInsertAtMatrix: {
            ProMatrix proMat{};
            // The four rows of posMat are the x, y and z axes and the origin; they are assembled
            // into a local matrix because the caller's is const.
            ProMatrixInit(posMat[0], posMat[1], posMat[2], posMat[3], proMat);
            return tkCheckedCall("error = ProAsmcompAssemble(asmHandle,compHandle,proMat,feature)",
                                 [&] { return ProAsmcompAssemble(asmHandle, compHandle, proMat, feature); });
          }
          case tkInsertFixed:
            return InsertComponentFixed(asmHandle, compHandle, posMat, parentSys, feature);
          case tkInsertDefault:
          case tkInsertOntoCsys:
            return insertByTree(asmHandle, compHandle, usePos, parentSys, feature);
          // An unknown mode is refused before any toolkit call, so the assembly and the feature
          // record stay as they were.
          default:
            return PRO_TK_BAD_INPUTS;
        }
      });
}

// Without a parent coordinate system, tkInsertFixed creates one in the assembly at posMat.
ProError insertComponentInAsm(ProMdl asmHandle, ProMdl compHandle, const ProMatrix posMat, int32_t usePos,
                              ProFeature* feature) {
  return insertComponent(asmHandle, compHandle, posMat, usePos, nullptr, feature);
}

// The placement comes from aligning the component's first coordinate system with parentSys; the
// identity only fills the parameter.
ProError insertComponent(ProMdl asmHandle, ProMdl compHandle, ProSelection parentSys, ProFeature* feature) {
  return insertComponent(asmHandle, compHandle, identity, tkInsertOntoCsys, parentSys, feature);
}

// Fixes the component by aligning its first coordinate system with one in the assembly. When
// attachingCsys is given it alone decides the place and position is not used; otherwise a
// coordinate system feature is created at position and referenced. A failing step gives
// PRO_TK_GENERAL_ERROR whatever its own status was, which is found in the log.
ProError InsertComponentFixed(ProMdl root, ProMdl component, const ProMatrix position,
                              ProSelection attachingCsys, ProFeature* pOutFeature) {
  return tkTraceResult(
      "InsertComponentFixed(root, component, position, attachingCsys, pOutFeature)", [&]() -> ProError {
        ProModelitem modelAsModelitem{};
        // These handles start as null because the failure path releases whatever is set, and a
        // step may fail before some of them are filled.
        ProSelection modelAsSelection = nullptr;
        ProSelection componentCsysAsSelection = nullptr;
        ProSelection assemblyCsysAsSelection = nullptr;
        ProElement featureTree = nullptr;
        // What is still held when a step fails goes without log entries; the caller's selection
        // stays.
        const auto failed = [&] {
          if (featureTree) ProElementFree(&featureTree);
          release(modelAsSelection);
          release(componentCsysAsSelection);
          release(assemblyCsysAsSelection);
          return PRO_TK_GENERAL_ERROR;
        };
        // PRO_TK_NO_ERROR is 0, so the chain stops at the first call that fails. The order is
        // needed: the selection is allocated from the model item the first call fills.
        if (tkCheckedCall("(ProMdlToModelitem(root, &modelAsModelitem))",
                          [&] { return ProMdlToModelitem(root, &modelAsModelitem); }) ||
            tkCheckedCall("(ProSelectionAlloc(0, &modelAsModelitem, &modelAsSelection))",
                          [&] { return ProSelectionAlloc(nullptr, &modelAsModelitem, &modelAsSelection); }))
          return failed();
        // This is a borrowed handle, never freed under this name. Only assemblyCsysAsSelection is
        // owned here, which keeps the caller's selection intact.
        ProSelection assemblyReference = attachingCsys;
        if (!attachingCsys) {
          ProFeature assemblyCsysAsFeature{};
          ProCsys assemblyCsys = nullptr;
          ProGeomitem assemblyCsysAsGeomitem{};
          int assemblyCsysCompPathTable[PRO_MAX_ASSEM_LEVEL];
          std::fill(std::begin(assemblyCsysCompPathTable), std::end(assemblyCsysCompPathTable), -1);
          ProAsmcomppath assemblyCsysCompPath{};
          // Each step feeds the next: the new feature yields its coordinate system, that becomes a
          // geometry item, and the item with a path becomes the selection. The path has 0 ids
          // because the coordinate system lies in root itself and not in one of its components.
          if (tkCheckedCall("(CreateCoordSystemFeature(0, root, 0, position, &assemblyCsysAsFeature))",
                            [&] {
                              return CreateCoordSystemFeature(nullptr, root, nullptr, position,
                                                              &assemblyCsysAsFeature);
                            }) ||
              tkCheckedCall(
                  "(GetCoordSystemFromFeature(&assemblyCsysAsFeature, &assemblyCsys))",
                  [&] { return GetCoordSystemFromFeature(&assemblyCsysAsFeature, &assemblyCsys); }) ||
              tkCheckedCall("(ProCsysToGeomitem((ProSolid)root, assemblyCsys, &assemblyCsysAsGeomitem))",
                            [&] { return ProCsysToGeomitem(root, assemblyCsys, &assemblyCsysAsGeomitem); }) ||
              tkCheckedCall(
                  "(ProAsmcomppathInit((ProSolid)root, assemblyCsysCompPathTable, 0, &assemblyCsysCompPath))",
                  [&] {
                    return ProAsmcomppathInit(root, assemblyCsysCompPathTable, 0, &assemblyCsysCompPath);
                  }) ||
              tkCheckedCall("(ProSelectionAlloc(&assemblyCsysCompPath, &assemblyCsysAsGeomitem, "
                            "&assemblyCsysAsSelection))",
                            [&] {
                              return ProSelectionAlloc(&assemblyCsysCompPath, &assemblyCsysAsGeomitem,
                                                       &assemblyCsysAsSelection);
                            }))
            return failed();
          assemblyReference = assemblyCsysAsSelection;
        }
        if (tkCheckedCall("(getFirstModelCoordSelection(component, 1, &componentCsysAsSelection))", [&] {
              return getFirstModelCoordSelection(component, 1, &componentCsysAsSelection);
            }))
          return failed();
        ProUtilElemtreeRow tree[componentTreeRows];
        // Both references are set by now, so all eight rows are handed over, unlike in the default
        // placement.
        componentTree(tree, component, PRO_ASM_CSYS, componentCsysAsSelection, assemblyReference);
        if (tkCheckedCall("(ProUtilElemtreeCreate(tree, 8, 0, &featureTree))",
                          [&] { return ProUtilElemtreeCreate(tree, 8, nullptr, &featureTree); }))
          return failed();
        const ProFeatureCreateOptions creationOptions[] = {4};
        ProErrorlist featureErrors{};
        if (tkCheckedCall(
                "(ProFeatureCreate(modelAsSelection, featureTree, creationOptions, "
                "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), pOutFeature, &featureErrors))",
                [&] {
                  return ProFeatureCreate(modelAsSelection, featureTree, creationOptions,
                                          std::size(creationOptions), pOutFeature, &featureErrors);
                }))
          return failed();
        if (tkCheckedCall("(ProElementFree(&featureTree))", [&] { return ProElementFree(&featureTree); }))
          return failed();
        // The handle is cleared once freed; otherwise a failure in one of the steps below would
        // make the failure path free the tree again. The selections that follow are treated the
        // same way.
        featureTree = nullptr;
        if (tkCheckedCall("(ProSelectionFree(&modelAsSelection))",
                          [&] { return ProSelectionFree(&modelAsSelection); }))
          return failed();
        modelAsSelection = nullptr;
        if (tkCheckedCall("(ProSelectionFree(&componentCsysAsSelection))",
                          [&] { return ProSelectionFree(&componentCsysAsSelection); }))
          return failed();
        componentCsysAsSelection = nullptr;
        // With an attaching coordinate system no assembly selection was allocated, so there is
        // none to free.
        if (!attachingCsys) {
          if (tkCheckedCall("(ProSelectionFree(&assemblyCsysAsSelection))",
                            [&] { return ProSelectionFree(&assemblyCsysAsSelection); }))
            return failed();
          assemblyCsysAsSelection = nullptr;
        }
        return PRO_TK_NO_ERROR;
      });
}

// The first component of an assembly gets the default placement without asking. Later ones are put
// at the origin and the user then constrains them in the placement dialog; if that does not
// succeed the component is deleted again and the answer is PRO_TK_USER_ABORT.
ProError DefaultPlaceModel(ProMdl root, ProMdl newModel, ProFeature* pOutFeature) {
  return tkTraceScope("DefaultPlaceModel(root, newModel, pOutFeature)", [&]() -> ProError {
    // A model cannot be a component of itself, so equal handles are refused along with null ones.
    if (!root || !newModel || !pOutFeature || root == newModel) return PRO_TK_BAD_INPUTS;
    // A record the insertion does not fill must not name a feature the caller had in it: the
    // dialog and the deletion below would act on that feature.
    *pOutFeature = {PRO_FEATURE, -1, root};
    int32_t nCompsExist = 0;
    tkLoggedCall("CountModelComponentFeatures(root, &nCompsExist)",
                 [&] { return CountModelComponentFeatures(root, &nCompsExist); });
    if (nCompsExist == 0) {
      // The insertion's status is not passed on. A caller can look at the record: an id still at
      // -1 means that no feature was entered.
      insertComponent(root, newModel, identity, tkInsertDefault, nullptr, pOutFeature);
      return PRO_TK_NO_ERROR;
    }
    // The component must exist before the dialog opens, because the dialog redefines the
    // constraints of an existing feature.
    insertComponent(root, newModel, identity, tkInsertAtMatrix, nullptr, pOutFeature);
    const ProError error = tkLoggedCall("error = ProAsmcompConstrRedefUI(pOutFeature)",
                                        [&] { return ProAsmcompConstrRedefUI(pOutFeature); });
    // Every status other than success counts as an abort, not just the user's cancelling.
    if (error == PRO_TK_NO_ERROR) return PRO_TK_NO_ERROR;
    tkCheckedCall("error = ProFeatureDelete((ProSolid)root, &pOutFeature->id, 1, 0, 0)",
                  [&] { return ProFeatureDelete(root, &pOutFeature->id, 1, nullptr, 0); });
    // The id is reset so that the caller's record does not name the deleted feature.
    pOutFeature->id = -1;
    return PRO_TK_USER_ABORT;
  });
}
