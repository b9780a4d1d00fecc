// The stand-in's views of the early-bound interfaces (swInterfaces.h): each method packs its
// arguments as the core's values and calls the member keyed by its slot (cadauto::autoViewC);
// the last pointer argument is the call's result, other pointers by-reference arguments.
#pragma once

#include "cad/automation/autoEarly.h"
#include "swInterfaces.h"

namespace swstandin {

// Turns typed COM calls into slot calls: a caller holds an interface pointer, the override puts
// the result pointer first and the inputs after it in declared order, and the HRESULT of slot
// comes back unchanged. Objects handed out lead from view to view, from the application to a
// document, its managers, features, faces and sketches. Slot numbers count per interface, so 7 or
// 903 means something else in each class that uses it. The views add no fields, and their
// constructors are inherited from autoViewC. Three methods do more than forward: they refuse null
// pointers, and one also unpacks an array.
class SwApplicationViewC final : public cadauto::autoViewC<ISwApplication> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetUserPreferenceToggle(LONG toggle, VARIANT_BOOL* value) override {
    return slot(52, value, toggle);
  }
  HRESULT SetUserPreferenceToggle(LONG toggle, VARIANT_BOOL value) override {
    // The null in the result place says that this member has no result to deliver. The cast gives
    // it a pointer type, since a bare nullptr has type std::nullptr_t. With toggle 5 and
    // VARIANT_TRUE the call is slot(53, null, 5, -1); VARIANT_TRUE is -1, so a caller must not
    // pass a plain 1 for it.
    return slot(53, static_cast<void*>(nullptr), toggle, value);
  }
  HRESULT GetUserPreferenceIntegerValue(LONG preference, LONG* value) override {
    return slot(59, value, preference);
  }
  // Unlike the toggle setter, this one has a result, so there are two answers to check: the
  // HRESULT tells whether the call went through, and done carries the member's own verdict. A
  // successful HRESULT can come with VARIANT_FALSE.
  HRESULT SetUserPreferenceIntegerValue(LONG preference, LONG value, VARIANT_BOOL* done) override {
    return slot(60, done, preference, value);
  }
  HRESULT GetFirstDocument(ISwModelDoc** document) override { return slot(94, document); }
  // Here document is the result although it is declared last, while errors and warnings stay at
  // the end of the argument list as by-reference arguments. They keep their declared order after
  // configuration; exchanging the two would still compile, since both are LONG pointers.
  HRESULT OpenDocument(BSTR path, LONG type, LONG options, BSTR configuration, LONG* errors, LONG* warnings,
                       ISwModelDoc** document) override {
    return slot(176, document, path, type, options, configuration, errors, warnings);
  }
  HRESULT ExitApp() override { return slot(177, static_cast<void*>(nullptr)); }
  HRESULT GetMathUtility(ISwMathUtility** utility) override { return slot(178, utility); }
  // Delivers the active document as a bare IDispatch, so the caller has to query it for the
  // interface it needs. ActiveDoc goes to another slot, 192, and delivers ISwModelDoc directly;
  // the pointer types differ, so the two cannot be exchanged without changing the caller.
  HRESULT GetActiveDocument(IDispatch** document) override { return slot(7, document); }
  HRESULT DefineAttribute(BSTR name, ISwAttributeDef** definition) override {
    return slot(179, definition, name);
  }
  HRESULT NewDocument(BSTR path, LONG paperSize, double width, double height,
                      ISwModelDoc** document) override {
    return slot(168, document, path, paperSize, width, height);
  }
  HRESULT ActivateDocument(BSTR path, ISwModelDoc** document) override { return slot(190, document, path); }
  // Only the path travels, not a document pointer. COM references the caller still holds on the
  // document are not released by this view and remain the caller's to release.
  HRESULT CloseDocument(BSTR path) override { return slot(191, static_cast<void*>(nullptr), path); }
  HRESULT ActiveDoc(ISwModelDoc** document) override { return slot(192, document); }
  HRESULT LoadForeignFile(BSTR path, IDispatch** data) override { return slot(228, data, path); }
  // The data argument is an input object, typically the one LoadForeignFile delivered through slot
  // 228, and the view passes it on without taking it over. The result is feature; errors is the
  // last argument of the slot call because it is by-reference.
  HRESULT InsertForeignFile(BSTR path, BSTR options, IDispatch* data, LONG* errors,
                            IDispatch** feature) override {
    return slot(238, feature, path, options, data, errors);
  }
  HRESULT NewPart(ISwModelDoc** document) override { return slot(903, document); }
  // The assembly arrives as IDispatch, where NewPart delivers ISwModelDoc. A caller that wants
  // document or assembly members must query for ISwModelDoc or ISwAssemblyDoc first.
  HRESULT NewAssembly(IDispatch** document) override { return slot(20, document); }
  // The string comes back as a BSTR that the caller owns under the COM rules and frees with
  // SysFreeString. The setter's BSTR goes the other way: it stays the caller's, and the view
  // neither copies nor frees it.
  HRESULT GetUserPreferenceStringValue(LONG preference, BSTR* value) override {
    return slot(904, value, preference);
  }
  HRESULT SetUserPreferenceStringValue(LONG preference, BSTR value, VARIANT_BOOL* done) override {
    return slot(905, done, preference, value);
  }
  HRESULT GetMaterialDataBases(VARIANT* databases) override { return slot(906, databases); }
  HRESULT GetVisible(VARIANT_BOOL* visible) override { return slot(980, visible); }
  HRESULT SetVisible(VARIANT_BOOL visible) override {
    return slot(981, static_cast<void*>(nullptr), visible);
  }
  HRESULT SetUserControl(VARIANT_BOOL control) override {
    return slot(982, static_cast<void*>(nullptr), control);
  }
  HRESULT GetOpenDocumentByName(BSTR name, IDispatch** document) override {
    return slot(922, document, name);
  }
};

