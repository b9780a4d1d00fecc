// The SolidWorks 2D build: its context, the drawing and figure commands, and the build entry.
#include "solidworks/buildsw2d.h"

#include <stdexcept>

#include "QuilCadComm/userMessages.h"
#include "QuilCadWin/comWindows.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m2d/m2dPlacedShapes.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/metaObjEnum.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidworks/buildsw3d.h"

using swcom::swPtrC;
using swlink::errorC;

namespace {

using pointT = vectorC2d<double>;

// The node a command was handed the content of; null for an empty element.
metaTreePtrT elementOf(metaTreePtrT content) { return content ? metaTreeApiC::seek_par(content) : nullptr; }

// Lines and arcs this long or shorter are not drawn.
bool isTooShort(double length) { return length <= 1e-6; }

// Draws one shape of the placed list into the model document (points at z 0).
void drawShape(ISwModelDoc* model, metaTreePtrT node) {
  if (m2dArcC::isValidClass(node)) {
    const m2dArcC arc(node, false);
    // Lengths are in metres by now, because create2dDocument converts the tree before any command
    // runs, so the limit of 1e-6 is a thousandth of a millimetre. A shorter arc is dropped without
    // a log entry.
    if (isTooShort(arc.getLength())) return;
    // The call below takes the points in the order first, third, second. Keep that order: the
    // positions in the call have different roles, and passing a, b, c would describe an arc with
    // other ends.
    const pointT a = arc.getFirstPoint(), b = arc.getSecondPoint(), c = arc.getThirdPoint();
    VARIANT_BOOL made = VARIANT_FALSE;
    (void)swcom::call(model, &ISwModelDoc::CreateArcThroughPoints, a.x, a.y, 0.0, c.x, c.y, 0.0, b.x, b.y,
                      0.0, &made);
    if (!swcom::isTrue(made)) mzLogMessage("Could not create sketcharc");
  } else if (m2dCircleC::isValidClass(node)) {
    const m2dCircleC circle(node, false);
    const pointT c = circle.getMiddlePoint();
    // Starts as null, so a call that hands back no segment is told apart from one that does. The
    // temporary pointer in the test below takes over the returned reference and releases it at the
    // end of that statement.
    ISwSketchSegment* made = nullptr;
    (void)swcom::call(model, &ISwModelDoc::CreateSketchCircle, c.x, c.y, 0.0,
                      circle.getRad(metaObjectVirtualDataBaseC::ATTRVALUEREF), &made);
    if (!swPtrC<ISwSketchSegment>(made)) mzLogMessage("Could not create sketchcircle");
  } else if (m2dEllipseArcC::isValidClass(node)) {
    const m2dEllipseArcC arc(node, false);
    pointT major, minor, start, end;
    arc.getAxes(major, minor);
    arc.getStartEndPoints(start, end);
    const pointT c = arc.getMiddlePoint();
    ISwSketchSegment* made = nullptr;
    (void)swcom::call(model, &ISwModelDoc::CreateEllipticalArc, c.x, c.y, 0.0, major.x, major.y, 0.0, minor.x,
                      minor.y, 0.0, start.x, start.y, 0.0, end.x, end.y, 0.0, &made);
    if (!swPtrC<ISwSketchSegment>(made)) mzLogMessage("Could not create sketchellipse arc");
  } else if (m2dEllipseC::isValidClass(node)) {
    const m2dEllipseC ellipse(node, false);
    pointT major, minor;
    ellipse.getAxes(major, minor);
    const pointT c = ellipse.getMiddlePoint();
    ISwSketchSegment* made = nullptr;
    (void)swcom::call(model, &ISwModelDoc::CreateEllipse, c.x, c.y, 0.0, major.x, major.y, 0.0, minor.x,
                      minor.y, 0.0, &made);
    if (!swPtrC<ISwSketchSegment>(made)) mzLogMessage("Could not create sketchellipse");
  } else if (m2dLineC::isValidClass(node)) {
    const m2dLineC line(node, false);
    if (isTooShort(line.getLength())) return;
    const pointT a = line.getFirstPoint(), b = line.getSecondPoint();
    ISwSketchSegment* made = nullptr;
    (void)swcom::call(model, &ISwModelDoc::CreateSketchLine, a.x, a.y, 0.0, b.x, b.y, 0.0, &made);
    // The line's answer is released without a test.
    (void)swPtrC<ISwSketchSegment>(made);
  }
  // "SHAPEATTR", "TEXT" and any other element: nothing is drawn.
}

// The drawing interface of the active document; empty when there is none, it is no drawing, or
// the application is missing or fails to answer.
swPtrC<ISwDrawingDoc> activeDrawing(ISwApplication* application) {
  // A failing call raises _com_error, which ends in the same empty answer as a document that is no
  // drawing, so the caller cannot tell these cases apart.
  try {
    IDispatch* active = nullptr;
    (void)swcom::call(application, &ISwApplication::GetActiveDocument, &active);
    // Holds the document's reference so that it is released on each way out. The query below
    // yields a separate reference for the drawing, which passes to the returned pointer.
    const swPtrC<IDispatch> document(active);
    ISwDrawingDoc* drawing = nullptr;
    if (document &&
        SUCCEEDED(document->QueryInterface(ISwDrawingDoc::iid, reinterpret_cast<void**>(&drawing))))
      return swPtrC<ISwDrawingDoc>(drawing);
  } catch (const _com_error&) {
  }
  return swPtrC<ISwDrawingDoc>();
}

// Draws one figure in three stages: its shapes are flattened and placed, shifted to the centre of
// the sheet, then drawn one by one through drawShape. Only the drawing of a single shape is
// guarded; an error from a call before or after the loop leaves the method and stops the whole
// build in create2dDocument.
void drawFigure(swCreation2dS& context, metaTreePtrT node) {
  // The shapes of the figure in one flat list, turned by the rotation and moved to the position.
  const m2dFigurItemsC items = placedFigureShapes(
      m2dFigureC(node, false), {"SHAPEATTR", "LINE", "ARC", "CIRCLE", "ELLIPSE", "ELLIPSEARC"});

  // An empty answer is not tested here. It makes the model empty as well, and the first call on it
  // raises E_POINTER before any shape is drawn.
  const swPtrC<ISwDrawingDoc> drawing = activeDrawing(context.application.get());
  const swPtrC<ISwModelDoc> model = swcom::queryAs<ISwModelDoc>(drawing.get());
  (void)swcom::call(model, &ISwModelDoc::SetDocumentFlagA, VARIANT_TRUE);

  // The figure's origin at the centre of the sheet.
  ISwSheet* current = nullptr;
  (void)swcom::call(drawing, &ISwDrawingDoc::GetCurrentSheet, &current);
  const swPtrC<ISwSheet> sheet(current);
  double width = 0, height = 0;
  (void)swcom::call(sheet, &ISwSheet::GetSize, &width, &height);
  // Moves the shapes that items refers to, so it has to come before the loop that reads them. On a
  // sheet of 0.42 by 0.297 metres each shape shifts by 0.21 and 0.1485.
  shapesTranslate(items, pointT(width * 0.5, height * 0.5));

  metaObjEnumC child = items.getAttrEnum();
  // The loop body reads the current child before it advances, so a figure without shapes must be
  // kept out by this test.
  if (child.isValid()) do {
      try {
        drawShape(model.get(), child.getCurrent());
      } catch (...) {
        // That shape is skipped; the figure goes on with the next one.
      }
    } while (child.next());

  (void)swcom::call(drawing, &ISwDrawingDoc::DrawingFinish);
  // The closing calls also run when shapes were skipped, since the loop lets no exception out.
  // SetDocumentFlagA with false comes last and pairs with the true set before the sheet was read.
  ISwSheetObject* object = nullptr;
  (void)swcom::call(sheet, &ISwSheet::GetSheetObject, &object);
  (void)swcom::call(swPtrC<ISwSheetObject>(object), &ISwSheetObject::SetSheetFlag, VARIANT_TRUE);
  (void)swcom::call(model, &ISwModelDoc::SetDocumentFlagA, VARIANT_FALSE);
}

}  // namespace

