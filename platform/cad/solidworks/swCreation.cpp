// The SolidWorks stand-in's feature creation: the base extrusion of the model document, the
// extruded boss and cut, the revolution and revolved cut, the hole and the cosmetic thread of the
// feature-creation object, the document's flag operation around an insertion and the operation
// after one, the definition data of extrusions and revolutions, the counts of a feature's faces
// and a face's edges, the selection of an edge, and the segment enumeration of a sketch with each
// segment's type, construction flag, points and arc direction. The members are listed in
// MEMBERS.md.

#include <cmath>
#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoMembers.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

const IID& doc = ISwModelDoc::iid;
const IID& creation = ISwFeatureManager::iid;

// The mark a selection entry of a face or an edge starts with (the ray selection's, swSolids.cpp):
// the rest is the object's place below its document.
constexpr char16_t placeEntryMark = u'\x01';

// ---- made features ----

// The name of a feature the stand-in makes of a type: the base and a number, as SolidWorks names
// them.
const char* nameBaseOf(const std::u16string& type) {
  if (type == u"Extrusion") return "Extrude";
  if (type == u"Boss") return "Boss-Extrude";
  if (type == u"Cut") return "Cut-Extrude";
  if (type == u"Revolution") return "Revolve";
  if (type == u"RevCut") return "Cut-Revolve";
  if (type == u"HoleWzd") return "Hole";
  if (type == u"CosmeticThread") return "Cosmetic Thread";
  if (type == u"ProfileFeature") return "Sketch";
  if (type == u"Imported") return "Imported";
  if (type == u"LPattern") return "LPattern";
  if (type == u"CirPattern") return "CirPattern";
  if (type == u"SketchPattern") return "SketchPattern";
  if (type == u"RefAxis") return "Axis";
  if (type == u"Sweep") return "Sweep";
  if (type == u"CutSweep") return "Cut-Sweep";
  return "3DSketch";
}

// The first name of the base and a number from 1 that the document does not hold.
std::u16string freeName(autoObjectC& document, const char* base) {
  std::u16string name;
  for (int number = 1; name.empty() || featureWithName(*document.child("features"), name); ++number) {
    const std::string made = base + std::to_string(number);
    name.assign(made.begin(), made.end());
  }
  return name;
}

// A new feature of the type in list (named freely in the document), with its interfaces.
autoObjectC* newFeature(autoObjectC& document, autoObjectC& list, const std::u16string& type) {
  const std::u16string name = freeName(document, nameBaseOf(type));
  autoObjectC* feature = list.addItem(featureItemClass());
  feature->setProperty("Name", _variant_t(name.c_str()));
  feature->setProperty("TypeName", _variant_t(type.c_str()));
  attachFeatureInterfaces(*feature);
  return feature;
}

// The call's arguments, the first count of them, as an array of values.
_variant_t argumentList(autoCallC& call, size_t count) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
  for (LONG k = 0; k < static_cast<LONG>(count); ++k) {
    VARIANT value = call.argument(static_cast<size_t>(k));
    (void)SafeArrayPutElement(array, &k, &value);
  }
  _variant_t held;
  held.vt = VT_ARRAY | VT_VARIANT;
  held.parray = array;
  return held;
}

bool isProfile(const autoObjectC* feature) {
  return feature && text(feature->property("TypeName")) == u"ProfileFeature";
}

// The sketch a new extrusion or revolution takes as its profile: the first selected sketch, else
// the last sketch among the document's features; null when there is none.
autoObjectC* profileFor(autoObjectC& document) {
  // The selection by name adds to the selection, so any selected entry may be the sketch.
  for (const std::u16string& entry : selectionEntries(*document.child("selection"))) {
    autoObjectC* selected = selectionEntryObject(document, entry);
    if (isProfile(selected) && selected->parent() == document.child("features")) return selected;
  }
  const std::vector<autoObjectC*> features = itemsOf(document.child("features"));
  for (auto at = features.rbegin(); at != features.rend(); ++at)
    if (isProfile(*at)) return *at;
  return nullptr;
}

// Copies the property of key, when it holds one.
void copyProperty(const autoObjectC& from, autoObjectC& to, const char* key) {
  const _variant_t value = from.property(key);
  if (value.vt != VT_EMPTY) to.setProperty(key, value);
}

