// The toolkit layer's dimension, point and surface lists and notes at points of a part's surface.

#include "proe/tkFeatures.h"

namespace {

// The shared body of the two dimension callbacks below. The list must be a
// blockListT<ProDimension>, as the cast from the untyped pointer is not checked; the record itself
// is stored, not the pointer handed in by the visit.
ProError appendDimension(ProDimension* dimension, ProAppData list) {
  tkAppend(*static_cast<blockListT<ProDimension>*>(list), *dimension);
  return PRO_TK_NO_ERROR;
}

}  // namespace

ProError GetAllModelDimensions(ProSolid model, blockListT<ProDimension>& outDimensions) {
  return tkTraceResult("GetAllModelDimensions(model, outDimensions)", [&]() -> ProError {
    // Emptied before the visit, because the callback only appends. A list used for a second model
    // would otherwise still hold the dimensions of the first.
    outDimensions.removeAll();
    return tkLoggedCall(
        "ProSolidDimensionVisit((ProSolid)model, PRO_B_FALSE, GetAllModelDimensionsActionCallback, 0, "
        "&outDimensions)",
        [&] {
          return ProSolidDimensionVisit(model, PRO_B_FALSE, GetAllModelDimensionsActionCallback, nullptr,
                                        &outDimensions);
        });
  });
}

ProError GetAllModelDimensionsActionCallback(ProDimension* dimension, ProError, ProAppData list) {
  return appendDimension(dimension, list);
}

// Appends without clearing, so a caller that wants only one feature's dimensions must pass an
// empty list.
ProError GetFeatureDimsCallback(ProDimension* dimension, ProError, ProAppData list) {
  return appendDimension(dimension, list);
}

// Counts only items handed over with a good status; others are passed over and the visit
// continues. The counter must be set by the caller beforehand.
ProError CountFeaturesActionCallback(ProFeature*, ProError status, ProAppData count) {
  if (status == PRO_TK_NO_ERROR) ++*static_cast<int32_t*>(count);
  return PRO_TK_NO_ERROR;
}

// Adds one entry for each visited item, so the count returned by GetFeaturePoints equals the
// number of items visited.
ProError getPointsVisit(ProGeomitem* point, ProError, ProAppData list) {
  ProPoint proPoint = nullptr;
  tkCheckedCall("ProGeomitemToPoint(point,&proPoint)", [&] { return ProGeomitemToPoint(point, &proPoint); });
  tkAppend(*static_cast<blockListT<ProPoint>*>(list), proPoint);
  return PRO_TK_NO_ERROR;
}

// The result is the length of the list, not a status: a feature without points gives 0, and so
// does a visit that fails before its first item.
int32_t GetFeaturePoints(const ProFeature* feature, blockListT<ProPoint>& points) {
  points.removeAll();
  tkLoggedCall("ProFeatureGeomitemVisit(feature,PRO_POINT,getPointsVisit,0,&points)",
               [&] { return ProFeatureGeomitemVisit(feature, PRO_POINT, getPointsVisit, nullptr, &points); });
  return static_cast<int32_t>(points.count());
}

// Uses the same collection call as GetFeatureFirstSurface and keeps its order, so entry 0
// corresponds to that surface. A failed collection gives an empty list.
blockListT<ProSurface> GetFeatureSurfaces(const ProFeature* feature) {
  blockListT<ProSurface> surfaces;
  ProGeomitem* items = nullptr;
  if (ProUtilCollectFeatureGeomitems(feature, PRO_SURFACE, &items) != PRO_TK_NO_ERROR) return surfaces;
  int size = 0;
  ProArraySizeGet(items, &size);
  for (int i = 0; i < size; ++i) {
    ProSurface surface = nullptr;
    ProGeomitemToSurface(&items[i], &surface);
    // The item array is plain toolkit memory that no destructor releases, so it has to be freed by
    // hand before the exception leaves the function.
    if (!surfaces.add(surface)) {
      ProArrayFree(reinterpret_cast<ProArray*>(&items));
      throw std::bad_alloc();
    }
  }
  ProArrayFree(reinterpret_cast<ProArray*>(&items));
  return surfaces;
}

