// Selections and feature element trees of the toolkit layer: selections along a component path,
// single element values of feature trees, flat surfaces and datum points made from static trees,
// and the errors of a sketcher section (tkFeatureTrees.h).
#include <iterator>

#include "proe/tkFeatureTrees.h"

namespace {

// A row without a value: the data type is PRO_VALUE_UNUSED and the value union is zeroed. Rows are
// listed parent first, and the level alone tells which earlier row a row belongs to, so their
// order in a table matters.
ProUtilElemtreeRow treeRow(int level, ProElemId id) { return {level, id, {PRO_VALUE_UNUSED, {}}}; }
// Starts from treeRow, so level and id are set in one place, and then changes the value type
// together with the union member. The two must agree, because the type tells the toolkit which
// member to read.
ProUtilElemtreeRow treeIntRow(int level, ProElemId id, int value) {
  ProUtilElemtreeRow made = treeRow(level, id);
  made.data.type = PRO_VALUE_TYPE_INT;
  made.data.v.i = value;
  return made;
}

// The selection of the model with no component path (the feature-creating calls' first argument).
ProSelection modelSelection(ProMdl model) {
  // The selection is allocated here but belongs to the caller, who has to pass it to
  // ProSelectionFree; both feature-creating functions below do so once their create call has
  // returned.
  ProModelitem modelitem{};
  ProSelection selection = nullptr;
  ProMdlToModelitem(model, &modelitem);
  ProSelectionAlloc(nullptr, &modelitem, &selection);
  return selection;
}

// The path 447, 458 of a sketched feature's section.
constexpr ProElempathItem sectionPath[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, 447},
                                           {PRO_ELEM_PATH_ITEM_TYPE_ID, 458}};

// Allocates the section path (both calls checked, going on).
ProElempath allocSectionPath() {
  // The path belongs to the caller, who frees it with ProElempathFree. The count 2 below has to
  // match the number of items in sectionPath.
  ProElempath element_path = nullptr;
  tkCheckedCall("ProElempathAlloc ( &element_path )", [&] { return ProElempathAlloc(&element_path); });
  tkCheckedCall("ProElempathDataSet ( element_path, element_path_item, 2 )",
                [&] { return ProElempathDataSet(element_path, sectionPath, 2); });
  return element_path;
}

}  // namespace

// The selection written to pOutSelection is newly allocated and is the caller's to free. Whichever
// step fails, the caller sees PRO_TK_GENERAL_ERROR; the toolkit's own code goes no further than
// tkCheckedCall.
ProError SelectModel(ProAsmcomppath* componentPath, ProMdl model, ProSelection* pOutSelection) {
  ProModelitem modelitem{};
  if (tkCheckedCall("(ProMdlToModelitem(model, &modelitem))",
                    [&] { return ProMdlToModelitem(model, &modelitem); }))
    return PRO_TK_GENERAL_ERROR;
  if (tkCheckedCall("(ProSelectionAlloc(componentPath, &modelitem, pOutSelection))",
                    [&] { return ProSelectionAlloc(componentPath, &modelitem, pOutSelection); }))
    return PRO_TK_GENERAL_ERROR;
  return PRO_TK_NO_ERROR;
}

// Works like SelectModel, with the edge first turned into a geometry item. A ProEdge is a bare
// handle without its owner, so the model that contains it has to be given as well.
ProError SelectEdge(ProAsmcomppath* componentPath, ProMdl model, ProEdge edge, ProSelection* pOutSelection) {
  ProGeomitem geomitem{};
  if (tkCheckedCall("(ProEdgeToGeomitem((ProSolid)model, edge, &geomitem))",
                    [&] { return ProEdgeToGeomitem(model, edge, &geomitem); }))
    return PRO_TK_GENERAL_ERROR;
  if (tkCheckedCall("(ProSelectionAlloc(componentPath, (ProModelitem*)&geomitem, pOutSelection))",
                    [&] { return ProSelectionAlloc(componentPath, &geomitem, pOutSelection); }))
    return PRO_TK_GENERAL_ERROR;
  return PRO_TK_NO_ERROR;
}

// The surface counterpart of SelectEdge: the surface has to belong to the given model, and the
// caller frees the resulting selection.
ProError SelectSurface(ProAsmcomppath* componentPath, ProMdl model, ProSurface surface,
                       ProSelection* pOutSelection) {
  ProGeomitem geomitem{};
  if (tkCheckedCall("(ProSurfaceToGeomitem((ProSolid)model, surface, &geomitem))",
                    [&] { return ProSurfaceToGeomitem(model, surface, &geomitem); }))
    return PRO_TK_GENERAL_ERROR;
  if (tkCheckedCall("(ProSelectionAlloc(componentPath, (ProModelitem*)&geomitem, pOutSelection))",
                    [&] { return ProSelectionAlloc(componentPath, &geomitem, pOutSelection); }))
    return PRO_TK_GENERAL_ERROR;
  return PRO_TK_NO_ERROR;
}