// The sketch moves below the feature as its first sub-feature, as SolidWorks absorbs a profile:
// its name, transform, points and segments go with it (its relations do not), and an open sketch
// is closed.
void absorbSketch(autoObjectC& document, autoObjectC& sketch, autoObjectC& feature) {
  autoObjectC* moved = feature.child("subFeatures")->addItem(featureItemClass());
  for (const char* key : {"Name", "TypeName", "Transform", "Parameters"}) copyProperty(sketch, *moved, key);
  attachFeatureInterfaces(*moved);
  for (autoObjectC* point : itemsOf(sketch.child("points"))) {
    autoObjectC* copy = moved->child("points")->addItem(sketchPointItemClass());
    for (const char* key : {"X", "Y", "Z"}) copyProperty(*point, *copy, key);
  }
  for (autoObjectC* segment : itemsOf(sketch.child("segments"))) {
    autoObjectC* copy = moved->child("segments")->addItem(sketchSegmentClass());
    for (const char* key : {"Type", "Points", "Radius", "Construction"}) copyProperty(*segment, *copy, key);
  }
  if (text(document.property("ActiveSketch")) == text(sketch.property("Name")))
    document.setProperty("ActiveSketch", _variant_t(u""));
  (void)document.child("features")->removeItem(&sketch);
}

// A new extrusion or revolution of the type at the end of the document's features, on the
// profile it absorbs, recording the call's arguments and the definition data; null (and nothing
// made) when the document has no sketch for a profile.
autoObjectC* newBodyFeature(autoObjectC& document, const std::u16string& type, autoCallC& call, size_t count,
                            const std::vector<double>& definition) {
  autoObjectC* sketch = profileFor(document);
  if (!sketch) return nullptr;
  autoObjectC* feature = newFeature(document, *document.child("features"), type);
  feature->setProperty("Arguments", argumentList(call, count));
  feature->setProperty("Definition", doubleArray(definition));
  // The fixture solids attached to the profile become the new feature's.
  copyProperty(*sketch, *feature, "Bodies");
  absorbSketch(document, *sketch, *feature);
  return feature;
}

double flagOf(const VARIANT& value) { return value.boolVal != VARIANT_FALSE ? 1.0 : 0.0; }

// A number kept in the bag (an integer or a double, as a file gives it), 0 for none.
double realOf(const _variant_t& value) {
  _variant_t number;
  return SUCCEEDED(VariantChangeType(&number, &value, 0, VT_R8)) ? number.dblVal : 0.0;
}

// An extrusion's definition data: the two depths, both ways (the single-direction flag cleared),
// reverse (the direction flag).
std::vector<double> extrusionDefinition(autoCallC& call) {
  return {call.argument(5).dblVal, call.argument(6).dblVal, 1.0 - flagOf(call.argument(0)),
          flagOf(call.argument(2))};
}

// A revolution's: the two angles in radians, its type, reverse.
std::vector<double> revolutionDefinition(autoCallC& call) {
  return {call.argument(0).dblVal, call.argument(2).dblVal, static_cast<double>(call.argument(3).lVal),
          flagOf(call.argument(1))};
}

std::vector<VARTYPE> extrusionArguments() {
  std::vector<VARTYPE> types{VT_BOOL, VT_BOOL, VT_BOOL, VT_I4, VT_I4, VT_R8,   VT_R8,  VT_BOOL,
                             VT_BOOL, VT_BOOL, VT_BOOL, VT_R8, VT_R8, VT_BOOL, VT_BOOL};
  return types;
}

std::vector<VARTYPE> withMore(std::vector<VARTYPE> types, std::initializer_list<VARTYPE> more) {
  types.insert(types.end(), more);
  return types;
}

// The place of an object below its document ("bodies.1.edges.3").
std::u16string placeOf(autoObjectC& object) {
  autoObjectC* document = documentOf(&object);
  const std::string whole = object.name(), own = document ? document->name() + "." : std::string();
  const std::string place = whole.rfind(own, 0) == 0 ? whole.substr(own.size()) : whole;
  return std::u16string(place.begin(), place.end());
}

// The selected object of the class name, or null.
autoObjectC* selectedOfClass(autoObjectC& document, const char* className) {
  autoObjectC* selected = firstSelectedObject(document);
  return selected && selected->cls().name == className ? selected : nullptr;
}