swCreation2dS::swCreation2dS(ISwApplication* application) {
  // The smart pointer takes over a reference without adding one, so the reference it will later
  // release is added here. A null application is allowed and leaves the context empty.
  if (application) application->AddRef();
  this->application.reset(application);
}

swCreation2dS swCreation2dS::createForLocal() {
  return mzComTraceOperation("swCreation2dS::createForLocal()", [] {
    swCreation2dS context;
    // The cast is valid only because the object is asked for by the identifier of the same
    // interface; change both together.
    context.application.reset(static_cast<ISwApplication*>(
        QuilCadWin::runningObjectOf(u"SldWorks.Application", ISwApplication::iid)));
    return context;
  });
}

swMeta2dDrawingC::swMeta2dDrawingC() : metaComC(m2dDrawingC::getClassKey()) {}

// Draws nothing itself: each figure goes back to the reader, which runs the command registered for
// its element, here swMeta2dFigureC. An exception from one figure ends the loop, so the later
// figures are not drawn.
void swMeta2dDrawingC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta2dDrawingC::execute", [&] {
    const metaTreePtrT node = elementOf(content);
    if (!node) return;
    const m2dDrawingItemsC figures = m2dDrawingC(node, false).getDrawItems();
    const int32_t count = figures.countItems();
    for (int32_t k = 0; k < count; ++k) reader.exeNode(figures.getItem(k).getThis(), data, 0);
  });
}

