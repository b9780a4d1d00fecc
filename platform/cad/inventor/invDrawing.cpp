// The drawing definitions of the Inventor stand-in's drawing documents and what their sketches
// hold.
#include "cad/inventor/invDrawing.h"

#include <string>
#include <utility>

#include "cad/automation/autoValue.h"
#include "cad/inventor/invObjects.h"

namespace invstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;
using objects::objectIn;
using objects::plain;

// Dispatch ids the Parts give; the definition's name is the stand-in's own.
enum : DISPID {
  idDefinitions = 0x700010a,
  idAddDefinition = 0x7001e01,
  idEdit = 0x7001f05,
  idExitEdit = 0x7001f06,
  idLines = 0x5001202,
  idArcs = 0x500120b,
  idEllipses = 0x500120d,
  idCircles = 0x500120f,
  idTextBoxes = 0x500121c,
  idAddLine = 0x5002801,
  idAddArc = 0x5002c03,
  idAddEllipse = 0x5002f01,
  idAddCircle = 0x5003001,
  idAddTextBox = 0x7001402,
  idLineCentre = 0x5002705,
  idLineType = 0x5002707,
  idLineWeight = 0x5002709,
  idArcType = 0x500320a,
  idArcWeight = 0x500320c,
  idEllipseType = 0x5003408,
  idEllipseWeight = 0x500340a,
  idCircleType = 0x5003506,
  idCircleWeight = 0x5003508,
  idHorizontal = 0x7001504,
  idVertical = 0x7001505,
  idDefinitionName = 91500,
};

// The coordinates of a plane point or vector of the transient geometry given as argument k, as
// an array of two doubles; empty for another argument.
_variant_t planar(autoCallC& call, size_t k, const char* className) {
  // The class is matched by name, so a Vector2d given where a Point2d is wanted gives an empty
  // variant, just like an argument that objectIn does not resolve.
  autoObjectC* given = objectIn(call.object(), call.argument(k));
  if (!given || given->cls().name != className) return _variant_t();
  // The two numbers are copied out of the object, so a point at (3, 4) is kept as the array {3, 4}
  // and the entity holds no reference to the point.
  return cadauto::arrayOf(VT_R8, {given->property("X"), given->property("Y")});
}

// Sets Dirty on the document that documentOf finds; where there is none, nothing happens. The
// callers here run it after their change has succeeded, so a refused Add leaves the flag as it
// was.
void markModified(autoObjectC& object) {
  if (autoObjectC* document = objects::documentOf(&object)) document->setProperty("Dirty", _variant_t(true));
}

// The definition a sketch collection belongs to, while its sketch is open; else null.
autoObjectC* editedDefinition(autoObjectC& collection) {
  // The entity collections are children of the definition, not of the sketch object, so one step
  // up reaches the holder of the Editing flag.
  autoObjectC* definition = collection.parent();
  if (!definition) return nullptr;
  // The variant's type is tested before boolVal is read, so a missing Editing property counts as a
  // closed sketch.
  const _variant_t editing = definition->property("Editing");
  return editing.vt == VT_BOOL && editing.boolVal ? definition : nullptr;
}

// The style members and fields of an entity kind: its line type and its line weight.
std::vector<autoMemberS> styleMembers(DISPID type, DISPID weight) {
  // The dispatch ids differ from kind to kind but the bag keys do not, which lets withStyle save
  // the style of these kinds with one pair of fields.
  return cadauto::members(cadauto::bagProperty(type, u"LineType", "LineType", VT_I4),
                          cadauto::bagProperty(weight, u"LineWeight", "LineWeight", VT_R8));
}
// Takes the kind's own fields by value and appends the two style fields. Both end in true, as
// CENTRELINE does: Add does not set these properties, while the fields without that flag are set
// by a successful Add.
std::vector<autoFieldS> withStyle(std::vector<autoFieldS> fields) {
  fields.push_back({autoFieldS::property, "LINETYPE", "LineType", nullptr, true});
  fields.push_back({autoFieldS::property, "LINEWEIGHT", "LineWeight", nullptr, true});
  return fields;
}

