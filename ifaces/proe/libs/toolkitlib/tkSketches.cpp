// Sketch features: the empty sketch on its planes, the section object that is filled and solved,
// the entities added to a section, and the collection of sketch features.

#include "proe/tkSketches.h"

#include <iterator>

#include "proe/tkElemtreeRows.h"
#include "proe/tkFeatureTrees.h"

namespace {

using namespace tkrows;

// The type number CreateEmptySketchOnPlane writes into element 387 of a new sketch and
// collectByType compares each feature's type with. Both use this one constant, so a sketch made
// here is also found by CollectSketchFeatures.
enum : int { sketchFeatureType = 949 };
// Used both for the creation in CreateEmptySketchOnPlane and for the redefinition in EndInit, so a
// change here affects both.
constexpr ProFeatureCreateOptions sketchCreationOptions[] = {2, 4};
// The path from a sketch feature's tree to its section element.
constexpr ProElemId sketchSetupElement = 447;
// The second step of that path. CreateEmptySketchOnPlane has no row for it; the SketchSectionC
// constructor looks it up in the tree read back from the finished feature.
constexpr ProElemId sketchSectionElement = 458;

// The accuracy search of EndInit.
constexpr double startFactor = 0.999;
// The factor is itself multiplied by this after each step, so the steps grow: 0.999, then 0.98901,
// then about 0.97912.
constexpr double factorStep = 0.99;
// The second search starts here whatever value the first one ended at.
constexpr double looseningStart = 0.0001;

// Adds the record; the add's status, the id written by the toolkit.
template <class Record>
ProError addEntity(const char* callText, ProSection section, const Record& record, int32_t& id) {
  // A local takes the number, so the caller's id keeps its old value when the add fails.
  int entityId = 0;
  const ProError error = tkLoggedCall(callText, [&] {
    // The cast works because each of the Pro2d records begins with its entity type, which tells
    // the toolkit how to read the rest. A record type passed to this template must keep that
    // layout.
    return ProSectionEntityAdd(section, reinterpret_cast<const Pro2dEntdef*>(&record), &entityId);
  });
  if (error == PRO_TK_NO_ERROR) id = entityId;
  return error;
}

// One visit serves both public collectors; the flag says which half of the features to keep. The
// list is appended to and not cleared, so earlier entries stay.
ProError collectByType(ProMdl model, blockListT<ProFeature>& list, bool sketches) {
  // The toolkit takes a plain function pointer as the action, so the lambda cannot capture
  // anything. The list and the flag travel through the ProAppData pointer instead, and may live on
  // the stack because the visit ends before this function returns.
  struct collectS {
    blockListT<ProFeature>* list;
    bool sketches;
  } collect{&list, sketches};
  const ProFeatureVisitAction action = [](ProFeature* feature, ProError, ProAppData data) -> ProError {
    auto* into = static_cast<collectS*>(data);
    // Stays 0 if no type is written, and such a feature is then counted among the non-sketches.
    ProFeattype type = 0;
    ProFeatureTypeGet(feature, &type);
    // Two truth values are compared: with sketches true only type 949 is kept, with sketches false
    // only the other types. For example, type 949 with sketches false compares true with false and
    // is skipped.
    if ((type == sketchFeatureType) == into->sketches) (void)into->list->add(*feature);
    // Any other status would end the visit before the remaining features were seen.
    return PRO_TK_NO_ERROR;
  };
  // The null argument is the filter: without one, every feature reaches the action.
  return tkLoggedCall("ProSolidFeatVisit((ProSolid)model, CollectFeaturesActionCallback, 0, &list)",
                      [&] { return ProSolidFeatVisit(model, action, nullptr, &collect); });
}

}  // namespace

