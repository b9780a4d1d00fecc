// The Solid Edge document classes: a document's names, closing and saving, the collections and
// objects it holds (property sets, models, reference geometry, profiles, face styles, variables,
// family members, windows), the part and assembly documents' own members and the part's colour
// (a document's units: seUnits.h). Each class's members with the dispatch ids Solid Edge gives
// them, as one table beside them. A failing call raises _com_error, a null object
// _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

// What a model's physical-properties computation fills (seModels.h).
class physicalPropertiesC;

namespace document {
inline constexpr struct {
  DISPID operation1 = 1;
  DISPID close = 6;
  DISPID name = 9;
  DISPID fullName = 18;
  DISPID operation34 = 34;
  DISPID saveAs = 35;
  DISPID saveCopy = 36;
  DISPID windows = 48;
  DISPID propertySets = 52;
  DISPID unitsOfMeasure = 68;
  DISPID setting74 = 74;
  DISPID setPhysicalProperties = 5017;
  DISPID operation5032 = 5032;
  DISPID variables = 8193;
  DISPID assemblyFamilyMembers = 24596;
  DISPID isAssemblyFamily = 24597;
  DISPID profileSets = 24676;
  DISPID refPlanes = 24677;
  DISPID models = 24681;
  DISPID holeDataCollection = 24682;
  DISPID sketches = 24684;
  DISPID partFamilyMembers = 24687;
  DISPID coordinateSystems = 24688;
  DISPID simplifiedModels = 24703;
  DISPID parentFaceStyle = 24708;
  DISPID partColour = 24708;
  DISPID faceStyles = 24711;
  DISPID sectionView = 24724;
  DISPID setting24753 = 24753;
} ids{};
_bstr_t fullName(IDispatch* doc);
_bstr_t name(IDispatch* doc);
void close(IDispatch* doc);                        // three optionals left out
void saveAs(IDispatch* doc, const _bstr_t& path);  // eight optionals left out
void saveCopy(IDispatch* doc, const _bstr_t& path);
// A 16-bit 0 and two optionals left out.
void closeWithoutSaving(IDispatch* doc);
// Through the interface of the document's kind.
dispPtrT coordinateSystems(IDispatch* doc);
dispPtrT refPlanes(IDispatch* doc);
// Close (6, three optionals left out) through that interface.
void closeOfKind(IDispatch* doc);
dispPtrT partFamilyMembers(IDispatch* doc);
dispPtrT assemblyFamilyMembers(IDispatch* doc);
bool isAssemblyFamily(IDispatch* doc);
bool setting74(IDispatch* doc);
void operation34(IDispatch* doc);
dispPtrT windows(IDispatch* doc);
// The document through the interface its "Type" selects: 1 the part document's, 4 the sheet-metal
// document's, 9 {F779EDBF-EC73-4D27-9CA9-F96F58267AD1}, any other {5854E4B9-DA16-415B-AED5-F6BA2EC08C9B}.
dispPtrT ofKind(IDispatch* doc);
// The document through the assembly interface of the kind: 3 the assembly document's, 6
// {98CCDF9C-213B-11D4-B64C-00C04F79B2BF}, any other {213A04B0-815B-4ADE-97D6-859BDA683413}.
dispPtrT assemblyOfKind(IDispatch* doc, int32_t kind);
dispPtrT faceStyles(IDispatch* doc);
// The style new face styles derive from: 24708 with the integer 1; a document that answers none
// raises E_POINTER.
dispPtrT parentFaceStyle(IDispatch* doc);
// Through the property sets' interface {AED8FE5F-3129-11D1-BC83-0800360E1E02}; an object without
// it raises E_POINTER.
dispPtrT propertySets(IDispatch* doc);
void putSectionView(IDispatch* doc, bool uncut);
dispPtrT models(IDispatch* doc);
dispPtrT simplifiedModels(IDispatch* doc);
void operation1(IDispatch* doc);
int32_t setting24753(IDispatch* doc);
void putSetting24753(IDispatch* doc, int32_t value);
// The part's colour object: 24708 with the integer 0 and the object's out-argument.
dispPtrT partColour(IDispatch* doc);
dispPtrT unitsOfMeasure(IDispatch* doc);
void operation5032(IDispatch* doc);
// Volume, area and mass, then the six arrays, all by reference.
void setPhysicalProperties(IDispatch* doc, double volume, double area, double mass,
                           physicalPropertiesC& computed);
dispPtrT variables(IDispatch* doc);
dispPtrT holeDataCollection(IDispatch* doc);
dispPtrT profileSets(IDispatch* doc);
dispPtrT sketches(IDispatch* doc);
}  // namespace document

namespace partDocument {
// The part document's interfaces: {23C52E80-4698-11CE-B307-0800363A1E02}, and
// {5854E4B9-DA16-415B-AED5-F6BA2EC08C9B} of the later part kinds.
inline constexpr IID iid{0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
inline constexpr IID laterIid{0x5854E4B9, 0xDA16, 0x415B, {0xAE, 0xD5, 0xF6, 0xBA, 0x2E, 0xC0, 0x8C, 0x9B}};
inline constexpr struct { DISPID featureLibrary = 24691; } ids{};
bool featureLibrary(IDispatch* part);
}  // namespace partDocument

namespace window {
inline constexpr struct { DISPID caption = 16389; } ids{};
_bstr_t caption(IDispatch* window);
}  // namespace window

namespace partColour {
inline constexpr struct { DISPID put = 1610678331; } ids{};
// Red, green and blue as single-precision floats.
void put(IDispatch* colour, float red, float green, float blue);
}  // namespace partColour

namespace assemblyDocument {
// The assembly document's interface, {00C6BF00-483B-11CE-951A-08003601BE52}.
inline constexpr IID iid{0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
inline constexpr struct {
  DISPID occurrences = 16390;
  DISPID refPlanes = 24578;
  DISPID operation24613 = 24613;
  DISPID operation24614 = 24614;
} ids{};
dispPtrT occurrences(IDispatch* doc);
dispPtrT refPlanes(IDispatch* doc);
void operation24613(IDispatch* doc);
void operation24614(IDispatch* doc);
// Close (6, three optionals left out) through the interface the document's "Type" selects: 3 the
// document itself, 6 {98CCDF9C-213B-11D4-B64C-00C04F79B2BF}, any other
// {213A04B0-815B-4ADE-97D6-859BDA683413}.
void closeOfKind(IDispatch* doc);
}  // namespace assemblyDocument

}  // namespace secomtools
