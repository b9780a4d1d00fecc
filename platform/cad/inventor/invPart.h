// The part objects of the Inventor stand-in: a part document's component definition with its work
// planes, axes and points, sketches and profiles, extrusion and revolution features, the faces
// and edges those features build (on the core's geometry kit) with their evaluators, the part's
// body and ray query, and the measure tools. The members are listed in MEMBERS.md.
#pragma once

#include <string>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoObject.h"

namespace invstandin {

// The members a part document has besides those of every document (the component definition).
std::vector<cadauto::autoMemberS> partDocumentMembers();
// The fields of a part document's saved form, after its property sets.
std::vector<cadauto::autoFieldS> partDocumentFields();
// Adds a new part document's children (the three origin planes among them).
void addPartChildren(cadauto::autoObjectC& document);
// Empties the collections an opened file fills again.
void clearPartChildren(cadauto::autoObjectC& document);
// The thread fixture: the (sheet, designation, class) rows the thread features answer thread
// information for; reset empties it.
void addThreadRow(const std::string& sheet, const std::string& designation, const std::string& threadClass);
// Resets the thread fixture and the refused compute types.
void clearThreadRows();
// A pattern asked with this compute type answers none (no pattern).
void refuseComputeType(long type);
// The application's transient B-rep (bodies read from stub files) and active environment.
const cadauto::autoClassS& transientBRepClass();
const cadauto::autoClassS& environmentClass();
// Attaches a face to the built feature of that journal name among the documents, after its own:
// kind (0 plane, 1 cylinder, 2 cone), frame (rows X, Y, Z, origin: 12), radius, half angle, low
// (2), high (2). Attached faces are not saved. False for another count or no such feature.
bool attachFace(cadauto::autoObjectC& documents, const std::string& feature,
                const std::vector<double>& numbers);
// The hole adds of that member name ("AddCBoreByDistanceExtent", ...) answer none and make no
// hole; reset (clearThreadRows) takes them back.
void refuseHoleAdd(const std::u16string& member);
// Inventor's object types of a face, a face proxy and a planar sketch, which their Type answers.
inline constexpr long faceObjectType = 67119408;
inline constexpr long faceProxyObjectType = 67119520;
inline constexpr long planarSketchObjectType = 83924736;
// Type (90020, get): the object type.
cadauto::autoMemberS objectTypeMember(long type);
// The application's ActiveEditObject (90278): what the active document edits (ActiveEditObject of
// a part), the null object without one.
cadauto::autoMemberS applicationEditObjectMember();
// The application's measure tools.
const cadauto::autoClassS& measureToolsClass();
// The saved field BODIES of an opened part: BODIES(0) leaves the part without a body (a part of
// sketches only), BODIES(1) or none keeps its one body; false with a message for another value.
bool applySavedBodies(cadauto::autoObjectC& document, std::string& error);
// The part document's bodies made those a stub file names (BREP( BODY("name") ... ), each of the
// transient B-rep's kind, as a translator add-in reads them); false with a message for another
// file.
bool translateBodies(cadauto::autoObjectC& document, const std::string& path, std::string& error);

}  // namespace invstandin
