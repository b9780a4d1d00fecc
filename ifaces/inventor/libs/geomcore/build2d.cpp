// The Inventor 2D build: its context, the drawing and figure commands, and the build entries.
#include "inventor/build2d.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "QuilCadSystem/mzCLocaleScope.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m2d/m2dPlacedShapes.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/metaObjEnum.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "inventor/build3d.h"

namespace ids = invcomtools;
namespace sk = invcomtools::drawingSketch;
using ids::dispPtrT;
using invlink::errorC;

namespace {

using pointT = vectorC2d<double>;

// The node a command was handed the content of; null for an empty element.
metaTreePtrT elementOf(metaTreePtrT content) { return content ? metaTreeApiC::seek_par(content) : nullptr; }

// The run's build data, which the reader carries.
build2dDataS& buildData(const metaReaderC& reader) {
  // The reader carries the data as an untyped pointer, so the cast is right only because build2d
  // stores its own build2dDataS with setUserData before it executes the tree. Null is the one
  // wrong value that can be noticed here.
  auto* data = static_cast<build2dDataS*>(reader.getUserData());
  if (!data) throw std::logic_error("the 2D commands run only inside build2d");
  return *data;
}

// A new definition of that name in the build data's document; the current one from now on.
void newDefinition(build2dDataS& data, const mzComStringC& name) {
  const dispPtrT definitions = ids::getObject(data.document.get(), ids::drawing::definitions);
  // The call is finished before the assignment, so when it throws, the former definition and its
  // name both stay in the build data as a matching pair.
  data.definition = ids::dispatchOf(ids::callById(definitions.get(), ids::drawing::addDefinition,
                                                  DISPATCH_METHOD, {_variant_t(name.toBSTR())}));
  data.definitionName = name;
}

// The definition's sketch, opened for editing: the one by-reference argument of the call.
dispPtrT openSketch(IDispatch* definition) {
  // Null from the start, because the takeover below runs even when the call wrote nothing.
  IDispatch* sketch = nullptr;
  VARIANT place;
  VariantInit(&place);
  // The variant holds the address of the local pointer, and the call writes the sketch through it.
  // Copying a by-reference variant copies just that address, so the _variant_t built for the call
  // still points here, and nothing needs clearing afterwards.
  place.vt = VT_BYREF | VT_DISPATCH;
  place.byref = &sketch;
  // Whatever the call leaves in the place is taken over, also when it fails.
  struct takeS {
    IDispatch*& sketch;
    dispPtrT& into;
    ~takeS() { into.reset(sketch); }
  };
  // Declared outside the inner block on purpose: the takeover happens in a destructor at the
  // closing brace, so the pointer is filled before the return reads it.
  dispPtrT opened;
  {
    const takeS take{sketch, opened};
    (void)ids::callById(definition, ids::drawing::editSketch, DISPATCH_METHOD, {_variant_t(place)});
  }
  return opened;
}

// The line type a "SHAPEATTR" sets; the current one for a shape type without its own.
int32_t lineTypeOf(const m2dShapeAttrC& attr, int32_t current) {
  // Type 0 resets to continuous. A hidden line has two forms: cosmetic value 1 gives the cosmetic
  // one, another value the plain one. An unlisted type changes nothing, so after a centre line the
  // next shapes stay centre lines.
  switch (attr.getType()) {
    case 0:
      return sk::continuousLine;
    case m2dShapeAttrC::kHidden:
      return attr.getCosmetic() == 1 ? sk::hiddenCosmeticLine : sk::hiddenLine;
    case m2dShapeAttrC::kCenter:
      return sk::centreLine;
    default:
      return current;
  }
}

// The styled text of a text box: the height by the automation's conversion of a double to text.
mzComStringC styledText(const m2dTextC& text) {
  const _bstr_t height(_variant_t(text.getHeight()));
  return mzComStringC("<StyleOverride Font='Arial' FontSize='") + QuilCadWin::text(height) +
         mzComStringC("'>") + text.getText() + mzComStringC("</StyleOverride>");
}

// Draws the placed shapes of one figure into an opened sketch.
class sketchWriterC {
 public:
  // Both pointers are kept without a reference, so the caller must hold the factory and the sketch
  // for as long as the writer lives. The four collections are fetched once here and reused for
  // each shape.
  sketchWriterC(IDispatch* factory, IDispatch* sketch) : factory_(factory), sketch_(sketch) {
    lines_ = ids::getObject(sketch, sk::lines);
    arcs_ = ids::getObject(sketch, sk::arcs);
    circles_ = ids::getObject(sketch, sk::circles);
    ellipses_ = ids::getObject(sketch, sk::ellipses);
  }