swMeta2dFigureC::swMeta2dFigureC() : metaComC(m2dFigureC::getClassKey()) {}

void swMeta2dFigureC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  mzComTraceOperation("swMeta2dFigureC::execute", [&] {
    // The context is taken from the reader and not from the data argument, so the command depends
    // on the reader's type. The logic_error is no errorC and therefore reaches the build's caller
    // as the general translated text.
    auto* own = dynamic_cast<swReader2dC*>(&reader);
    if (!own) throw std::logic_error("the SolidWorks figure command runs only on the 2D build's reader");
    if (const metaTreePtrT node = elementOf(content)) drawFigure(own->context(), node);
  });
}

int32_t create2dDocument(swCreation2dS& context, metaTreePtrT root) {
  return mzComTraceOperation("create2dDocument", [&]() -> int32_t {
    // The reader keeps only a reference to the context, which must outlive it.
    swReader2dC reader(context);
    // This check stands before the guarded block, so its error goes to the caller as an exception
    // and leaves the context's error text untouched.
    if (!QuilCadXchg::setupMetaCreationOptions(root, mzComStringC("swiface"))) {
      mzLogMessage("Error: setupMetaCreationOptions failed");
      throw errorC(mzComStringC("setupMetaCreationOptions failed"));
    }
    // Has to precede the commands, since SolidWorks takes lengths in metres: a length of 250
    // millimetres becomes 0.25.
    m2dDocumentC(root, false).changeUnitBase(1000.0);
    int32_t answer = 0;
    try {
      // The reader owns the commands added here and deletes them, so they must come from new and
      // must not be deleted by this function.
      reader.addCom(new swMeta2dFigureC());
      reader.addCom(new swMeta2dDrawingC());
      reader.execute(root, &context);
      // Reached only when the whole walk returned. Any exception leaves the answer at 0, although
      // figures drawn before it stay in the drawing.
      answer = 1;
    } catch (const errorC& error) {
      context.errorText = error.text();
    } catch (...) {
      // Takes in the COM errors and standard exceptions; their own texts are not passed on,
      // whereas an errorC above keeps its message.
      context.errorText = QuilCadComm::translateModuleText("Beim Erzeugen ist ein Fehler aufgetreten.");
    }
    return answer;
  });
}
