// The item builders of an Inventor part: the part's item list ("ITEMS"), named work planes
// ("PLANE"), planar sketches with their centre line, loops, fixing and solid profile ("SKETCH"),
// the loops drawn into the current sketch ("LOOP"), extruded or revolved base and cut features
// with their thread features ("BASE", "CUT"), and rectangular or circular feature patterns
// ("FEATPATTERN").
//
// Each runs under the reader of the 3D build driver (invReader3dC) with the part's build state
// (invPartC) as data and keeps no state of its own; what one leaves for the next (work planes,
// sketches, the current sketch, features) lives in the build state. The application comes from
// the reader's build data: without one a builder raises _com_error(E_POINTER). Inventor's
// failures travel as _com_error, a feature or sketch Inventor does not make as invlink::errorC,
// to the part builder; only the sketch fixing and the pattern creation catch what they call.
// Lengths are Inventor's centimetres (the driver converts the model before the build).
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "inventor/invcomtools.h"

class meta3dComPartItemsC : public metaComC {
 public:
  meta3dComPartItemsC();
  // Each child that is a sketch, foreign feature, drilling, plane, cut, base, sweep or feature
  // pattern handed to the reader with the same data, in document order; other children skipped.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class meta3dComPlaneC : public metaComC {
 public:
  meta3dComPlaneC();
  // A fixed work plane from "MAT", named with the valid form of "NAME" and recorded under
  // "NAME"; nothing for the origin planes ("TYP" "XY", "ZX", "YZ") or when Inventor makes none.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class meta3dComSketchC : public metaComC {
 public:
  meta3dComSketchC();
  // A sketch on the named (or recorded, by geometry) plane, else on a new unnamed work plane from
  // "MAT"; errorC "Could not create sketch \"NAME\"" when none can be placed. Named, made the
  // current sketch with "MAT", then its centre line, loops, fixing ("fixSketches") and solid
  // profile, and recorded under "NAME".
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class meta3dComLoopC : public metaComC {
 public:
  meta3dComLoopC();
  // The loop's shapes drawn into the current sketch with its matrix.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// The base and cut builders differ only in the operation and the failure text.
class meta3dComFeatBodyC : public metaComC {
 public:
  meta3dComFeatBodyC(const char* element, int32_t operationFlag, const char* failure);
  // The revolution and then the extrusion (which replaces it) of the sketch "USED" names, recorded
  // under "NAME" with the thread features of the feature's thread annotations; nothing without
  // such a sketch; errorC with the failure text and "NAME" when no feature was made.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;

 private:
  int32_t operationFlag_;
  const char* failure_;
};

class meta3dComFeatBaseC : public meta3dComFeatBodyC {
 public:
  meta3dComFeatBaseC();
};

class meta3dComFeatCutC : public meta3dComFeatBodyC {
 public:
  meta3dComFeatCutC();
};

class meta3dComFeatPatC : public metaComC {
 public:
  meta3dComFeatPatC();
  // The recorded base feature and its thread features repeated by a rectangular pattern (the
  // positions form a grid) or a circular one, the first compute type Inventor answers a pattern
  // for; positions the model has no instance at suppressed. Nothing without the base feature or
  // a recognised arrangement; a refused pattern leaves nothing behind.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class invPartC;
// The application of the build the reader runs (its build data's); E_POINTER without one.
IDispatch* invBuildApplication(const metaReaderC& reader);
// The part's build state a part builder hands its children as data; E_POINTER without one.
invPartC& invBuildPart(void* data);

// The factories of the driver's table.
metaComC* makePartItemsCommand();
metaComC* makePlaneCommand();
metaComC* makeSketchCommand();
metaComC* makeLoopCommand();
metaComC* makeFeatBaseCommand();
metaComC* makeFeatCutCommand();
metaComC* makeFeatPatternCommand();

// The members the item builders call, and their constants.
namespace invcomtools::items {
namespace definition {
inline constexpr DISPID workAxes = 90102;
inline constexpr DISPID sketches = 90104;
}  // namespace definition
namespace sketches {
// Add(plane or face, use face edges).
inline constexpr DISPID add = 90130;
}  // namespace sketches
namespace sketch {
inline constexpr DISPID name = 90131;
// The boolean put false right after naming.
inline constexpr DISPID visible = 90132;
inline constexpr DISPID sketchPoints = 90133;
inline constexpr DISPID sketchEntities = 90137;
inline constexpr DISPID geometricConstraints = 90138;
inline constexpr DISPID profiles = 90139;
// GeometricConstraints.AddGround(entity), Profiles.AddForSolid(combine).
inline constexpr DISPID addGround = 90156;
inline constexpr DISPID addForSolid = 90157;
}  // namespace sketch
namespace workAxes {
// AddFixed(point, unit vector, construction flag).
inline constexpr DISPID addFixed = 90111;
}  // namespace workAxes
namespace workGeometry {
inline constexpr DISPID name = 90113;
inline constexpr DISPID remove = 90118;
}  // namespace workGeometry
namespace features {
inline constexpr DISPID rectangularPatterns = 90210;
inline constexpr DISPID circularPatterns = 90211;
inline constexpr DISPID add = 90212;
inline constexpr DISPID elements = 90213;
inline constexpr DISPID elementIndex = 90214;
inline constexpr DISPID elementSuppressed = 90215;
inline constexpr DISPID remove = 90216;
inline constexpr int32_t spacingType = 33537;
inline constexpr int32_t orientation = 33793;
// The compute types tried in this order.
inline constexpr int32_t computeTypes[3] = {47361, 47362, 47363};
}  // namespace features
namespace objectCollection {
inline constexpr DISPID add = 90061;
}  // namespace objectCollection
}  // namespace invcomtools::items