// The document view is the hub of the set: it hands out the selection, feature, configuration and
// extension objects and forwards the modelling calls. The methods are not sorted by slot, and
// their order has no effect on the vtable, because overrides take the positions that ISwModelDoc
// gives them. What must be right is the number in each slot call, which the compiler cannot check.
class SwModelDocViewC final : public cadauto::autoViewC<ISwModelDoc> {
 public:
  using autoViewC::autoViewC;
  HRESULT SelectionManager(ISwSelectionManager** selection) override { return slot(7, selection); }
  HRESULT ActiveView(ISwModelView** view) override { return slot(10, view); }
  HRESULT GetTitle(BSTR* title) override { return slot(90, title); }
  HRESULT GetPathName(BSTR* path) override { return slot(91, path); }
  HRESULT GetType(LONG* type) override { return slot(92, type); }
  // The three points are VARIANTs passed by value, which in C++ copies only the structure. An
  // array inside still belongs to the caller, so it must not be cleared here. The outcome is the
  // created flag; no plane object is handed out.
  HRESULT CreatePlaneThroughThreePoints(VARIANT first, VARIANT second, VARIANT third, VARIANT_BOOL last,
                                        VARIANT_BOOL* created) override {
    return slot(171, created, first, second, third, last);
  }
  HRESULT GetDocumentFlagB(VARIANT_BOOL* value) override { return slot(234, value); }
  // Flag B uses 234 to read and 235 to write, flag A 236 and 237. The pairs have the same
  // signatures, so a mixed-up number would compile and silently change the other flag.
  HRESULT SetDocumentFlagB(VARIANT_BOOL value) override {
    return slot(235, static_cast<void*>(nullptr), value);
  }
  HRESULT GetDocumentFlagA(VARIANT_BOOL* value) override { return slot(236, value); }
  HRESULT SetDocumentFlagA(VARIANT_BOOL value) override {
    return slot(237, static_cast<void*>(nullptr), value);
  }
  // The number in a name of this form is the slot itself, here 240. Name and key have to be kept
  // in step when either is changed, since nothing ties them together in code.
  HRESULT DocumentCall240(VARIANT_BOOL value) override {
    return slot(240, static_cast<void*>(nullptr), value);
  }
  // Starts the walk over the features: this gives the first, SwFeatureViewC::GetNextFeature leads
  // to the next, and the sub-feature methods go one level down. Under the COM rules the caller
  // releases every pointer it obtains on the way.
  HRESULT FirstFeature(ISwFeature** feature) override { return slot(280, feature); }
  HRESULT GetActiveConfiguration(ISwConfiguration** configuration) override {
    return slot(320, configuration);
  }
  HRESULT ShowNamedView(BSTR name, LONG number) override {
    return slot(331, static_cast<void*>(nullptr), name, number);
  }
  HRESULT DocumentCall389(LONG value) override { return slot(389, static_cast<void*>(nullptr), value); }
  HRESULT DocumentCall390() override { return slot(390, static_cast<void*>(nullptr)); }
  HRESULT GetNext(ISwModelDoc** document) override { return slot(472, document); }
  HRESULT ViewZoomToFit() override { return slot(560, static_cast<void*>(nullptr)); }
  HRESULT ClearSelection(VARIANT_BOOL value) override {
    return slot(752, static_cast<void*>(nullptr), value);
  }
  HRESULT FeatureManager(ISwFeatureManager** creation) override { return slot(796, creation); }
  HRESULT Extension(ISwModelDocExtension** extension) override { return slot(798, extension); }
  // Shares its signature with SelectByNameReplacing and SelectByNameAdding, which go to slots 193
  // and 194. The view does not tell them apart in any other way, so the slot number alone decides
  // which selection behaviour the caller gets.
  HRESULT SelectByName(BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL* selected) override {
    return slot(799, selected, name, type, x, y, z);
  }
  HRESULT EditRebuild3(VARIANT_BOOL* done) override { return slot(800, done); }
  HRESULT GetFeatureTreeRootItem(ISwTreeItem** root) override { return slot(801, root); }
  // Nine doubles in a row, three per point: x2 is the fourth input and z3 the ninth. The compiler
  // sees only doubles, so a coordinate moved to another place gives a different arc without any
  // error.
  HRESULT CreateArcThroughPoints(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                                 double y3, double z3, VARIANT_BOOL* created) override {
    return slot(75, created, x1, y1, z1, x2, y2, z2, x3, y3, z3);
  }
  HRESULT CreateSketchLine(double x1, double y1, double z1, double x2, double y2, double z2,
                           ISwSketchSegment** segment) override {
    return slot(541, segment, x1, y1, z1, x2, y2, z2);
  }
  HRESULT CreateSketchCircle(double x, double y, double z, double radius,
                             ISwSketchSegment** segment) override {
    return slot(550, segment, x, y, z, radius);
  }
  // Takes the wanted state as an argument and uses slot 810, whereas EditSketch takes nothing and
  // uses 132. The view remembers neither call, so the caller has to know whether a sketch is open.
  HRESULT SketchEditingSwitch(VARIANT_BOOL value) override {
    return slot(810, static_cast<void*>(nullptr), value);
  }
  HRESULT EditSketch() override { return slot(132, static_cast<void*>(nullptr)); }
  HRESULT GetActiveSketch2(ISwSketch** sketch) override { return slot(543, sketch); }
  // The result is a LONG and not a VARIANT_BOOL, so it must be read as a number and not compared
  // with VARIANT_TRUE. The setter on slot 476 has no result at all and reports only through its
  // HRESULT.
  HRESULT AddCustomProperty(BSTR configuration, BSTR name, LONG type, BSTR value, LONG* added) override {
    return slot(474, added, configuration, name, type, value);
  }
  HRESULT GetCustomPropertyValue(BSTR configuration, BSTR name, BSTR* value) override {
    return slot(475, value, configuration, name);
  }
  HRESULT SetCustomPropertyValue(BSTR configuration, BSTR name, BSTR value) override {
    return slot(476, static_cast<void*>(nullptr), configuration, name, value);
  }
  HRESULT GetCustomPropertyNames(BSTR configuration, VARIANT* names) override {
    return slot(479, names, configuration);
  }
  HRESULT DocumentCall167() override { return slot(167, static_cast<void*>(nullptr)); }
  HRESULT DocumentCall168() override { return slot(168, static_cast<void*>(nullptr)); }
  HRESULT DocumentCall410(LONG value) override { return slot(410, static_cast<void*>(nullptr), value); }
  HRESULT DocumentCall655(VARIANT_BOOL value) override {
    return slot(655, static_cast<void*>(nullptr), value);
  }
  HRESULT ClearSelection2() override { return slot(802, static_cast<void*>(nullptr)); }
  // The first three doubles are the ray's point, the next three its direction, then comes the
  // radius. SelectByRay2 repeats this list on slot 950 and adds mark after type, so the two calls
  // agree in their first eight inputs.
  HRESULT SelectByRay(double x, double y, double z, double dx, double dy, double dz, double radius, LONG type,
                      VARIANT_BOOL* selected) override {
    return slot(803, selected, x, y, z, dx, dy, dz, radius, type);
  }
  HRESULT ConfigurationManager(ISwConfigurationManager** manager) override { return slot(804, manager); }
  HRESULT GetSummaryInfo(LONG field, BSTR* text) override { return slot(805, text, field); }
  HRESULT SetSummaryInfo(LONG field, BSTR text) override {
    return slot(806, static_cast<void*>(nullptr), field, text);
  }
  // ShowConfiguration2 has the same signature but uses slot 252. The configuration count and name
  // readers are doubled in the same way, 854 and 855 here against 458 and 459 there. The pairs are
  // separate members and are not routed to one another.
  HRESULT ShowConfiguration(BSTR name, VARIANT_BOOL* shown) override { return slot(807, shown, name); }
  HRESULT DocumentRebuild(LONG value, VARIANT_BOOL* done) override { return slot(808, done, value); }
  HRESULT DocumentIntegerCall(LONG value) override { return slot(809, static_cast<void*>(nullptr), value); }
  // Leads to the object that reads configuration parameters, through
  // SwConfigurationParamSourceViewC::GetConfigurationParams. Writing does not go through that
  // object but through SetConfigurationParams on the document.
  HRESULT ConfigurationParamSource(ISwConfigurationParamSource** source) override {
    return slot(811, source);
  }
  // Five inputs and no result, so the HRESULT is the only sign of success. The first four are all
  // LONG, which makes their order the caller's and this line's responsibility.
  HRESULT SetUnits(LONG unit, LONG fraction, LONG denominator, LONG decimals, VARIANT_BOOL round) override {
    return slot(25, static_cast<void*>(nullptr), unit, fraction, denominator, decimals, round);
  }
  HRESULT ShowConfiguration2(BSTR name, VARIANT_BOOL* shown) override { return slot(252, shown, name); }
  HRESULT GetConfigurationCount2(LONG* count) override { return slot(458, count); }
  HRESULT GetConfigurationNames2(VARIANT* names) override { return slot(459, names); }
  // The saved flag is the result, errors and warnings are filled by reference. A caller should
  // look at saved as well as the HRESULT, and at errors for the reason. SaveCopyAs and SaveAsCopy
  // have no such arguments and give only the flag.
  HRESULT SaveAs4(BSTR path, LONG version, LONG options, LONG* errors, LONG* warnings,
                  VARIANT_BOOL* saved) override {
    return slot(787, saved, path, version, options, errors, warnings);
  }
  HRESULT ForceRebuild3(VARIANT_BOOL topOnly, VARIANT_BOOL* done) override {
    return slot(903, done, topOnly);
  }
  HRESULT GetMaterialPropertyValues(VARIANT* values) override { return slot(904, values); }
  HRESULT SetMaterialPropertyValues(VARIANT values) override {
    return slot(905, static_cast<void*>(nullptr), values);
  }
  HRESULT SetUserPreferenceDoubleValue(LONG preference, double value, VARIANT_BOOL* done) override {
    return slot(906, done, preference, value);
  }
  HRESULT SetMaterialUserName(BSTR name) override { return slot(907, static_cast<void*>(nullptr), name); }
  HRESULT GetLengthUnits(VARIANT* units) override { return slot(850, units); }
  HRESULT GetAngleUnits(VARIANT* units) override { return slot(851, units); }
  HRESULT SaveBitmap(BSTR path, LONG width, LONG height, VARIANT_BOOL* saved) override {
    return slot(852, saved, path, width, height);
  }
  HRESULT SaveCopyAs(BSTR path, LONG options, VARIANT_BOOL* saved) override {
    return slot(853, saved, path, options);
  }
  HRESULT GetConfigurationCount(LONG* count) override { return slot(854, count); }
  HRESULT GetConfigurationNames(VARIANT* names) override { return slot(855, names); }
  HRESULT GetDocumentPreferenceInteger(LONG preference, LONG* value) override {
    return slot(859, value, preference);
  }
  // Passes fifteen inputs, the same fifteen that open SwFeatureManagerViewC::FeatureExtrusion. It
  // has no result, so the new feature is not handed out here and the caller has to find it by
  // other means, such as a walk over the features.
  HRESULT FeatureExtrusionBase(VARIANT_BOOL singleDirection, VARIANT_BOOL flip, VARIANT_BOOL direction,
                               LONG end1, LONG end2, double depth1, double depth2, VARIANT_BOOL draft1,
                               VARIANT_BOOL draft2, VARIANT_BOOL outward1, VARIANT_BOOL outward2,
                               double draftAngle1, double draftAngle2, VARIANT_BOOL offsetReverse1,
                               VARIANT_BOOL offsetReverse2) override {
    return slot(900, static_cast<void*>(nullptr), singleDirection, flip, direction, end1, end2, depth1,
                depth2, draft1, draft2, outward1, outward2, draftAngle1, draftAngle2, offsetReverse1,
                offsetReverse2);
  }
  HRESULT InsertionFlag(VARIANT_BOOL value) override { return slot(901, static_cast<void*>(nullptr), value); }
  HRESULT AfterInsertion() override { return slot(902, static_cast<void*>(nullptr)); }
  HRESULT SelectByRay2(double x, double y, double z, double dx, double dy, double dz, double radius,
                       LONG type, LONG mark, VARIANT_BOOL* selected) override {
    return slot(950, selected, x, y, z, dx, dy, dz, radius, type, mark);
  }
  // Takes no object, so it works on what is selected in the document at the time of the call.
  // Selecting must therefore come first, and anything that changes the selection in between
  // changes what is deleted.
  HRESULT DeleteSelection(VARIANT_BOOL* deleted) override { return slot(951, deleted); }
  HRESULT ResetSelection() override { return slot(82, static_cast<void*>(nullptr)); }
  HRESULT DeleteSelectionWithOption(LONG option, VARIANT_BOOL* deleted) override {
    return slot(285, deleted, option);
  }
  HRESULT CreateEllipse(double xc, double yc, double zc, double x1, double y1, double z1, double x2,
                        double y2, double z2, ISwSketchSegment** segment) override {
    return slot(555, segment, xc, yc, zc, x1, y1, z1, x2, y2, z2);
  }
  // Fifteen doubles in five groups of three: the centre, two further points, then start and end.
  // The first nine match CreateEllipse on slot 555; the last six are what limits the curve to an
  // arc.
  HRESULT CreateEllipticalArc(double xc, double yc, double zc, double x1, double y1, double z1, double x2,
                              double y2, double z2, double xs, double ys, double zs, double xe, double ye,
                              double ze, ISwSketchSegment** segment) override {
    return slot(557, segment, xc, yc, zc, x1, y1, z1, x2, y2, z2, xs, ys, zs, xe, ye, ze);
  }
  HRESULT DeleteFollowUpCall() override { return slot(952, static_cast<void*>(nullptr)); }
  // The flip argument is a LONG although last is a VARIANT_BOOL, so the two are passed as
  // different types. Keep the types as declared, since slot receives the arguments exactly as they
  // are typed here.
  HRESULT CreateOffsetPlane(double distance, LONG flip, VARIANT_BOOL last, IDispatch** plane) override {
    return slot(920, plane, distance, flip, last);
  }
  HRESULT DocumentCall180() override { return slot(180, static_cast<void*>(nullptr)); }
  HRESULT SelectByNameReplacing(BSTR name, BSTR type, double x, double y, double z,
                                VARIANT_BOOL* selected) override {
    return slot(193, selected, name, type, x, y, z);
  }
  HRESULT SelectByNameAdding(BSTR name, BSTR type, double x, double y, double z,
                             VARIANT_BOOL* selected) override {
    return slot(194, selected, name, type, x, y, z);
  }
  HRESULT CreateAxisFromPlanes(VARIANT_BOOL* created) override { return slot(403, created); }
  HRESULT CreateSketchPoint(double x, double y, double z, ISwSketchPoint** point) override {
    return slot(539, point, x, y, z);
  }
  HRESULT DocumentCall169() override { return slot(169, static_cast<void*>(nullptr)); }
  HRESULT CreatePoint2(double x, double y, double z, IDispatch** point) override {
    return slot(870, point, x, y, z);
  }
  // Has no inputs, so the geometry comes from the current selection and the caller must have
  // selected it before. The created flag is the only result; the axis itself is not delivered.
  HRESULT InsertAxisFromSelection(VARIANT_BOOL* created) override { return slot(871, created); }
  HRESULT BlankSketch() override { return slot(872, static_cast<void*>(nullptr)); }
  HRESULT BlankRefGeom() override { return slot(873, static_cast<void*>(nullptr)); }
  HRESULT Rebuild(LONG options) override { return slot(874, static_cast<void*>(nullptr), options); }
  HRESULT Sketch3DSwitch(VARIANT_BOOL value) override {
    return slot(656, static_cast<void*>(nullptr), value);
  }
  HRESULT GetConfigurationByName(BSTR name, ISwConfiguration** configuration) override {
    return slot(936, configuration, name);
  }
  HRESULT AddConfiguration3(BSTR name, BSTR comment, BSTR alternateName, LONG options,
                            ISwConfiguration** configuration) override {
    return slot(937, configuration, name, comment, alternateName, options);
  }
  HRESULT DeleteConfiguration2(BSTR name, VARIANT_BOOL* deleted) override { return slot(938, deleted, name); }
  // Both arrays are by-value VARIANTs whose contents remain the caller's. The view does not
  // compare their lengths, so names and values have to match before the call is made.
  HRESULT SetConfigurationParams(BSTR configuration, VARIANT names, VARIANT values,
                                 VARIANT_BOOL* done) override {
    return slot(939, done, configuration, names, values);
  }
  HRESULT GetDesignTable(ISwDesignTable** table) override { return slot(940, table); }
  HRESULT Save3(LONG options, LONG* errors, LONG* warnings, VARIANT_BOOL* saved) override {
    return slot(941, saved, options, errors, warnings);
  }
  HRESULT SaveAsCopy(BSTR path, LONG version, LONG options, VARIANT_BOOL* saved) override {
    return slot(942, saved, path, version, options);
  }
  HRESULT GetSaveFlag(VARIANT_BOOL* unsaved) override { return slot(943, unsaved); }
  HRESULT DocumentCall944() override { return slot(944, static_cast<void*>(nullptr)); }
  HRESULT DocumentCall945(LONG value) override { return slot(945, static_cast<void*>(nullptr), value); }
};