// A sketch of the hole's section below the hole: the construction centre line down the axis and
// the outline of half the plain hole (its radius across, its depth down), in the sketch's plane.
void addHoleSection(autoObjectC& document, autoObjectC& hole, double diameter, double depth) {
  autoObjectC* placement = newFeature(document, *hole.child("subFeatures"), u"3DProfileFeature");
  (void)placement;
  autoObjectC* section = newFeature(document, *hole.child("subFeatures"), u"ProfileFeature");
  const double r = diameter / 2;
  const std::vector<std::vector<double>> lines{
      {0, 0, 0, 0, -depth, 0}, {0, 0, 0, r, 0, 0}, {r, 0, 0, r, -depth, 0}, {r, -depth, 0, 0, -depth, 0}};
  for (size_t k = 0; k < lines.size(); ++k) {
    autoObjectC* line = section->child("segments")->addItem(sketchSegmentClass());
    line->setProperty("Type", _variant_t(u"LINE"));
    line->setProperty("Points", doubleArray(lines[k]));
    line->setProperty("Construction", _variant_t(k == 0 ? 1L : 0L));
  }
  // The hole's centre on the face, the sketch's origin: its point "Point1".
  autoObjectC* centre = section->child("points")->addItem(sketchPointItemClass());
  for (const char* key : {"X", "Y", "Z"}) centre->setProperty(key, _variant_t(0.0));
}

// ---- segments ----

struct planarS {
  double x = 0, y = 0, z = 0;
};

planarS at(const std::vector<double>& values, size_t first) {
  return values.size() >= first + 3 ? planarS{values[first], values[first + 1], values[first + 2]}
                                    : planarS{};
}

// A segment's start, end and centre and its direction (1 counter-clockwise, -1 clockwise): a
// line's ends (centre at its start); a circle's start and end at angle 0 on it; an arc's centre
// through its three points (a closed arc's halfway between start and middle point).
struct segmentGeometryS {
  planarS start, end, centre;
  long direction = 1;
  bool arc = false;
};

