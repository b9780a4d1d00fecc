// The members of the Solid Edge document classes (seDocument.h).
#include "solidedge/seDocument.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "solidedge/seCallArguments.h"
#include "solidedge/seModels.h"

using namespace selink;

namespace {
// Turns typed functions into late-bound calls on Solid Edge documents and their windows and
// colours, sending ids from the header's tables and converting the answers. A dispatch id has a
// meaning only within one interface, so some members first read the document's type and switch to
// the matching interface: kindInterface for parts and sheet metal, assemblyOfKind for assemblies.
// The other members use the pointer exactly as passed, so the caller must supply one whose
// interface knows the id. Nothing is cached between calls.
constexpr IID IID_AssemblyDocument6{
    0x98CCDF9C, 0x213B, 0x11D4, {0xB6, 0x4C, 0x00, 0xC0, 0x4F, 0x79, 0xB2, 0xBF}};
constexpr IID IID_AssemblyDocument10{
    0x213A04B0, 0x815B, 0x4ADE, {0x97, 0xD6, 0x85, 0x9B, 0xDA, 0x68, 0x34, 0x13}};
dispPtrT property(IDispatch* object, DISPID id) {
  return dispatchOf(callById(object, id, DISPATCH_PROPERTYGET));
}

constexpr IID IID_PropertySets{0xAED8FE5F, 0x3129, 0x11D1, {0xBC, 0x83, 0x08, 0x00, 0x36, 0x0E, 0x1E, 0x02}};
constexpr IID IID_SheetMetalDocument{
    0xDD8522E0, 0x2375, 0x11D0, {0xAC, 0x05, 0x08, 0x00, 0x36, 0xFD, 0x18, 0x02}};
constexpr IID IID_PartDocument9{0xF779EDBF, 0xEC73, 0x4D27, {0x9C, 0xA9, 0xF9, 0x6F, 0x58, 0x26, 0x7A, 0xD1}};

// The document through the interface its kind selects.
dispPtrT kindInterface(IDispatch* document) {
  switch (getDispatchType(document)) {
    case 1:
      return asInterface(document, partDocument::iid);
    case 4:
      return asInterface(document, IID_SheetMetalDocument);
    case 9:
      return asInterface(document, IID_PartDocument9);
    // Types 3 and 6, which assemblyOfKind tells apart, have no case here and would be asked for
    // the later part interface, so assemblies should go through assemblyOfKind.
    default:
      return asInterface(document, partDocument::laterIid);
  }
}

}  // namespace