// Holds document members that live on a second object, reached through SwModelDocViewC::Extension.
// It has its own numbering: 903 is the mass property here but ForceRebuild3 on the document
// itself.
class SwModelDocExtensionViewC final : public cadauto::autoViewC<ISwModelDocExtension> {
 public:
  using autoViewC::autoViewC;
  // Does in one call what the document splits over several selection methods: append chooses
  // between adding and replacing, and mark goes along with the selection. The callout VARIANT is
  // passed even when the caller has none, because leaving it out would move options into its
  // place.
  HRESULT SelectByID2(BSTR name, BSTR type, double x, double y, double z, VARIANT_BOOL append, LONG mark,
                      VARIANT callout, LONG options, VARIANT_BOOL* selected) override {
    return slot(12, selected, name, type, x, y, z, append, mark, callout, options);
  }
  HRESULT CreateMeasure(ISwMeasure** measure) override { return slot(118, measure); }
  HRESULT CustomPropertyManager(BSTR configuration, ISwCustomPropertyManager** manager) override {
    return slot(150, manager, configuration);
  }
  HRESULT CreateMassProperty(ISwMassProperty** properties) override { return slot(903, properties); }
  HRESULT HasDesignTable(VARIANT_BOOL* has) override { return slot(936, has); }
};

// The two calls belong in order: Calculate names the entities and fills done, then GetDistance
// reads from the same object. The view stores nothing in between, so the distance depends on the
// last calculation made on that object.
class SwMeasureViewC final : public cadauto::autoViewC<ISwMeasure> {
 public:
  using autoViewC::autoViewC;
  HRESULT Calculate(VARIANT entities, VARIANT_BOOL* done) override { return slot(7, done, entities); }
  HRESULT GetDistance(double* distance) override { return slot(8, distance); }
};