  // The order of the nodes matters: a shape attribute draws nothing but sets the line type for the
  // shapes after it, until the next attribute. An element that matches no branch is passed over.
  void item(metaTreePtrT node) {
    if (metaIsElement(node, m2dShapeAttrC::classKey))
      lineType_ = lineTypeOf(m2dShapeAttrC(node, false), lineType_);
    else if (metaIsElement(node, "LINE"))
      line(m2dLineC(node, false));
    else if (metaIsElement(node, "ARC"))
      arc(m2dArcC(node, false));
    else if (metaIsElement(node, "CIRCLE"))
      circle(m2dCircleC(node, false));
    else if (metaIsElement(node, "ELLIPSE"))
      ellipse(m2dEllipseC(node, false));
    else if (metaIsElement(node, m2dTextC::classKey))
      text(m2dTextC(node, false));
  }

 private:
  _variant_t point(const pointT& p) const {
    // The _variant_t adds a reference of its own, so the point survives the temporary pointer that
    // is released at the end of this statement. The coordinates are passed on unscaled.
    return _variant_t(ids::dispatchOf(ids::callById(factory_, ids::geometryFactory::createPoint2d,
                                                    DISPATCH_METHOD, {_variant_t(p.x), _variant_t(p.y)}))
                          .get());
  }
  // The line type and weight of a new entity.
  void styled(const dispPtrT& entity, DISPID type, DISPID weight) const {
    // Each entity kind has its own property ids for type and weight, hence the two parameters. The
    // weight is 0.05 whatever the line type is.
    ids::putProperty(entity.get(), type, ids::integer(lineType_));
    ids::putProperty(entity.get(), weight, _variant_t(0.05));
  }
  static dispPtrT added(IDispatch* collection, DISPID id, std::initializer_list<_variant_t> arguments) {
    return ids::dispatchOf(ids::callById(collection, id, DISPATCH_METHOD, arguments));
  }