segmentGeometryS geometryOf(const autoObjectC& segment) {
  const std::u16string type = text(segment.property("Type"));
  const std::vector<double> p = cadauto::doublesOf(segment.property("Points"));
  segmentGeometryS g;
  if (type == u"CIRCLE") {
    const double r = realOf(segment.property("Radius"));
    g.centre = at(p, 0);
    g.start = g.end = {g.centre.x + r, g.centre.y, g.centre.z};
    g.arc = true;
    return g;
  }
  g.start = at(p, 0);
  g.end = at(p, 3);
  g.centre = g.start;
  if (type != u"ARC") return g;
  g.arc = true;
  const planarS m = at(p, 6);
  const double ax = g.start.x, ay = g.start.y, bx = m.x, by = m.y, cx = g.end.x, cy = g.end.y;
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  if (std::hypot(cx - ax, cy - ay) < 1e-12 || d == 0) {
    g.centre = {(ax + bx) / 2, (ay + by) / 2, g.start.z};
    return g;
  }
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  g.centre = {(a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d,
              (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d, g.start.z};
  g.direction = (bx - ax) * (cy - by) - (by - ay) * (cx - bx) > 0 ? 1 : -1;
  return g;
}

// The segment's point child of name, made at the first call, at p.
autoObjectC* pointChild(autoObjectC& segment, const char* name, const planarS& p) {
  autoObjectC* point = segment.child(name);
  if (!point) point = segment.addChild(name, sketchPointItemClass());
  point->setProperty("X", _variant_t(p.x));
  point->setProperty("Y", _variant_t(p.y));
  point->setProperty("Z", _variant_t(p.z));
  return point;
}

const autoClassS& segmentEnumClass() {
  static const autoClassS cls{
      .name = "SwSketchSegmentEnum",
      .interfaces = {ISwSketchSegmentEnum::iid},
      .members = cadauto::members(
          slotMember(ISwSketchSegmentEnum::iid, u"NextSegment", {}, 0,
                     [](autoCallC& call) {
                       autoObjectC& enumeration = call.object();
                       const long next =
                           enumeration.property("Next").vt == VT_I4 ? enumeration.property("Next").lVal : 0;
                       autoObjectC* sketch = enumeration.parent() ? enumeration.parent()->parent() : nullptr;
                       autoObjectC* segments = sketch ? sketch->child("segments") : nullptr;
                       const bool more = segments && static_cast<size_t>(next) < segments->count();
                       call.setResult(more ? segments->item(static_cast<size_t>(next) + 1) : nullptr);
                       if (more) enumeration.setProperty("Next", _variant_t(next + 1));
                       return S_OK;
                     })),
      .onCreate =
          [](autoObjectC& enumeration) { cadauto::attachView<SwSketchSegmentEnumViewC>(enumeration); },
  };
  return cls;
}

const autoClassS& segmentEnumsClass() {
  static const autoClassS cls{.name = "SwSketchSegmentEnums"};
  return cls;
}

}  // namespace

std::vector<autoMemberS> creationDocumentMembers() {
  return cadauto::members(
      // Answers its status only: the new "Extrusion" feature is found by its type name.
      slotMember(doc, u"FeatureExtrusionBase", extrusionArguments(), 15,
                 [](autoCallC& call) {
                   (void)newBodyFeature(call.object(), u"Extrusion", call, 15, extrusionDefinition(call));
                   return S_OK;
                 }),
      slotMember(doc, u"InsertionFlag", {VT_BOOL}, 1,
                 [](autoCallC& call) {
                   call.object().setProperty("InsertionFlag", _variant_t(call.argument(0)));
                   return S_OK;
                 }),
      slotMember(doc, u"AfterInsertion", {}, 0, [](autoCallC&) { return S_OK; }));
}

std::vector<autoMemberS> creationObjectMembers() {
  const auto body = [](const char16_t* method, const char16_t* type, std::vector<VARTYPE> arguments,
                       bool extrusion) {
    const size_t count = arguments.size();
    return slotMember(
        creation, method, std::move(arguments), count, [type, count, extrusion](autoCallC& call) {
          autoObjectC* document = call.object().parent();
          call.setResult(
              document ? newBodyFeature(*document, type, call, count,
                                        extrusion ? extrusionDefinition(call) : revolutionDefinition(call))
                       : nullptr);
          return S_OK;
        });
  };
  std::vector<VARTYPE> hole{VT_I4, VT_I4, VT_I4, VT_BSTR, VT_I4};
  hole.insert(hole.end(), 14, VT_R8);
  hole.push_back(VT_BSTR);
  hole.insert(hole.end(), 6, VT_I4);
  return cadauto::members(
      body(u"FeatureExtrusion", u"Boss",
           withMore(extrusionArguments(), {VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL}), true),
      body(u"FeatureCut", u"Cut",
           withMore(extrusionArguments(), {VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL, VT_BOOL}), true),
      body(u"FeatureRevolve", u"Revolution", {VT_R8, VT_BOOL, VT_R8, VT_I4, VT_I4, VT_BOOL, VT_BOOL, VT_BOOL},
           false),
      body(u"FeatureRevolveCut", u"RevCut", {VT_R8, VT_BOOL, VT_R8, VT_I4, VT_I4, VT_BOOL, VT_BOOL}, false),
      // On the selected face: a hole with its placement and section sketches; the null object
      // when no face is selected.
      slotMember(creation, u"HoleWizard", hole, hole.size(),
                 [count = hole.size()](autoCallC& call) {
                   autoObjectC* document = call.object().parent();
                   autoObjectC* face = document ? selectedOfClass(*document, "SwFace") : nullptr;
                   if (!face) {
                     call.setResult(nullptr);
                     return S_OK;
                   }
                   autoObjectC* made = newFeature(*document, *document->child("features"), u"HoleWzd");
                   made->setProperty("Arguments", argumentList(call, count));
                   made->setProperty("Entity", _variant_t(placeOf(*face).c_str()));
                   addHoleSection(*document, *made, call.argument(5).dblVal, call.argument(6).dblVal);
                   call.setResult(made);
                   return S_OK;
                 }),
      // On the selected edge; the null object when no edge is selected.
      slotMember(creation, u"InsertCosmeticThread", {VT_I4, VT_R8, VT_R8, VT_BSTR}, 4, [](autoCallC& call) {
        autoObjectC* document = call.object().parent();
        autoObjectC* edge = document ? selectedOfClass(*document, "SwEdge") : nullptr;
        if (!edge) {
          call.setResult(nullptr);
          return S_OK;
        }
        autoObjectC* made = newFeature(*document, *document->child("features"), u"CosmeticThread");
        made->setProperty("Arguments", argumentList(call, 4));
        made->setProperty("Entity", _variant_t(placeOf(*edge).c_str()));
        call.setResult(made);
        return S_OK;
      }));
}

std::vector<autoMemberS> creationFeatureMembers() {
  const IID& feature = ISwFeature::iid;
  // The definition data of the kind (its four values, the last the result); E_NOINTERFACE for a
  // feature of another kind, whose definition is none of these.
  const auto data = [](const char16_t* method, std::vector<std::u16string> types, VARTYPE third) {
    return slotMember(ISwFeature::iid, method,
                      {VT_BYREF | VT_R8, VT_BYREF | VT_R8, static_cast<VARTYPE>(VT_BYREF | third)}, 3,
                      [types, third](autoCallC& call) {
                        const std::u16string type = text(call.object().property("TypeName"));
                        std::vector<double> values = cadauto::doublesOf(call.object().property("Definition"));
                        bool known = false;
                        for (const std::u16string& one : types) known = known || one == type;
                        if (!known) return E_NOINTERFACE;
                        values.resize(4, 0.0);
                        call.setOut(0, _variant_t(values[0]));
                        call.setOut(1, _variant_t(values[1]));
                        call.setOut(2, third == VT_BOOL ? _variant_t(values[2] != 0)
                                                        : _variant_t(static_cast<long>(values[2])));
                        call.setResult(_variant_t(values[3] != 0));
                        return S_OK;
                      });
  };
  return cadauto::members(
      data(u"GetExtrusionData", {u"Extrusion", u"Boss", u"Cut"}, VT_BOOL),
      data(u"GetRevolutionData", {u"Revolution", u"RevCut"}, VT_I4),
      slotMember(feature, u"GetFaceCount", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(_variant_t(static_cast<long>(featureFaces(call.object()).size())));
                   return S_OK;
                 }),
      // A new enumeration of the sketch's segments, from the first.
      slotMember(ISwSketch::iid, u"EnumSketchSegments", {}, 0, [](autoCallC& call) {
        autoObjectC* enumerations = call.object().child("segmentEnumerations");
        if (!enumerations) enumerations = call.object().addChild("segmentEnumerations", segmentEnumsClass());
        call.setResult(enumerations->addItem(segmentEnumClass()));
        return S_OK;
      }));
}