class SwModelViewViewC final : public cadauto::autoViewC<ISwModelView> {
 public:
  using autoViewC::autoViewC;
  HRESULT SetViewFlag(VARIANT_BOOL value) override { return slot(92, static_cast<void*>(nullptr), value); }
};

// Creates features and, apart from the flag and the connection point, delivers them as ISwFeature.
// The long argument lists are forwarded position by position; override makes the compiler compare
// the signature with the interface, but nothing compares the order inside the slot call.
class SwFeatureManagerViewC final : public cadauto::autoViewC<ISwFeatureManager> {
 public:
  using autoViewC::autoViewC;
  HRESULT SetCreationFlag(VARIANT_BOOL value) override {
    return slot(28, static_cast<void*>(nullptr), value);
  }
  HRESULT InsertFeatureTreeFolder2(LONG type, ISwFeature** folder) override { return slot(54, folder, type); }
  // Twenty inputs: the fifteen of FeatureExtrusionBase, then translate1, translate2, merge,
  // featureScope and autoSelect. Paired names give the values for two directions, so depth1 and
  // depth2 are the sixth and seventh inputs. The feature pointer comes first in the slot call and
  // is not counted among them.
  HRESULT FeatureExtrusion(VARIANT_BOOL singleDirection, VARIANT_BOOL flip, VARIANT_BOOL direction, LONG end1,
                           LONG end2, double depth1, double depth2, VARIANT_BOOL draft1, VARIANT_BOOL draft2,
                           VARIANT_BOOL outward1, VARIANT_BOOL outward2, double draftAngle1,
                           double draftAngle2, VARIANT_BOOL offsetReverse1, VARIANT_BOOL offsetReverse2,
                           VARIANT_BOOL translate1, VARIANT_BOOL translate2, VARIANT_BOOL merge,
                           VARIANT_BOOL featureScope, VARIANT_BOOL autoSelect,
                           ISwFeature** feature) override {
    return slot(960, feature, singleDirection, flip, direction, end1, end2, depth1, depth2, draft1, draft2,
                outward1, outward2, draftAngle1, draftAngle2, offsetReverse1, offsetReverse2, translate1,
                translate2, merge, featureScope, autoSelect);
  }
  // Has the same twenty types in the same order as FeatureExtrusion, but the eighteenth input is
  // normalCut where the other has merge. Because the types agree, exchanging slots 960 and 961
  // would compile and turn a boss into a cut.
  HRESULT FeatureCut(VARIANT_BOOL singleDirection, VARIANT_BOOL flip, VARIANT_BOOL direction, LONG end1,
                     LONG end2, double depth1, double depth2, VARIANT_BOOL draft1, VARIANT_BOOL draft2,
                     VARIANT_BOOL outward1, VARIANT_BOOL outward2, double draftAngle1, double draftAngle2,
                     VARIANT_BOOL offsetReverse1, VARIANT_BOOL offsetReverse2, VARIANT_BOOL translate1,
                     VARIANT_BOOL translate2, VARIANT_BOOL normalCut, VARIANT_BOOL featureScope,
                     VARIANT_BOOL autoSelect, ISwFeature** feature) override {
    return slot(961, feature, singleDirection, flip, direction, end1, end2, depth1, depth2, draft1, draft2,
                outward1, outward2, draftAngle1, draftAngle2, offsetReverse1, offsetReverse2, translate1,
                translate2, normalCut, featureScope, autoSelect);
  }
  HRESULT FeatureRevolve(double angle, VARIANT_BOOL reverse, double angle2, LONG type, LONG options,
                         VARIANT_BOOL merge, VARIANT_BOOL featureScope, VARIANT_BOOL autoSelect,
                         ISwFeature** feature) override {
    return slot(962, feature, angle, reverse, angle2, type, options, merge, featureScope, autoSelect);
  }
  // One input shorter than FeatureRevolve: merge is missing between options and featureScope. Text
  // copied from one call to the other therefore has to lose or gain that argument, or the flags
  // behind it shift by one place.
  HRESULT FeatureRevolveCut(double angle, VARIANT_BOOL reverse, double angle2, LONG type, LONG options,
                            VARIANT_BOOL featureScope, VARIANT_BOOL autoSelect,
                            ISwFeature** feature) override {
    return slot(963, feature, angle, reverse, angle2, type, options, featureScope, autoSelect);
  }
  // Twenty-six inputs, fourteen of them doubles in one run. Diameter, depth and kind are the first
  // three of that run, which is why the numbered ones begin with value4 and end with value14. The
  // text follows the run and the six LONG flags close the list.
  HRESULT HoleWizard(LONG holeType, LONG standard, LONG fastener, BSTR size, LONG endType, double diameter,
                     double depth, double kind, double value4, double value5, double value6, double value7,
                     double value8, double value9, double value10, double value11, double value12,
                     double value13, double value14, BSTR text, LONG flag1, LONG flag2, LONG flag3,
                     LONG flag4, LONG flag5, LONG flag6, ISwFeature** feature) override {
    return slot(964, feature, holeType, standard, fastener, size, endType, diameter, depth, kind, value4,
                value5, value6, value7, value8, value9, value10, value11, value12, value13, value14, text,
                flag1, flag2, flag3, flag4, flag5, flag6);
  }
  HRESULT InsertCosmeticThread(LONG kind, double diameter, double length, BSTR description,
                               ISwFeature** feature) override {
    return slot(965, feature, kind, diameter, length, description);
  }
  // Describes up to three entities. The first and second come with a type, an alignment and a flip
  // flag, the third as a bare pointer, so its position right after flipSecond matters. The
  // entities are only borrowed for the call; the view adds no reference.
  HRESULT InsertMateReference(BSTR name, IDispatch* first, LONG firstType, LONG firstAlignment,
                              VARIANT_BOOL flipFirst, IDispatch* second, LONG secondType,
                              LONG secondAlignment, VARIANT_BOOL flipSecond, IDispatch* third,
                              ISwFeature** feature) override {
    return slot(966, feature, name, first, firstType, firstAlignment, flipFirst, second, secondType,
                secondAlignment, flipSecond, third);
  }
  // The result is the made flag and not a feature, unlike the other insert methods of this class.
  // Text and numbers alternate: text1 stands between value4 and value5, so the six values do not
  // form one run.
  HRESULT InsertPipingConnectionPoint(LONG type, LONG option, VARIANT_BOOL flag, double diameter,
                                      double value1, double value2, double value3, double value4, BSTR text1,
                                      double value5, double value6, LONG option2, BSTR name, BSTR text2,
                                      VARIANT_BOOL* made) override {
    return slot(182, made, type, option, flag, diameter, value1, value2, value3, value4, text1, value5,
                value6, option2, name, text2);
  }
  // Count and spacing come in pairs, first direction before second. The directions themselves are
  // names in BSTRs and not objects, so they must be valid names in the document when the call is
  // made.
  HRESULT FeatureLinearPattern(LONG count1, double spacing1, LONG count2, double spacing2,
                               VARIANT_BOOL reverse1, VARIANT_BOOL reverse2, BSTR direction1, BSTR direction2,
                               VARIANT_BOOL last, ISwFeature** feature) override {
    return slot(870, feature, count1, spacing1, count2, spacing2, reverse1, reverse2, direction1, direction2,
                last);
  }
  HRESULT FeatureCircularPattern(LONG count, double angle, VARIANT_BOOL reverse, BSTR direction,
                                 VARIANT_BOOL last, ISwFeature** feature) override {
    return slot(871, feature, count, angle, reverse, direction, last);
  }
  HRESULT FeatureSketchDrivenPattern(ISwFeature** feature) override { return slot(872, feature); }
  // Agrees in type with InsertCutSwept for a1 to a6 only; a7 is a double here and a LONG there.
  // The seventeen inputs must be passed in this order and with these types, so an argument list
  // cannot be shared between the two.
  HRESULT InsertProtrusionSwept(LONG a1, LONG a2, LONG a3, double a4, LONG a5, LONG a6, double a7, double a8,
                                VARIANT_BOOL a9, VARIANT_BOOL a10, LONG a11, double a12, double a13, LONG a14,
                                VARIANT_BOOL a15, LONG a16, VARIANT_BOOL a17, ISwFeature** feature) override {
    return slot(22, feature, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17);
  }
  HRESULT InsertCutSwept(LONG a1, LONG a2, LONG a3, double a4, LONG a5, LONG a6, LONG a7, double a8,
                         double a9, LONG a10, LONG a11, VARIANT_BOOL a12, ISwFeature** feature) override {
    return slot(23, feature, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12);
  }
};

