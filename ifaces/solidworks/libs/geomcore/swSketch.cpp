#include "solidworks/swSketch.h"

#include <cmath>
#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/pageMem.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swRecords.h"

namespace {

using swcom::swPtrC;

// The objects an array of SolidWorks holds (of objects or of VARIANTs), in order; an element that
// holds no object is an empty reference. Anything but an array holds none.
std::vector<QuilCadWin::dispPtrT> objectsOf(const VARIANT& value) {
  std::vector<QuilCadWin::dispPtrT> objects;
  const bool ofObjects = value.vt == (VT_ARRAY | VT_DISPATCH);
  if ((!ofObjects && value.vt != (VT_ARRAY | VT_VARIANT)) || !value.parray) return objects;
  LONG low = 0, high = -1;
  (void)SafeArrayGetLBound(value.parray, 1, &low);
  (void)SafeArrayGetUBound(value.parray, 1, &high);
  for (LONG k = low; k <= high; ++k) {
    _variant_t element;
    if (ofObjects) {
      IDispatch* object = nullptr;
      if (FAILED(SafeArrayGetElement(value.parray, &k, &object))) _com_issue_error(E_INVALIDARG);
      element = _variant_t(object, false);
    } else if (FAILED(SafeArrayGetElement(value.parray, &k, &element))) {
      _com_issue_error(E_INVALIDARG);
    }
    // An element is taken as IDispatch, the interface of sketch entities and relations alike.
    IUnknown* held = element.vt == VT_DISPATCH || element.vt == VT_UNKNOWN ? element.punkVal : nullptr;
    IDispatch* object = nullptr;
    if (held && FAILED(held->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))))
      object = nullptr;
    objects.emplace_back(object);
  }
  return objects;
}

swPtrC<ISwSketch> activeSketchOf(ISwModelDoc* model) {
  ISwSketch* active = nullptr;
  (void)swcom::call(model, &ISwModelDoc::GetActiveSketch2, &active);
  return swPtrC<ISwSketch>(active);
}

long statusOf(ISwSketch* sketch) {
  LONG status = 0;
  (void)swcom::call(sketch, &ISwSketch::SketchCall47, &status);
  return status;
}

// A sketch-plane point mapped through M into the SolidWorks sketch.
vectorC3d<double> mapped(const matrixC4x4<double>& m, const vectorC2d<double>& point) {
  return m.transformPoint({point.x, point.y, 0.0});
}

void drawLine(ISwModelDoc* model, const vectorC3d<double>& a, const vectorC3d<double>& b,
              swPtrC<ISwSketchSegment>& segment) {
  ISwSketchSegment* made = nullptr;
  (void)swcom::call(model, &ISwModelDoc::CreateSketchLine, a.x, a.y, 0.0, b.x, b.y, 0.0, &made);
  segment.reset(made);
}

// One shape of a loop at index of count, drawn as the class of its element decides (LINE, ARC,
// CIRCLE, in this order); other shapes are not drawn but keep their place.
void drawShape(ISwModelDoc* model, const matrixC4x4<double>& m, const mBaseShape2dC& shape, int32_t index,
               int32_t count, vectorC3d<double>& first, vectorC3d<double>& previousEnd) {
  const mzComStringC key = shape.getNodeClassKey();
  if (key == mzComStringC(m3dLineC::getClassKey())) {
    const m3dLineC line(shape.getThis(), false);
    vectorC3d<double> s = mapped(m, line.getFirstPoint()), e = mapped(m, line.getSecondPoint());
    swapPointPairs(s, e, first, previousEnd, index, count);
    swPtrC<ISwSketchSegment> segment;
    drawLine(model, s, e, segment);
    if (!segment) mzLogMessage("Could not create sketchline");
  } else if (key == mzComStringC(m3dArcC::getClassKey())) {
    const m3dArcC arc(shape.getThis(), false);
    vectorC3d<double> s = mapped(m, arc.getFirstPoint()), e = mapped(m, arc.getThirdPoint());
    const vectorC3d<double> middle = mapped(m, arc.getSecondPoint());
    swapPointPairs(s, e, first, previousEnd, index, count);
    VARIANT_BOOL created = VARIANT_FALSE;
    (void)swcom::call(model, &ISwModelDoc::CreateArcThroughPoints, s.x, s.y, 0.0, e.x, e.y, 0.0, middle.x,
                      middle.y, 0.0, &created);
    if (!swcom::isTrue(created)) mzLogMessage("Could not create sketcharc");
  } else if (key == mzComStringC(m3dCircleC::getClassKey())) {
    const m3dCircleC circle(shape.getThis(), false);
    const vectorC3d<double> c = mapped(m, circle.getCenter());
    ISwSketchSegment* made = nullptr;
    (void)swcom::call(model, &ISwModelDoc::CreateSketchCircle, c.x, c.y, 0.0, circle.getRadius(), &made);
    const swPtrC<ISwSketchSegment> segment(made);
    if (!segment) mzLogMessage("Could not create sketchcircle");
  }
}

// Fixes the entities of one of the sketch's lists with relations of kind 17 while the sketch reports a lack
// of definition; a fix that leaves the sketch conflicting (4) is removed again.
void fixEntities(ISwSketch* sketch, ISwSketchRelationManager* relations,
                 HRESULT (ISwSketch::*list)(VARIANT* entities)) {
  VARIANT answer;
  VariantInit(&answer);
  (void)swcom::call(sketch, list, &answer);
  _variant_t entities;
  entities.Attach(answer);
  for (const QuilCadWin::dispPtrT& entity : objectsOf(entities)) {
    if (statusOf(sketch) == 3) break;
    pageMemC<QuilCadWin::dispPtrT, 8> one;
    swcom::appendRecord(one) = entity;
    _variant_t array;
    swcom::listToDispatchArray(one, 1, array);
    IDispatch* added = nullptr;
    (void)swcom::call(relations, &ISwSketchRelationManager::AddRelation, array, 17L, &added);
    const QuilCadWin::dispPtrT relation(added);
    if (statusOf(sketch) == 4)
      (void)swcom::call(relations, &ISwSketchRelationManager::DeleteRelation, _variant_t(relation.get()));
  }
}