// Finds the surface at the position, creates the note, ties it to that surface and then places and
// displays it. The result is a ProError value, where 0 is success; a position with no geometry
// also gives 0, without creating a note.
int32_t CreateNoteOnSurfaceAtPoint(ProMdl model, const vectorC3d<double>& position,
                                   const mzComStringC& text) {
  ProError error = PRO_TK_NO_ERROR;
  const double pos[3] = {position.x, position.y, position.z};
  ProSelection* p_sel_arr = nullptr;
  int p_count = 0;
  error = tkCheckedCall("ProGeometryAtPointFind((sld_part*)model,pos.getDataPtr(),&p_sel_arr, &p_count)",
                        [&] { return ProGeometryAtPointFind(model, pos, &p_sel_arr, &p_count); });
  if (error != PRO_TK_NO_ERROR) return error;
  // The found selections are freed on every way out.
  struct releaseS {
    ProSelection* selections;
    ~releaseS() { ProSelectionarrayFree(selections); }
  } found{p_sel_arr};
  if (p_count <= 0) return PRO_TK_NO_ERROR;

  ProModelitem mod_item{};
  tkCheckedCall("ProSelectionModelitemGet(p_sel_arr[0], &mod_item)",
                [&] { return ProSelectionModelitemGet(p_sel_arr[0], &mod_item); });
  ProSelection selectSurface = nullptr;
  ProSurface proSurface = nullptr;
  // The note is attached to a surface, so a hit on an edge is replaced by the first neighbouring
  // surface. That surface has to be turned into a geometry item before it can be selected. In the
  // other branch the hit item is selected as it is.
  if (mod_item.type == PRO_EDGE) {
    ProEdge be = nullptr, e1 = nullptr, e2 = nullptr;
    ProSurface s1 = nullptr, s2 = nullptr;
    error = tkCheckedCall("ProEdgeInit((sld_part*)model,mod_item.id,&be)",
                          [&] { return ProEdgeInit(model, mod_item.id, &be); });
    if (error != PRO_TK_NO_ERROR) return error;
    error = tkCheckedCall("ProEdgeNeighborsGet(be,&e1,&e2,&s1,&s2)",
                          [&] { return ProEdgeNeighborsGet(be, &e1, &e2, &s1, &s2); });
    if (error != PRO_TK_NO_ERROR) return error;
    proSurface = s1;
    ProGeomitem r_geom_item{};
    error = tkCheckedCall("ProSurfaceToGeomitem((sld_part*)model,s1,&r_geom_item)",
                          [&] { return ProSurfaceToGeomitem(model, s1, &r_geom_item); });
    if (error != PRO_TK_NO_ERROR) return error;
    error = tkCheckedCall("ProSelectionAlloc(0,&r_geom_item, &selectSurface)",
                          [&] { return ProSelectionAlloc(nullptr, &r_geom_item, &selectSurface); });
    if (error != PRO_TK_NO_ERROR) return error;
  } else {
    error = tkCheckedCall("ProSelectionAlloc(0,&mod_item, &selectSurface)",
                          [&] { return ProSelectionAlloc(nullptr, &mod_item, &selectSurface); });
    if (error != PRO_TK_NO_ERROR) return error;
    // The selection alone is not enough: ProSurfaceParamEval further down needs the surface
    // handle, looked up here by id.
    tkCheckedCall("ProSurfaceInit(model,mod_item.id,&proSurface)",
                  [&] { return ProSurfaceInit(model, mod_item.id, &proSurface); });
  }
  // The surface's selection is the layer's own: freed on every way out.
  struct selectionReleaseS {
    // Declared only after both branches have allocated the selection, so the earlier returns have
    // nothing to free. Destructors run in reverse order, so the attachment declared later is
    // released before this selection.
    ProSelection& selection;
    ~selectionReleaseS() { ProSelectionFree(&selection); }
  } selected{selectSurface};

  ProModelitem modelHandle{};
  tkCheckedCall("ProMdlToModelitem(model,&modelHandle)",
                [&] { return ProMdlToModelitem(model, &modelHandle); });
  // The note text is a toolkit array of lines, here with a single element. It is freed on both
  // paths after ProNoteCreate, since no guard covers it.
  ProLine* p_text = nullptr;
  tkCheckedCall("ProArrayAlloc(1, sizeof(ProLine), 1, (ProArray*)&p_text)",
                [&] { return ProArrayAlloc(1, sizeof(ProLine), 1, reinterpret_cast<ProArray*>(&p_text)); });
  // One line: a longer text is cut to the line's 80 characters.
  if (p_text) StringToProLine(text, p_text[0]);
  ProNote note_item{};
  error = tkCheckedCall("ProNoteCreate(model, &modelHandle,p_text, &note_item)",
                        [&] { return ProNoteCreate(model, &modelHandle, p_text, &note_item); });
  if (error != PRO_TK_NO_ERROR) {
    ProArrayFree(reinterpret_cast<ProArray*>(&p_text));
    return PRO_TK_GENERAL_ERROR;
  }
  tkCheckedCall("ProArrayFree((ProArray*)&p_text)",
                [&] { return ProArrayFree(reinterpret_cast<ProArray*>(&p_text)); });

  ProPoint3d note_point = {pos[0], pos[1], pos[2]};
  // The selection gets both the 3D point and, below, the surface parameters of the same position.
  // Both must be set before ProNoteAttachAddend takes the selection, as they say where on the
  // surface the note is attached.
  tkCheckedCall("ProSelectionPoint3dSet(note_point,&selectSurface)",
                [&] { return ProSelectionPoint3dSet(note_point, selectSurface); });
  ProUvParam uvPara{};
  if (tkCheckedCall("ProSurfaceParamEval((sld_part*)model,proSurface,pos.getDataPtr(),uvPara)",
                    [&] { return ProSurfaceParamEval(model, proSurface, pos, uvPara); }) != PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  tkCheckedCall("ProSelectionUvParamSet(selectSurface,uvPara)",
                [&] { return ProSelectionUvParamSet(selectSurface, uvPara); });

  ProNoteAttach note_attach = nullptr;
  tkCheckedCall("ProNoteAttachAlloc (&note_attach)", [&] { return ProNoteAttachAlloc(&note_attach); });
  // The attachment is released on every way out.
  struct attachReleaseS {
    ProNoteAttach& attach;
    ~attachReleaseS() {
      // The handle stays null if the allocation failed, and then there is nothing to release.
      if (attach)
        tkCheckedCall("ProNoteAttachRelease (&note_attach)", [&] { return ProNoteAttachRelease(&attach); });
    }
  } attached{note_attach};
  tkCheckedCall("ProNoteAttachAddend(note_attach,selectSurface,PRO_NOTE_ATT_NONE)",
                [&] { return ProNoteAttachAddend(note_attach, selectSurface, PRO_NOTE_ATT_NONE); });

  // The free position of the text: 1.1 times the position within the part's outline, 0 to 1 in
  // each coordinate; 0.5 in a coordinate in which the part has no extent.
  ProPoint3d outline[2]{};
  tkCheckedCall("ProSolidOutlineGet ((ProSolid)model, outline)",
                [&] { return ProSolidOutlineGet(model, outline); });
  // note_point held the model position until here and is now reused for the fractions. With an
  // outline from 0 to 200 and a position of 100, the value is (110 - 0) / 200 = 0.55; at 200 it is
  // 1.1, as nothing limits it to 1. The test against 0 avoids a division by zero for a flat part.
  for (int k = 0; k < 3; ++k) {
    const double extent = outline[1][k] - outline[0][k];
    note_point[k] = extent != 0 ? (1.1 * pos[k] - outline[0][k]) / extent : 0.5;
  }
  tkCheckedCall("ProNoteAttachFreeSet (note_attach,note_point[0], note_point[1], note_point[2])", [&] {
    return ProNoteAttachFreeSet(note_attach, note_point[0], note_point[1], note_point[2]);
  });

  // The placement must come before the display, because it gives the note the attachment and free
  // position built above.
  if (tkCheckedCall("ProNotePlacementSet (&note_item, note_attach)",
                    [&] { return ProNotePlacementSet(&note_item, note_attach); }) != PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  if (tkCheckedCall("ProNoteDisplay (&note_item, PRO_DRAW_SET_MODE)",
                    [&] { return ProNoteDisplay(&note_item, PRO_DRAW_SET_MODE); }) != PRO_TK_NO_ERROR)
    return PRO_TK_GENERAL_ERROR;
  return PRO_TK_NO_ERROR;
}
