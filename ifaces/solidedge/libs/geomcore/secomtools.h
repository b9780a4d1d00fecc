// Helpers of the Solid Edge link over the class facades: document kinds and look-ups by name, the
// attribute accessors of neutral descriptions, property-set attributes, occurrence walks,
// coordinate systems, reference planes and face features at placements, thread writes and arrays
// of doubles by reference. (The link's base, its exception, traces and late-bound call object:
// seLink.h.)
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "QuilCadWin/comInitializer.h"
#include "QuilCadWin/dispatchInvoker.h"
#include "QuilCadWin/safeArrayConvert.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/metaObject.h"
#include "solidedge/seLateBound.h"
#include "solidedge/seLink.h"
#include "win32/comutil.h"
#include "win32/oleauto.h"

// The own operation of a planar face, beside IDispatch's: a new array of three doubles in each place
// (what a place held is destroyed), the root point and the unit normal.
struct IFacePlaneData : IDispatch {
  virtual HRESULT GetPlaneData(SAFEARRAY** rootPoint, SAFEARRAY** normal) = 0;
};

class seAppSavedFlagC;

namespace selink {

// Document kinds as a document's "Type" reports them.
bool isPartDocType(int32_t kind);
bool isAssemblyDocType(int32_t kind);
// The "Type" of the document read by name (an empty reference reads 0) is a part kind; the
// reference is released on return.
bool isPartDocument(dispPtrT document);

// Attributes of neutral descriptions: the child element of that name under the view's node, read
// as its kind. A missing element is appended empty (as every typed getter does), so reading can
// add an element; a missing, empty or mistyped one answers the empty text or 0 and found false.
mzComStringC getThreadStdName(const metaObjectVirtualDataBaseC& annotation, bool& found);  // THSTDNAME
mzComStringC getThreadDesc(const metaObjectVirtualDataBaseC& threadSpec, bool& found);     // THDESC
// The unit factor of a thread annotation's values (or of a document's preferences).
double getDesignUnitBase(const metaObjectVirtualDataBaseC& view, bool& found);  // DESIGNUNITBASE
int32_t getConic(const metaObjectVirtualDataBaseC& drilling, bool& found);      // CONIC
double getSinkAngle(const metaObjectVirtualDataBaseC& drilling, bool& found);   // SINKANGLE
double getConeAngle(const metaObjectVirtualDataBaseC& drilling, bool& found);   // CONEANGLE
// The view layout number of a 2D drawing.
int32_t getViewNumber(const metaObjectVirtualDataBaseC& drawing, bool& found);  // ANSICHTNO

// ---- Documents and property sets ----

// While it lives, the application's setting 44 is off; the value it had is put back at the end.
// A failing read or write is swallowed; after a failing read nothing is put back.
class seAppFlagGuardC {
 public:
  explicit seAppFlagGuardC(dispPtrT application);
  // Instead the application's boolean property 18 holds value while the guard lives, as a
  // seAppSavedFlagC does (a failing read or write raises _com_error; an empty application is
  // neither read nor written).
  seAppFlagGuardC(bool value, dispPtrT application);
  // The same for a member document (level above 1); at level 1 or less nothing is read or written.
  seAppFlagGuardC(bool value, dispPtrT application, int32_t level);
  ~seAppFlagGuardC();
  seAppFlagGuardC(const seAppFlagGuardC&) = delete;
  seAppFlagGuardC& operator=(const seAppFlagGuardC&) = delete;