// Replaces the model pointer held by one element, found by its path, in a tree the caller has
// already extracted. No call here redefines a feature, so the change stays in the tree until the
// caller applies it.
ProError SetNewAsmcompMdlInFeatureTree(ProElement* asmCompFeatureTree, ProMdl newModel) {
  ProElempath elementPath = nullptr;
  const ProElempathItem elemPathDesc[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, 612}};
  if (tkCheckedCall("(ProElempathAlloc(&elementPath))", [&] { return ProElempathAlloc(&elementPath); }))
    return PRO_TK_GENERAL_ERROR;
  // The path goes on every way out.
  const auto failed = [&] {
    // Runs only after the path has been allocated; the failure of ProElempathAlloc above returns
    // directly, since there is nothing to free yet.
    ProElempathFree(&elementPath);
    return PRO_TK_GENERAL_ERROR;
  };
  if (tkCheckedCall("(ProElempathDataSet (elementPath, elemPathDesc, 1))",
                    [&] { return ProElempathDataSet(elementPath, elemPathDesc, 1); }))
    return failed();
  ProElement element = nullptr;
  ProValue elementValue = nullptr;
  ProValueData elementValueData{};
  if (tkCheckedCall("(ProElemtreeElementGet(*asmCompFeatureTree, elementPath, &element))", [&] {
        // A null argument is handed on as a null tree, so the pointer is not dereferenced here.
        return ProElemtreeElementGet(asmCompFeatureTree ? *asmCompFeatureTree : nullptr, elementPath,
                                     &element);
      }))
    return failed();
  if (tkCheckedCall("(ProElementValueGet(element, &elementValue))",
                    [&] { return ProElementValueGet(element, &elementValue); }))
    return failed();
  if (tkCheckedCall("(ProValueDataGet(elementValue, &elementValueData))",
                    [&] { return ProValueDataGet(elementValue, &elementValueData); }))
    return failed();
  // The type stays as read.
  elementValueData.v.p = newModel;
  // elementValueData is a local copy, so assigning v.p changes nothing in the tree by itself. The
  // data has to go back into the value first, and then the value into the element.
  if (tkCheckedCall("(ProValueDataSet(elementValue, &elementValueData))",
                    [&] { return ProValueDataSet(elementValue, &elementValueData); }))
    return failed();
  if (tkCheckedCall("(ProElementValueSet(element, elementValue))",
                    [&] { return ProElementValueSet(element, elementValue); }))
    return failed();
  // On the successful way out the path is freed here as a checked step. A failure returns directly
  // and not through failed(), which would free the same path a second time.
  if (tkCheckedCall("(ProElempathFree(&elementPath))", [&] { return ProElempathFree(&elementPath); }))
    return PRO_TK_GENERAL_ERROR;
  return PRO_TK_NO_ERROR;
}