swPtrC<ISwSketchRelationManager> relationsOf(ISwSketch* sketch) {
  ISwSketchRelationManager* relations = nullptr;
  (void)swcom::call(sketch, &ISwSketch::RelationManager, &relations);
  return swPtrC<ISwSketchRelationManager>(relations);
}

}  // namespace

matrixC4x4<double> getSwObjectTransform(ISwSketch* sketch) {
  VARIANT transform;
  VariantInit(&transform);
  (void)swcom::call(sketch, &ISwSketch::GetModelToSketchTransformArray, &transform);
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  swTransformToMatrix(matrix, transform);
  return matrix;
}

void chainSegmentEndpoints(vectorC3d<double>& start, vectorC3d<double>& end, vectorC3d<double>& first,
                           vectorC3d<double>& previousEnd, int32_t index, int32_t count) {
  if (index == 0) {
    first = start;
    previousEnd = end;
  } else if (index == count - 1) {
    end = first;
  } else {
    start = previousEnd;
    previousEnd = end;
  }
}

int32_t checkVectorsNonZero(const matrixC4x4<double>& frame) {
  for (int32_t row = 0; row < 3; ++row) {
    const double x = frame[4 * row], y = frame[4 * row + 1], z = frame[4 * row + 2];
    // Written so that a NaN length fails too.
    if (!(std::sqrt(x * x + y * y + z * z) > 1e-12)) return 0;
  }
  return 1;
}

// The texts SolidWorks' refusals form are logged as messages and the drawing goes on: the sketch
// handler sees only the returned sketch. The transforms are combined as they are read, without a
// test of their axes: a sketch whose transform has a degenerate axis is drawn flattened, as
// SolidWorks gives it.
swPtrC<ISwSketch> createSketchEntities(swPtrC<ISwModelDoc> model, const m3dSketchBaseC& sketch) {
  if (!model) _com_issue_error(E_POINTER);
  swPtrC<ISwSketch> active = activeSketchOf(model.get());
  if (!active) mzLogMessage("No active solidWorks sketch found");
  // P first, then T.
  const matrixC4x4<double> m =
      matrixC4x4<double>::applyThen(sketch.getPlaneMatrix(), getSwObjectTransform(active.get()));
  for (int32_t i = 0; i < sketch.getLoopCount(); ++i) {
    const m3dLoopC loop = sketch.getLoop(i);
    vectorC3d<double> first{0.0, 0.0, 0.0}, previousEnd{0.0, 0.0, 0.0};
    const int32_t n = loop.countItems();
    for (int32_t j = 0; j < n; ++j) drawShape(model.get(), m, loop.getShape(j), j, n, first, previousEnd);
  }
  if (sketch.hasCenter()) {
    const m3dCenterLineC centre = sketch.getCenterLine();
    swPtrC<ISwSketchSegment> segment;
    drawLine(model.get(), mapped(m, centre.getFirstPoint()), mapped(m, centre.getSecondPoint()), segment);
    if (segment) {
      (void)swcom::call(segment, &ISwSketchSegment::SetConstructionGeometry, VARIANT_TRUE);
    } else {
      mzLogMessage(mzComStringC("Could not create centerline for sketch \"") +
                   sketch.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF) + mzComStringC("\""));
    }
  }
  return active;
}

void collectSketchSegments(const mzComStringC&, swPtrC<ISwModelDoc> model, const int32_t* sketchMode) {
  if (!model) _com_issue_error(E_POINTER);
  (void)swcom::call(model, &ISwModelDoc::EditSketch);
  const swPtrC<ISwSketch> sketch = activeSketchOf(model.get());
  if (!sketch) return;
  const int32_t mode = sketchMode ? *sketchMode : 0;
  if (mode == 0 || mode == 1) {
    if (statusOf(sketch.get()) == 2) (void)swcom::call(sketch, &ISwSketch::CompletionCall);
    if (mode == 1) {
      (void)swcom::call(sketch, &ISwSketch::DefinitionCall, 1L, 1L, -1L, 1L, -1L);
      const long status = statusOf(sketch.get());
      if (status == 4 || status == 5 || status == 6) {
        const swPtrC<ISwSketchRelationManager> relations = relationsOf(sketch.get());
        VARIANT items;
        VariantInit(&items);
        (void)swcom::call(relations, &ISwSketchRelationManager::GetRelationsOfKind, 2L, &items);
        _variant_t held;
        held.Attach(items);
        const std::vector<QuilCadWin::dispPtrT> all = objectsOf(held);
        for (size_t k = all.size(); k-- > 0;)
          (void)swcom::call(relations, &ISwSketchRelationManager::DeleteRelation, _variant_t(all[k].get()));
      }
    }
  } else if (mode == 2) {
    const swPtrC<ISwSketchRelationManager> relations = relationsOf(sketch.get());
    if (statusOf(sketch.get()) == 2)
      fixEntities(sketch.get(), relations.get(), &ISwSketch::GetSketchSegments);
    if (statusOf(sketch.get()) == 2) fixEntities(sketch.get(), relations.get(), &ISwSketch::GetSketchPoints);
  }
}