// Built on the first call and kept as a static, so the reference handed to addItem and the address
// stored in the definition's schema are the same object. The other class functions here work
// alike; a class returned by value would have no lasting address to store.
const autoClassS& lineClass() {
  static const autoClassS cls{
      .name = "DrawingSketchLine",
      .members = cadauto::members(cadauto::bagProperty(idLineCentre, u"CentreLine", "CentreLine", VT_BOOL),
                                  styleMembers(idLineType, idLineWeight)),
      .schema = {"LINE", withStyle({{autoFieldS::property, "START", "Start"},
                                    {autoFieldS::property, "END", "End"},
                                    {autoFieldS::property, "CENTRELINE", "CentreLine", nullptr, true}})},
  };
  return cls;
}
// The arc is held as three points in the order Start, On, End; no centre or radius is worked out
// or saved.
const autoClassS& arcClass() {
  static const autoClassS cls{
      .name = "DrawingSketchArc",
      .members = styleMembers(idArcType, idArcWeight),
      .schema = {"ARC", withStyle({{autoFieldS::property, "START", "Start"},
                                   {autoFieldS::property, "ON", "On"},
                                   {autoFieldS::property, "END", "End"}})},
  };
  return cls;
}
// The property keys in the schema are the ones that the keep function in circlesClass writes. A
// key renamed in one place must be renamed in the other, or the saved field no longer finds its
// value; the same goes for the other entity kinds.
const autoClassS& circleClass() {
  static const autoClassS cls{
      .name = "DrawingSketchCircle",
      .members = styleMembers(idCircleType, idCircleWeight),
      .schema = {"CIRCLE", withStyle({{autoFieldS::property, "CENTER", "Center"},
                                      {autoFieldS::property, "RADIUS", "Radius"}})},
  };
  return cls;
}
// MajorAxis holds the two components of a vector, and the sizes are kept apart from it as the two
// radii.
const autoClassS& ellipseClass() {
  static const autoClassS cls{
      .name = "DrawingSketchEllipse",
      .members = styleMembers(idEllipseType, idEllipseWeight),
      .schema = {"ELLIPSE", withStyle({{autoFieldS::property, "CENTER", "Center"},
                                       {autoFieldS::property, "MAJORAXIS", "MajorAxis"},
                                       {autoFieldS::property, "MAJORRADIUS", "MajorRadius"},
                                       {autoFieldS::property, "MINORRADIUS", "MinorRadius"}})},
  };
  return cls;
}
// A text box has no line type or weight, so its fields are listed without withStyle and its own
// two optional settings are the justifications.
const autoClassS& textBoxClass() {
  static const autoClassS cls{
      .name = "DrawingSketchTextBox",
      .members = cadauto::members(
          cadauto::bagProperty(idHorizontal, u"HorizontalJustification", "HorizontalJustification", VT_I4),
          cadauto::bagProperty(idVertical, u"VerticalJustification", "VerticalJustification", VT_I4)),
      .schema = {"TEXTBOX",
                 {{autoFieldS::property, "CORNER", "Corner"},
                  {autoFieldS::property, "OPPOSITE", "Opposite"},
                  {autoFieldS::property, "TEXT", "Text"},
                  {autoFieldS::property, "HORIZONTAL", "HorizontalJustification", nullptr, true},
                  {autoFieldS::property, "VERTICAL", "VerticalJustification", nullptr, true}}},
  };
  return cls;
}

// An entity collection of a definition's sketch: its Add takes the arguments the kind declares,
// checked and kept by keep (false: E_INVALIDARG), and is refused (E_FAIL) while the sketch is
// not open.
using keepT = bool (*)(autoCallC& call, autoObjectC& made);
// Builds a collection class around one shared Add. The entity class is passed as a function and
// fetched when an Add runs; keep is a plain function pointer, so the lambdas given for it cannot
// capture anything.
autoClassS entitiesClass(const char* name, DISPID add, std::vector<VARTYPE> arguments, size_t required,
                         const autoClassS& (*entity)(), keepT keep) {
  return plain(name,
               cadauto::members(autoMemberS{add, u"Add", autoKindE::method, std::move(arguments), required,
                                            [entity, keep](autoCallC& call) {
                                              // The open sketch is checked before anything is
                                              // made, so an Add on a closed sketch leaves the
                                              // collection untouched.
                                              autoObjectC* definition = editedDefinition(call.object());
                                              if (!definition) return E_FAIL;
                                              // The entity has to exist before its arguments are
                                              // checked, because keep writes the values straight
                                              // into its property bag.
                                              autoObjectC* made = call.object().addItem(entity());
                                              if (!keep(call, *made)) {
                                                // A keep that fails on a later argument may already
                                                // have stored an earlier one. Removing the whole
                                                // entity drops that half-filled state, so the
                                                // collection's count is the same as before the call.
                                                call.object().removeItem(made);
                                                return E_INVALIDARG;
                                              }
                                              // Reached after the arguments have been accepted, so
                                              // a refused entity does not mark the drawing as
                                              // changed.
                                              markModified(*definition);
                                              call.setResult(made);
                                              return S_OK;
                                            }}),
               true);
}

