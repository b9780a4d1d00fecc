// Typed members that build and finish a part document, with the ids Solid Edge gives them: its
// property sets and section-view flag, the material table, the models with their bodies and
// physical properties, the simplified models with their face removals, and the part's colour,
// units and reference geometry. A failing call raises _com_error, a null object
// _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/secomtools.h"
#include "win32/oleauto.h"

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

namespace materialTable {
void apply(IDispatch* table, IDispatch* document, const _bstr_t& name);  // 6
}  // namespace materialTable
namespace document {
// Through the property sets' interface {AED8FE5F-3129-11D1-BC83-0800360E1E02}; an object without
// it raises E_POINTER.
dispPtrT propertySets(IDispatch* doc);                // 52
void putSectionView(IDispatch* doc, bool uncut);      // 24724
dispPtrT models(IDispatch* doc);                      // 24681
dispPtrT simplifiedModels(IDispatch* doc);            // 24703
void operation1(IDispatch* doc);                      // 1
int32_t setting24753(IDispatch* doc);                 // 24753
void putSetting24753(IDispatch* doc, int32_t value);  // 24753
// The part's colour object: 24708 with the integer 0 and the object's out-argument.
dispPtrT partColour(IDispatch* doc);      // 24708
dispPtrT unitsOfMeasure(IDispatch* doc);  // 68
void operation5032(IDispatch* doc);       // 5032
// Volume, area and mass, then the six arrays, all by reference.
void setPhysicalProperties(IDispatch* doc, double volume, double area, double mass,
                           physicalPropertiesC& computed);  // 5017
}  // namespace document
namespace model {
dispPtrT body(IDispatch* model);  // 49
// Thirteen by reference: the integer 0, the doubles 0.0 and 0.0, the three doubles and six arrays
// it fills, the double 0.0.
void computePhysicalProperties(IDispatch* model, physicalPropertiesC& computed);  // 37
}  // namespace model
namespace body {
double volume(IDispatch* body);  // 59
}  // namespace body
namespace simplifiedModels {
dispPtrT add(IDispatch* simplifiedModels, IDispatch* model);  // 1
}  // namespace simplifiedModels
namespace simplifiedModel {
dispPtrT faceRemovals(IDispatch* simplifiedModel);  // 14
}  // namespace simplifiedModel
namespace faceRemovals {
dispPtrT add(IDispatch* faceRemovals, IDispatch* face);  // 1
}  // namespace faceRemovals
namespace faceRemoval {
int32_t status(IDispatch* removal);    // 13, its optional argument left out
void operation10(IDispatch* removal);  // 10
}  // namespace faceRemoval

namespace partColour {
// Red, green and blue as single-precision floats.
void put(IDispatch* colour, float red, float green, float blue);  // 1610678331
}  // namespace partColour
// The reference planes and the coordinate systems alike: Count 5 and Item 0 (index from 1).
namespace referenceGeometry {
int32_t count(IDispatch* items);
dispPtrT item(IDispatch* items, int32_t index);
}  // namespace referenceGeometry
namespace refPlane {
void putVisible(IDispatch* plane, bool visible);  // 9
}  // namespace refPlane
namespace coordinateSystem {
void putVisible(IDispatch* system, bool visible);  // 10
}  // namespace coordinateSystem

// An argument that refers to the caller's place, of the type (VT_BYREF added).
_variant_t byReference(VARTYPE type, void* place);

}  // namespace secomtools
