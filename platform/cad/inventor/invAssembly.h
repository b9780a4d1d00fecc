// The assembly and family objects of the Inventor stand-in: an assembly document's component
// definition with its occurrences (each member file read once per path), their geometry proxies,
// the ray query over their faces and the assembly constraints with their offsets, angles and
// limits (invAssembly.cpp); the parameters of both kinds of component definition, iPart and
// iAssembly factories with their tables and members, and derived-assembly components
// (invFamily.cpp). The members are listed in MEMBERS.md, "Assemblies" and "Parameters and family
// tables".
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/automation/autoClass.h"
#include "cad/automation/autoGeometry.h"
#include "cad/automation/autoObject.h"

namespace invstandin {

// ---- from the documents (invStandin.cpp) ----

cadauto::autoObjectC* standinApplication();
// The document class of a saved file (its element), or null.
const cadauto::autoClassS* savedDocumentClass(const std::string& path);
// Fills a new document from its saved file, an assembly's member files included; false with a
// message.
bool readSavedDocument(cadauto::autoObjectC& document, const std::string& path, std::string& error);
// Opens a saved file as a document of the application, as Documents.Open does (one open under
// that name already is answered again); null with a message.
cadauto::autoObjectC* openSavedDocument(const std::string& path, std::string& error);
// A new transient matrix of the 16 cells (row by row: columns 1 to 3 the axes, 4 the origin),
// held by the transient geometry; and the cells of a transient matrix (false for another object).
cadauto::autoObjectC* newMatrix(const std::vector<double>& cells);
bool matrixCells(cadauto::autoObjectC& matrix, std::vector<double>& cells);

// ---- from the parts (invPart.cpp) ----

// The faces of the part document a ray meets within the radius, nearest first: the distance
// along the unit direction and the face.
std::vector<std::pair<double, cadauto::autoObjectC*>> partRayHits(cadauto::autoObjectC& part,
                                                                  const cadauto::vec3T& origin,
                                                                  const cadauto::vec3T& direction,
                                                                  double radius);
// FindUsingRay(point, unit vector, radius, found out, hit points out, flag) of a component
// definition whose faces hits finds.
using rayHitsT = std::function<std::vector<std::pair<double, cadauto::autoObjectC*>>(
    cadauto::autoObjectC& definition, const cadauto::vec3T& origin, const cadauto::vec3T& direction,
    double radius)>;
cadauto::autoMemberS findUsingRayMember(rayHitsT hits);
// The iMate definitions, mass properties and BOM structure both kinds of definition answer, their
// children and their saved fields.
std::vector<cadauto::autoMemberS> definitionSettingMembers();
void addDefinitionSettingChildren(cadauto::autoObjectC& document);
std::vector<cadauto::autoFieldS> definitionSettingFields();

// ---- assemblies (invAssembly.cpp) ----

// The version the stand-in plays: 2012 (the default), 2011, 2010 or 2009; the older forms are
// those of 2009 and 2010.
long playedVersion();
bool setPlayedVersion(long version);
bool playsOlderForm();
// An assembly document's members (the component definition), children and saved fields.
std::vector<cadauto::autoMemberS> assemblyDocumentMembers();
void addAssemblyChildren(cadauto::autoObjectC& document);
void clearAssemblyChildren(cadauto::autoObjectC& document);
std::vector<cadauto::autoFieldS> assemblyDocumentFields();
// After a saved assembly was read: its occurrences take their member documents (each file read
// once). False with a message.
bool readAssemblyMembers(cadauto::autoObjectC& document, const std::string& path, std::string& error);
// The member document of a saved part or assembly (read once per path); null with a message.
cadauto::autoObjectC* memberDocumentOf(const std::string& file, std::string& error);
// A face proxy of an occurrence of the assembly document.
bool isFaceProxyOf(cadauto::autoObjectC& document, cadauto::autoObjectC* object);
// Back to no scripted motion and member documents numbered from 1 (when none is held).
void resetAssemblies();
// A placement rule: after the call-th constraint (from 1) of the kind ("mate", "flush",
// "angle") the occurrence-th occurrence (from 1) of its assembly gets the transformation (16
// cells as newMatrix takes them). False for another kind or count.
bool addMotion(const std::string& kind, long call, long occurrence, const double* cells);
bool readMotion(IMetaTreeApi& store, metaTreePtrT element, std::string& error);
// Proxies of the class ("WorkPlaneProxy", "WorkAxisProxy", "WorkPointProxy") made from now on
// answer no interface of their own, only IDispatch; reset takes it back.
void makeProxiesBare(const std::string& className);
// The members every component definition has: Type, Document, Parent and Parameters.
std::vector<cadauto::autoMemberS> definitionMembers(long objectType);

// ---- parameters, family tables, derived assemblies (invFamily.cpp) ----

// A length or angle text with its unit ("15 mm", "5 grd", "0.5"; none: unit) in the database's
// units (centimetres, radians); false for a text that holds none.
bool parseMeasure(const std::string& text, const std::string& unit, double& value);
// The unit text of a document's length unit (11269 "mm", 11268 "cm", 11270 "m", 11272 "in").
std::string lengthUnitText(long lengthUnits);
// The value in the database's units shown in the unit ("mm", "deg", ...): the unit's number.
double inUnit(double value, const std::string& unit);
const cadauto::autoClassS& parameterClass();
// A parameter whose expression is the owner's bag property key (the constraints' offsets, angles
// and limits), of the unit; made once as the owner's child key.
cadauto::autoObjectC* ownedParameter(cadauto::autoObjectC& owner, const std::string& key,
                                     const std::string& unit);
// The parameters, factory and derived-assembly members, children and fields of a definition.
std::vector<cadauto::autoMemberS> familyMembers(bool assembly);
void addFamilyChildren(cadauto::autoObjectC& document, bool assembly);
void clearFamilyChildren(cadauto::autoObjectC& document);
std::vector<cadauto::autoFieldS> familyFields(bool assembly);

}  // namespace invstandin