std::vector<autoFieldS> creationFeatureFields() {
  return {{.kind = autoFieldS::property, .key = "ARGUMENTS", .name = "Arguments", .optional = true},
          {.kind = autoFieldS::property, .key = "DEFINITION", .name = "Definition", .optional = true},
          {.kind = autoFieldS::property, .key = "ENTITY", .name = "Entity", .optional = true}};
}

autoMemberS faceEdgeCountMember() {
  return slotMember(ISwFace::iid, u"GetEdgeCount", {}, 0, [](autoCallC& call) {
    call.setResult(
        _variant_t(static_cast<long>(cadauto::doublesOf(call.object().property("EdgeIndices")).size())));
    return S_OK;
  });
}

autoMemberS entitySelectionMember() {
  // The entity joins the selection (append true) or replaces it.
  return slotMember(ISwEntity::iid, u"SelectEntity", {VT_BOOL}, 1, [](autoCallC& call) {
    autoObjectC* document = documentOf(&call.object());
    if (!document) {
      call.setResult(_variant_t(false));
      return S_OK;
    }
    autoObjectC* selection = document->child("selection");
    const std::u16string before =
        call.argument(0).boolVal != VARIANT_FALSE ? text(selection->property("Selected")) : std::u16string();
    const std::u16string entry = placeEntryMark + placeOf(call.object());
    selection->setProperty("Selected", _variant_t((before + entry + u"\n").c_str()));
    call.setResult(_variant_t(true));
    return S_OK;
  });
}

void attachEntity(autoObjectC& edge) { cadauto::attachView<SwEntityViewC>(edge); }

std::vector<autoMemberS> segmentGeometryMembers() {
  const IID& segment = ISwSketchSegment::iid;
  const auto point = [](const char16_t* method, const char* name, planarS segmentGeometryS::*which,
                        bool arcsOnly) {
    return slotMember(ISwSketchSegment::iid, method, {}, 0, [name, which, arcsOnly](autoCallC& call) {
      const segmentGeometryS g = geometryOf(call.object());
      call.setResult(arcsOnly && !g.arc ? nullptr : pointChild(call.object(), name, g.*which));
      return S_OK;
    });
  };
  return cadauto::members(
      slotMember(segment, u"GetSegmentType", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(_variant_t(geometryOf(call.object()).arc ? 1L : 0L));
                   return S_OK;
                 }),
      slotMember(segment, u"IsConstructionGeometry", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(_variant_t(realOf(call.object().property("Construction")) != 0));
                   return S_OK;
                 }),
      point(u"GetStartPoint", "start", &segmentGeometryS::start, false),
      point(u"GetEndPoint", "end", &segmentGeometryS::end, false),
      point(u"GetCenterPoint", "centre", &segmentGeometryS::centre, true),
      slotMember(segment, u"GetArcDirection", {}, 0, [](autoCallC& call) {
        call.setResult(_variant_t(geometryOf(call.object()).direction));
        return S_OK;
      }));
}

autoObjectC* newDocumentFeature(autoObjectC& document, const std::u16string& type) {
  return newFeature(document, *document.child("features"), type);
}

std::u16string placeBelowDocument(autoObjectC& object) { return placeOf(object); }

}  // namespace swstandin