// Takes the section pointer from the sketch, puts it into a fresh element tree of the target
// feature at the same path, and redefines the feature from that tree. The returned code is that of
// ProFeatureRedefine.
ProError CopySketchSectionToFeature(const ProFeature* sketch, ProFeature* feature) {
  ProElempath element_path = allocSectionPath();
  ProValue value = nullptr;
  ProValueData value_data{};
  tkCheckedCall("ProFeatureElemValueGet ( sketch, element_path, &value )",
                [&] { return ProFeatureElemValueGet(sketch, element_path, &value); });
  tkCheckedCall("ProValueDataGet ( value, &value_data )",
                [&] { return ProValueDataGet(value, &value_data); });
  // Kept apart because value_data is cleared and filled again from the target feature below. What
  // is carried over is the pointer; the section behind it is not duplicated here.
  void* const section = value_data.v.p;
  ProElempathFree(&element_path);

  element_path = allocSectionPath();
  ProElement elem_treeFeat = nullptr;
  ProElement feat_element = nullptr;
  tkCheckedCall("ProFeatureElemtreeCreate(feature, &elem_treeFeat )",
                [&] { return ProFeatureElemtreeCreate(feature, &elem_treeFeat); });
  tkCheckedCall("ProElemtreeElementGet ( elem_treeFeat, element_path, &feat_element )",
                [&] { return ProElemtreeElementGet(elem_treeFeat, element_path, &feat_element); });
  value = nullptr;
  // Cleared so that nothing read from the sketch is left over when the target's own value data is
  // read.
  value_data = {};
  tkCheckedCall("ProElementValueGet ( feat_element, &value )",
                [&] { return ProElementValueGet(feat_element, &value); });
  tkCheckedCall("ProValueDataGet ( value, &value_data )",
                [&] { return ProValueDataGet(value, &value_data); });
  // The type read here stays.
  value_data.v.p = section;
  ProElempathFree(&element_path);

  // A separate value is filled from value_data, which now joins the value type of the target
  // feature with the section pointer of the sketch, and it then replaces the element's value.
  ProValue new_value = nullptr;
  tkCheckedCall("ProValueAlloc (&new_value)", [&] { return ProValueAlloc(&new_value); });
  tkCheckedCall("ProValueDataSet( new_value, &value_data )",
                [&] { return ProValueDataSet(new_value, &value_data); });
  tkCheckedCall("ProElementValueSet( feat_element, new_value )",
                [&] { return ProElementValueSet(feat_element, new_value); });
  // The literal 2 in the redefine call is the length of this array; both have to change together.
  const ProFeatureCreateOptions redefine_options[] = {2, 4};
  ProErrorlist feat_errors{};
  const ProError result = tkCheckedCall(
      "ProFeatureRedefine ( 0, feature, elem_treeFeat, redefine_options, 2, &feat_errors )",
      [&] { return ProFeatureRedefine(nullptr, feature, elem_treeFeat, redefine_options, 2, &feat_errors); });
  // The tree is needed until the redefinition has run, and it is freed whether or not that
  // succeeded, because the result is already stored.
  tkCheckedCall("ProElementFree( &elem_treeFeat )", [&] { return ProElementFree(&elem_treeFeat); });
  return result;
}

// Reads the section value straight from the feature, without creating an element tree as
// CopySketchSectionToFeature does for its target. The caller gets the whole value data, type
// included, and may pass null for value.
ProError GetFeatureSection(const ProFeature* feature, ProValueData* value) {
  ProElempath element_path = allocSectionPath();
  ProValue found = nullptr;
  ProValueData value_data{};
  tkCheckedCall("ProFeatureElemValueGet ( feature, element_path, &value )",
                [&] { return ProFeatureElemValueGet(feature, element_path, &found); });
  tkCheckedCall("ProValueDataGet ( value, &value_data )",
                [&] { return ProValueDataGet(found, &value_data); });
  if (value) *value = value_data;
  return ProElempathFree(&element_path);
}

// Builds the element tree, passes the sketch as a selection, creates the feature and then checks
// that it is complete. The caller gets the error of the tree or the create call, or
// PRO_TK_GENERAL_ERROR for a feature that was created but is incomplete.
ProError createFlatSurface(ProMdl model, ProModelitem* sketch, ProFeature* feature) {
  return tkTraceScope("createFlatSurface(model,sketch,feature)", [&]() -> ProError {
    // One root at level 0 with three children at level 1. Row 447, the first step of sectionPath,
    // has no value here, as the sketch reaches the create call through the selection array.
    const ProUtilElemtreeRow tree[] = {
        treeRow(0, 386),
        treeIntRow(1, 387, 942),
        treeIntRow(1, 388, 1024),
        treeRow(1, 447),
    };
    ProElement elem_tree = nullptr;
    const ProError built = tkCheckedCall(
        "ProUtilElemtreeCreate( tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &elem_tree )",
        [&] { return ProUtilElemtreeCreate(tree, static_cast<int>(std::size(tree)), nullptr, &elem_tree); });
    // Leaves before the selections are allocated, so this way out has none to free.
    if (built != PRO_TK_NO_ERROR) return built;
    ProSelection model_sel = modelSelection(model);
    ProSelection sketchSelect = nullptr;
    tkCheckedCall("ProSelectionAlloc( 0, sketch,&sketchSelect)",
                  [&] { return ProSelectionAlloc(nullptr, sketch, &sketchSelect); });
    // The array holds one entry, filled with a copy of sketchSelect. Copy and original are
    // separate handles, which is why the original is freed on its own and the array with its
    // content by ProSelectionarrayFree.
    ProArray selections = nullptr;
    ProArrayAlloc(1, sizeof(ProSelection), 1, &selections);
    auto* selection_array = static_cast<ProSelection*>(selections);
    if (selection_array) ProSelectionCopy(sketchSelect, &selection_array[0]);
    const ProFeatureCreateOptions options[] = {2, 4};
    ProErrorlist err_list{};
    const ProError created = tkCheckedCall(
        "ProFeatureSketchedCreate(model_sel,elem_tree,options,2,selection_array,feature,&err_list)", [&] {
          return ProFeatureSketchedCreate(model_sel, elem_tree, options, 2, selection_array, feature,
                                          &err_list);
        });
    // The clean-up comes before the result is tested, so it covers a failed creation as well as a
    // successful one.
    ProElementFree(&elem_tree);
    // The selections are the layer's own; the feature keeps copies of what it needs.
    ProSelectionFree(&model_sel);
    ProSelectionFree(&sketchSelect);
    if (selection_array) ProSelectionarrayFree(selection_array);
    if (created != PRO_TK_NO_ERROR) return created;
    // A create call can succeed and still leave a feature that is incomplete. That case is
    // reported as an error, but the feature is not deleted here and stays in the model.
    ProBoolean incomplete = PRO_B_FALSE;
    ProFeatureIsIncomplete(feature, &incomplete);
    return incomplete ? PRO_TK_GENERAL_ERROR : PRO_TK_NO_ERROR;
  });
}

