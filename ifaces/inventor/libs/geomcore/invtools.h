// The Inventor tools the builders, the hole and property code and the native check-in share: names
// and texts, the first view of a document, body counts, named work axes, long texts in property
// sets, the creation options' properties; matrices between the neutral model and Inventor,
// transient points and sketch entities, and the evaluation of faces and edges.
//
// The Inventor objects are the caller's (borrowed); references a tool takes are released before it
// returns. A failing Inventor call raises its _com_error to the caller, a null object where one is
// needed _com_error(E_POINTER); a tool catches nothing unless it says so. Lengths are Inventor's
// (centimetres); nothing is converted.
#pragma once

#include <cstdint>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "inventor/invcomtools.h"

// ---- names and texts ----

// A copy in which every character that is not an ASCII letter or digit is "_" (as many units).
mzComStringC makeValidInvName(const mzComStringC& text);
// The text translated in the link's context (its module name, "invlink2012"); the text itself
// without a translation.
mzComStringC translateModuleText(const char* text);
// "RGB(r,g,b)", each value the string service's text of format '.' and precision 14.
mzComStringC makeRgbText(double red, double green, double blue);

// ---- views and documents ----

// Makes the first view of the collection visible or not; an empty collection gets a new view,
// activated, first.
void showFirstView(IDispatch* views, bool visible);
// Turns the camera of the first view to the orientation and applies it; an empty collection gets
// a new view, visible and activated, first.
void setFirstViewOrientation(IDispatch* views, int32_t orientation);
// The bodies of a part document, or of every part under an assembly (an occurrence counting each
// time it occurs; definitions of the virtual type skipped); 0 for any other document.
int32_t countSolidBodies(IDispatch* document);
// The work axis of the part document's definition whose name is exactly name; empty when none is.
invcomtools::dispPtrT findWorkAxisByName(IDispatch* partDocument, const mzComStringC& name);

// ---- properties ----

// Writes the text into the set as text properties of at most 100 characters named name_0,
// name_1, ... (an existing one of a name is replaced), then deletes name_k, name_k+1, ... left
// from an earlier, longer text. An empty text writes and deletes nothing.
void setLongTextProperty(IDispatch* propertySet, const mzComStringC& name, const mzComStringC& text);
// Writes the attributes of the creation options' attribute map into the property sets their keys
// name, and the identification text as "QUIL_IDENT" into the user-defined set; a set the document
// lacks or a property Inventor refuses is logged and skipped. Unlike the other tools it takes over
// the caller's reference of propSets and releases it on return.
void addInvProperties(const mDocumentCreationOptionsC& opts, const mzComStringC& ident, IDispatch* propSets);

// ---- geometry ----

// The neutral matrix of an Inventor matrix, read through its coordinate system: rows 0 to 2 the
// axes, elements 12 to 14 the origin, 3, 7 and 11 zero and 15 one.
void invMatrixToMeta(matrixC4x4<double>& out, IDispatch* matrix);
// A new Inventor matrix whose coordinate system is the neutral matrix's (origin from elements 12
// to 14, axes from rows 0 to 2; the other elements are not read).
void metaMatrixToInv(invcomtools::dispPtrT& out, const matrixC4x4<double>& matrix,
                     IDispatch* transientGeometry);
// A transient point at the coordinates.
void createInvPoint(invcomtools::dispPtrT& out, const double point[3], IDispatch* transientGeometry);
// The 2D point of the sketch at the model point.
void modelToSketchPoint(invcomtools::dispPtrT& out, IDispatch* sketch, const double point[3],
                        IDispatch* transientGeometry);
// A sketch point at each 2D point, then a sketch line between them.
void addSketchLineByPoints(IDispatch* sketch, IDispatch* first, IDispatch* second);
// A point of the face and its normal there: the first of ten parameter pairs along the diagonal of
// the face's parameter range that lies on the face, or the tenth.
void sampleFacePointAndNormal(IDispatch* face, double point[3], double normal[3]);
// 1 when the point's parameters lie on the face and the face's point there is closer than 1e-6 to
// it, else 0.
int32_t isPointOnFace(const double point[3], IDispatch* face);
// The distance from the point to the edge's point at the parameter the edge finds for it (with the
// middle of its extents as the guess).
double distancePointToEdge(IDispatch* edge, const double point[3]);