  void line(const m2dLineC& line) const {
    const pointT a = line.getFirstPoint(), b = line.getSecondPoint();
    // A line is dropped when its ends agree within 0.000001 in both directions. One from (0, 0) to
    // (0, 2) is drawn although its x values are equal.
    if (std::fabs(a.x - b.x) <= 0.000001 && std::fabs(a.y - b.y) <= 0.000001) return;
    const dispPtrT made = added(lines_.get(), sk::addLine, {point(a), point(b)});
    // A centre line needs this flag in addition to the line type that styled sets.
    if (lineType_ == sk::centreLine) ids::putProperty(made.get(), sk::lineCentreLine, ids::vbool(true));
    styled(made, sk::lineType, sk::lineWeight);
  }
  void arc(const m2dArcC& arc) const {
    pointT first = arc.getFirstPoint(), last = arc.getThirdPoint();
    // The points run counter-clockwise, as the sketch takes them.
    if (arc.isClockwise()) std::swap(first, last);
    const dispPtrT made =
        added(arcs_.get(), sk::addArc, {point(first), point(arc.getSecondPoint()), point(last)});
    styled(made, sk::arcType, sk::arcWeight);
  }
  void circle(const m2dCircleC& circle) const {
    const dispPtrT made = added(circles_.get(), sk::addCircle,
                                {point(circle.getMiddlePoint()), _variant_t(circle.getRadius())});
    styled(made, sk::circleType, sk::circleWeight);
  }
  void ellipse(const m2dEllipseC& ellipse) const {
    // The angle is stored in degrees and cos and sin take radians. An angle of 90 gives the
    // direction (0, 1) up to rounding; the vector has length 1, as the radii are passed
    // separately.
    const double a =
        ellipse.getMajorAxisAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF) * std::numbers::pi / 180;
    const _variant_t direction(
        ids::dispatchOf(ids::callById(factory_, ids::geometryFactory::createVector2d, DISPATCH_METHOD,
                                      {_variant_t(std::cos(a)), _variant_t(std::sin(a))}))
            .get());
    const dispPtrT made = added(ellipses_.get(), sk::addEllipse,
                                {point(ellipse.getMiddlePoint()), direction,
                                 _variant_t(ellipse.getMajorRad(metaObjectVirtualDataBaseC::ATTRVALUEREF)),
                                 _variant_t(ellipse.getMinorRad(metaObjectVirtualDataBaseC::ATTRVALUEREF))});
    styled(made, sk::ellipseType, sk::ellipseWeight);
  }
  void text(const m2dTextC& text) const {
    const pointT at = text.getTextPoint();
    // The box is given by two opposite corners, the second being the text point plus the two
    // extents: a point (2, 3) with extents 4 and 1 gives (6, 4).
    const pointT corner(at.x + text.getTextBW(), at.y + text.getTextBH());
    const dispPtrT boxes = ids::getObject(sketch_, sk::textBoxes);
    const dispPtrT made =
        added(boxes.get(), sk::addTextBox, {point(at), point(corner), _variant_t(styledText(text).toBSTR())});
    // Positions 1 to 9 run in rows of three: the column gives the horizontal justification, the
    // row the vertical one. Another position gets neither.
    static constexpr int32_t horizontal[] = {19970, 19969, 19971};
    static constexpr int32_t vertical[] = {25602, 25601, 25603};
    const int32_t position = text.getTextRelPos();
    // Position 6 gives h = 5 % 3 = 2 and r = (5 - 2) / 3 = 1, so the values 19971 and 25601 are
    // set. Position 0 gives h = -1, because the remainder keeps the sign, but r = 0; that is why
    // the row's condition tests h as well.
    const int32_t h = (position - 1) % 3;
    const int32_t r = (position - 1 - h) / 3;
    if (h >= 0 && h <= 2)
      ids::putProperty(made.get(), sk::horizontalJustification, ids::integer(horizontal[h]));
    if (h >= 0 && h <= 2 && r >= 0 && r <= 2)
      ids::putProperty(made.get(), sk::verticalJustification, ids::integer(vertical[r]));
  }

  IDispatch* factory_;
  IDispatch* sketch_;
  dispPtrT lines_, arcs_, circles_, ellipses_;
  // A writer is made for each figure, so a line type set in one figure does not carry over into
  // the next.
  int32_t lineType_ = sk::continuousLine;
};

void drawFigure(build2dDataS& data, metaTreePtrT node) {
  const m2dFigureC figure(node, false);
  const mzComStringC name = drawingDefinitionName(node);
  // The element names requested here correspond to the branches of sketchWriterC::item. A new
  // shape kind has to be added in both places to be drawn.
  const m2dFigurItemsC items =
      placedFigureShapes(figure, {"SHAPEATTR", "LINE", "ARC", "CIRCLE", "ELLIPSE", "TEXT"});
  metaObjEnumC child = items.getAttrEnum();
  // Leaving before the first call to Inventor is what keeps a figure without shapes from creating
  // an empty definition.
  if (!child.isValid()) return;

  IDispatch* application = data.context ? data.context->application.get() : nullptr;
  const dispPtrT factory = ids::getObject(application, ids::application::geometryFactory);
  // Inside a drawing, the figures share the definition the drawing command made. Otherwise each
  // figure gets its own, which also becomes the current one.
  if (!data.drawingOpen) newDefinition(data, name);
  const dispPtrT sketch = openSketch(data.definition.get());
  sketchWriterC writer(factory.get(), sketch.get());
  // The enumerator already stands on its first shape after the validity test, so the body runs
  // before next. The edit opened by openSketch is ended once, after the last shape.
  do {
    writer.item(child.getCurrent());
  } while (child.next());
  (void)ids::callById(data.definition.get(), ids::drawing::exitEdit, DISPATCH_METHOD);
}

}  // namespace