ProError createDatumPointOnSurface(ProMdl model, ProSelection surface, ProEdge, ProEdge,
                                   ProFeature* feature) {
  return tkTraceScope("createDatumPointOnSurface(model,surface,e1,e2,feature)", [&]() -> ProError {
    // A writable array, since the value data takes a non-const string pointer. It has to stay
    // alive while the tree is built from it.
    char16_t name[] = u"PNT0";
    // The levels nest the rows: 3029 holds 3030, which holds 3031 and 3032; 3032 holds 3033, which
    // holds 3034, 3035 and 3036.
    ProUtilElemtreeRow def_csys[] = {
        treeRow(0, 386),  treeIntRow(1, 387, 931), treeIntRow(1, 3179, -1), treeRow(1, 3029),
        treeRow(2, 3030), treeRow(3, 3031),        treeRow(3, 3032),        treeRow(4, 3033),
        treeRow(5, 3034), treeIntRow(5, 3035, 0),  treeRow(5, 3036),
    };
    // Values are filled in by row index: 5 is row 3031 (the name), 8 is row 3034 (the surface) and
    // 10 is row 3036 (a double). A row inserted or removed above shifts these indices, so they
    // must be adjusted with the table.
    def_csys[5].data.type = PRO_VALUE_TYPE_WSTRING;
    def_csys[5].data.v.w = name;
    def_csys[8].data.type = PRO_VALUE_TYPE_SELECTION;
    // The selection is borrowed from the caller and is not freed here.
    def_csys[8].data.v.r = surface;
    def_csys[10].data.type = PRO_VALUE_TYPE_DOUBLE;
    def_csys[10].data.v.d = 0.0;
    ProElement pro_e_feature_tree = nullptr;
    tkCheckedCall(
        "ProUtilElemtreeCreate(def_csys,(sizeof(def_csys)/(sizeof(def_csys[0]))), 0, &pro_e_feature_tree)",
        [&] {
          return ProUtilElemtreeCreate(def_csys, static_cast<int>(std::size(def_csys)), nullptr,
                                       &pro_e_feature_tree);
        });
    ProSelection model_sel = modelSelection(model);
    const ProFeatureCreateOptions opts[] = {2, 4};
    ProErrorlist errors{};
    tkCheckedCall(
        "ProFeatureCreate (model_sel, pro_e_feature_tree, opts, (sizeof(opts)/(sizeof(opts[0]))),feature, "
        "&errors)",
        [&] {
          return ProFeatureCreate(model_sel, pro_e_feature_tree, opts, static_cast<int>(std::size(opts)),
                                  feature, &errors);
        });
    tkCheckedCall("ProElementFree (&pro_e_feature_tree )",
                  [&] { return ProElementFree(&pro_e_feature_tree); });
    ProSelectionFree(&model_sel);
    return PRO_TK_NO_ERROR;
  });
}

// Logs each message of the section error list. If the count cannot be read, nothing is logged from
// the list.
void ShowSectionErrors(ProWSecerror sec_errors) {
  int err_count = 0;
  if (tkCheckedCall("ProSecerrorCount(&sec_errors, &err_count)",
                    [&] { return ProSecerrorCount(&sec_errors, &err_count); }) != PRO_TK_NO_ERROR)
    return;
  for (int i = 0; i < err_count; ++i) {
    // Declared inside the loop so that it starts empty for each error; a message that cannot be
    // read then does not repeat the text of the one before.
    ProMsg err_msg{};
    tkCheckedCall("ProSecerrorMsgGet(sec_errors, i, err_msg)",
                  [&] { return ProSecerrorMsgGet(sec_errors, i, err_msg); });
    mzLogMessage(mzComStringC::fromUtf16(err_msg));
  }
}