// Reads the selection that the document's select methods build up. The index is passed through as
// given, with no shift and no range check against GetSelectedObjectCount, so the caller has to use
// the numbering of the object behind the view.
class SwSelectionManagerViewC final : public cadauto::autoViewC<ISwSelectionManager> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetSelectedObjectCount(LONG* count) override { return slot(7, count); }
  // Delivers IDispatch because a selection can hold different kinds of object.
  // GetSelectedObjectType with the same index tells the kind, after which the caller queries for
  // the matching interface.
  HRESULT GetSelectedObject(LONG index, IDispatch** object) override { return slot(9, object, index); }
  HRESULT GetSelectedObjectType(LONG index, LONG* type) override { return slot(8, type, index); }
  HRESULT GetSelectionPoint(LONG index, VARIANT* point) override { return slot(11, point, index); }
  HRESULT GetSelectedObjectsComponent(LONG index, ISwComponent** component) override {
    return slot(16, component, index);
  }
};

class SwConfigurationViewC final : public cadauto::autoViewC<ISwConfiguration> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetName(BSTR* name) override { return slot(9, name); }
  HRESULT GetRootComponent(ISwComponent** component) override { return slot(7, component); }
};

// One node of the feature walk. GetNextFeature stays on the level, GetFirstSubFeature goes down
// and GetNextSubFeature moves on among the children, so a full traversal needs all three.
class SwFeatureViewC final : public cadauto::autoViewC<ISwFeature> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetName(BSTR* name) override { return slot(7, name); }
  HRESULT GetNextFeature(ISwFeature** feature) override { return slot(11, feature); }
  HRESULT GetTypeName(BSTR* type) override { return slot(13, type); }
  // Hands out the object behind the general feature as IDispatch, for instance a sketch or a
  // reference plane. GetTypeName tells which kind to expect before querying for ISwSketch or
  // ISwRefPlane.
  HRESULT GetSpecificFeature(IDispatch** specific) override { return slot(14, specific); }
  HRESULT GetFirstSubFeature(ISwFeature** feature) override { return slot(27, feature); }
  HRESULT GetNextSubFeature(ISwFeature** feature) override { return slot(29, feature); }
  HRESULT SetName(BSTR name) override { return slot(30, static_cast<void*>(nullptr), name); }
  // Takes the same argument as SetName but goes to slot 8 instead of 30. They are two members of
  // the interface, so neither can be dropped or redirected without changing what callers of the
  // other reach.
  HRESULT PutName(BSTR name) override { return slot(8, static_cast<void*>(nullptr), name); }
  HRESULT GetFaces(VARIANT* faces) override { return slot(31, faces); }
  HRESULT SetSuppressionInConfiguration(LONG state, LONG option, LONG count, BSTR configuration,
                                        VARIANT_BOOL* done) override {
    return slot(32, done, state, option, count, configuration);
  }
  HRESULT GetFirstDisplayDimension(IDispatch** dimension) override { return slot(60, dimension); }
  // Continues from the dimension passed in and not from a position kept by the view. The caller
  // must keep current alive until this returns, and then releases it itself.
  HRESULT GetNextDisplayDimension(IDispatch* current, IDispatch** dimension) override {
    return slot(61, dimension, current);
  }
  // The definition data: the last value is the member's result, the others by-reference arguments.
  HRESULT GetExtrusionData(double* depth1, double* depth2, VARIANT_BOOL* bothWays,
                           VARIANT_BOOL* reverse) override {
    // Checks the by-reference arguments before the member is called, so a null among them gives
    // E_POINTER and leaves the other outputs untouched. The reverse pointer is not part of this
    // check; it goes to slot in the result place.
    if (!depth1 || !depth2 || !bothWays) return E_POINTER;
    return slot(960, reverse, depth1, depth2, bothWays);
  }
  HRESULT GetRevolutionData(double* angle1, double* angle2, LONG* type, VARIANT_BOOL* reverse) override {
    // The same guard as for the extrusion, with the LONG type in place of the VARIANT_BOOL: all
    // three by-reference pointers must be given, even by a caller interested in one of them.
    if (!angle1 || !angle2 || !type) return E_POINTER;
    return slot(961, reverse, angle1, angle2, type);
  }
  HRESULT GetFaceCount(LONG* count) override { return slot(962, count); }
  HRESULT FeatureCall966(LONG value, VARIANT_BOOL flag) override {
    return slot(966, static_cast<void*>(nullptr), value, flag);
  }
  HRESULT GetDefinition(IDispatch** definition) override { return slot(870, definition); }
  // Writes back a definition that GetDefinition delivered and the caller has changed. Changes to
  // the definition object take effect on the feature through this call, and done tells whether
  // they were accepted.
  HRESULT ModifyDefinition(IDispatch* definition, IDispatch* model, VARIANT_BOOL* done) override {
    return slot(871, done, definition, model);
  }
  HRESULT SetFeatureState(LONG state, LONG* status) override { return slot(875, status, state); }
  HRESULT GetReferencedComponent(IDispatch** component) override { return slot(876, component); }
};

