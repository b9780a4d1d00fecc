// The parts of the SolidWorks stand-in that its source files share: the documents, features and
// helpers of swStandin.cpp, and the assembly components, bodies and faces, sketch transforms and
// sketch relations of swComponents.cpp. The members are listed in MEMBERS.md.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoControl.h"
#include "cad/automation/autoObject.h"
#include "win32/comutil.h"

namespace swstandin {

// ---- from the documents (swStandin.cpp) ----

// Document types.
enum : long { typePart = 1, typeAssembly = 2, typeDrawing = 3 };

const std::shared_ptr<cadauto::autoControlC>& control();
// The running application, or null.
cadauto::autoObjectC* application();
// The member of the interface's method, keyed by its row of the slot table.
cadauto::autoMemberS slotMember(const IID& iid, std::u16string_view method, std::vector<VARTYPE> arguments,
                                size_t required, cadauto::autoHandlerT handler);
// A text value's code units; none for another value.
std::u16string text(const VARIANT& value);
// An array of doubles, and one of the objects (their IDispatch).
_variant_t doubleArray(const std::vector<double>& values);
_variant_t objectArray(const std::vector<cadauto::autoObjectC*>& objects);
// The items of a collection, none of none.
std::vector<cadauto::autoObjectC*> itemsOf(const cadauto::autoObjectC* collection);
// The item after this one in its collection, or null.
cadauto::autoObjectC* nextItem(cadauto::autoObjectC& item);
// The object behind an IDispatch or IUnknown value of the stand-in (any of its interfaces), or
// null.
cadauto::autoObjectC* objectOf(const VARIANT& value);
// The document an object belongs to (itself for a document), or null.
cadauto::autoObjectC* documentOf(cadauto::autoObjectC* object);
// The entries of a selection, and the object an entry names (null when it names none).
std::vector<std::u16string> selectionEntries(const cadauto::autoObjectC& selection);
cadauto::autoObjectC* selectionEntryObject(cadauto::autoObjectC& document, const std::u16string& entry);
// The type of a document file by its element; 0 for any other file.
long fileType(const std::string& path);
// The document class of the type.
const cadauto::autoClassS& documentClass(long type);
// Fills a new document of the type from the document file at path (an assembly's components
// take their documents); false with a message.
bool fillDocument(cadauto::autoObjectC& document, const std::string& path, long type, std::string& error);

// ---- custom properties (swProperties.cpp) ----

// The items of a document's CUSTOMPROPERTIES, for the document form.
const cadauto::autoClassS& customPropertyClass();
// Gives a new document its custom properties (its child "customProperties").
void makeCustomProperties(cadauto::autoObjectC& document);
// The model document's members of custom properties (474 to 476, 479).
std::vector<cadauto::autoMemberS> customPropertyMembers();

// ---- components, bodies, faces, sketch transforms and relations (swComponents.cpp) ----

// The items of an assembly's COMPONENTS and a part's BODIES, for the document form.
const cadauto::autoClassS& componentClass();
const cadauto::autoClassS& bodyClass();
// The items of a sketch's RELATIONS.
const cadauto::autoClassS& relationClass();
// The part document's members (ISwPartDoc), the assembly document's (ISwAssemblyDoc), the
// configuration's root component (ISwConfiguration 7) and the sketch's transform and relation
// object (ISwSketch 63 and 78).
std::vector<cadauto::autoMemberS> partDocumentMembers();
std::vector<cadauto::autoMemberS> assemblyDocumentMembers();
cadauto::autoMemberS rootComponentMember();
// The fixed children and views a new part or assembly document gets besides a model document's.
void makePartChildren(cadauto::autoObjectC& part);
void makeAssemblyChildren(cadauto::autoObjectC& assembly);
std::vector<cadauto::autoMemberS> sketchRelationMembers();
// After an assembly was read from path: each component takes its document, read once per file
// (a relative FILE names a file beside the assembly). False with a message.
bool readComponents(cadauto::autoObjectC& assembly, const std::string& path, std::string& error);
// Drops the documents read for components, when no document is open any more.
void resetComponentDocuments();
// The class of math transforms, and the transform array a transform answers: its sketch's bag
// `Transform` (its own for a made one), the identity when there is none.
const cadauto::autoClassS& mathTransformClass();
_variant_t transformArray(cadauto::autoObjectC& transform);

// ---- math utility, vectors and a transform's parts (swMath.cpp) ----

// The application's math utility (ISwApplication 178) and a transform's parts (ISwMathTransform
// 13).
cadauto::autoMemberS mathUtilityMember();
cadauto::autoMemberS mathTransformDataMember();

// The class of features (for a feature made in another source file).
const cadauto::autoClassS& featureItemClass();
// The class of configurations (for a configuration made in another source file).
const cadauto::autoClassS& configurationItemClass();
// The document a component shows: its assembly's for a root component, its file's for a
// component of an assembly; null when it has none.
cadauto::autoObjectC* componentShownDocument(cadauto::autoObjectC& component);

// ---- the feature tree and feature folders (swFeatureTree.cpp) ----

// A feature's members as an item of the feature tree (ISwTreeItem), and its view of them.
std::vector<cadauto::autoMemberS> treeItemMembers();
void attachTreeItem(cadauto::autoObjectC& feature);
// The model document's root item of the feature tree (ISwModelDoc 801) and the feature-creation
// object's feature folder from the selection (ISwFeatureManager 54).
cadauto::autoMemberS featureTreeRootMember();
cadauto::autoMemberS featureFolderMember();

// ---- fixture solids (swSolids.cpp) ----

// The class of a body's faces (swComponents.cpp), for the solids' faces.
const cadauto::autoClassS& bodyFaceClass();
// A face's surface, edges, sense, nearest point and two points (ISwFace 19, 22, 29, 53, 66); a
// body's edges (ISwBody 133); the part document's bodies (ISwPartDoc 142, 143) and face names
// (144); a feature's faces (ISwFeature 31); the model document's call before a selection by ray
// and the selection by ray (ISwModelDoc 802, 803).
std::vector<cadauto::autoMemberS> faceGeometryMembers();
std::vector<cadauto::autoMemberS> bodyGeometryMembers();
std::vector<cadauto::autoMemberS> partGeometryMembers();
cadauto::autoMemberS featureFacesMember();
std::vector<cadauto::autoMemberS> rayMembers();
// The face a selection entry of a ray selection names; null for any other entry.
cadauto::autoObjectC* selectedFace(cadauto::autoObjectC& document, const std::u16string& entry);
// Builds the fixture solid of the shape and values (MEMBERS.md, "Fixture solids") and attaches it
// to the document, or to the component or feature at owner below it; false with a message.
bool attachSolid(cadauto::autoObjectC& document, const std::string& owner, const std::string& shape,
                 const std::vector<double>& values, std::string& error);

// ---- configurations, summary information, rebuilds, component states (swConfigurations.cpp) ----

// The document's configuration of that name (compared exactly), or null.
cadauto::autoObjectC* configurationNamed(cadauto::autoObjectC& document, const std::u16string& name);
// The document's active configuration: the one ShowConfiguration made active, else its first.
cadauto::autoObjectC* activeConfiguration(cadauto::autoObjectC& document);
// The configuration form's fields (its name, then its comment and excluded features), the document form's
// summary field, and a new document's summary (its child "summary").
std::vector<cadauto::autoFieldS> configurationFields();
cadauto::autoFieldS summaryField();
void makeSummary(cadauto::autoObjectC& document);
// The model document's members of the configuration manager, the summary information, the
// shown configuration and the rebuilds (804 to 809); the feature's state in a named
// configuration (ISwFeature 32) with an attribute feature's members (attributeMembers); a
// component's child count, transform, suppression, referenced configuration, full name, parent,
// bodies and math transform (ISwComponent 9, 10, 34, 38, 41, 69, 83, 89, 91) and their fields in
// the component form.
std::vector<cadauto::autoMemberS> configurationDocumentMembers();
std::vector<cadauto::autoMemberS> featureStateMembers();
std::vector<cadauto::autoMemberS> componentStateMembers();
std::vector<cadauto::autoFieldS> componentStateFields();

// ---- attribute definitions and instances (swAttributes.cpp) ----

// The application's attribute definitions (ISwApplication 179); an "Attribute" feature's
// instance and parameter members (ISwAttribute, ISwParameter), its view, its parameters (child
// "attributeParameters") and their field in the feature form.
cadauto::autoMemberS attributeDefinitionMember();
std::vector<cadauto::autoMemberS> attributeMembers();
void attachAttribute(cadauto::autoObjectC& feature);
void makeAttributeParameters(cadauto::autoObjectC& feature);
cadauto::autoFieldS attributeParametersField();

// ---- sketch editing, segments and the solve status (swSketches.cpp) ----

// From the documents (swStandin.cpp): the first selected object, the document's active sketch
// (null when none is open), the feature of a name among a list and its sub-features, and the
// interfaces a feature answers by its type.
cadauto::autoObjectC* firstSelectedObject(cadauto::autoObjectC& document);
cadauto::autoObjectC* activeSketchOf(cadauto::autoObjectC& document);
cadauto::autoObjectC* featureWithName(cadauto::autoObjectC& list, const std::u16string& name);
void attachFeatureInterfaces(cadauto::autoObjectC& feature);
// A sketch's SEGMENTS and their items, for the document form.
const cadauto::autoClassS& sketchSegmentsClass();
const cadauto::autoClassS& sketchSegmentClass();
// The model document's drawing members (75, 541, 550) and sketch-editing switch (810), the
// sketch's transform array (7), completion and definition calls and segments (79 to 81), and the
// relation object's relations of a kind and their removal (11, 12).
std::vector<cadauto::autoMemberS> sketchDrawingMembers();
std::vector<cadauto::autoMemberS> sketchEditingMembers();
std::vector<cadauto::autoMemberS> relationListMembers();
// The solve status a sketch reports (ISwSketch 47): the status of the first rule, in the order
// added, that at least atLeast of the sketch's relations meet (of the kind, 0 any; holding the
// entity of that name below the document, "" any); 1 when no rule is met.
long sketchStatus(cadauto::autoObjectC& sketch);
void addSketchStatusRule(long kind, long atLeast, const std::string& entity, long status);
void resetSketchStatusRules();

// ---- feature creation, definition data, counts, edge selection, segments (swCreation.cpp) ----

// The class of sketch points (swStandin.cpp), for the points a segment answers.
const cadauto::autoClassS& sketchPointItemClass();
// The model document's base extrusion, flag operation and operation after an insertion (900 to
// 902); the feature-creation object's extrusions, revolutions, hole and cosmetic thread (960 to
// 965); a feature's definition data and face count (ISwFeature 960 to 962) with a sketch's segment
// enumeration (ISwSketch 960); their fields in the feature form (ARGUMENTS, DEFINITION, ENTITY);
// a face's edge count (ISwFace 960); an edge's selection (ISwEntity 7) and its view; a segment's
// type, construction flag, points and arc direction (ISwSketchSegment 960 to 965).
std::vector<cadauto::autoMemberS> creationDocumentMembers();
std::vector<cadauto::autoMemberS> creationObjectMembers();
std::vector<cadauto::autoMemberS> creationFeatureMembers();
std::vector<cadauto::autoFieldS> creationFeatureFields();
cadauto::autoMemberS faceEdgeCountMember();
cadauto::autoMemberS entitySelectionMember();
void attachEntity(cadauto::autoObjectC& edge);
std::vector<cadauto::autoMemberS> segmentGeometryMembers();

// ---- what a native check-in reads (swCheckinData.cpp) ----

// A feature's display dimensions (its child "dimensions", items of dimensionClass) and their
// document form; the document's optional fields of units and angle display, and a
// configuration's parameter names and values.
const cadauto::autoClassS& dimensionClass();
void makeDimensions(cadauto::autoObjectC& feature);
cadauto::autoFieldS featureDimensionsField();
std::vector<cadauto::autoFieldS> checkinDocumentFields();
std::vector<cadauto::autoFieldS> configurationParameterFields();
// The model document's configuration parameter source (ISwModelDoc 811), its units, bitmap,
// copy, configurations and preference (850-855, 859), the extension's custom property manager (150), a
// feature's display dimensions (ISwFeature 60, 61) and the application's activating and closing by path (190,
// 191).
std::vector<cadauto::autoMemberS> checkinDocumentMembers();
cadauto::autoMemberS propertyManagerMember();
std::vector<cadauto::autoMemberS> dimensions();
std::vector<cadauto::autoMemberS> documentPathMembers();

// ---- fixture solids seen from other source files (swSolids.cpp) ----

// The object at a place below the document ("components.1", "bodies.1.faces.2"), or null.
cadauto::autoObjectC* objectBelow(cadauto::autoObjectC& document, const std::string& place);
// The faces of the fixture solids attached to a feature, in body and face order.
std::vector<cadauto::autoObjectC*> featureFaces(cadauto::autoObjectC& feature);
// Where the ray (from origin along direction) meets the face within radius, as distances along
// the unit direction, nearest first; none for a face without geometry.
std::vector<double> faceRayHits(const cadauto::autoObjectC& face, const std::array<double, 3>& origin,
                                const std::array<double, 3>& direction, double radius);

// ---- picks, rays through components, mate references and mates (swMates.cpp) ----

// The selection's types, pick points and components (ISwSelectionManager 8, 11, 16), and the
// object a pick entry of the selection names (null for any other entry).
std::vector<cadauto::autoMemberS> selectionPickMembers();
cadauto::autoObjectC* pickedObject(cadauto::autoObjectC& document, const std::u16string& entry);
// Selection of a name with "@" that names no feature of the document itself: "F@T" a feature of
// the document titled T without its extension, "F@C@T" a feature of the document that the
// document's component C shows (a pick of that component); false when it names nothing.
bool selectQualified(cadauto::autoObjectC& document, std::vector<std::u16string> parts,
                     const std::u16string& type, bool append);
// The model document's ray selection with an integer, deletion of the selection and its follow-up
// call (950 to 952); the assembly's mates and new components (ISwAssemblyDoc 1000, 1001); the
// component's transform put (ISwComponent 1000); a "MateReference" feature's members
// (ISwMateReference 7, ISwReferenceEntity 7) and views.
std::vector<cadauto::autoMemberS> mateDocumentMembers();
std::vector<cadauto::autoMemberS> mateAssemblyMembers();
cadauto::autoMemberS componentTransformMember();
std::vector<cadauto::autoMemberS> mateReferenceMembers();
void attachMateReference(cadauto::autoObjectC& feature);
// The control's picks (an entry of the selection of the document: the object and
// the component by their journal names, the pick point, the selection type) and mate rules (the
// call-th AddMate, 0 every, moves the component at the place below the assembly to the transform
// of 16 values when given, and reports the error status); reset drops the rules.
bool addPick(cadauto::autoObjectC& document, const std::string& object, const std::string& component,
             const double point[3], long type, std::string& error);
void addMateRule(long call, const std::string& component, const std::vector<double>& transform, long error);
void resetMateRules();

// From the picks (swMates.cpp): a new pick of the object (its component, pick point and selection
// type) joins the document's selection (in place of it unless append); the component of a pick
// entry (null for another entry or a pick without one); a point or direction of assembly space
// taken into the component's.
void selectAsPick(cadauto::autoObjectC& document, cadauto::autoObjectC& object,
                  cadauto::autoObjectC* component, const std::array<double, 3>& point, long type,
                  bool append);
cadauto::autoObjectC* selectedComponentOf(cadauto::autoObjectC& document, const std::u16string& entry);
std::array<double, 3> intoComponentSpace(const cadauto::autoObjectC& component,
                                         const std::array<double, 3>& p, bool point);

// ---- drawings (swDrawings.cpp) ----

// A new segment of the kind through the points in the document's active sketch; null when no
// sketch is open (swSketches.cpp).
cadauto::autoObjectC* addSketchSegment(cadauto::autoObjectC& document, const char16_t* kind,
                                       const std::vector<double>& points);
// The drawing's members (ISwDrawingDoc 25, 77), the model document's ellipses and elliptical arcs
// (555, 557) and the application's active document (ISwApplication 7).
std::vector<cadauto::autoMemberS> drawingDocumentMembers();
std::vector<cadauto::autoMemberS> ellipseMembers();
cadauto::autoMemberS activeDocumentMember();
// The view a new drawing gets besides a model document's; the sketch a read drawing draws into
// (its first "ProfileFeature" made the active sketch); the drawing form's optional SHEETSIZE
// (width and height).
void makeDrawingChildren(cadauto::autoObjectC& drawing);
void openDrawingSheet(cadauto::autoObjectC& drawing);
cadauto::autoFieldS sheetSizeField();

// ---- editing a component in its assembly (swInContext.cpp) ----

// The nearest face of the assembly's components that the ray (from origin along the unit
// direction, in assembly space) meets within radius joins the selection as a pick of its component
// (type 2, the point where the ray meets it); false when it meets none.
bool selectComponentFaceByRay(cadauto::autoObjectC& assembly, const std::array<double, 3>& origin,
                              const std::array<double, 3>& direction, double radius);
// The assembly document's editing of a component in context (ISwAssemblyDoc 75).
std::vector<cadauto::autoMemberS> inContextAssemblyMembers();

// ---- made features seen from other source files (swCreation.cpp) ----

// A new feature of the type at the end of the document's features, named freely as the stand-in's
// made features are; the place of an object below its document ("bodies.1.edges.3").
cadauto::autoObjectC* newDocumentFeature(cadauto::autoObjectC& document, const std::u16string& type);
std::u16string placeBelowDocument(cadauto::autoObjectC& object);

// ---- connection points: features by name, boxes, mate references (swConnections.cpp) ----

// The part document's feature by name and box (ISwPartDoc 966, 967), the assembly's box and
// feature by name (ISwAssemblyDoc 966, 967), the feature-creation object's mate reference (ISwFeatureManager
// 966), the feature call with an integer and a flag (ISwFeature 966), and the document form's optional BOX
// (six doubles: minimum and maximum corner).
std::vector<cadauto::autoMemberS> connectionPartMembers();
std::vector<cadauto::autoMemberS> connectionAssemblyMembers();
cadauto::autoMemberS connectionCreationMember();
cadauto::autoMemberS connectionFeatureMember();
cadauto::autoFieldS documentBoxField();

// ---- planes, faces and foreign files for the link's feature commands (swFeatureBuilds.cpp) ----

// A planar face's plane as a reference plane's nine parameters (point, first direction, outward
// normal); empty for a face of another surface or without geometry.
std::vector<double> facePlaneParameters(const cadauto::autoObjectC& face);
// The document's reference plane at an offset from the selected plane (ISwModelDoc 920).
std::vector<cadauto::autoMemberS> offsetPlaneMembers();
// The application's foreign-format files, made from a path and brought into the active document
// (ISwApplication 228, 238).
std::vector<cadauto::autoMemberS> foreignFileMembers();
// The texts as an array of VARIANTs (as a feature's ARGUMENTS keep them).
_variant_t textList(const std::vector<std::u16string>& texts);

// ---- building a part: templates, preferences, materials, mass properties, saves (swPartBuild.cpp) ----

// From the documents (swStandin.cpp): the folder templates and material databases are taken
// from, and a new document of the application from the template file at path (null for a path
// that holds no template).
std::string templateFolder();
cadauto::autoObjectC* documentFromTemplateFile(cadauto::autoObjectC& application, const std::string& path);
// The application's new part without a template, text preferences and material databases
// (ISwApplication 903 to 906); the model document's units, configuration calls, save, forced
// rebuild, appearance values, double-valued preferences and material user name (ISwModelDoc 25,
// 252, 458, 459, 787, 903 to 907); the extension's mass properties (ISwModelDocExtension 903) with
// their object (ISwMassProperty 903, 904); the part's material (ISwPartDoc 903, 904); and the
// document form's optional fields of these values.
std::vector<cadauto::autoMemberS> partBuildApplicationMembers();
std::vector<cadauto::autoMemberS> partBuildDocumentMembers();
cadauto::autoMemberS massPropertyMember();
std::vector<cadauto::autoMemberS> partMaterialMembers();
std::vector<cadauto::autoFieldS> partBuildFields();

// ---- start of the program (swLaunch.cpp) ----

// The application's visibility (ISwApplication 980 read, 981 write; bag `Visible`) and the user's
// control (982; bag `UserControl`), which a caller that starts SolidWorks sets.
std::vector<cadauto::autoMemberS> launchApplicationMembers();

// ---- connection point geometry and face colours (swConnPointBuilds.cpp) ----

// The model document's reference axis from two selected planes, 3D-sketch switch, sketch point
// and operation on a selected sketch (ISwModelDoc 403, 656, 539, 180); a feature's name set
// (ISwFeature 8); the feature-creation object's piping connection point (ISwFeatureManager 182);
// a face's material values (ISwFace 921, kept as the face form's optional MATERIAL).
std::vector<cadauto::autoMemberS> connectionGeometryDocumentMembers();
cadauto::autoMemberS featureRenameMember();
cadauto::autoMemberS pipingPointMember();
cadauto::autoMemberS faceMaterialMember();

// ---- building an assembly: new assemblies, inserted components, fixing, BOM flags (swAssemblyBuild.cpp)
// ----

// The selection type of a component selected by name (type "COMPONENT").
constexpr long componentPickType = 20;
// The components of the document's selection, in selection order (swStandin.cpp).
std::vector<cadauto::autoObjectC*> selectedComponents(cadauto::autoObjectC& document);
// The assembly's new components (swMates.cpp; ISwAssemblyDoc 1001, and strict 73, which fails
// with E_INVALIDARG for counts that disagree or a file that is no part or assembly).
HRESULT addComponentsCall(cadauto::autoCallC& call, bool strict);
// The application's new assembly without a template (ISwApplication 20); the assembly's fix and
// float of the selected components, its strict insertion and the components' configuration
// properties (ISwAssemblyDoc 31, 32, 73, 115); the component's own name (ISwComponent 37); and
// the component form's optional FIXED and EXCLUDEFROMBOM.
cadauto::autoMemberS assemblyBuildApplicationMember();
std::vector<cadauto::autoMemberS> assemblyBuildMembers();
cadauto::autoMemberS componentNameMember();
std::vector<cadauto::autoFieldS> assemblyBuildComponentFields();
// ---- patterns for the link's pattern builder (swPatternBuilds.cpp) ----

// The model document's operation 169, sketch points, axis from the selection, hiding and rebuild
// (ISwModelDoc 169, 870 to 874); the feature-creation object's linear, circular and sketch-driven
// patterns (ISwFeatureManager 870 to 872); a pattern feature's definition and its application
// (ISwFeature 870, 871) with the definition's members (ISwPatternData); the feature form's
// optional PATTERNED, SKIPPED and HIDDEN.
std::vector<cadauto::autoMemberS> patternDocumentMembers();
std::vector<cadauto::autoMemberS> patternCreationMembers();
std::vector<cadauto::autoMemberS> patternFeatureMembers();
std::vector<cadauto::autoFieldS> patternFeatureFields();
// The feature-creation object's swept boss and cut from the selection (ISwFeatureManager 22, 23),
// the document's 3D-sketch switch (ISwModelDoc 656); the sweeps' fields SWEPTPROFILES and
// SWEPTPATH are among patternFeatureFields.
std::vector<cadauto::autoMemberS> sweepMembers();
cadauto::autoMemberS threeDSketchMember();

// The application's open document whose file name, or full path, is the name; the null object
// when none is (ISwApplication 922, swDocumentByName.cpp).
cadauto::autoMemberS documentByNameMember();
// ---- a native check-out: configurations by name, the design table, saves, dimension values
// (swCheckoutData.cpp)
// ----

// The texts of an array of texts or of VARIANTs holding them (swConfigurations.cpp); none for
// anything else.
std::vector<_variant_t> textItems(const VARIANT& value);
// The document form's optional DESIGNTABLE (the design table's column names); the model
// document's configuration by name, new and deleted configurations, configuration parameters,
// design table, save, native copy, unsaved-changes flag and the two operations around the change
// test (ISwModelDoc 936 to 945); the extension's design-table test (ISwModelDocExtension 936); the
// dimension's value set (ISwDimension 936).
std::vector<cadauto::autoFieldS> checkoutDocumentFields();
std::vector<cadauto::autoMemberS> checkoutDocumentMembers();
cadauto::autoMemberS designTablePresenceMember();
cadauto::autoMemberS dimensionValueMember();

// ---- the mates builder's members (swMateBuilds.cpp) ----

// The document's selection reset and deletion with an option (ISwModelDoc 82, 285); the
// assembly's mates of both argument forms and its components (ISwAssemblyDoc 108, 126) and the
// older document interface's walk over its components as "Reference" features (ISwModelDocOlder
// 280, whose view attachOlderDocument attaches); the component's transform put, fixed state and
// solving state (ISwComponent 28, 32, 61); the feature's state, the component a "Reference"
// feature stands for and the mate's flag (ISwFeature 875, 876, ISwMate 16).
std::vector<cadauto::autoMemberS> mateBuildDocumentMembers();
std::vector<cadauto::autoMemberS> mateBuildAssemblyMembers();
std::vector<cadauto::autoMemberS> mateBuildComponentMembers();
std::vector<cadauto::autoMemberS> mateBuildFeatureMembers();
void attachOlderDocument(cadauto::autoObjectC& assembly);
// The control's placement rules: the call-th AddMate3 (0 every call) moves the component at the
// place below the assembly to the transform (16 values; any other count: it stays) and makes it
// report the state; the components no rule of a call names report 2. Reset drops them.
void addPlacementRule(long call, const std::string& component, const std::vector<double>& transform,
                      long state);
void resetPlacementRules();
// The selected features of the document (picks excepted) leave its features and the selection is
// emptied; true when one was deleted (ISwModelDoc 951 and 285).
bool deleteSelectedFeatures(cadauto::autoObjectC& document);
// With two entries of the document's selection: a new "Mate" feature "Mate1", ... (the first free
// number) at the end of the features, its PARAMETERS the call's first argument, its second, its
// third as 1 or 0 and the values doubles from the fourth on. With fewer or more entries: no mate,
// the call's result the null object and its out argument 11 0, null (ISwAssemblyDoc 1000, 108).
cadauto::autoObjectC* addSelectedMate(cadauto::autoCallC& call, size_t values);
// At least 12 numbers become the component's TRANSFORM (16 values, the missing ones 0); anything
// else E_INVALIDARG (ISwComponent 1000 and 28).
HRESULT putComponentTransform(cadauto::autoObjectC& component, const VARIANT& transform);

}  // namespace swstandin