mzComStringC drawingDefinitionName(metaTreePtrT element) {
  const mDocumentC document(element, false);
  mzComStringC name = document.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  if (name.isEmpty()) name = document.getShortName();
  const int32_t view =
      metaObjIntC(metaObjectC(element, false).findAttr(mzComStringC("ANSICHTNO")), false).getOrZero();
  // An empty "NAME" with the short name "A1" and view number 2 gives "A1 View: 2".
  return name + mzComStringC(" View: ") + mzComStringC::number(view, 10);
}

creation2dS creation2dS::createForLocal() {
  creation2dS context;
  // The leading colons are needed: without them the name would find this member function and not
  // the 3D build's function. Only the application is taken from the 3D context.
  context.application = ::createForLocal().application;
  return context;
}

meta2dComDrawingC::meta2dComDrawingC() : metaComC(m2dDrawingC::getClassKey()) {}

void meta2dComDrawingC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("meta2dComDrawingC::execute()", [&] {
    const metaTreePtrT node = elementOf(content);
    if (!node) return;
    build2dDataS& build = buildData(reader);
    newDefinition(build, drawingDefinitionName(node));
    // Set before the figures are executed, because they come back through the figure command, and
    // drawFigure would otherwise make a definition for each of them.
    build.drawingOpen = true;
    const m2dDrawingItemsC figures = m2dDrawingC(node, false).getDrawItems();
    const int32_t count = figures.countItems();
    for (int32_t k = 0; k < count; ++k) reader.exeNode(figures.getItem(k).getThis(), data, 0);
  });
}

meta2dComFigureC::meta2dComFigureC() : metaComC(m2dFigureC::getClassKey()) {}

void meta2dComFigureC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  mzComTraceOperation("meta2dComFigureC::execute()", [&] {
    if (const metaTreePtrT node = elementOf(content)) drawFigure(buildData(reader), node);
  });
}

bool build2d(metaTreePtrT root, creation2dS& context) {
  return mzComTraceOperation("build2d()", [&] {
    try {
      // Declared before the reader, which keeps a pointer to it, so it is destroyed after the
      // reader. Its references to the document and the definition are released on each way out.
      build2dDataS data;
      data.context = &context;
      data.document = ids::getObject(context.application.get(), ids::application::activeDocument);
      if (!data.document) {
        mzLogMessage("No active document");
        return false;
      }
      invReader2dC reader;
      reader.setUserData(&data);
      reader.addCom(new meta2dComDrawingC());
      reader.addCom(new meta2dComFigureC());
      reader.execute(root, &data);
    } catch (const _com_error&) {
      // Failed calls and builder errors become false, while the logic_error of buildData is not
      // caught here and reaches the caller.
      return false;
    } catch (const errorC&) {
      return false;
    }
    return true;
  });
}

bool startCreation2D(const mzComStringC& path) {
  return mzComTraceOperation("startCreation2D()", [&] {
    // Numbers are formatted and parsed in the neutral form; only this thread switches.
    const mzCLocaleScopeC cLocale;
    creation2dS context = creation2dS::createForLocal();
    const metaObjectC tree = metaObjectC::createFromFile(path, true, 1);
    if (!tree.isValidObj()) return false;
    // The tree object stays alive until build2d returns, as the commands work on its nodes
    // directly.
    return build2d(tree.getThis(), context);
  });
}