class SwRefPlaneViewC final : public cadauto::autoViewC<ISwRefPlane> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetPlaneParameters(VARIANT* parameters) override { return slot(7, parameters); }
};

// Gives the content of one sketch in two forms: GetSketchSegments delivers them together in a
// VARIANT, EnumSketchSegments an object that hands them out one at a time. The transform likewise
// comes as an object from slot 63 or as an array from slot 7.
class SwSketchViewC final : public cadauto::autoViewC<ISwSketch> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetSketchPoints(VARIANT* points) override { return slot(42, points); }
  HRESULT SketchCall47(LONG* value) override { return slot(47, value); }
  HRESULT ModelToSketchTransform(ISwMathTransform** transform) override { return slot(63, transform); }
  HRESULT RelationManager(ISwSketchRelationManager** relations) override { return slot(78, relations); }
  HRESULT GetModelToSketchTransformArray(VARIANT* transform) override { return slot(7, transform); }
  HRESULT CompletionCall() override { return slot(79, static_cast<void*>(nullptr)); }
  HRESULT DefinitionCall(LONG a, LONG b, LONG c, LONG d, LONG e) override {
    return slot(80, static_cast<void*>(nullptr), a, b, c, d, e);
  }
  HRESULT GetSketchSegments(VARIANT* segments) override { return slot(81, segments); }
  HRESULT EnumSketchSegments(ISwSketchSegmentEnum** segments) override { return slot(960, segments); }
};

class SwSketchPointViewC final : public cadauto::autoViewC<ISwSketchPoint> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetX(double* x) override { return slot(7, x); }
  HRESULT GetY(double* y) override { return slot(8, y); }
  HRESULT GetZ(double* z) override { return slot(9, z); }
  // Sets the three coordinates in one call, while reading takes three calls on slots 7, 8 and 9. A
  // reader therefore can see mixed values if the point is moved between those calls.
  HRESULT SetCoords(double x, double y, double z) override {
    return slot(22, static_cast<void*>(nullptr), x, y, z);
  }
};

// The five out values of a transform's parts (an array of four vectors and the scale); null
// and 0 for what the array does not give.
HRESULT transformData(const VARIANT& parts, ISwMathVector** (&axes)[4], double* scale);

class SwMathTransformViewC final : public cadauto::autoViewC<ISwMathTransform> {
 public:
  using autoViewC::autoViewC;
  HRESULT ArrayData(VARIANT* values) override { return slot(9, values); }
  // The member delivers one array, but the interface wants five separate outputs. The method
  // fetches the array into a local VARIANT, lets transformData spread it over the outputs and then
  // clears it.
  HRESULT GetData(ISwMathVector** x, ISwMathVector** y, ISwMathVector** z, ISwMathVector** translation,
                  double* scale) override {
    // The order fixes the meaning: index 0 to 2 are the x, y and z vectors, index 3 the
    // translation. It has to be a true array of four, because transformData takes it by reference
    // to exactly that size.
    ISwMathVector** axes[4] = {x, y, z, translation};
    // All five pointers are checked before the call, as transformData gets them without any sign
    // of which ones are usable. A null anywhere gives E_POINTER and the member is never called.
    for (ISwMathVector** axis : axes)
      if (!axis) return E_POINTER;
    if (!scale) return E_POINTER;
    VARIANT parts;
    // Makes the VARIANT a valid empty one. Without it, a call that fails before writing a result
    // would leave VariantClear to work on random stack contents.
    VariantInit(&parts);
    HRESULT status = slot(13, &parts);
    // Unpacks only after a successful call, and its own status then replaces the first one. If the
    // call failed, this method has written nothing to the five outputs, so a caller must not read
    // them without checking the HRESULT.
    if (SUCCEEDED(status)) status = transformData(parts, axes, scale);
    (void)VariantClear(&parts);
    // By now the array has been cleared, whether or not the steps before succeeded, and with it
    // the references it held. A vector handed to the caller can outlive this point only through a
    // reference of its own.
    return status;
  }
};

class SwSketchRelationManagerViewC final : public cadauto::autoViewC<ISwSketchRelationManager> {
 public:
  using autoViewC::autoViewC;
  // The entities are a by-value VARIANT that stays the caller's, and the relation comes back as
  // IDispatch. DeleteRelation expects the relation wrapped in a VARIANT, so this pointer cannot be
  // passed to it directly.
  HRESULT AddRelation(VARIANT entities, LONG type, IDispatch** relation) override {
    return slot(10, relation, entities, type);
  }
  HRESULT GetRelationsOfKind(LONG kind, VARIANT* relations) override { return slot(11, relations, kind); }
  HRESULT DeleteRelation(VARIANT relation) override {
    return slot(12, static_cast<void*>(nullptr), relation);
  }
};

// Adds the part members to a document that the caller otherwise uses through ISwModelDoc. The two
// interfaces number separately: 903 sets the material name here and is ForceRebuild3 there.
class SwPartDocViewC final : public cadauto::autoViewC<ISwPartDoc> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetBodies2(LONG type, VARIANT* bodies) override { return slot(105, bodies, type); }
  HRESULT GetBodies(LONG type, VARIANT_BOOL flag, VARIANT* bodies) override {
    return slot(142, bodies, type, flag);
  }
  // Same signature as GetBodies and the neighbouring slot, 143 instead of 142. GetBodies2 on slot
  // 105 takes no flag, so its callers cannot be moved to either of these without choosing one.
  HRESULT GetBodiesOfKind(LONG type, VARIANT_BOOL flag, VARIANT* bodies) override {
    return slot(143, bodies, type, flag);
  }
  HRESULT SetEntityName(IDispatch* entity, BSTR name, VARIANT_BOOL* done) override {
    return slot(144, done, entity, name);
  }
  // On a part this is slot 966 and the box is 967; on an assembly the two numbers are the other
  // way round. Copying one of these lines between the classes would call the wrong member.
  HRESULT FeatureByName(BSTR name, ISwFeature** feature) override { return slot(966, feature, name); }
  HRESULT GetPartBox(VARIANT_BOOL flag, VARIANT* box) override { return slot(967, box, flag); }
  HRESULT SetMaterialPropertyName(BSTR database, BSTR name) override {
    return slot(903, static_cast<void*>(nullptr), database, name);
  }
  HRESULT GetMaterialPropertyName(BSTR* name) override { return slot(904, name); }
};