// Sets the bag property key from the plane point (or vector) argument k; false when it is none.
bool keptPlanar(autoCallC& call, autoObjectC& made, size_t k, const char* key,
                const char* className = "Point2d") {
  // An empty variant is the sign from planar that the argument was no object of the wanted class;
  // the bag is not written in that case.
  const _variant_t value = planar(call, k, className);
  if (value.vt == VT_EMPTY) return false;
  made.setProperty(key, value);
  return true;
}
// Sets the bag property key from argument k when it is above zero. The argument's type is not
// tested here, so k must be one that the member declares as VT_R8.
bool keptPositive(autoCallC& call, autoObjectC& made, size_t k, const char* key) {
  const double value = call.argument(k).dblVal;
  // Written as a negated comparison so that NaN is refused as well: 0, -1 and NaN all fail the
  // test, while 0.5 is kept.
  if (!(value > 0)) return false;
  made.setProperty(key, _variant_t(value));
  return true;
}

const autoClassS& linesClass() {
  static const autoClassS cls =
      entitiesClass("DrawingSketchLines", idAddLine, {VT_DISPATCH, VT_DISPATCH}, 2, lineClass,
                    [](autoCallC& call, autoObjectC& made) {
                      // The second point is not looked at when the first is refused; entitiesClass
                      // then removes the line.
                      return keptPlanar(call, made, 0, "Start") && keptPlanar(call, made, 1, "End");
                    });
  return cls;
}
const autoClassS& arcsClass() {
  static const autoClassS cls =
      entitiesClass("DrawingSketchArcs", idAddArc, {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH}, 3, arcClass,
                    [](autoCallC& call, autoObjectC& made) {
                      // The point between the ends is the second argument, not the third, and is
                      // stored as On.
                      return keptPlanar(call, made, 0, "Start") && keptPlanar(call, made, 1, "On") &&
                             keptPlanar(call, made, 2, "End");
                    });
  return cls;
}
const autoClassS& circlesClass() {
  static const autoClassS cls =
      entitiesClass("DrawingSketchCircles", idAddCircle, {VT_DISPATCH, VT_R8}, 2, circleClass,
                    [](autoCallC& call, autoObjectC& made) {
                      // The radius is in the second argument, and a radius of zero turns the whole
                      // call into E_INVALIDARG.
                      return keptPlanar(call, made, 0, "Center") && keptPositive(call, made, 1, "Radius");
                    });
  return cls;
}
const autoClassS& ellipsesClass() {
  static const autoClassS cls = entitiesClass(
      "DrawingSketchEllipses", idAddEllipse, {VT_DISPATCH, VT_DISPATCH, VT_R8, VT_R8}, 4, ellipseClass,
      [](autoCallC& call, autoObjectC& made) {
        // The axis must be a Vector2d, so a Point2d in its place is refused although it also has X
        // and Y. The major radius comes before the minor one in the argument list.
        return keptPlanar(call, made, 0, "Center") && keptPlanar(call, made, 1, "MajorAxis", "Vector2d") &&
               keptPositive(call, made, 2, "MajorRadius") && keptPositive(call, made, 3, "MinorRadius");
      });
  return cls;
}
// Add(corner, opposite corner, text, optional style): the style is kept in the journal only.
const autoClassS& textBoxesClass() {
  static const autoClassS cls =
      entitiesClass("DrawingSketchTextBoxes", idAddTextBox, {VT_DISPATCH, VT_DISPATCH, VT_BSTR, VT_VARIANT},
                    3, textBoxClass, [](autoCallC& call, autoObjectC& made) {
                      // Both corners must be points of the plane; they are stored as given,
                      // without sorting them into lower left and upper right.
                      if (!keptPlanar(call, made, 0, "Corner") || !keptPlanar(call, made, 1, "Opposite"))
                        return false;
                      // The text is stored as it comes, so an empty one is accepted too; the
                      // corners alone decide whether this keep succeeds.
                      made.setProperty("Text", _variant_t(call.argument(2)));
                      return true;
                    });
  return cls;
}

// The sketch of a definition: its collections are the definition's children.
const autoClassS& sketchClass() {
  // The sketch stores no entities itself: its getters go through its parent to the definition's
  // children. They use parent() without a test, which holds because onCreate of the definition is
  // where sketches are made. Saving relies on the same layout, since the DEFINITION fields name
  // these children directly.
  static const autoClassS cls = plain(
      "DrawingSketch",
      cadauto::members(
          objects::getter(idLines, u"SketchLines", [](autoObjectC& o) { return o.parent()->child("lines"); }),
          objects::getter(idArcs, u"SketchArcs", [](autoObjectC& o) { return o.parent()->child("arcs"); }),
          objects::getter(idEllipses, u"SketchEllipses",
                          [](autoObjectC& o) { return o.parent()->child("ellipses"); }),
          objects::getter(idCircles, u"SketchCircles",
                          [](autoObjectC& o) { return o.parent()->child("circles"); }),
          objects::getter(idTextBoxes, u"TextBoxes",
                          [](autoObjectC& o) { return o.parent()->child("textBoxes"); })));
  return cls;
}

