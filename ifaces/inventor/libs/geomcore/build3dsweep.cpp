// Sweeps of an Inventor part (build3dsweep.h).
#include "inventor/build3dsweep.h"

#include <cmath>
#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/build3ditems.h"
#include "inventor/invpart3d.h"

namespace ids = invcomtools;
namespace own = invcomtools::sweep;
using ids::dispPtrT;

namespace {

// The part's neutral sketch of that name among its items (found by its exact "NAME").
m3dSketchC neutralSketch(const invPartC& part, const mzComStringC& name) {
  // Siblings are walked in order and the first sketch with a matching name wins, so a later one of
  // the same name is not reached.
  for (metaTreePtrT item = metaops::firstChild(part.getItems().getThis()); item;
       item = metaops::nextSibling(item)) {
    const m3dSketchC sketch(item, false);
    metaObjectC::attrStateE state = metaObjectC::attrNotFound;
    if (m3dSketchC::isValidClass(sketch) && sketch.getName(state) == name) return sketch;
  }
  return m3dSketchC();
}

// The start point of each "LINE" and "ARC" of the sketch's loops, in loop and shape order, in the
// model through the sketch's frame.
std::vector<vectorC3d<double>> sectionVertices(const m3dSketchC& sketch, const matrixC4x4<double>& frame) {
  std::vector<vectorC3d<double>> vertices;
  const int32_t loops = sketch.getLoopCount();
  for (int32_t k = 0; k < loops; ++k) {
    for (metaTreePtrT shape = metaops::firstChild(sketch.getLoop(k).getThis()); shape;
         shape = metaops::nextSibling(shape)) {
      // A shape of another kind adds no vertex; a section made only of such shapes gives an empty
      // list and therefore no point mappings.
      vectorC2d<double> start;
      if (m3dLineC::isValidClass(shape))
        start = m3dLineC(shape, false).getFirstPoint();
      else if (m3dArcC::isValidClass(shape))
        start = m3dArcC(shape, false).getFirstPoint();
      else
        continue;
      // Shape points are coordinates in the sketch plane, so they enter the frame with z = 0.
      vertices.push_back(frame.transformPoint(vectorC3d<double>(start.x, start.y, 0.0)));
    }
  }
  return vertices;
}

// The list keeps vertex 0 first and runs the other way round.
void reverseAfterFirst(std::vector<dispPtrT>& vertices) {
  const size_t n = vertices.size();
  // Vertices behind the first are swapped pairwise from both ends: with n = 4, half is 2 and the
  // one swap of 1 and 3 gives 0 3 2 1; with n = 5, half is 3 and two swaps give 0 4 3 2 1. Up to
  // two vertices nothing moves.
  const size_t half = static_cast<size_t>(std::ceil(static_cast<double>(n) * 0.5));
  for (size_t k = 1; half > 1 && k < half; ++k) std::swap(vertices[k], vertices[n - k]);
}

}  // namespace

meta3dComFeatSweepC::meta3dComFeatSweepC() : metaComC(mzComStringC(m3dFeatSweepC::classKey)) {}