class SwAssemblyDocViewC final : public cadauto::autoViewC<ISwAssemblyDoc> {
 public:
  using autoViewC::autoViewC;
  HRESULT EditAssembly() override { return slot(33, static_cast<void*>(nullptr)); }
  // Both switches are LONG, so they are passed as plain integers and a caller gives 0 or 1 and not
  // VARIANT_TRUE. The information value is the member's result.
  HRESULT EditPartInContext(LONG silent, LONG readOnly, LONG* information) override {
    return slot(75, information, silent, readOnly);
  }
  // The mate is the result and error the last by-reference argument. AddMate3 on slot 108 has
  // exactly the same sequence of types, eleven inputs and a status, so only the slot number
  // separates the two and a mix-up would compile.
  HRESULT AddMate(LONG kind, LONG alignment, VARIANT_BOOL flip, double distance, double upper, double lower,
                  double a, double b, double c, double d, double e, LONG* error, IDispatch** mate) override {
    return slot(1000, mate, kind, alignment, flip, distance, upper, lower, a, b, c, d, e, error);
  }
  HRESULT AddComponents(VARIANT names, VARIANT transforms, VARIANT* components) override {
    return slot(1001, components, names, transforms);
  }
  // Names no component: like UnfixComponent on slot 32, it works on the components selected in the
  // assembly. The caller has to select them first, and neither call reports more than an HRESULT.
  HRESULT FixComponent() override { return slot(31, static_cast<void*>(nullptr)); }
  HRESULT UnfixComponent() override { return slot(32, static_cast<void*>(nullptr)); }
  // Takes the same two arrays as AddComponents but goes to slot 73 instead of 1001. The arrays are
  // borrowed for the call, while the components VARIANT is the caller's to clear afterwards.
  HRESULT AddComponents4(VARIANT names, VARIANT transforms, VARIANT* components) override {
    return slot(73, components, names, transforms);
  }
  HRESULT SetComponentProperties(LONG suppression, LONG solving, VARIANT_BOOL visible, VARIANT_BOOL details,
                                 BSTR configuration, VARIANT_BOOL excludeFromBom,
                                 VARIANT_BOOL* done) override {
    return slot(115, done, suppression, solving, visible, details, configuration, excludeFromBom);
  }
  HRESULT GetBox(LONG options, VARIANT* box) override { return slot(966, box, options); }
  HRESULT FeatureByName(BSTR name, ISwFeature** feature) override { return slot(967, feature, name); }
  HRESULT AddMate3(LONG code, LONG option, VARIANT_BOOL flag, double distance, double distanceUpper,
                   double distanceLower, double distance2, double distance3, double angle, double angleUpper,
                   double angleLower, LONG* status, IDispatch** mate) override {
    return slot(108, mate, code, option, flag, distance, distanceUpper, distanceLower, distance2, distance3,
                angle, angleUpper, angleLower, status);
  }
  HRESULT GetComponents(VARIANT_BOOL topOnly, VARIANT* components) override {
    return slot(126, components, topOnly);
  }
};

// Starts the walk over the faces: GetFirstFace gives the first and SwFaceViewC::GetNextFace
// continues from there. GetFaceCount allows the caller to check that the walk reached them all.
class SwBodyViewC final : public cadauto::autoViewC<ISwBody> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetFirstFace(ISwFace** face) override { return slot(7, face); }
  HRESULT GetFaceCount(LONG* count) override { return slot(9, count); }
  HRESULT GetEdges(VARIANT* edges) override { return slot(133, edges); }
};

class SwFaceViewC final : public cadauto::autoViewC<ISwFace> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetNormal(VARIANT* normal) override { return slot(7, normal); }
  HRESULT GetNextFace(ISwFace** face) override { return slot(17, face); }
  HRESULT GetSurface(IDispatch** surface) override { return slot(19, surface); }
  HRESULT GetEdges(VARIANT* edges) override { return slot(22, edges); }
  HRESULT GetSenseReversed(VARIANT_BOOL* reversed) override { return slot(29, reversed); }
  HRESULT GetClosestPointOn(double x, double y, double z, VARIANT* point) override {
    return slot(53, point, x, y, z);
  }
  HRESULT GetTwoPoints(VARIANT* points) override { return slot(66, points); }
  HRESULT GetEdgeCount(LONG* count) override { return slot(960, count); }
  // Slot 921 sets values on this face alone, while SwModelDocViewC::SetMaterialPropertyValues does
  // it for the document. Both take the values as one by-value VARIANT and give no result.
  HRESULT SetFaceMaterialPropertyValues(VARIANT values) override {
    return slot(921, static_cast<void*>(nullptr), values);
  }
};

// One occurrence of a document in an assembly, as opposed to the document itself, which
// GetModelDoc delivers. GetChildren and GetParent lead down and up the component tree whose root
// comes from SwConfigurationViewC::GetRootComponent.
class SwComponentViewC final : public cadauto::autoViewC<ISwComponent> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetChildren(VARIANT* children) override { return slot(7, children); }
  HRESULT GetModelDoc(ISwModelDoc** document) override { return slot(30, document); }
  HRESULT GetPathName(BSTR* path) override { return slot(44, path); }
  HRESULT FirstFeature(ISwFeature** feature) override { return slot(84, feature); }
  HRESULT GetChildrenCount(LONG* count) override { return slot(9, count); }
  HRESULT IsSuppressed(VARIANT_BOOL* suppressed) override { return slot(34, suppressed); }
  HRESULT SetReferencedConfiguration(BSTR configuration) override {
    return slot(38, static_cast<void*>(nullptr), configuration);
  }
  // Delivers a LONG status and not a yes or no, so the caller has to interpret the number.
  // IsSuppressed on slot 34 is the separate way to read the state back.
  HRESULT SetSuppression(LONG state, LONG* status) override { return slot(41, status, state); }
  HRESULT GetName2(BSTR* name) override { return slot(69, name); }
  HRESULT GetName(BSTR* name) override { return slot(37, name); }
  HRESULT GetParent(ISwComponent** parent) override { return slot(83, parent); }
  HRESULT GetTransform(VARIANT* transform) override { return slot(10, transform); }
  HRESULT GetBodies2(LONG type, VARIANT* bodies) override { return slot(89, bodies, type); }
  HRESULT GetMathTransform(ISwMathTransform** transform) override { return slot(91, transform); }
  // Same signature as PutTransform, which uses slot 28. The transform goes in as a VARIANT,
  // whereas it can be read either as a VARIANT from slot 10 or as an ISwMathTransform from slot
  // 91.
  HRESULT SetTransform(VARIANT transform) override {
    return slot(1000, static_cast<void*>(nullptr), transform);
  }
  HRESULT PutTransform(VARIANT transform) override {
    return slot(28, static_cast<void*>(nullptr), transform);
  }
  HRESULT IsFixed(VARIANT_BOOL* fixed) override { return slot(32, fixed); }
  HRESULT GetSolveState(LONG* state) override { return slot(61, state); }
};

// A node of the feature tree, whose root comes from SwModelDocViewC::GetFeatureTreeRootItem.
// GetFirstChild goes down and GetNext sideways; Object delivers what the node stands for as
// IDispatch, which the caller must query.
class SwTreeItemViewC final : public cadauto::autoViewC<ISwTreeItem> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetFirstChild(ISwTreeItem** child) override { return slot(7, child); }
  HRESULT GetNext(ISwTreeItem** next) override { return slot(8, next); }
  HRESULT Object(IDispatch** object) override { return slot(9, object); }
};

class SwConfigurationManagerViewC final : public cadauto::autoViewC<ISwConfigurationManager> {
 public:
  using autoViewC::autoViewC;
  HRESULT AddConfiguration(BSTR name, BSTR comment, BSTR alternateName, LONG options, BSTR parent,
                           BSTR description, ISwConfiguration** configuration) override {
    return slot(7, configuration, name, comment, alternateName, options, parent, description);
  }
};

// Reading a stored text takes two steps: GetParameter finds the parameter by name, and
// SwParameterViewC::GetStringValue reads it from that object.
class SwAttributeViewC final : public cadauto::autoViewC<ISwAttribute> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetName(BSTR* name) override { return slot(7, name); }
  HRESULT GetParameter(BSTR name, ISwParameter** parameter) override { return slot(8, parameter, name); }
};

class SwParameterViewC final : public cadauto::autoViewC<ISwParameter> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetStringValue(BSTR* value) override { return slot(7, value); }
};

class SwSketchSegmentViewC final : public cadauto::autoViewC<ISwSketchSegment> {
 public:
  using autoViewC::autoViewC;
  HRESULT SetConstructionGeometry(VARIANT_BOOL construction) override {
    return slot(7, static_cast<void*>(nullptr), construction);
  }
  HRESULT GetSegmentType(LONG* type) override { return slot(960, type); }
  HRESULT IsConstructionGeometry(VARIANT_BOOL* construction) override { return slot(961, construction); }
  HRESULT GetStartPoint(ISwSketchPoint** point) override { return slot(962, point); }
  HRESULT GetEndPoint(ISwSketchPoint** point) override { return slot(963, point); }
  HRESULT GetCenterPoint(ISwSketchPoint** point) override { return slot(964, point); }
  HRESULT GetArcDirection(LONG* direction) override { return slot(965, direction); }
};