 private:
  dispPtrT application_;
  VARIANT_BOOL saved_ = VARIANT_FALSE;
  bool read_ = false;
  std::unique_ptr<::seAppSavedFlagC> savedFlag_;
};

// The open document, last to first, whose full name or name (of a part or an assembly document)
// is the name exactly; empty when none is.
dispPtrT GetDocumentByName(IDispatch* application, const mzComStringC& documentName);
// The open document of that name (activated when activate is set), else what opening the name
// answers (not activated, may be empty).
dispPtrT OpenDocCond(IDispatch* application, const mzComStringC& documentName, bool activate);
// Whether an open document has the normalised full name exactly, or an open assembly shows a
// document of that file in an occurrence at any depth; document gets the one found.
bool docIsLoaded(IDispatch* application, const mzComStringC& documentName, dispPtrT& document);
// 1 when an occurrence of the assembly, or of a sub-assembly it shows, has the file name exactly
// (document gets the document it shows), else 0; a failing call ends the search with 0.
int32_t findLoadedOccurrenceDocument(IDispatch* assembly, const mzComStringC& documentName,
                                     dispPtrT& document);
// A part document that is a feature library; false for other documents and when reading fails.
bool isFeatureLibrary(dispPtrT document);
// "Assembly" or "DMAssembly", exactly.
bool isAssemblyTypeName(const mzComStringC& typeName);
// Millimetres (factor 25.4) as length unit 0, any other factor as 17; written only when it differs.
void setDocumentLengthUnit(IDispatch* document, double unitFactor);
// Saves a copy of the document in the format of the key (any case): "Parasolid_ascii_" .x_t,
// "Parasolid_bin_" .x_b, "jt_" .jt, beside file and named after it; a file already at the target is
// replaced. False for another key (nothing is touched) and when the copy fails.
bool saveAsWantedFormat(const mzComStringC& formatKey, IDispatch* document, const mzComPathC& file);

// Writes the value under key into the property set of that name: with overwrite a property of
// the key is changed when its text differs (a boolean stays a boolean), else a property is added.
// 0 when a value was written, 1 when nothing was (no such set, an equal value, a failing call).
unsigned char SetPropAttr(IDispatch* propertySets, const mzComStringC& setName, const mzComStringC& key,
                          const mzComStringC& value, int overwrite);
// The text of the last property of the set with the key; false when there is none.
bool getPropAttr(IDispatch* propertySets, const mzComStringC& setName, const mzComStringC& key,
                 mzComStringC& value);
// Every named attribute of the map, under its pair's key as set name, through SetPropAttr with
// overwrite; 0 when one was written, else 1.
unsigned char writeAttrMapToPropertySets(mDocumentCreationOptionAttrMapC attrMap, IDispatch* propertySets);
inline unsigned char applyAttrMapToPropertySets(mDocumentCreationOptionAttrMapC attrMap,
                                                IDispatch* propertySets) {
  return writeAttrMapToPropertySets(std::move(attrMap), propertySets);
}

// ---- Occurrences, geometry and threads ----

// The document that holds the occurrence: a sub-assembly occurrence parent's document, or the
// parent of an occurrence collection. Another parent throws errorC.
dispPtrT getOccurrenceParentDocument(IDispatch* occurrence);
// Appends every occurrence below the assembly (or a sub-assembly occurrence), each sub-assembly's
// own before the next; an empty assembly appends nothing.
void getAllChildsOfAsm(IDispatch* assembly, std::vector<dispPtrT>& list);
// Whether the document is shown by two occurrences below the assembly: the occurrences showing it
// are appended to instances, up to the second. Iterations is not used.
bool isDocumentRepeatedInAsm(IDispatch* document, IDispatch* assembly, int iterations,
                             std::vector<dispPtrT>& instances);
// Whether the document of a selected occurrence is repeated in the assembly; an item that is no
// occurrence is logged and passed over.
bool instancesRepeated(IDispatch* selection, std::vector<dispPtrT>& instances, IDispatch* assembly);
// Whether a selected occurrence's document is shown by two occurrences of its collection.
bool isSelectionRepeatedAmongSiblings(IDispatch* selection);
// A reference becomes the object it refers to (it stays when that cannot be read); answers 1.
int32_t resolveReferenceInPlace(dispPtrT& object);
// The object a reference refers to (empty when it cannot be read), another object itself.
dispPtrT resolveReference(const dispPtrT& object);

// A coordinate system of the document at the placement (16 doubles by reference).
dispPtrT createCoordinateSystemFromMatrix(IDispatch* document, const matrixC4x4<double>& placement);
// The same by name, the placement as an array of 16 VARIANT doubles.
dispPtrT addCoordinateSystemByMatrix(IDispatch* document, const matrixC4x4<double>& placement);
// A reference plane normal to the Z axis of a new coordinate system at the placement (by id);
// system gets the coordinate system.
dispPtrT createRefPlaneFromMatrix(IDispatch* document, const matrixC4x4<double>& placement, dispPtrT& system);
// The same by name, the active document updated before and after the plane is made.
dispPtrT createRefPlaneNormalToAxis(IDispatch* document, const matrixC4x4<double>& placement,
                                    dispPtrT& system);
// A face feature on the target from the faces not parallel to the placement's Z axis, each moved by
// |distance| (side 5 for a positive distance, else 4), on a plane at the placement.
dispPtrT createFeatureFromFaces(IDispatch* partDocument, IDispatch* target,
                                const matrixC4x4<double>& placement, IDispatch* faceCollection,
                                double distance);
// Parallel normals (cross product below 1e-8) and point 1 within 1e-6 of plane 2; the normals
// are taken as given.
bool arePlanesCoincident(const double (&normal1)[3], const double (&point1)[3], const double (&normal2)[3],
                         const double (&point2)[3]);
// The point (x, y, 0) of the placement's plane in the profile's coordinates; an empty profile
// leaves the point.
void convertToProfileCoordinates(IDispatch* profile, const matrixC4x4<double>& placement, double (&point)[2]);
// The direction (x, y, 0) of the placement's plane in the profile's coordinates.
void convertDirectionToProfileCoordinates(IDispatch* profile, const matrixC4x4<double>& placement,
                                          double (&direction)[2]);

// One write of a thread into hole data: the member's id and name, and its value of its kind.
struct threadWriteS {
  enum class kindE { integer, number, text };
  DISPID id;
  const char16_t* name;
  kindE kind;
  double number;
  int32_t integer;
  _bstr_t text;
};
// The writes of the thread's units, setting, diameters, lengths and description, in their order.
std::vector<threadWriteS> threadWrites(const m3dAnnotationThreadC& thread);
// Writes the thread's units, setting, diameters, lengths and description into the hole data.
void fillHoleDataFromThread(const m3dAnnotationThreadC& thread, IDispatch* holeData);
// The distance from the feature diameter's start point to its end point.
double threadFeatureLength(const m3dAnnotationThreadSpecificationC& threadData);
// Whether a drilling is built: not conic, no end countersink or counterbore, and a countersink that
// meets the counterbore's rim.
bool isBuildableDrilling(const m3dFeatDrillingC& drilling);

// ---- Variables and family tables of the check-in ----

// The same object: the same pointer, or the same identity (IUnknown).
bool isSameObject(IDispatch* a, IDispatch* b);
// Whether a document's attribute block ("PARTATTR" or "ASMATTR") keeps it out of the bill of
// materials, read as the attribute accessors above read.
int32_t getExclFromBom(const metaObjectVirtualDataBaseC& attributes, bool& found);  // EXCLFROMBOM

}  // namespace selink
