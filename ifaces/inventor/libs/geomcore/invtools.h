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

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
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