// Editing is the one flag that Edit, ExitEdit and the Add of the entity collections share. It is
// not among the DEFINITION fields, so it is not part of what the schema saves.
void setEditing(autoObjectC& definition, bool editing) {
  definition.setProperty("Editing", _variant_t(editing));
}

const autoClassS& definitionClass() {
  static const autoClassS cls{
      .name = "DrawingDefinition",
      .members = cadauto::members(
          cadauto::bagProperty(idDefinitionName, u"Name", "Name", VT_BSTR, true),
          // Edit(out sketch): the sketch, open for drawing until ExitEdit.
          autoMemberS{idEdit,
                      u"Edit",
                      autoKindE::method,
                      {VT_BYREF | VT_DISPATCH},
                      1,
                      [](autoCallC& call) {
                        // Edit on a sketch that is already open succeeds again and hands out the
                        // same sketch. The flag does not count, so a single ExitEdit closes it
                        // after two Edits.
                        setEditing(call.object(), true);
                        call.setOut(0, _variant_t(call.object().child("sketch")->dispatch()));
                        return S_OK;
                      }},
          // ExitEdit(optional keep changes): the sketch closed; a sketch not open fails.
          autoMemberS{idExitEdit,
                      u"ExitEdit",
                      autoKindE::method,
                      {VT_BOOL},
                      0,
                      [](autoCallC& call) {
                        // A second ExitEdit in a row finds the flag already false and answers
                        // E_FAIL.
                        const _variant_t editing = call.object().property("Editing");
                        if (editing.vt != VT_BOOL || !editing.boolVal) return E_FAIL;
                        setEditing(call.object(), false);
                        return S_OK;
                      }}),
      .onCreate =
          [](autoObjectC& definition) {
            // The child names given here are looked up by the sketch's getters and by the
            // collection fields of the schema below, so the three places must agree.
            definition.addChild("sketch", sketchClass());
            definition.addChild("lines", linesClass());
            definition.addChild("arcs", arcsClass());
            definition.addChild("circles", circlesClass());
            definition.addChild("ellipses", ellipsesClass());
            definition.addChild("textBoxes", textBoxesClass());
            setEditing(definition, false);
          },
      .schema = {"DEFINITION",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::collection, "LINES", "lines", &lineClass(), true},
                  {autoFieldS::collection, "ARCS", "arcs", &arcClass(), true},
                  {autoFieldS::collection, "CIRCLES", "circles", &circleClass(), true},
                  {autoFieldS::collection, "ELLIPSES", "ellipses", &ellipseClass(), true},
                  {autoFieldS::collection, "TEXTBOXES", "textBoxes", &textBoxClass(), true}}},
  };
  return cls;
}

// Add(name): a new definition of that name, its sketch not open.
const autoClassS& definitionsClass() {
  static const autoClassS cls =
      plain("DrawingDefinitions",
            cadauto::members(autoMemberS{idAddDefinition,
                                         u"Add",
                                         autoKindE::method,
                                         {VT_BSTR},
                                         1,
                                         [](autoCallC& call) {
                                           autoObjectC* made = call.object().addItem(definitionClass());
                                           // The name is not compared with those already held, so
                                           // two definitions may carry the same one.
                                           made->setProperty("Name", _variant_t(call.argument(0)));
                                           markModified(call.object());
                                           call.setResult(made);
                                           return S_OK;
                                         }}),
            true);
  return cls;
}

}  // namespace

// The child name "definitions" ties this getter to the three functions that follow, which create,
// empty and save that child.
std::vector<autoMemberS> drawingDocumentMembers() {
  return {cadauto::childGetter(idDefinitions, u"Definitions", "definitions")};
}

// Has to run on a document before its Definitions member can answer with a collection.
void addDrawingChildren(autoObjectC& document) { document.addChild("definitions", definitionsClass()); }

void clearDrawingChildren(autoObjectC& document) {
  // Items are numbered from 1, so item(count()) is the last one; three definitions go in the order
  // 3, 2, 1. The collection itself stays, and a document without one is skipped.
  if (autoObjectC* held = document.child("definitions"))
    while (held->count()) held->removeItem(held->item(held->count()));
}

std::vector<autoFieldS> drawingDocumentFields() {
  return {{autoFieldS::collection, "DEFINITIONS", "definitions", &definitionClass(), true}};
}

}  // namespace invstandin