namespace secomtools {

namespace assemblyDocument {
dispPtrT occurrences(IDispatch* doc) { return property(doc, ids.occurrences); }
dispPtrT refPlanes(IDispatch* doc) { return property(doc, ids.refPlanes); }
void operation24613(IDispatch* doc) { (void)callById(doc, ids.operation24613, DISPATCH_METHOD); }
void operation24614(IDispatch* doc) { (void)callById(doc, ids.operation24614, DISPATCH_METHOD); }
// Kind 3 closes the document itself, not its assembly interface.
void closeOfKind(IDispatch* doc) {
  // One reading of the type decides both the branch and the interface: 3 closes doc directly, 6
  // goes through IID_AssemblyDocument6, and 7, say, through IID_AssemblyDocument10. The temporary
  // pointer from assemblyOfKind lives until close has returned.
  const int32_t kind = getDispatchType(doc);
  if (kind == 3)
    document::close(doc);
  else
    document::close(document::assemblyOfKind(doc, kind).get());
}
}  // namespace assemblyDocument

namespace document {
// The kind is taken from the caller and not compared with the document's own type.
dispPtrT assemblyOfKind(IDispatch* doc, int32_t kind) {
  return asInterface(doc, kind == 3   ? assemblyDocument::iid
                          : kind == 6 ? IID_AssemblyDocument6
                                      : IID_AssemblyDocument10);
}

dispPtrT faceStyles(IDispatch* doc) {
  return dispatchOf(callById(doc, ids.faceStyles, DISPATCH_PROPERTYGET));
}
dispPtrT parentFaceStyle(IDispatch* doc) {
  // parentFaceStyle and partColour share the number 24708 but send different arguments: one
  // integer 1 here, an integer 0 and an out-pointer there. Which member answers depends on the
  // interface behind doc.
  dispPtrT style = dispatchOf(callById(doc, ids.parentFaceStyle, DISPATCH_METHOD, {integer(1)}));
  if (!style) _com_issue_error(E_POINTER);
  return style;
}

dispPtrT variables(IDispatch* doc) { return getObject(doc, ids.variables); }

dispPtrT holeDataCollection(IDispatch* doc) { return getObject(doc, ids.holeDataCollection); }
dispPtrT profileSets(IDispatch* doc) { return getObject(doc, ids.profileSets); }

dispPtrT propertySets(IDispatch* doc) {
  // The collection is fetched first and then asked for its own interface; the temporary that holds
  // it lasts until asInterface has returned.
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
// The cast to long makes the argument a VT_I4.
void putSetting24753(IDispatch* doc, int32_t value) {
  (void)callById(doc, ids.setting24753, DISPATCH_PROPERTYPUT, {_variant_t(static_cast<long>(value))});
}
dispPtrT partColour(IDispatch* doc) {
  // Starts as null, so a call that succeeds without filling it gives an empty pointer. Unlike
  // parentFaceStyle, this function does not turn that into an error.
  IDispatch* colour = nullptr;
  (void)callById(doc, ids.partColour, DISPATCH_METHOD,
                 {_variant_t(static_cast<long>(0)), byReference(VT_DISPATCH, &colour)});
  return dispPtrT(colour);
}
dispPtrT unitsOfMeasure(IDispatch* doc) { return getObject(doc, ids.unitsOfMeasure); }
void operation5032(IDispatch* doc) { (void)callById(doc, ids.operation5032, DISPATCH_METHOD); }
void setPhysicalProperties(IDispatch* doc, double volume, double area, double mass,
                           physicalPropertiesC& computed) {
  // The six array slots of computed are lent by address, so an array the method puts in a slot
  // stays in computed after the call. Volume, area and mass are this function's own copies;
  // anything written to them is lost on return. The order of the nine arguments is fixed by
  // position.
  SAFEARRAY** a = computed.arrays;
  // clang-format off
  (void)callById(doc, ids.setPhysicalProperties, DISPATCH_METHOD,
                 {byReference(VT_R8, &volume), byReference(VT_R8, &area), byReference(VT_R8, &mass),
                  arrayByReference(&a[0]), arrayByReference(&a[1]), arrayByReference(&a[2]),
                  arrayByReference(&a[3]), arrayByReference(&a[4]), arrayByReference(&a[5])});
  // clang-format on
}

dispPtrT sketches(IDispatch* doc) { return getObject(doc, ids.sketches); }

_bstr_t fullName(IDispatch* doc) { return getText(doc, ids.fullName); }
_bstr_t name(IDispatch* doc) { return getText(doc, ids.name); }
// The three optionals are passed explicitly as missing; closeWithoutSaving fills the first of
// these places instead.
void close(IDispatch* doc) {
  (void)callById(doc, ids.close, DISPATCH_METHOD, {missing(), missing(), missing()});
}
// The path takes the first of nine positions, and the eight placeholders keep the argument count
// complete.
void saveAs(IDispatch* doc, const _bstr_t& path) {
  (void)callById(doc, ids.saveAs, DISPATCH_METHOD,
                 {_variant_t(path), missing(), missing(), missing(), missing(), missing(), missing(),
                  missing(), missing()});
}

// The id is sent to the interface chosen by type, not to doc as passed. For type 4 that means the
// sheet-metal interface is obtained first and 24688 is then read from it.
dispPtrT coordinateSystems(IDispatch* doc) {
  return getObject(kindInterface(doc).get(), ids.coordinateSystems);
}
// Not interchangeable with assemblyDocument::refPlanes, which reads id 24578 from the pointer as
// passed; this one reads 24677 from a part or sheet-metal interface.
dispPtrT refPlanes(IDispatch* doc) { return getObject(kindInterface(doc).get(), ids.refPlanes); }
void closeOfKind(IDispatch* doc) { close(kindInterface(doc).get()); }

dispPtrT ofKind(IDispatch* doc) { return kindInterface(doc); }

dispPtrT partFamilyMembers(IDispatch* doc) { return dispatchOf(getProperty(doc, ids.partFamilyMembers)); }
dispPtrT assemblyFamilyMembers(IDispatch* doc) {
  return dispatchOf(getProperty(doc, ids.assemblyFamilyMembers));
}
bool isAssemblyFamily(IDispatch* doc) { return static_cast<bool>(getProperty(doc, ids.isAssemblyFamily)); }
bool setting74(IDispatch* doc) { return static_cast<bool>(getProperty(doc, ids.setting74)); }
void operation34(IDispatch* doc) { (void)callById(doc, ids.operation34, DISPATCH_METHOD); }
dispPtrT windows(IDispatch* doc) { return dispatchOf(getProperty(doc, ids.windows)); }

void saveCopy(IDispatch* doc, const _bstr_t& path) {
  (void)callById(doc, ids.saveCopy, DISPATCH_METHOD, {_variant_t(path)});
}
// The literal 6 equals ids.close, so this is the same method as close with a 0 in place of the
// first omitted argument. The id is written out here, so a change to the table would not reach
// this call.
void closeWithoutSaving(IDispatch* doc) {
  (void)callById(doc, 6, DISPATCH_METHOD, {_variant_t(static_cast<short>(0)), missing(), missing()});
}
}  // namespace document

namespace partColour {
// The components go out in this order without scaling or clamping, so the caller must supply them
// in the range the colour object expects.
void put(IDispatch* colour, float red, float green, float blue) {
  (void)callById(colour, ids.put, DISPATCH_METHOD, {vsingle(red), vsingle(green), vsingle(blue)});
}
}  // namespace partColour

namespace partDocument {
// Reads from the pointer as passed, without the choice by type that kindInterface makes.
bool featureLibrary(IDispatch* part) {
  return static_cast<bool>(callById(part, ids.featureLibrary, DISPATCH_PROPERTYGET));
}
}  // namespace partDocument

namespace window {
_bstr_t caption(IDispatch* window) { return getText(window, ids.caption); }
}  // namespace window

}  // namespace secomtools
