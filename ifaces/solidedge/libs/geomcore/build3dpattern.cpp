// Feature patterns of a part.
#include "solidedge/build3dpattern.h"

#include <cmath>
#include <vector>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3dgeom/featPatternGeom.h"
#include "solidedge/build3dfeatures.h"
#include "solidedge/seCallArguments.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFeatures.h"
#include "solidedge/seHoleFeature.h"
#include "solidedge/seModels.h"
#include "solidedge/sePlacements.h"
#include "solidedge/seProfiles.h"
#include "solidedge/seSketchProfiles.h"

using namespace selink;

meta3dComPatternC::meta3dComPatternC() : myMetaComC(mzComStringC(m3dFeatPatternC::classKey)) {}

void meta3dComPatternC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  tracedFeatureStep(902, "execute(reader,node,data)", [&] {
    gen3dPartC& part = partUnderConstruction(data);
    (void)buildFeaturePattern(m3dFeatPatternC(handedNode(content), false), part);
  });
}

namespace selink {

namespace {

constexpr int32_t kSoundStatus = 1216476310;
// The rectangular fill, the circular kind, the profile's completion and the pattern feature's kind.
constexpr int32_t kRectangularFill = 2;
constexpr int32_t kCircularKind = 1;
constexpr int32_t kProfileFinished = 4;
constexpr int32_t kPatternKind = 0;

int32_t optionOf(const gen3dPartC& part, const char* name) {
  return part.getCreationOptions().getSetting(mzComStringC(name), 0).getValueInt();
}

bool holds(const patternIndexListT& list, int64_t index) {
  for (uint32_t k = 0; k < list.count(); ++k)
    if (list[k] == index) return true;
  return false;
}

vectorC3d<double> inModel(const matrixC4x4<double>& plane, const vec2dT& point) {
  return plane.transformPoint(vectorC3d<double>(point.x, point.y, 0.0));
}

// What stage A makes: the plane, the profile and its 2D pattern.
struct drawnS {
  dispPtrT system, plane, profile;
};

// A hidden profile on plane in a new container of the collection the options choose.
void addProfile(gen3dPartC& part, drawnS& drawn, int32_t useFeatSketches) {
  IDispatch* doc = part.document.get();
  const dispPtrT sets = useFeatSketches ? document::sketches(doc) : document::profileSets(doc);
  const dispPtrT profiles = profileSet::profiles(profileSets::add(sets.get()).get());
  drawn.profile = profiles::add(profiles.get(), drawn.plane.get());
  profile::putVisible(drawn.profile.get(), false);
}

// Each object grounded in the profile; a failing call ends the grounding, the build goes on.
void groundAll(IDispatch* profile, const std::vector<dispPtrT>& objects) {
  const dispPtrT relations = profile::relations2d(profile);
  for (const dispPtrT& object : objects) (void)relations2d::addGround(relations.get(), object.get());
}

// Spacing 2 = 0 has all positions along one direction: not built as a grid (see model-keys).
bool isGrid(featPatternGeomLinearC& linear, const m3dFeatPatternSketchC& sketch) {
  return linear.evaluate() && !sketch.hasRotCenterPoint() && linear.secondSpacing != 0.0;
}

void drawGrid(gen3dPartC& part, drawnS& drawn, const featPatternGeomLinearC& linear,
              const m3dFeatPatternSketchC& sketch, int32_t useFeatSketches, int32_t fixSketches) {
  const matrixC4x4<double> plane = sketch.getPlaneMatrix();
  const vec2dT first = linear.getFirstPoint();
  const vectorC3d<double> origin = inModel(plane, first);
  matrixC4x4<double> frame = matrixC4x4<double>::identity();
  frame.setTranslation(origin);
  frame.setRow(0, inModel(plane, first + linear.firstDirection) - origin);
  frame.setRow(1, inModel(plane, first + linear.secondDirection) - origin);
  frame.setRow(2, frame.getRow(0).cross(frame.getRow(1)));
  drawn.plane = createRefPlaneFromMatrix(part.document.get(), frame, drawn.system);
  addProfile(part, drawn, useFeatSketches);
  rectangularPattern2dS values;
  values.width = linear.firstSpacing * linear.firstCount;
  values.height = linear.secondSpacing * linear.secondCount;
  values.kind = kRectangularFill;
  values.firstCount = linear.firstCount;
  values.secondCount = linear.secondCount;
  values.firstSpacing = linear.firstSpacing;
  values.secondSpacing = linear.secondSpacing;
  const dispPtrT grid =
      rectangularPatterns2d::add(profile::rectangularPatterns2d(drawn.profile.get()).get(), values);
  if (fixSketches) {
    try {
      groundAll(drawn.profile.get(), rectangularPattern2d::definingObjects(grid.get()));
    } catch (const _com_error&) {
    }
  }
  patternIndexListT found;
  (void)linear.detectWithReference(found);
  if (int64_t{found.count()} >= int64_t{linear.firstCount} * linear.secondCount) return;
  const int32_t rows = rectangularPattern2d::rows(grid.get());
  const int32_t columns = rectangularPattern2d::columns(grid.get());
  // The recogniser numbers the positions along direction 1 (the columns) first, as the
  // occurrences are numbered row after row.
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column) {
      const int64_t index = int64_t{row} * columns + column;
      if (!holds(found, index))
        rectangularPattern2d::suppress(grid.get(), static_cast<int32_t>(index + 1), true);
    }
}

void drawCircle(gen3dPartC& part, drawnS& drawn, const featPatternGeomCircleC& circle,
                const m3dFeatPatternSketchC& sketch, int32_t useFeatSketches, int32_t fixSketches) {
  const matrixC4x4<double> plane = sketch.getPlaneMatrix();
  drawn.plane = createRefPlaneFromMatrix(part.document.get(), plane, drawn.system);
  addProfile(part, drawn, useFeatSketches);
  circularPattern2dS values;
  const vectorC3d<double> centre = inModel(plane, circle.getCentre());
  const vectorC3d<double> first = inModel(plane, circle.getFirstPoint());
  profile::convertToProfileCoordinates(drawn.profile.get(), centre.x, centre.y, centre.z, values.centreX,
                                       values.centreY);
  profile::convertToProfileCoordinates(drawn.profile.get(), first.x, first.y, first.z, values.firstX,
                                       values.firstY);
  values.direction = circle.counterclockwise != 0 ? 1 : 0;
  values.kind = kCircularKind;
  values.count = circle.getInstanceCount();
  values.angle = (circle.valid ? circle.pitch : 0.0) / 180.0 * M_PI;
  const dispPtrT ring =
      circularPatterns2d::add(profile::circularPatterns2d(drawn.profile.get()).get(), values);
  if (fixSketches) {
    try {
      groundAll(drawn.profile.get(), {circularPattern2d::definingObject(ring.get())});
    } catch (const _com_error&) {
    }
  }
  patternIndexListT found;
  (void)circle.detect(found);
  if (circle.isOrdered(&found)) return;
  const int32_t count = circularPattern2d::count(ring.get());
  for (int32_t occurrence = 1; occurrence <= count; ++occurrence)
    if (!holds(found, occurrence - 1)) circularPattern2d::suppress(ring.get(), occurrence, true);
}

// Stage A: the 2D pattern of the recognised arrangement in a finished profile; false when none is
// recognised or a call fails.
bool drawPattern(gen3dPartC& part, drawnS& drawn, const m3dFeatPatternC& pattern) {
  featPatternGeomLinearC linear(pattern, 1);
  linear.reset();
  featPatternGeomCircleC circle(pattern, 1, 0.5);
  circle.reset();
  const m3dFeatPatternSketchC sketch = pattern.getPatternSketch();
  const int32_t useFeatSketches = optionOf(part, "useFeatSketches");
  const int32_t fixSketches = optionOf(part, "fixSketches");
  try {
    if (isGrid(linear, sketch))
      drawGrid(part, drawn, linear, sketch, useFeatSketches, fixSketches);
    else if (circle.evaluate())
      drawCircle(part, drawn, circle, sketch, useFeatSketches, fixSketches);
    else
      return false;
    (void)profile::end(drawn.profile.get(), kProfileFinished);
  } catch (const _com_error&) {
    return false;
  } catch (const errorC&) {
    return false;
  }
  return true;
}

// The pattern feature of the base feature and its threads along the profile, recorded; false when
// none is made or its status is not sound (deleted again) or a call fails.
bool patternFeature(gen3dPartC& part, const m3dFeatPatternC& pattern, const seFeatureDataC& base,
                    IDispatch* profile) {
  try {
    std::vector<IDispatch*> features{base.feature.get()};
    for (uint32_t k = 0; k < base.extraFeatures.count(); ++k) features.push_back(base.extraFeatures[k]);
    const _variant_t array = objectArray(features);
    const dispPtrT made = patterns::add(model::patterns(part.model.get()).get(),
                                        static_cast<int32_t>(features.size()), array, profile, kPatternKind);
    if (!made) return false;
    if (pattern::status(made.get()) != kSoundStatus) {
      pattern::remove(made.get());
      return false;
    }
    part.appendFeature(pattern)->feature = made;
  } catch (const _com_error&) {
    return false;
  }
  return true;
}

}  // namespace

int32_t buildFeaturePattern(const m3dFeatPatternC& pattern, gen3dPartC& actPart) {
  // A base feature without a record (or without a Solid Edge feature) cannot be patterned.
  const seFeatureDataC* base = actPart.findFeature(pattern.getBaseFeature().getName());
  drawnS drawn;
  const bool built = base && base->feature && drawPattern(actPart, drawn, pattern) &&
                     patternFeature(actPart, pattern, *base, drawn.profile.get());
  if (!built) (void)pattern.resolve();
  return built ? 1 : 0;
}

}  // namespace selink
