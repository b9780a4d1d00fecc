// The SolidWorks stand-in's sketch editing: the sketch-editing switch that opens a sketch on the
// selected plane (or the selected sketch) and closes it again, the lines, three-point arcs and
// circles drawn into the active sketch, the sketch's transform array, segments, completion and
// definition calls, the relation object's relations of a kind and their removal, and the solve
// status a sketch reports, which the control's rules make from its relations. The members are
// listed in MEMBERS.md.

#include <mutex>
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

// ---- the solve status ----

struct statusRuleS {
  long kind = 0;
  long atLeast = 0;
  std::string entity;
  long status = 0;
};

struct statusRulesS {
  std::mutex lock;
  std::vector<statusRuleS> rules;
};
statusRulesS& statusRules() {
  static statusRulesS* held = new statusRulesS;
  return *held;
}

// The texts of an array of texts (the entities a relation keeps).
std::vector<std::string> textsOf(const VARIANT& value) {
  std::vector<std::string> out;
  LONG low = 0, high = -1;
  if (value.vt != (VT_ARRAY | VT_BSTR) || !value.parray ||
      FAILED(SafeArrayGetLBound(value.parray, 1, &low)) || FAILED(SafeArrayGetUBound(value.parray, 1, &high)))
    return out;
  for (LONG at = low; at <= high; ++at) {
    BSTR element = nullptr;
    if (FAILED(SafeArrayGetElement(value.parray, &at, &element))) continue;
    out.push_back(cadauto::valueText(_variant_t(element)));
    SysFreeString(element);
  }
  return out;
}

long numberOf(const _variant_t& value) {
  _variant_t number;
  return SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4)) ? number.lVal : 0;
}

// Whether the relation is of the kind (0: any) and, for a named entity, holds it.
bool relationMatches(autoObjectC& relation, const statusRuleS& rule) {
  if (rule.kind != 0 && numberOf(relation.property("Type")) != rule.kind) return false;
  if (rule.entity.empty()) return true;
  for (const std::string& name : textsOf(relation.property("Entities")))
    if (name == rule.entity) return true;
  return false;
}

// ---- segments ----

const autoClassS& segmentClass() {
  static const autoClassS cls{
      .name = "SwSketchSegment",
      .interfaces = {ISwSketchSegment::iid},
      .members = cadauto::members(
          slotMember(ISwSketchSegment::iid, u"SetConstructionGeometry", {VT_BOOL}, 1,
                     [](autoCallC& call) {
                       call.object().setProperty(
                           "Construction", _variant_t(call.argument(0).boolVal != VARIANT_FALSE ? 1L : 0L));
                       return S_OK;
                     }),
          segmentGeometryMembers()),
      .onCreate = [](autoObjectC& segment) { cadauto::attachView<SwSketchSegmentViewC>(segment); },
      .schema = {"SWSEGMENT",
                 {{autoFieldS::property, "TYPE", "Type"},
                  {autoFieldS::property, "POINTS", "Points"},
                  {.kind = autoFieldS::property, .key = "RADIUS", .name = "Radius", .optional = true},
                  {autoFieldS::property, "CONSTRUCTION", "Construction"}}},
  };
  return cls;
}

const autoClassS& segmentsClass() {
  static const autoClassS cls{.name = "SwSketchSegments"};
  return cls;
}

// The doubles of the call's arguments from first on.
std::vector<double> doublesFrom(autoCallC& call, size_t first, size_t count) {
  std::vector<double> values;
  for (size_t k = first; k < first + count; ++k) values.push_back(call.argument(k).dblVal);
  return values;
}

// A new segment of the kind through the points in the document's active sketch; null when no
// sketch is open.
}  // namespace

autoObjectC* addSketchSegment(autoObjectC& document, const char16_t* kind,
                              const std::vector<double>& points) {
  autoObjectC* sketch = activeSketchOf(document);
  if (!sketch) return nullptr;
  autoObjectC* segment = sketch->child("segments")->addItem(segmentClass());
  segment->setProperty("Type", _variant_t(kind));
  segment->setProperty("Points", doubleArray(points));
  segment->setProperty("Construction", _variant_t(0L));
  return segment;
}

