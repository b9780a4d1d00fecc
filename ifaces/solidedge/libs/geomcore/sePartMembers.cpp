// Typed members that build and finish a part document.
#include "solidedge/sePartMembers.h"
#include "solidedge/seApplication.h"
#include "solidedge/seCoordinateSystems.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/seModels.h"
#include "solidedge/sePropertySets.h"
#include "solidedge/seRefPlanes.h"

namespace secomtools {

// Gives names and C++ types to late-bound COM members, so that the builder steps need not pack
// VARIANTs themselves. Plain members send one call and turn the answer into an owned pointer or a
// number. Members that answer through their arguments use byReference: the VARIANT carries only an
// address, copying it copies that address, and the called object writes straight into the caller's
// variable, which must outlive the call and have the type named.
_variant_t byReference(VARTYPE type, void* place) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = static_cast<VARTYPE>(VT_BYREF | type);
  argument.byref = place;
  return _variant_t(argument);
}

namespace {

constexpr IID IID_PropertySets{0xAED8FE5F, 0x3129, 0x11D1, {0xBC, 0x83, 0x08, 0x00, 0x36, 0x0E, 0x1E, 0x02}};

// Shared by simplifiedModels::add and faceRemovals::add: in both collections the member with id 1
// takes the object and answers the new entry.
dispPtrT addOne(IDispatch* collection, IDispatch* object) {
  return dispatchOf(callById(collection, 1, DISPATCH_METHOD, {_variant_t(object)}));
}

// The argument refers to the SAFEARRAY* slot, not to the array, so the called object can put a new
// array pointer in place.
_variant_t arrayByReference(SAFEARRAY** place) { return byReference(VT_ARRAY | VT_R8, place); }

}  // namespace

physicalPropertiesC::~physicalPropertiesC() {
  // Bound by reference so that the slot itself is cleared. The arrays handed out through these
  // slots belong to this object; a null slot is skipped.
  for (SAFEARRAY*& array : arrays) {
    if (array) (void)SafeArrayDestroy(array);
    array = nullptr;
  }
}

namespace materialTable {
void apply(IDispatch* table, IDispatch* document, const _bstr_t& name) {
  (void)callById(table, ids.apply, DISPATCH_METHOD, {_variant_t(document), _variant_t(name)});
}
}  // namespace materialTable

namespace document {
dispPtrT propertySets(IDispatch* doc) {
  // The object is asked for its property-sets interface before callers use member ids on it. The
  // pointer from getObject is a temporary that lives to the end of this statement, long enough for
  // the query.
  return asInterface(getObject(doc, ids.propertySets).get(), IID_PropertySets);
}
void putSectionView(IDispatch* doc, bool uncut) {
  (void)callById(doc, ids.sectionView, DISPATCH_PROPERTYPUT, {vbool(uncut)});
}
dispPtrT models(IDispatch* doc) { return getObject(doc, ids.models); }
dispPtrT simplifiedModels(IDispatch* doc) { return getObject(doc, ids.simplifiedModels); }
void operation1(IDispatch* doc) { (void)callById(doc, ids.operation1, DISPATCH_METHOD); }
int32_t setting24753(IDispatch* doc) {
  return static_cast<LONG>(callById(doc, ids.setting24753, DISPATCH_PROPERTYGET));
}
void putSetting24753(IDispatch* doc, int32_t value) {
  (void)callById(doc, ids.setting24753, DISPATCH_PROPERTYPUT, {_variant_t(static_cast<long>(value))});
}
dispPtrT partColour(IDispatch* doc) {
  // Starts null, so that a call that leaves the place alone gives an empty pointer. The returned
  // dispPtrT takes over the reference handed out.
  IDispatch* colour = nullptr;
  (void)callById(doc, ids.partColour, DISPATCH_METHOD,
                 {_variant_t(static_cast<long>(0)), byReference(VT_DISPATCH, &colour)});
  return dispPtrT(colour);
}
dispPtrT unitsOfMeasure(IDispatch* doc) { return getObject(doc, ids.unitsOfMeasure); }
void operation5032(IDispatch* doc) { (void)callById(doc, ids.operation5032, DISPATCH_METHOD); }
void setPhysicalProperties(IDispatch* doc, double volume, double area, double mass,
                           physicalPropertiesC& computed) {
  // The three doubles also go by address, but they are this function's own copies, so a change
  // made by the call does not reach the caller. The six arrays keep the order in which
  // computePhysicalProperties received them.
  SAFEARRAY** a = computed.arrays;
  // clang-format off
  (void)callById(doc, ids.setPhysicalProperties, DISPATCH_METHOD,
                 {byReference(VT_R8, &volume), byReference(VT_R8, &area), byReference(VT_R8, &mass),
                  arrayByReference(&a[0]), arrayByReference(&a[1]), arrayByReference(&a[2]),
                  arrayByReference(&a[3]), arrayByReference(&a[4]), arrayByReference(&a[5])});
  // clang-format on
}
}  // namespace document