// Wraps the two planes and the model as selections, describes the sketch in a row table, turns
// that into an element tree and creates the feature from it. The steps depend on each other in
// this order, and the first failing status is answered at once.
ProError CreateEmptySketchOnPlane(ProSelection context, ProMdl model, ProSurface skPlane,
                                  ProSurface directionPlane, ProFeature* feature) {
  ProGeomitem sketchPlaneAsGeomitem{};
  ProError error =
      tkCheckedCall("error = ProSurfaceToGeomitem((ProSolid)model, skPlane, &sketchPlaneAsGeomitem)",
                    [&] { return ProSurfaceToGeomitem(model, skPlane, &sketchPlaneAsGeomitem); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProSelection sketchPlaneAsSelection = nullptr;
  error = tkCheckedCall("error = ProSelectionAlloc(0, &sketchPlaneAsGeomitem, &sketchPlaneAsSelection)", [&] {
    return ProSelectionAlloc(nullptr, &sketchPlaneAsGeomitem, &sketchPlaneAsSelection);
  });
  if (error != PRO_TK_NO_ERROR) return error;
  ProGeomitem directionPlaneAsGeomitem{};
  error = tkCheckedCall(
      "error = ProSurfaceToGeomitem((ProSolid)model, directionPlane, &directionPlaneAsGeomitem)",
      [&] { return ProSurfaceToGeomitem(model, directionPlane, &directionPlaneAsGeomitem); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProSelection directionPlaneAsSelection = nullptr;
  error = tkCheckedCall(
      "error = ProSelectionAlloc(0, &directionPlaneAsGeomitem, &directionPlaneAsSelection)",
      [&] { return ProSelectionAlloc(nullptr, &directionPlaneAsGeomitem, &directionPlaneAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  // The model's selection is built even when a context is given, but only a null context makes use
  // of it.
  ProModelitem modelAsModelitem{};
  error = tkCheckedCall("error = ProMdlToModelitem(model, &modelAsModelitem)",
                        [&] { return ProMdlToModelitem(model, &modelAsModelitem); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProSelection modelAsSelection = nullptr;
  error = tkCheckedCall("error = ProSelectionAlloc (0, &modelAsModelitem, &modelAsSelection)",
                        [&] { return ProSelectionAlloc(nullptr, &modelAsModelitem, &modelAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  // The first number of a row is its depth, and a row belongs to the nearest row above it with a
  // smaller depth. So 451 to 455 lie in 450, which lies in 447 below the root 386. Moving a row or
  // changing its depth changes its parent.
  ProUtilElemtreeRow tree[] = {
      none(0, 386),
      integer(1, 387, sketchFeatureType),
      integer(1, 511, 0),
      none(1, sketchSetupElement),
      none(2, 450),
      selection(3, 451, sketchPlaneAsSelection),
      integer(3, 452, 1),
      integer(3, 454, 1),
      selection(3, 455, directionPlaneAsSelection),
  };
  ProElement treeOut = nullptr;
  // The count is taken from the table, so a row can be added without changing this call.
  error = tkCheckedCall(
      "error = ProUtilElemtreeCreate(tree, (sizeof(tree)/(sizeof(tree[0]))), 0, &treeOut)",
      [&] { return ProUtilElemtreeCreate(tree, static_cast<int>(std::size(tree)), nullptr, &treeOut); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProErrorlist errors{};
  error = tkCheckedCall(
      "error = ProFeatureCreate(context ? context : modelAsSelection, treeOut, creationOptions, "
      "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), feature, &errors)",
      [&] {
        // A caller's context takes precedence over the model. It stays the caller's: only the
        // three selections allocated in this function are freed below.
        return ProFeatureCreate(context ? context : modelAsSelection, treeOut, sketchCreationOptions,
                                static_cast<int>(std::size(sketchCreationOptions)), feature, &errors);
      });
  if (error != PRO_TK_NO_ERROR) return error;
  // Released only now, because the creation above reads the tree and the tree's rows refer to the
  // selections freed after it.
  error = tkCheckedCall("error = ProElementFree(&treeOut)", [&] { return ProElementFree(&treeOut); });
  if (error != PRO_TK_NO_ERROR) return error;
  error = tkCheckedCall("error = ProSelectionFree(&modelAsSelection)",
                        [&] { return ProSelectionFree(&modelAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  error = tkCheckedCall("error = ProSelectionFree(&sketchPlaneAsSelection)",
                        [&] { return ProSelectionFree(&sketchPlaneAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  return tkCheckedCall("error = ProSelectionFree(&directionPlaneAsSelection)",
                       [&] { return ProSelectionFree(&directionPlaneAsSelection); });
}

ProError sectionAddPoint(ProSection section, const vectorC2d<double>& point, int32_t& id) {
  Pro2dPointdef record{PRO_2D_POINT, {point.x, point.y}};
  return addEntity("error = ProSectionEntityAdd(section, (Pro2dEntdef*)&point, &id)", section, record, id);
}

ProError sectionAddLine(ProSection section, const vectorC2d<double>& p1, const vectorC2d<double>& p2,
                        int32_t& lineId) {
  Pro2dLinedef line{PRO_2D_LINE, {p1.x, p1.y}, {p2.x, p2.y}};
  return addEntity("ProSectionEntityAdd (section,(Pro2dEntdef*)&line, &line_id)", section, line, lineId);
}

// Two steps: the line is added, then its construction mark is cleared where the build supports
// that. The answer is the status of the last step that ran.
ProError sectionAddCenterLine(ProSection section, const vectorC2d<double>& p1, const vectorC2d<double>& p2,
                              int32_t& id) {
  Pro2dClinedef line{PRO_2D_CENTER_LINE, {p1.x, p1.y}, {p2.x, p2.y}};
  int32_t entityId = 0;
  const ProError error = addEntity("error = ProSectionEntityAdd(section, (Pro2dEntdef*)&line, &entityId)",
                                   section, line, entityId);
  if (error != PRO_TK_NO_ERROR) return error;
  // Written before the marking, so the caller knows the line's id even if the mark then fails.
  id = entityId;
  // The Wildfire 4 and 3 builds have no construction marking.
  if constexpr (wildfireVersion >= 5)
    return tkLoggedCall("error = ProSectionEntityConstructionSet(section, entityId, PRO_B_FALSE)",
                        [&] { return ProSectionEntityConstructionSet(section, entityId, PRO_B_FALSE); });
  return PRO_TK_NO_ERROR;
}

ProError sectionAddArc(ProSection section, const vectorC2d<double>& position, double radius, double start,
                       double end, int32_t& arcId) {
  // The record holds the angles before the radius.
  Pro2dArcdef cir{PRO_2D_ARC, {position.x, position.y}, start, end, radius};
  return addEntity("ProSectionEntityAdd (section,(Pro2dEntdef*)&cir, &cir_id)", section, cir, arcId);
}

ProError sectionAddCircle(ProSection section, const vectorC2d<double>& center, double radius,
                          int32_t& circleId) {
  Pro2dCircledef circle{PRO_2D_CIRCLE, {center.x, center.y}, radius};
  return addEntity("error = ProSectionEntityAdd(section, (Pro2dEntdef*)&circle, &entityId)", section, circle,
                   circleId);
}

ProError sectionAddCoord(ProSection section, const vectorC2d<double>& coords, int32_t& coordId) {
  Pro2dCsysdef coord{PRO_2D_COORD_SYS, {coords.x, coords.y}};
  return addEntity("error = ProSectionEntityAdd(section, (Pro2dEntdef*)&coord, &cid2)", section, coord,
                   coordId);
}

ProError CollectSketchFeatures(ProMdl model, blockListT<ProFeature>& list) {
  return collectByType(model, list, true);
}
ProError CollectOtherFeatures(ProMdl model, blockListT<ProFeature>& list) {
  return collectByType(model, list, false);
}

// Takes the feature's element tree, follows the path 447, 458 and keeps the pointer stored in that
// element as the section. A constructor cannot answer a status, so a failure at any step leaves
// readable_ false, which the other operations test first.
SketchSectionC::SketchSectionC(ProMdl model, const ProFeature* feature) : model_(model) {
  if (feature) feature_ = *feature;
  ProElement elem_tree = nullptr;
  if (tkCheckedCall("error = ProFeatureElemtreeCreate(feat, &elem_tree)",
                    [&] { return ProFeatureElemtreeCreate(feature, &elem_tree); }) != PRO_TK_NO_ERROR)
    return;
  // The path starts below the root of the tree, so the root element 386 is not part of it.
  ProElempathItem sketcher_elempath[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, sketchSetupElement},
                                         {PRO_ELEM_PATH_ITEM_TYPE_ID, sketchSectionElement}};
  ProElement sketcher_elem = nullptr;
  ProValue sketcher_elem_value = nullptr;
  ProValueData value_data{};
  // Each call needs what the one before it delivered, and the chain stops at the first failure.
  // The last two tests accept only a non-null pointer, so a sketch feature without a section
  // counts as unreadable.
  const bool read =
      tkCheckedCall("error = ProUtilElemtreeElementGet(elem_tree, sketcher_elempath, 2, &sketcher_elem)",
                    [&] {
                      return ProUtilElemtreeElementGet(elem_tree, sketcher_elempath,
                                                       static_cast<int>(std::size(sketcher_elempath)),
                                                       &sketcher_elem);
                    }) == PRO_TK_NO_ERROR &&
      tkCheckedCall("error = ProElementValueGet(sketcher_elem, &sketcher_elem_value)",
                    [&] { return ProElementValueGet(sketcher_elem, &sketcher_elem_value); }) ==
          PRO_TK_NO_ERROR &&
      tkCheckedCall("error = ProValueDataGet(sketcher_elem_value, &value_data)",
                    [&] { return ProValueDataGet(sketcher_elem_value, &value_data); }) == PRO_TK_NO_ERROR &&
      value_data.type == PRO_VALUE_TYPE_POINTER && value_data.v.p;
  // The tree must be freed here: elemTree_ is still null, so the destructor would not do it.
  if (!read) {
    ProElementFree(&elem_tree);
    return;
  }
  // The three members are set together and only after every read succeeded. Hence readable_ true
  // means section_ is not null, and this holds for the other constructor too.
  elemTree_ = elem_tree;
  section_ = static_cast<ProSection>(value_data.v.p);
  readable_ = true;
}

// elemTree_ stays null, which makes EndInit stop after solving. The section remains the caller's,
// since the destructor frees nothing but a tree.
SketchSectionC::SketchSectionC(ProMdl model, ProSection section)
    : model_(model), section_(section), readable_(section != nullptr) {}

SketchSectionC::~SketchSectionC() {
  // A tree EndInit did not reach is still the object's.
  if (elemTree_) ProElementFree(&elemTree_);
  ids_.clear();
}

// Changes nothing; it reports whether the constructor obtained a section, so a caller can stop
// before adding entities.
ProError SketchSectionC::BeginInit() { return readable_ ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR; }

// Each plane becomes a geometry item, then a selection, then a projected entity of the section.
// The entity ids are kept in dimRefHori_ and dimRefVert_, which are -1 until then.
ProError SketchSectionC::SetReferences(ProCsys, ProSurface dirPlane, ProSurface refPlane) {
  if (!readable_) return PRO_TK_GENERAL_ERROR;
  // dirPlane supplies the horizontal reference and refPlane the vertical one. Exchanging them
  // would exchange the meaning of the two ids.
  ProSurface horizontalPlane = dirPlane;
  ProSurface verticalPlane = refPlane;
  ProGeomitem horizontalPlaneAsGeomitem{};
  ProError error = tkCheckedCall(
      "error = ProSurfaceToGeomitem((ProSolid)model, horizontalPlane, &horizontalPlaneAsGeomitem)",
      [&] { return ProSurfaceToGeomitem(model_, horizontalPlane, &horizontalPlaneAsGeomitem); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProSelection horizontalPlaneAsSelection = nullptr;
  error = tkCheckedCall(
      "error = ProSelectionAlloc(0, &horizontalPlaneAsGeomitem, &horizontalPlaneAsSelection)",
      [&] { return ProSelectionAlloc(nullptr, &horizontalPlaneAsGeomitem, &horizontalPlaneAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  // The id goes straight into the member, so the horizontal reference remains set when a later
  // step for the vertical plane fails.
  error = tkCheckedCall(
      "error = ProSectionEntityFromProjection(section, horizontalPlaneAsSelection, &dimRefHori)",
      [&] { return ProSectionEntityFromProjection(section_, horizontalPlaneAsSelection, &dimRefHori_); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProGeomitem verticalPlaneAsGeomitem{};
  error =
      tkCheckedCall("error = ProSurfaceToGeomitem((ProSolid)model, verticalPlane, &verticalPlaneAsGeomitem)",
                    [&] { return ProSurfaceToGeomitem(model_, verticalPlane, &verticalPlaneAsGeomitem); });
  if (error != PRO_TK_NO_ERROR) return error;
  ProSelection verticalPlaneAsSelection = nullptr;
  error = tkCheckedCall(
      "error = ProSelectionAlloc(0, &verticalPlaneAsGeomitem, &verticalPlaneAsSelection)",
      [&] { return ProSelectionAlloc(nullptr, &verticalPlaneAsGeomitem, &verticalPlaneAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  error = tkCheckedCall(
      "error = ProSectionEntityFromProjection(section, verticalPlaneAsSelection, &dimRefVert)",
      [&] { return ProSectionEntityFromProjection(section_, verticalPlaneAsSelection, &dimRefVert_); });
  if (error != PRO_TK_NO_ERROR) return error;
  // The selections served only the projections; the section's references are now known by their
  // entity ids.
  error = tkCheckedCall("error = ProSelectionFree(&horizontalPlaneAsSelection)",
                        [&] { return ProSelectionFree(&horizontalPlaneAsSelection); });
  if (error != PRO_TK_NO_ERROR) return error;
  return tkCheckedCall("error = ProSelectionFree(&verticalPlaneAsSelection)",
                       [&] { return ProSelectionFree(&verticalPlaneAsSelection); });
}

ProError SketchSectionC::addCoord(const vectorC2d<double>& coords) {
  if (!readable_) return PRO_TK_GENERAL_ERROR;
  // Works on a copy, so coordId_ still names the previous point if the addition fails.
  int32_t coordId = coordId_;
  const ProError error = tkCheckedCall("error = sectionAddCoord(section, coords, coordId)",
                                       [&] { return sectionAddCoord(section_, coords, coordId); });
  if (error != PRO_TK_NO_ERROR) return error;
  // The Wildfire 4 and 3 builds have no construction marking.
  if constexpr (wildfireVersion >= 5) ProSectionEntityConstructionSet(section_, coordId, PRO_B_FALSE);
  // Only the latest point is remembered: a second call replaces the id. It is not entered in ids_,
  // which holds lines, circles, arcs and centre lines.
  coordId_ = coordId;
  return PRO_TK_NO_ERROR;
}

ProError SketchSectionC::addSectionLine(const vectorC2d<double>& p1, const vectorC2d<double>& p2) {
  if (!readable_) return PRO_TK_GENERAL_ERROR;
  int32_t lineId = 0;
  const ProError error = tkCheckedCall("error = sectionAddLine(section, p1, p2, lineId)",
                                       [&] { return sectionAddLine(section_, p1, p2, lineId); });
  if (error != PRO_TK_NO_ERROR) return error;
  // ids_ grows in the order of the calls, whatever the kind of entity, so a caller can match
  // positions in ids() with its own sequence. A general error here means the id could not be
  // stored, although the line is in the section.
  return ids_.add(lineId) ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
}

ProError SketchSectionC::addSectionCircle(const vectorC2d<double>& center, double radius) {
  if (!readable_) return PRO_TK_GENERAL_ERROR;
  int32_t circleId = 0;
  const ProError error = tkCheckedCall("error = sectionAddCircle(section, center, radius, circleId)",
                                       [&] { return sectionAddCircle(section_, center, radius, circleId); });
  if (error != PRO_TK_NO_ERROR) return error;
  return ids_.add(circleId) ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
}

ProError SketchSectionC::addSectionArc(const vectorC2d<double>& position, double radius, double start,
                                       double end) {
  if (!readable_) return PRO_TK_GENERAL_ERROR;
  int32_t arcId = 0;
  const ProError error =
      tkCheckedCall("error = sectionAddArc(section, position, radius, start, end, arcId)",
                    [&] { return sectionAddArc(section_, position, radius, start, end, arcId); });
  if (error != PRO_TK_NO_ERROR) return error;
  return ids_.add(arcId) ? PRO_TK_NO_ERROR : PRO_TK_GENERAL_ERROR;
}

ProError SketchSectionC::addSectionCenterLine(const vectorC2d<double>& p1, const vectorC2d<double>& p2) {
  if (!readable_) return PRO_TK_GENERAL_ERROR;
  centerLine_ = 1;
  // The place in the list is reserved first and the id is written directly into it. Nothing may be
  // added to the list while the slot pointer is in use, as growing could move the elements.
  int32_t* slot = ids_.addDummy();
  if (!slot) return PRO_TK_GENERAL_ERROR;
  const ProError error = tkCheckedCall("error = sectionAddCenterLine(section, p1, p2, ids.addDummy())",
                                       [&] { return sectionAddCenterLine(section_, p1, p2, *slot); });
  // A failed addition leaves no placeholder behind.
  if (error != PRO_TK_NO_ERROR) ids_.remove(ids_.count() - 1);
  return error;
}

ProError SketchSectionC::addSectionPoint(const vectorC2d<double>& point) {
  if (!readable_) return PRO_TK_GENERAL_ERROR;
  int32_t id = 0;
  return tkCheckedCall("error = sectionAddPoint(section, point, id)",
                       [&] { return sectionAddPoint(section_, point, id); });
}

// Searches for an accuracy at which the section solves, first downwards and then upwards, and then
// writes the tree back into the feature. The parameter names run against their use: maxAccuracy is
// the lower limit of the first search, minAccuracy the upper limit of the second.
ProError SketchSectionC::EndInit(const ProFeature* sketchFeature, double defaultAccuracy, double minAccuracy,
                                 double maxAccuracy) {
  if (!readable_) return PRO_TK_GENERAL_ERROR;
  // Shared by both searches: the second starts with the value the first left behind and undoes its
  // changes step by step.
  double factor = startFactor;
  ProWSecerror sectionErrors = nullptr;
  ProError solved = PRO_TK_GENERAL_ERROR;
  // One attempt at the accuracy: false when setting it or allocating the error list failed (the
  // status in failure), else whether the section solved (the list then still held).
  ProError failure = PRO_TK_NO_ERROR;
  // The accuracy has to be set before solving. Every attempt allocates a new error list, so each
  // one that returns true must be followed by exactly one release.
  const auto attempt = [&](double sectionAccuracy) {
    failure = tkCheckedCall("error = ProSectionEpsilonSet(section, sectionAccuracy)",
                            [&] { return ProSectionEpsilonSet(section_, sectionAccuracy); });
    if (failure != PRO_TK_NO_ERROR) return false;
    failure = tkCheckedCall("error = ProSecerrorAlloc(&sectionErrors)",
                            [&] { return ProSecerrorAlloc(&sectionErrors); });
    if (failure != PRO_TK_NO_ERROR) return false;
    // An unsolved section is an expected outcome of the search, so its status goes into solved and
    // does not end EndInit as failure does.
    solved = tkLoggedCall("error = ProSectionSolveRigid(section, &sectionErrors)",
                          [&] { return ProSectionSolveRigid(section_, &sectionErrors); });
    return true;
  };
  const auto release = [&] {
    tkLoggedCall("ProSecerrorFree(&sectionErrors)", [&] { return ProSecerrorFree(&sectionErrors); });
  };
  // Tightening: from the default accuracy down while it stays at or above maxAccuracy and above 0.
  double sectionAccuracy = defaultAccuracy;
  bool done = false;
  for (;;) {
    if (!attempt(sectionAccuracy)) return failure;
    // Leaves the loop with the error list still allocated; the release after both searches frees
    // it.
    if (solved == PRO_TK_NO_ERROR) {
      done = true;
      break;
    }
    // Has to come before release, which frees the list being shown.
    ShowSectionErrors(sectionErrors);
    // From 0.001 the next value is 0.001 × 0.999 = 0.000999, and the one after that 0.000999 ×
    // 0.98901, about 0.000988.
    sectionAccuracy *= factor;
    factor *= factorStep;
    release();
    // Tested after the attempt, so the default accuracy is tried once whatever the limits are. The
    // test against 0 ends the search when maxAccuracy is 0 or negative. Written as a negation, it
    // also stops on a value that is not a number.
    if (!(sectionAccuracy >= maxAccuracy && sectionAccuracy > 0)) break;
  }
  // Loosening: from 0.0001 up while it stays at or below minAccuracy and each step still raises it.
  if (!done) {
    sectionAccuracy = looseningStart;
    for (;;) {
      if (!attempt(sectionAccuracy)) return failure;
      if (solved == PRO_TK_NO_ERROR) {
        done = true;
        break;
      }
      ShowSectionErrors(sectionErrors);
      const double previous = sectionAccuracy;
      // Dividing by a factor below 1 raises the value. After two failed tightenings the factor is
      // about 0.97912, so 0.0001 becomes about 0.0001021; the next divisors are about 0.98901 and
      // 0.999.
      sectionAccuracy /= factor;
      factor /= factorStep;
      release();
      // Once the factor has grown past 1 the division lowers the value, and the comparison with
      // previous ends the search. After two tightenings that is the fourth division, by about
      // 1.00909. The answer is the status of the last solve, and the feature has not been touched.
      if (!(minAccuracy >= sectionAccuracy && sectionAccuracy > previous)) return solved;
    }
  }
  // Reached only with a solved section, whose error list is still held.
  release();
  // Without a feature or a tree the solved section is the whole result, as for an object made on a
  // bare section.
  if (!sketchFeature || !elemTree_) return PRO_TK_NO_ERROR;
  // The toolkit wants a writable handle, while the caller's feature is const.
  ProFeature feature = *sketchFeature;
  ProErrorlist featureErrors{};
  const ProError error = tkCheckedCall(
      "error = ProFeatureRedefine(0, feature, elem_tree, creationOptions, "
      "(sizeof(creationOptions)/(sizeof(creationOptions[0]))), &featureErrors)",
      [&] {
        // The entities were added to the section that this tree points to, so redefining the
        // feature with the tree stores them in the model.
        return ProFeatureRedefine(nullptr, &feature, elemTree_, sketchCreationOptions,
                                  static_cast<int>(std::size(sketchCreationOptions)), &featureErrors);
      });
  if (error != PRO_TK_NO_ERROR) return error;
  // The tree is given up here, and section_ was obtained from it. All entities therefore have to
  // be added before EndInit.
  return tkCheckedCall("error = ProElementFree(&elem_tree)", [&] { return ProElementFree(&elemTree_); });
}