namespace {

autoObjectC* addSegment(autoObjectC& document, const char16_t* kind, const std::vector<double>& points) {
  return addSketchSegment(document, kind, points);
}

// The transform array from model space into the space of a sketch on the plane of parameters
// point (0-2), first direction (3-5) and normal (6-8): the sketch's x axis the first direction,
// its z axis the normal, y = z x x; a point v goes to (v - point) times the axes as columns.
std::vector<double> planeSketchTransform(const std::vector<double>& p) {
  const double x[3] = {p[3], p[4], p[5]}, z[3] = {p[6], p[7], p[8]};
  const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  const double* axes[3] = {x, y, z};
  std::vector<double> values(16, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) values[static_cast<size_t>(3 * i + j)] = axes[j][i];
  for (int j = 0; j < 3; ++j)
    values[static_cast<size_t>(9 + j)] = 0.0 - (p[0] * axes[j][0] + p[1] * axes[j][1] + p[2] * axes[j][2]);
  values[12] = 1.0;
  return values;
}

std::vector<double> parametersOf(const _variant_t& value) {
  std::vector<double> out;
  LONG low = 0, high = -1;
  if (value.vt != (VT_ARRAY | VT_R8) || !value.parray || FAILED(SafeArrayGetLBound(value.parray, 1, &low)) ||
      FAILED(SafeArrayGetUBound(value.parray, 1, &high)))
    return out;
  for (LONG at = low; at <= high; ++at) {
    double element = 0;
    if (SUCCEEDED(SafeArrayGetElement(value.parray, &at, &element))) out.push_back(element);
  }
  return out;
}

// A new "ProfileFeature" "Sketch1", "Sketch2", ... (the first name the document does not hold)
// at the end of the document's features, on the plane of the nine parameters (point, first
// direction, normal).
autoObjectC* newSketchOn(autoObjectC& document, const std::vector<double>& parameters) {
  autoObjectC& features = *document.child("features");
  std::u16string name;
  for (int number = 1; name.empty() || featureWithName(features, name); ++number) {
    const std::string made = "Sketch" + std::to_string(number);
    name.assign(made.begin(), made.end());
  }
  autoObjectC* sketch = features.addItem(featureItemClass());
  sketch->setProperty("Name", _variant_t(name.c_str()));
  sketch->setProperty("TypeName", _variant_t(u"ProfileFeature"));
  if (parameters.size() >= 9) sketch->setProperty("Transform", doubleArray(planeSketchTransform(parameters)));
  attachFeatureInterfaces(*sketch);
  return sketch;
}

const IID& doc = ISwModelDoc::iid;
const IID& sketchIid = ISwSketch::iid;
const IID& relationsIid = ISwSketchRelationManager::iid;

}  // namespace

const autoClassS& sketchSegmentsClass() { return segmentsClass(); }
const autoClassS& sketchSegmentClass() { return segmentClass(); }

void addSketchStatusRule(long kind, long atLeast, const std::string& entity, long status) {
  std::lock_guard<std::mutex> guard(statusRules().lock);
  statusRules().rules.push_back({kind, atLeast, entity, status});
}

void resetSketchStatusRules() {
  std::lock_guard<std::mutex> guard(statusRules().lock);
  statusRules().rules.clear();
}

long sketchStatus(autoObjectC& sketch) {
  std::vector<statusRuleS> rules;
  {
    std::lock_guard<std::mutex> guard(statusRules().lock);
    rules = statusRules().rules;
  }
  const std::vector<autoObjectC*> relations = itemsOf(sketch.child("relations"));
  for (const statusRuleS& rule : rules) {
    long found = 0;
    for (autoObjectC* relation : relations)
      if (relationMatches(*relation, rule)) ++found;
    if (found >= rule.atLeast) return rule.status;
  }
  return 1;
}