namespace propertySets {
void save(IDispatch* sets) { (void)callById(sets, ids.save, DISPATCH_METHOD); }
}  // namespace propertySets

namespace model {
dispPtrT body(IDispatch* model) { return getObject(model, ids.body); }
void computePhysicalProperties(IDispatch* model, physicalPropertiesC& computed) {
  // These locals only give the call its places: density and accuracy go in as 0.0 and, like status
  // and reached, are dropped afterwards. The caller gets the volume, area, unread and arrays of
  // computed.
  long status = 0;
  double density = 0.0, accuracy = 0.0, reached = 0.0;
  SAFEARRAY** a = computed.arrays;
  // clang-format off
  (void)callById(model, ids.computePhysicalProperties, DISPATCH_METHOD,
                 {byReference(VT_I4, &status), byReference(VT_R8, &density), byReference(VT_R8, &accuracy),
                  byReference(VT_R8, &computed.volume), byReference(VT_R8, &computed.area),
                  byReference(VT_R8, &computed.unread),
                  arrayByReference(&a[0]), arrayByReference(&a[1]), arrayByReference(&a[2]),
                  arrayByReference(&a[3]), arrayByReference(&a[4]), arrayByReference(&a[5]),
                  byReference(VT_R8, &reached)});
  // clang-format on
}
}  // namespace model

namespace body {
double volume(IDispatch* body) {
  return static_cast<double>(callById(body, ids.volume, DISPATCH_PROPERTYGET));
}
}  // namespace body

namespace simplifiedModels {
dispPtrT add(IDispatch* simplifiedModels, IDispatch* model) { return addOne(simplifiedModels, model); }
}  // namespace simplifiedModels

namespace simplifiedModel {
dispPtrT faceRemovals(IDispatch* simplifiedModel) { return getObject(simplifiedModel, ids.faceRemovals); }
}  // namespace simplifiedModel

namespace faceRemovals {
dispPtrT add(IDispatch* faceRemovals, IDispatch* face) { return addOne(faceRemovals, face); }
}  // namespace faceRemovals

namespace faceRemoval {
int32_t status(IDispatch* removal) {
  return static_cast<LONG>(callById(removal, ids.status, DISPATCH_PROPERTYGET));
}
void operation10(IDispatch* removal) { (void)callById(removal, ids.operation10, DISPATCH_METHOD); }
}  // namespace faceRemoval

namespace partColour {
// The channels go through vsingle as single-precision values, not as the doubles used for volume,
// area and mass.
void put(IDispatch* colour, float red, float green, float blue) {
  (void)callById(colour, ids.put, DISPATCH_METHOD, {vsingle(red), vsingle(green), vsingle(blue)});
}
}  // namespace partColour

namespace referenceGeometry {
int32_t count(IDispatch* items) {
  return static_cast<LONG>(callById(items, ids.count, DISPATCH_PROPERTYGET));
}
dispPtrT item(IDispatch* items, int32_t index) {
  // The cast picks the long constructor of _variant_t, which makes a VT_I4 argument.
  return dispatchOf(callById(items, ids.item, DISPATCH_METHOD, {_variant_t(static_cast<long>(index))}));
}
}  // namespace referenceGeometry

namespace refPlane {
void putVisible(IDispatch* plane, bool visible) {
  (void)callById(plane, ids.visible, DISPATCH_PROPERTYPUT, {vbool(visible)});
}
}  // namespace refPlane

namespace coordinateSystem {
void putVisible(IDispatch* system, bool visible) {
  (void)callById(system, ids.visible, DISPATCH_PROPERTYPUT, {vbool(visible)});
}
}  // namespace coordinateSystem

}  // namespace secomtools