// Stands between the feature and the value: the feature's display dimension arrives as IDispatch,
// and GetDimension leads from it to the ISwDimension with the name and number.
class SwDisplayDimensionViewC final : public cadauto::autoViewC<ISwDisplayDimension> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetDimension(ISwDimension** dimension) override { return slot(7, dimension); }
};

class SwDimensionViewC final : public cadauto::autoViewC<ISwDimension> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetFullName(BSTR* name) override { return slot(7, name); }
  HRESULT GetSystemValue(double* value) override { return slot(8, value); }
  HRESULT GetDimensionType(LONG* type) override { return slot(9, type); }
  // Has a LONG status as its result, so a successful HRESULT alone does not prove that the value
  // was taken. The value goes before option in the slot call, as declared.
  HRESULT SetSystemValue(double value, LONG option, LONG* status) override {
    return slot(936, status, value, option);
  }
};

class SwConfigurationParamSourceViewC final : public cadauto::autoViewC<ISwConfigurationParamSource> {
 public:
  using autoViewC::autoViewC;
  // Fills both arrays by reference and delivers found as the result. The caller should initialise
  // the two VARIANTs before the call and clear them afterwards, whatever found says.
  HRESULT GetConfigurationParams(BSTR configuration, VARIANT* names, VARIANT* values,
                                 VARIANT_BOOL* found) override {
    return slot(7, found, configuration, names, values);
  }
};

class SwCustomPropertyManagerViewC final : public cadauto::autoViewC<ISwCustomPropertyManager> {
 public:
  using autoViewC::autoViewC;
  // The count is the result because it is the last pointer; the three arrays are by-reference
  // arguments. Declaring another pointer after count would make that one the result under the rule
  // of these views.
  HRESULT GetAll(VARIANT* names, VARIANT* types, VARIANT* values, LONG* count) override {
    return slot(7, count, names, types, values);
  }
};

class SwEntityViewC final : public cadauto::autoViewC<ISwEntity> {
 public:
  using autoViewC::autoViewC;
  HRESULT SelectEntity(VARIANT_BOOL append, VARIANT_BOOL* selected) override {
    return slot(7, selected, append);
  }
};

// Hands out one segment per call. There is no index to pass, so the position lies with the object
// behind the view, and two loops sharing one enumerator would take segments from each other.
class SwSketchSegmentEnumViewC final : public cadauto::autoViewC<ISwSketchSegmentEnum> {
 public:
  using autoViewC::autoViewC;
  HRESULT NextSegment(ISwSketchSegment** segment) override { return slot(7, segment); }
};

class SwMateReferenceViewC final : public cadauto::autoViewC<ISwMateReference> {
 public:
  using autoViewC::autoViewC;
  // The entity is the result and kind is filled by reference, so in the slot call kind ends up
  // last. The caller needs kind to know which interface to query the IDispatch for.
  HRESULT GetReferenceEntity(LONG index, LONG* kind, IDispatch** entity) override {
    return slot(7, entity, index, kind);
  }
};

class SwVertexViewC final : public cadauto::autoViewC<ISwVertex> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetEdges(VARIANT* edges) override { return slot(7, edges); }
  HRESULT GetPoint(VARIANT* point) override { return slot(8, point); }
};

class SwReferenceEntityViewC final : public cadauto::autoViewC<ISwReferenceEntity> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetRefParameters(VARIANT* parameters) override { return slot(7, parameters); }
};

class SwDrawingDocViewC final : public cadauto::autoViewC<ISwDrawingDoc> {
 public:
  using autoViewC::autoViewC;
  HRESULT DrawingFinish() override { return slot(25, static_cast<void*>(nullptr)); }
  HRESULT GetCurrentSheet(ISwSheet** sheet) override { return slot(77, sheet); }
};

class SwSheetViewC final : public cadauto::autoViewC<ISwSheet> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetSheetObject(ISwSheetObject** object) override { return slot(26, object); }
  // Two outputs of the same type, and the rule of the last pointer decides: height takes the
  // result place and width follows as the by-reference argument. The reversed look of the slot
  // call is therefore right, and putting width first would exchange the two dimensions.
  HRESULT GetSize(double* width, double* height) override { return slot(40, height, width); }
};

class SwSheetObjectViewC final : public cadauto::autoViewC<ISwSheetObject> {
 public:
  using autoViewC::autoViewC;
  HRESULT SetSheetFlag(VARIANT_BOOL value) override { return slot(8, static_cast<void*>(nullptr), value); }
};

class SwMassPropertyViewC final : public cadauto::autoViewC<ISwMassProperty> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetCenterOfMass(VARIANT* point) override { return slot(903, point); }
  // Mass comes first, then the three coordinates, all four doubles. The reserved VARIANT must be
  // passed even if it is empty, since it holds the sixth input place.
  HRESULT SetOverrideMassProperties(double mass, double x, double y, double z, LONG flag, VARIANT reserved,
                                    VARIANT_BOOL* done) override {
    return slot(904, done, mass, x, y, z, flag, reserved);
  }
};

// Edits a pattern's definition. AccessSelections and ReleaseSelectionAccess belong together around
// such an edit, and the view keeps no record of whether access is open, so the caller must release
// it on every path.
class SwPatternDataViewC final : public cadauto::autoViewC<ISwPatternData> {
 public:
  using autoViewC::autoViewC;
  HRESULT DefinitionCall31(VARIANT value) override { return slot(31, static_cast<void*>(nullptr), value); }
  HRESULT AccessSelections(IDispatch* model, IDispatch* component, VARIANT_BOOL* done) override {
    return slot(870, done, model, component);
  }
  HRESULT ReleaseSelectionAccess() override { return slot(871, static_cast<void*>(nullptr)); }
  // The count travels beside the array and is not derived from it here, so the caller has to keep
  // the two in agreement. SetSkippedItems on slot 873 takes the array alone.
  HRESULT SetSkippedItemArray(LONG count, VARIANT indices) override {
    return slot(872, static_cast<void*>(nullptr), count, indices);
  }
  HRESULT SetSkippedItems(VARIANT indices) override {
    return slot(873, static_cast<void*>(nullptr), indices);
  }
  HRESULT GetSkippedItemCount(LONG* count) override { return slot(874, count); }
};

// Reached through SwModelDocViewC::GetDesignTable; SwModelDocExtensionViewC::HasDesignTable can be
// asked beforehand. Adding a row and updating the table are separate calls, each with its own flag
// to check.
class SwDesignTableViewC final : public cadauto::autoViewC<ISwDesignTable> {
 public:
  using autoViewC::autoViewC;
  HRESULT DesignTableCall(LONG value, IDispatch** answer) override { return slot(936, answer, value); }
  HRESULT AddRow(VARIANT values, VARIANT_BOOL* added) override { return slot(937, added, values); }
  HRESULT UpdateTable(LONG mode, VARIANT_BOOL rebuild, VARIANT_BOOL* updated) override {
    return slot(938, updated, mode, rebuild);
  }
};

// Covers a second document interface with one member, which uses the same slot 280 and signature
// as SwModelDocViewC::FirstFeature. If that number changes for one of them, the other has to be
// looked at too.
class SwModelDocOlderViewC final : public cadauto::autoViewC<ISwModelDocOlder> {
 public:
  using autoViewC::autoViewC;
  HRESULT FirstFeature(ISwFeature** feature) override { return slot(280, feature); }
};

class SwMateViewC final : public cadauto::autoViewC<ISwMate> {
 public:
  using autoViewC::autoViewC;
  HRESULT SetFlag(VARIANT_BOOL flag) override { return slot(16, static_cast<void*>(nullptr), flag); }
};

}  // namespace swstandin
