// The Solid Edge models of a part: the models collection's feature adds, one model's feature
// collections, body and physical properties, and the simplified models with their face removals. Each class's
// members with the dispatch ids Solid Edge gives them, as one table beside them. A failing call raises
// _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seFeatures.h"
#include "solidedge/seLateBound.h"

namespace secomtools {

// What the model's physical-properties computation fills: three doubles and six arrays of doubles
// (owned: destroyed with the record, also when a later call fails).
class physicalPropertiesC {
 public:
  physicalPropertiesC() = default;
  physicalPropertiesC(const physicalPropertiesC&) = delete;
  physicalPropertiesC& operator=(const physicalPropertiesC&) = delete;
  ~physicalPropertiesC();

  double volume = 0.0;
  double area = 0.0;
  // The third double it fills, which nothing reads.
  double unread = 0.0;
  SAFEARRAY* arrays[6] = {};
};

namespace model {
inline constexpr struct {
  DISPID extrudedProtrusions = 8;
  DISPID revolvedProtrusions = 9;
  DISPID extrudedCutouts = 10;
  DISPID revolvedCutouts = 11;
  DISPID holes = 12;
  DISPID sweptProtrusions = 24;
  DISPID sweptCutouts = 25;
  DISPID computePhysicalProperties = 37;
  DISPID body = 49;
  DISPID threads = 54;
  DISPID patterns = 55;
} ids{};
dispPtrT body(IDispatch* model);
// Thirteen by reference: the integer 0, the doubles 0.0 and 0.0, the three doubles and six arrays
// it fills, the double 0.0.
void computePhysicalProperties(IDispatch* model, physicalPropertiesC& computed);
dispPtrT threads(IDispatch* model);
dispPtrT extrudedProtrusions(IDispatch* model);
dispPtrT revolvedProtrusions(IDispatch* model);
dispPtrT extrudedCutouts(IDispatch* model);
dispPtrT revolvedCutouts(IDispatch* model);
dispPtrT holes(IDispatch* model);
dispPtrT patterns(IDispatch* model);
dispPtrT sweptProtrusions(IDispatch* model);
dispPtrT sweptCutouts(IDispatch* model);
}  // namespace model

namespace simplifiedModels {
inline constexpr struct { DISPID add = 1; } ids{};
dispPtrT add(IDispatch* simplifiedModels, IDispatch* model);
}  // namespace simplifiedModels

namespace simplifiedModel {
inline constexpr struct { DISPID faceRemovals = 14; } ids{};
dispPtrT faceRemovals(IDispatch* simplifiedModel);
}  // namespace simplifiedModel

namespace faceRemovals {
inline constexpr struct { DISPID add = 1; } ids{};
dispPtrT add(IDispatch* faceRemovals, IDispatch* face);
}  // namespace faceRemovals

namespace faceRemoval {
inline constexpr struct {
  DISPID operation10 = 10;
  DISPID status = 13;
} ids{};
int32_t status(IDispatch* removal);  // its optional argument left out
void operation10(IDispatch* removal);
}  // namespace faceRemoval

namespace models {
inline constexpr struct {
  DISPID addSweptProtrusion = 242;
  DISPID addFiniteExtrudedProtrusion = 254;
  DISPID addFiniteRevolvedProtrusion = 255;
} ids{};
// A new model whose first feature is the extruded protrusion (the 35 arguments, below).
dispPtrT addFiniteExtrudedProtrusion(IDispatch* models, const featureProfilesS& profiles,
                                     const featureExtentS& first, const featureExtentS& second);
// A new model whose first feature is the revolved protrusion about axis (the 14 arguments, below).
dispPtrT addFiniteRevolvedProtrusion(IDispatch* models, const featureProfilesS& profiles, IDispatch* axis,
                                     const featureExtentS& first, const featureExtentS& second);
// A new model whose first feature is the swept protrusion (the 18 arguments, below).
dispPtrT addSweptProtrusion(IDispatch* models, const sweepProfilesS& profiles);
}  // namespace models

}  // namespace secomtools