// Works in two passes: the first walks the section names, collecting loft profiles and one vertex
// list per name; the second pairs the lists of neighbouring sections into point mappings. The
// definition gets its mappings and options before it is handed to the add call.
void meta3dComFeatSweepC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("execute(reader,node,data)", [&] {
    IDispatch* application = invBuildApplication(reader);
    const invPartC& part = invBuildPart(data);
    if (!content) return;
    // The content node is a child of the sweep, so the sweep is reached as its parent; without a
    // child nothing is built.
    const m3dFeatSweepC sweep(metaops::parentOf(content), false);
    metaObjectC::attrStateE state = metaObjectC::attrNotFound;
    ids::putProperty(application, ids::application::statusBarText, _variant_t(sweep.getName(state).toBSTR()));
    const dispPtrT geometry = ids::getObject(application, ids::application::transientGeometry);
    const dispPtrT factory = ids::getObject(application, ids::application::transientObjects);
    if (!geometry || !factory) _com_issue_error(E_POINTER);
    const dispPtrT sections =
        ids::callMethod(factory.get(), ids::transientObjects::createObjectCollection, {});
    if (!sections) _com_issue_error(E_POINTER);

    std::vector<std::vector<dispPtrT>> vertexLists;
    vectorC3d<double> reference;
    const pageMemC<mzComStringC, 8> names = metaChildView<m3dFeatSweepSketchListC>(sweep).getItems();
    for (uint32_t s = 0; s < names.count(); ++s) {
      const mzComStringC& name = names[s];
      const dispPtrT sketch = part.findSketchByName(name);
      if (sketch) {
        const dispPtrT profiles = ids::getObject(sketch.get(), ids::sketch::profiles);
        if (!profiles) _com_issue_error(E_POINTER);
        // Only the sketch's first profile is used; collection indices start at 1.
        const dispPtrT profile = ids::collection::itemOf(profiles.get(), 1);
        (void)ids::callById(sections.get(), ids::items::objectCollection::add, DISPATCH_METHOD,
                            {_variant_t(profile.get())});
      }
      const m3dSketchC neutral = neutralSketch(part, name);
      const matrixC4x4<double> frame = neutral.isValidObj() ? neutral.getPlaneMatrix() : matrixC4x4<double>();
      const vectorC3d<double> normal = frame.getZVec();
      if (s == 0) reference = normal;
      // Later sections are compared with the first one, not with their neighbour. Unit normals
      // (0,0,1) and (0,0,-1) give -1 and count as reversed; perpendicular ones give 0 and do not,
      // and the tolerance keeps rounding noise near zero from flipping the order.
      const bool reversed =
          s > 0 && normal.x * reference.x + normal.y * reference.y + normal.z * reference.z < -1e-8;
      std::vector<dispPtrT> vertices;
      if (neutral.isValidObj())
        for (const vectorC3d<double>& at : sectionVertices(neutral, frame))
          vertices.push_back(ids::callMethod(geometry.get(), ids::transientGeometry::createPoint,
                                             {_variant_t(at.x), _variant_t(at.y), _variant_t(at.z)}));
      // Loops drawn on planes facing opposite ways run in opposite senses in the model, so without
      // this vertex k would not meet its counterpart.
      if (reversed) reverseAfterFirst(vertices);
      // An empty list is stored too, which keeps position i in vertexLists equal to position i in
      // the section names.
      vertexLists.push_back(std::move(vertices));
    }

    const int32_t operation =
        sweep.getSolidOp(state) == 0 ? ids::features::joinOperation : ids::features::cutOperation;
    if (!part.componentDefinition) _com_issue_error(E_POINTER);
    const dispPtrT features = ids::getObject(part.componentDefinition.get(), ids::definition::features);
    if (!features) _com_issue_error(E_POINTER);
    const dispPtrT lofts = ids::getObject(features.get(), own::loftFeatures);
    if (!lofts) _com_issue_error(E_POINTER);
    const dispPtrT definition = ids::callMethod(lofts.get(), own::createDefinition,
                                                {_variant_t(sections.get()), ids::integer(operation)});
    const dispPtrT mappings =
        ids::callMethod(lofts.get(), own::createPointMappings, {_variant_t(sections.get())});
    if (!definition || !mappings) _com_issue_error(E_POINTER);
    // A single section has no neighbour to map to, so the definition is then left without the
    // mappings object.
    if (vertexLists.size() >= 2) {
      for (size_t i = 0; i + 1 < vertexLists.size(); ++i) {
        const std::vector<dispPtrT>& from = vertexLists[i];
        const std::vector<dispPtrT>& to = vertexLists[i + 1];
        // Mapping points carry section numbers from 1: i = 0 joins sections 1 and 2.
        const int32_t section = static_cast<int32_t>(i) + 1;
        // The shorter list sets the number of mappings: lists of 4 and 3 vertices give three, and
        // the fourth vertex stays unmapped.
        for (size_t k = 0; k < std::min(from.size(), to.size()); ++k) {
          const dispPtrT mapping = ids::callMethod(mappings.get(), own::addMapping, {});
          if (!mapping) _com_issue_error(E_POINTER);
          (void)ids::callById(mapping.get(), own::addMappingPoint, DISPATCH_METHOD,
                              {ids::integer(section), _variant_t(from[k].get())});
          (void)ids::callById(mapping.get(), own::addMappingPoint, DISPATCH_METHOD,
                              {ids::integer(section + 1), _variant_t(to[k].get())});
        }
      }
      ids::putProperty(definition.get(), own::pointMappings, _variant_t(mappings.get()));
    }
    ids::putProperty(definition.get(), own::closed, ids::vbool(false));
    ids::putProperty(definition.get(), own::startCondition, ids::integer(own::endConditionValue));
    ids::putProperty(definition.get(), own::endCondition, ids::integer(own::endConditionValue));
    (void)ids::callById(lofts.get(), own::addLoft, DISPATCH_METHOD, {_variant_t(definition.get())});
  });
}

// Nothing here keeps or frees the new command, so whoever receives the pointer has to own it.
metaComC* makeFeatSweepCommand() { return new meta3dComFeatSweepC(); }