// ---- calls answering objects by reference ----

// The three coordinates of an Inventor point or vector; E_POINTER for a null object.
void readInvCoordinates(IDispatch* object, double out[3]);
// Calls the method with count (3 or 4) empty places for objects by reference; out[k] takes what
// the method left in place k (empty when it left none), also when the call fails.
void callWithOutObjects(IDispatch* object, DISPID id, invcomtools::dispPtrT* out, int count);

// ---- hole features ----

// The members the hole builder and the sketch-environment exit call.
namespace invcomtools::holing {
namespace application {
inline constexpr DISPID measureTools = 90009;
inline constexpr DISPID activeEnvironment = 90012;
inline constexpr DISPID activeEditObject = 90278;
}  // namespace application
namespace environment {
inline constexpr DISPID internalName = 90281;
}  // namespace environment
namespace objectCollection {
inline constexpr DISPID add = 90061;
}  // namespace objectCollection
namespace definition {
inline constexpr DISPID sketches = 90104;
inline constexpr DISPID findUsingRay = 90107;
}  // namespace definition
namespace sketches {
inline constexpr DISPID add = 90130;
}  // namespace sketches
namespace sketch {
inline constexpr DISPID exitEdit = 90142;
}  // namespace sketch
namespace measureTools {
inline constexpr DISPID getMinimumDistance = 90190;
// The two kind arguments of the distance query.
inline constexpr int32_t firstKind = 24833;
inline constexpr int32_t secondKind = 24835;
}  // namespace measureTools
namespace features {
inline constexpr DISPID holeFeatures = 90200;
}  // namespace features
namespace holeFeatures {
// (centres, diameter, depth, direction, [own two values,] flat bottom, tip angle?).
inline constexpr DISPID addSimple = 90201;
inline constexpr DISPID addCountersunk = 90202;
inline constexpr DISPID addCounterbored = 90203;
// The extent direction of every hole.
inline constexpr int32_t direction = 20993;
}  // namespace holeFeatures
namespace occurrence {
inline constexpr DISPID transformation = 90706;
inline constexpr DISPID definition = 90707;
}  // namespace occurrence
namespace proxy {
inline constexpr DISPID nativeObject = 90710;
inline constexpr DISPID containingOccurrence = 90711;
}  // namespace proxy
namespace face {
inline constexpr DISPID surfaceType = 0x4002937;
inline constexpr int32_t planarSurface = 5890;
}  // namespace face
namespace feature {
inline constexpr DISPID name = 90164;
}  // namespace feature
// Object types answered by "Type".
inline constexpr int32_t faceType = 67119408;
inline constexpr int32_t faceProxyType = 67119520;
inline constexpr int32_t planarSketchType = 83924736;
// The internal name of the part sketch environment.
inline constexpr const char* partSketchEnvironment = "PMxPartSketchEnvironment";
}  // namespace invcomtools::holing

// The property "Type" of an automation object read by name, as a 32-bit integer; 0, which no
// object type is, when the read fails (QuilCadSystem's getDispatchType).
using ::getDispatchType;

// The Inventor hole feature of a drilling (a simple, counterbored or countersunk hole, with a tip
// angle or a flat bottom, a thread's tap information in place of its diameter), on the planar face
// the ray from its start point along its direction meets first, in the part document or the part
// of the assembly's occurrence that face belongs to; result holds it. Empty when Inventor cannot
// make this hole: a conical drilling or one with counterbore and countersink, or no face at the
// start point, also set message (translated) and log why; a hit that is no face, not planar or
// facing along the direction, sets nothing; a hole Inventor does not give places a work plane at
// the drilling history's sketch plane instead. threadOptions are the part's creation options,
// unitFactor goes to the tap lookup. Raises what Inventor raises.
invcomtools::dispPtrT invCreateHoleFeature(invcomtools::dispPtrT& result, IDispatch* application,
                                           IDispatch* document, const m3dFeatDrillingC& drilling,
                                           const mDocumentCreationOptionsC& threadOptions, double unitFactor,
                                           mzComStringC& message);
// Ends the edit of the sketch in edit while the part sketch environment is active; a failing exit
// is ignored. Nothing in any other environment.
void leavePartSketchEnvironment(IDispatch* application);
