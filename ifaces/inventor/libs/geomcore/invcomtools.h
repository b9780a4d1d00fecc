// Inventor as the link reaches it: late-bound calls by dispatch id (the shared calls of
// QuilCadWin/lateBoundCalls.h under the names the link's code uses), Inventor's collections, and
// the dispatch ids and interface ids of the members the link calls. The ids Inventor's type
// library gives are kept; members the link reaches by their role have the ids of the stand-in's
// member tables (platform/cad/inventor/MEMBERS.md). A failing call raises _com_error with its
// status and the error information Inventor reported (Description(), Source()); a call on an
// empty object raises _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "QuilCadWin/lateBoundCalls.h"

namespace invcomtools {

using QuilCadWin::asInterface;
using QuilCadWin::callById;
using QuilCadWin::comPtrC;
using QuilCadWin::dispatchOf;
using QuilCadWin::dispPtrT;
using QuilCadWin::getLong;
using QuilCadWin::getObject;
using QuilCadWin::getProperty;
using QuilCadWin::getText;
using QuilCadWin::integer;
using QuilCadWin::itemAt;
using QuilCadWin::missing;
using QuilCadWin::putProperty;
using QuilCadWin::referenceTo;
using QuilCadWin::runningApplication;
using QuilCadWin::vbool;

// The program identifier and the interfaces the link asks for.
inline constexpr const char16_t* progId = u"Inventor.Application";
inline constexpr IID IID_Application{
    0x70109AA0, 0x63C1, 0x11D2, {0xB7, 0x8B, 0x00, 0x60, 0xB0, 0xEC, 0x02, 0x0B}};
inline constexpr IID IID_AddIn{0x6ECCBC87, 0xA50D, 0x11D4, {0x8D, 0xE4, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};

// A collection of Inventor objects: Count and Item (a method, index from 1).
namespace collection {
inline constexpr DISPID count = 0x7f000006;
inline constexpr DISPID item = 0;
inline int32_t countOf(IDispatch* items) { return getLong(items, count); }
inline dispPtrT itemOf(IDispatch* items, int32_t index) { return itemAt(items, item, index); }
}  // namespace collection

// The object a method call answers (empty when it answers none).
inline dispPtrT callMethod(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments = {}) {
  return dispatchOf(callById(object, id, DISPATCH_METHOD, arguments));
}

namespace application {
inline constexpr DISPID documents = 0x3000103;
inline constexpr DISPID addIns = 0x3000125;
// Set true while the built document is opened, false afterwards.
inline constexpr DISPID openingFlag = 0x3000132;
inline constexpr DISPID transientObjects = 0x3000139;
inline constexpr DISPID visible = 90001;
inline constexpr DISPID ready = 90002;
inline constexpr DISPID quit = 90003;
inline constexpr DISPID silentOperation = 90004;
inline constexpr DISPID activeDocument = 90005;
inline constexpr DISPID statusBarText = 90006;
inline constexpr DISPID fileManager = 90007;
inline constexpr DISPID transientGeometry = 90008;
}  // namespace application

namespace documents {
inline constexpr DISPID add = 90010;
inline constexpr DISPID open = 0x3000302;
}  // namespace documents

namespace document {
inline constexpr DISPID type = 90020;
inline constexpr DISPID fullFileName = 0x3000202;
inline constexpr DISPID displayName = 90021;
inline constexpr DISPID dirty = 90022;
inline constexpr DISPID activate = 90023;
inline constexpr DISPID update = 90024;
inline constexpr DISPID rebuild = 90025;
// Called once on the opened built document.
inline constexpr DISPID afterOpen = 0x3000209;
inline constexpr DISPID save = 90026;
inline constexpr DISPID saveAs = 0x300020a;
inline constexpr DISPID close = 90027;
inline constexpr DISPID views = 0x3000204;
inline constexpr DISPID propertySets = 90028;
inline constexpr DISPID unitsOfMeasure = 90029;
// Inventor's document types.
inline constexpr int32_t partType = 12290;
inline constexpr int32_t assemblyType = 12291;
}  // namespace document

namespace view {
inline constexpr DISPID add = 90030;
inline constexpr DISPID visible = 90031;
inline constexpr DISPID activate = 90032;
inline constexpr DISPID camera = 0x300040e;
inline constexpr DISPID display = 0x3000405;
inline constexpr DISPID saveAsBitmap = 90033;
}  // namespace view

namespace camera {
inline constexpr DISPID orientation = 0x300360a;
inline constexpr DISPID apply = 0x3003609;
// The orientation the first view of an opened built document gets.
inline constexpr int32_t builtDocumentOrientation = 10759;
}  // namespace camera

namespace fileManager {
inline constexpr DISPID getTemplateFile = 90055;
// The third argument of the template lookup.
inline constexpr int32_t templateStandard = 9729;
}  // namespace fileManager

namespace addIn {
inline constexpr DISPID description = 0x300110a;
inline constexpr DISPID activated = 0x3001104;
inline constexpr DISPID activate = 0x3001106;
inline constexpr DISPID hasOptions = 0x3003009;
inline constexpr DISPID saveCopyAs = 0x300300b;
}  // namespace addIn

namespace transientObjects {
inline constexpr DISPID createObjectCollection = 90060;
inline constexpr DISPID createTranslationContext = 0x3004901;
inline constexpr DISPID createDataMedium = 0x3004902;
inline constexpr DISPID createNameValueMap = 0x3004903;
}  // namespace transientObjects

// ---- the members the Inventor tools call (invtools.h) ----

// Inventor objects answer their object type (for documents: the document type).
namespace object {
inline constexpr DISPID type = 90020;
// A component definition of this type holds no document of its own: its bodies are not counted.
inline constexpr int32_t virtualDefinitionType = 100670208;
}  // namespace object

namespace document {
inline constexpr DISPID componentDefinition = 0x5000102;
}  // namespace document

// A component definition: of a part its work axes and bodies, of an assembly its occurrences.
namespace definition {
inline constexpr DISPID workAxes = 90102;
inline constexpr DISPID surfaceBodies = 90106;
inline constexpr DISPID occurrences = 90700;
// The document a definition belongs to.
inline constexpr DISPID document = 90712;
}  // namespace definition

namespace occurrence {
inline constexpr DISPID definition = 90707;
}  // namespace occurrence

namespace workGeometry {
inline constexpr DISPID name = 90113;
}  // namespace workGeometry

namespace sketch {
inline constexpr DISPID sketchPoints = 90133;
inline constexpr DISPID sketchLines = 90134;
inline constexpr DISPID modelToSketchSpace = 90140;
// SketchPoints.Add (2D point, fixed), SketchLines.AddByTwoPoints (two sketch points).
inline constexpr DISPID addPoint = 90145;
inline constexpr DISPID addLineByTwoPoints = 90146;
}  // namespace sketch

namespace transientGeometry {
inline constexpr DISPID createPoint = 90070;
inline constexpr DISPID createVector = 90072;
inline constexpr DISPID createMatrix = 90074;
}  // namespace transientGeometry

// Transient points and vectors, and the transient matrix.
namespace coordinates {
inline constexpr DISPID x = 90080;
inline constexpr DISPID y = 90081;
inline constexpr DISPID z = 90082;
}  // namespace coordinates

namespace matrix {
inline constexpr DISPID setCoordinateSystem = 90085;
inline constexpr DISPID getCoordinateSystem = 90086;
}  // namespace matrix

namespace face {
inline constexpr DISPID evaluator = 90170;
}  // namespace face

namespace surfaceEvaluator {
inline constexpr DISPID getParamRange = 90172;
inline constexpr DISPID getParamAtPoint = 90173;
inline constexpr DISPID isParamOnFace = 90174;
inline constexpr DISPID getPointAtParam = 90175;
inline constexpr DISPID getNormal = 90176;
}  // namespace surfaceEvaluator

namespace edge {
inline constexpr DISPID evaluator = 0x4002c39;
}  // namespace edge

namespace curveEvaluator {
inline constexpr DISPID getParamExtents = 0x4001f34;
inline constexpr DISPID getParamAtPoint = 0x4001f35;
inline constexpr DISPID getPointAtParam = 0x4001f36;
}  // namespace curveEvaluator

// Property sets (item by name or identifier: the collection's item), a set and a property.
namespace propertySet {
inline constexpr DISPID add = 90042;
// The property of a name, or empty without failing.
inline constexpr DISPID find = 90043;
}  // namespace propertySet

namespace property {
inline constexpr DISPID value = 90045;
inline constexpr DISPID remove = 90046;
}  // namespace property

namespace translationContext {
inline constexpr DISPID type = 0x3004a01;
// The context the DWF export runs in.
inline constexpr int32_t dwfExport = 13059;
}  // namespace translationContext

namespace dataMedium {
inline constexpr DISPID fileName = 0x3004b01;
}  // namespace dataMedium

namespace nameValueMap {
inline constexpr DISPID add = 0x3004c02;
}  // namespace nameValueMap

// ---- the members the part build state and the feature primitives call (invpart3d.h,
// invprimitives.h) ----

namespace definition {
inline constexpr DISPID workPlanes = 90101;
// The part's feature collections (PartFeatures).
inline constexpr DISPID features = 0x5000201;
}  // namespace definition

namespace workPlanes {
// AddFixed(origin point, x unit vector, y unit vector, flag).
inline constexpr DISPID addFixed = 90110;
}  // namespace workPlanes

namespace workPlane {
// GetPosition(origin, x axis, y axis), each by reference: the plane's data.
inline constexpr DISPID getPosition = 91100;
}  // namespace workPlane

namespace features {
inline constexpr DISPID extrudeFeatures = 90160;
inline constexpr DISPID revolveFeatures = 90161;
// ExtrudeFeatures.AddByDistanceExtent(profile, distance, direction, operation, taper text).
inline constexpr DISPID addByDistanceExtent = 90162;
// RevolveFeatures.AddByAngle(profile, axis, angle in radians, direction, operation).
inline constexpr DISPID addByAngle = 90163;
// Feature operations and extent directions.
inline constexpr int32_t joinOperation = 20481;
inline constexpr int32_t cutOperation = 20482;
inline constexpr int32_t positiveDirection = 20993;
inline constexpr int32_t negativeDirection = 20994;
inline constexpr int32_t symmetricDirection = 20995;
}  // namespace features

// The interface new features are handed back under.
inline constexpr IID IID_PartFeature{
    0xDA33F1A4, 0x7C3F, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};

namespace sketch {
inline constexpr DISPID sketchArcs = 90135;
inline constexpr DISPID sketchCircles = 90136;
inline constexpr DISPID profiles = 90139;
inline constexpr DISPID planarEntityGeometry = 90141;
// SketchArcs.AddByThreePoints (start sketch point, 2D point, end sketch point),
// SketchCircles.AddByCenterRadius (centre sketch point, radius).
inline constexpr DISPID addArcByThreePoints = 90147;
inline constexpr DISPID addCircleByCenterRadius = 90148;
}  // namespace sketch

// Planes (of sketches and work planes), circles and lines: their points and unit vectors.
namespace geometry {
inline constexpr DISPID rootPoint = 90120;
inline constexpr DISPID normal = 90121;
inline constexpr DISPID direction = 90122;
inline constexpr DISPID center = 90125;
}  // namespace geometry

// An entity's geometry type and its geometry of a type.
namespace entity {
inline constexpr DISPID geometryType = 90180;
inline constexpr DISPID geometry = 90181;
inline constexpr int32_t circleGeometry = 5124;
inline constexpr int32_t lineGeometry = 5126;
}  // namespace entity

inline constexpr IID IID_CircleGeometry{
    0x49CB4BB5, 0x872A, 0x11D3, {0x85, 0x24, 0x00, 0x60, 0xB0, 0xF0, 0xB5, 0xB7}};
inline constexpr IID IID_LineGeometry{
    0x49CB4BB7, 0x872A, 0x11D3, {0x85, 0x24, 0x00, 0x60, 0xB0, 0xF0, 0xB5, 0xB7}};

namespace transientGeometry {
inline constexpr DISPID createUnitVector = 90073;
}  // namespace transientGeometry

// ---- the members the 2D build calls (build2d.h) ----

namespace application {
// The geometry factory of the 2D build (points and vectors in the plane).
inline constexpr DISPID geometryFactory = 0x3000137;
}  // namespace application

namespace geometryFactory {
inline constexpr DISPID createPoint2d = 0x4004686;
inline constexpr DISPID createVector2d = 0x400468a;
}  // namespace geometryFactory

// A drawing document's definitions, a definition and its sketch.
namespace drawing {
inline constexpr DISPID definitions = 0x700010a;
inline constexpr DISPID addDefinition = 0x7001e01;
// Opens the definition's sketch, answered through the one by-reference argument; closes it.
inline constexpr DISPID editSketch = 0x7001f05;
inline constexpr DISPID exitEdit = 0x7001f06;
}  // namespace drawing

namespace drawingSketch {
inline constexpr DISPID lines = 0x5001202;
inline constexpr DISPID arcs = 0x500120b;
inline constexpr DISPID ellipses = 0x500120d;
inline constexpr DISPID circles = 0x500120f;
inline constexpr DISPID textBoxes = 0x500121c;
inline constexpr DISPID addLine = 0x5002801;
inline constexpr DISPID addArc = 0x5002c03;
inline constexpr DISPID addEllipse = 0x5002f01;
inline constexpr DISPID addCircle = 0x5003001;
inline constexpr DISPID addTextBox = 0x7001402;
// An entity's line type and line weight, by kind; a line's centre-line flag.
inline constexpr DISPID lineCentreLine = 0x5002705;
inline constexpr DISPID lineType = 0x5002707;
inline constexpr DISPID lineWeight = 0x5002709;
inline constexpr DISPID arcType = 0x500320a;
inline constexpr DISPID arcWeight = 0x500320c;
inline constexpr DISPID ellipseType = 0x5003408;
inline constexpr DISPID ellipseWeight = 0x500340a;
inline constexpr DISPID circleType = 0x5003506;
inline constexpr DISPID circleWeight = 0x5003508;
inline constexpr DISPID horizontalJustification = 0x7001504;
inline constexpr DISPID verticalJustification = 0x7001505;
// Line types: the default, of hidden shapes (cosmetic and other) and of centre lines.
inline constexpr int32_t continuousLine = 37633;
inline constexpr int32_t hiddenCosmeticLine = 37634;
inline constexpr int32_t hiddenLine = 37641;
inline constexpr int32_t centreLine = 37638;
}  // namespace drawingSketch

}  // namespace invcomtools