std::vector<autoMemberS> sketchDrawingMembers() {
  return cadauto::members(
      slotMember(doc, u"CreateSketchLine", {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8}, 6,
                 [](autoCallC& call) {
                   call.setResult(addSegment(call.object(), u"LINE", doublesFrom(call, 0, 6)));
                   return S_OK;
                 }),
      // Start, end, middle: kept as given.
      slotMember(
          doc, u"CreateArcThroughPoints", {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8}, 9,
          [](autoCallC& call) {
            call.setResult(_variant_t(addSegment(call.object(), u"ARC", doublesFrom(call, 0, 9)) != nullptr));
            return S_OK;
          }),
      slotMember(doc, u"CreateSketchCircle", {VT_R8, VT_R8, VT_R8, VT_R8}, 4,
                 [](autoCallC& call) {
                   autoObjectC* circle = addSegment(call.object(), u"CIRCLE", doublesFrom(call, 0, 3));
                   if (circle) circle->setProperty("Radius", _variant_t(call.argument(3).dblVal));
                   call.setResult(circle);
                   return S_OK;
                 }),
      // The value is not looked at: the switch closes the open sketch, else opens the first
      // selected sketch, or a new sketch on the first selected plane or planar face; otherwise
      // nothing changes.
      slotMember(doc, u"SketchEditingSwitch", {VT_BOOL}, 1, [](autoCallC& call) {
        autoObjectC& document = call.object();
        if (activeSketchOf(document)) {
          document.setProperty("ActiveSketch", _variant_t(u""));
          return S_OK;
        }
        autoObjectC* selected = firstSelectedObject(document);
        const std::u16string type = selected ? text(selected->property("TypeName")) : std::u16string();
        const std::vector<double> face = selected ? facePlaneParameters(*selected) : std::vector<double>();
        autoObjectC* sketch = type == u"ProfileFeature" ? selected
                              : type == u"RefPlane"
                                  ? newSketchOn(document, parametersOf(selected->property("Parameters")))
                              : !face.empty() ? newSketchOn(document, face)
                                              : nullptr;
        if (sketch) document.setProperty("ActiveSketch", sketch->property("Name"));
        return S_OK;
      }));
}

std::vector<autoMemberS> sketchEditingMembers() {
  return cadauto::members(
      slotMember(sketchIid, u"GetModelToSketchTransformArray", {}, 0,
                 [](autoCallC& call) {
                   const _variant_t kept = call.object().property("Transform");
                   call.setResult(kept.vt != VT_EMPTY
                                      ? kept
                                      : doubleArray({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
                   return S_OK;
                 }),
      slotMember(sketchIid, u"CompletionCall", {}, 0, [](autoCallC&) { return S_OK; }),
      slotMember(sketchIid, u"DefinitionCall", {VT_I4, VT_I4, VT_I4, VT_I4, VT_I4}, 5,
                 [](autoCallC&) { return S_OK; }),
      // The segments; a sketch of points only (a connection point's) answers its points.
      slotMember(sketchIid, u"GetSketchSegments", {}, 0, [](autoCallC& call) {
        std::vector<autoObjectC*> entities = itemsOf(call.object().child("segments"));
        if (entities.empty()) entities = itemsOf(call.object().child("points"));
        call.setResult(objectArray(entities));
        return S_OK;
      }));
}

std::vector<autoMemberS> relationListMembers() {
  return cadauto::members(
      slotMember(relationsIid, u"GetRelationsOfKind", {VT_I4}, 1,
                 [](autoCallC& call) {
                   std::vector<autoObjectC*> found;
                   autoObjectC* sketch = call.object().parent();
                   for (autoObjectC* relation : itemsOf(sketch ? sketch->child("relations") : nullptr))
                     if (numberOf(relation->property("Type")) == call.argument(0).lVal)
                       found.push_back(relation);
                   call.setResult(objectArray(found));
                   return S_OK;
                 }),
      // A relation of the object's sketch leaves it; anything else (the null object included)
      // removes nothing.
      slotMember(relationsIid, u"DeleteRelation", {VT_VARIANT}, 1, [](autoCallC& call) {
        autoObjectC* sketch = call.object().parent();
        const VARIANT& given = call.argument(0);
        autoObjectC* relation =
            objectOf(given.vt == (VT_BYREF | VT_VARIANT) && given.pvarVal ? *given.pvarVal : given);
        if (sketch && relation && relation->parent() == sketch->child("relations"))
          (void)sketch->child("relations")->removeItem(relation);
        return S_OK;
      }));
}

}  // namespace swstandin
