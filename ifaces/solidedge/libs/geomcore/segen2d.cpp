// The 2D generation: the draft document, its driver, the reader and node handlers, and the names
// of layouts and draft files.
#include "segen2d.h"

#include <cmath>
#include <iterator>
#include <new>
#include <numbers>
#include <stdexcept>

#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/math/matrixC3x3.h"
#include "QuilMetaApi/metaObjEnum.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidedge/seApplication.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDraft.h"
#include "solidedge/seNeutralAttributes.h"
#include "win32/winuser.h"

namespace segen2d {

namespace {

using secomtools::dispPtrT;
using selink::errorC;
using selink::traced;
using elementsE = secomtools::draft::elementsE;

// The framed three-view layouts: the first number of a run of five and its text, before the size.
struct framedLayoutS {
  // The run covers first to first + 4, and the distance from first is the size code for
  // sheetFormatName. The runs start six apart, so 18, 24 and 30 lie in none of them.
  uint32_t first;
  bool ansi;
  const char* text;
};
// The literals are split after \xfc because a hex escape takes in every hex digit that follows;
// the c of "ckliste" would otherwise become part of the character.
constexpr framedLayoutS framedLayouts[] = {
    {13, true, "3 Ansichten + Isometrie im Rahmen (ANSI) "},
    {19, true,
     "3 Ansichten + St\xfc"
     "ckliste im Rahmen (ANSI) "},
    {25, false, "3 Ansichten + Isometrie im Rahmen (DIN) "},
    {31, false,
     "3 Ansichten + St\xfc"
     "ckliste im Rahmen (DIN) "},
};

// The position in this table is the layout number, 0 for "Vorne Z" up to 11, so an entry put in
// between would rename all layouts after it.
constexpr const char* plainLayouts[] = {
    "Vorne Z",
    "Hinten -Z",
    "Rechts X",
    "Links -X",
    "Oben Y",
    "Unten -Y",
    "Isometrisch",
    "Unbekannt",
    "3 Projektionsansichten (EU)",
    "3 Projektionsansichten (US)",
    "6 Projektionsansichten (EU)",
    "6 Projektionsansichten (US)",
};

mzComStringC translated(const char* text) { return QuilCadComm::translateModuleText(text); }

// The element of a handler's content; null for an empty element.
metaTreePtrT elementOf(metaTreePtrT content) { return content ? metaTreeApiC::seek_par(content) : nullptr; }

// The point is multiplied as a row vector: 0, 1, 3 and 4 turn and scale it, 6 and 7 are added
// last. With an identity matrix whose 6 and 7 are 5 and 2, the point (1, 1) becomes (6, 3).
vectorC2d<double> placed(const matrixC3x3<double>& m, const vectorC2d<double>& p) {
  return vectorC2d<double>(p.x * m[0] + p.y * m[3] + m[6], p.x * m[1] + p.y * m[4] + m[7]);
}

// Calls visit with every child of the view's element, in order.
template <class Visit>
void forEachItem(const metaObjectVirtualDataBaseC& view, Visit&& visit) {
  metaObjEnumC child = view.getAttrEnum();
  // The loop below reads the current child before it steps on, so an element without children has
  // to leave here.
  if (!child.isValid()) return;
  do {
    visit(child.getCurrent());
  } while (child.next());
}

// Calls visit with every hatch line of the figure, hatch after hatch, in order; hatches without
// lines give none, and a figure without hatches gets no hatch list.
template <class Visit>
void forEachHatchLine(const m2dFigureC& figure, Visit&& visit) {
  if (!figure.hasHatches()) return;
  const m2dHatchesC hatches = figure.getHatches();
  for (int32_t h = 0; h < hatches.countItems(); ++h) {
    const m2dHatchC hatch = hatches.getItem(h);
    // Asked before the typed getter because such getters append a missing element, which would
    // change the figure while it is only being read.
    if (!hatch.hasAttr(m2dHatchLinesC::getClassKey())) continue;
    const m2dHatchLinesC lines = hatch.getHatchLines();
    for (int32_t k = 0; k < lines.countItems(); ++k) visit(lines.getItem(k));
  }
}

// The interface of a draft document.
constexpr IID draftDocumentId{0x016B11FB, 0xCDC0, 0x11CE, {0xA0, 0x35, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x3B}};

double radians(double degrees) { return degrees / 180.0 * std::numbers::pi; }

// What one figure is drawn into and with.
class figureWriterC {
 public:
  // Elements go either straight onto the sheet or into a new group of the given name. The options
  // are kept by reference and must outlive the writer.
  figureWriterC(IDispatch* sheet, const mDocumentCreationOptionsC& options, bool grouped,
                const mzComStringC& name)
      : options_(options), grouped_(grouped) {
    if (!grouped) {
      // reset takes over a reference without adding one, so the borrowed sheet gets its own first;
      // without it the writer's end would release the caller's reference.
      if (sheet) sheet->AddRef();
      owner_.reset(sheet);
      return;
    }
    owner_ = secomtools::draft::addGroup(secomtools::draft::groups(sheet).get(), name.toBSTR());
    // Without the group there is nothing to draw into, so the figure ends here with an error
    // instead of losing its items one by one in item().
    if (!owner_) _com_issue_error(E_POINTER);
  }

  mzComStringC setting(const char* name) const { return options_.getSetting(mzComStringC(name), 0).getVal(); }

  // The line style of a shape attribute.
  void attribute(const m2dShapeAttrC& attr) {
    // The type is kept as well as the style, because item() decides by it whether the following
    // shapes are drawn. A cosmetic attribute wins over the type: a hidden cosmetic line gets the
    // cosmetic style.
    shapeType_ = attr.getType();
    if (attr.getCosmetic() != 0)
      style_ = setting("cosmeticLineName");
    else if (shapeType_ == m2dShapeAttrC::kHidden)
      style_ = setting("hiddenLineName");
    else if (shapeType_ == m2dShapeAttrC::kCenter)
      style_ = setting("centerLineName");
    else
      style_ = setting("solidLineName");
  }

  // One item of the working list; failures of a drawn kind are that item's alone.
  void item(metaTreePtrT node) {
    // An attribute draws nothing; it sets style and type for the shapes after it until the next
    // attribute. The order of the working list therefore decides how a shape looks.
    if (m2dShapeAttrC::isValidClass(node)) {
      attribute(m2dShapeAttrC(node, false));
      return;
    }
    // Shapes that follow an attribute of type 4 are left out until another attribute changes the
    // type.
    if (shapeType_ == 4) return;
    try {
      draw(node);
    } catch (...) {
    }
  }

  void hatchLine(const m2dLineC& line, const matrixC3x3<double>& placement) {
    // The end points are placed on the fly, so the figure's own hatch lines stay as they are. The
    // style comes from its own setting and does not depend on the attribute last seen.
    const vectorC2d<double> a = placed(placement, line.getFirstPoint());
    const vectorC2d<double> b = placed(placement, line.getSecondPoint());
    styled(secomtools::draft::addLine(collection(elementsE::lines).get(), a.x, a.y, b.x, b.y),
           setting("hatchLineName"));
  }

  void startStyle() {
    // The state for shapes that come before any attribute.
    style_ = setting("solidLineName");
    shapeType_ = 0;
  }

 private:
  dispPtrT collection(elementsE kind) const {
    // grouped_ goes along because the owner may be a sheet or a group and the pointer alone does
    // not tell which.
    return secomtools::draft::elements(owner_.get(), kind, grouped_);
  }
  void styled(const dispPtrT& element, const mzComStringC& style) const {
    secomtools::draft::setLineStyle(element.get(), style.toBSTR());
  }

  void draw(metaTreePtrT node) {
    namespace d = secomtools::draft;
    if (m2dArcC::isValidClass(node)) {
      const m2dArcC arc(node, false);
      // The length test covers arcs and lines; circles, ellipses and elliptical arcs are drawn
      // without it.
      if (isTooShortToDraw(arc.getLength())) return;
      const vectorC2d<double> a = arc.getFirstPoint(), b = arc.getSecondPoint(), c = arc.getThirdPoint();
      styled(d::addArc(collection(elementsE::arcs).get(), a.x, a.y, b.x, b.y, c.x, c.y), style_);
    } else if (m2dLineC::isValidClass(node)) {
      const m2dLineC line(node, false);
      if (isTooShortToDraw(line.getLength())) return;
      const vectorC2d<double> a = line.getFirstPoint(), b = line.getSecondPoint();
      styled(d::addLine(collection(elementsE::lines).get(), a.x, a.y, b.x, b.y), style_);
    } else if (m2dCircleC::isValidClass(node)) {
      const m2dCircleC circle(node, false);
      const vectorC2d<double> c = circle.getMiddlePoint();
      styled(d::addCircle(collection(elementsE::circles).get(), c.x, c.y,
                          circle.getRad(metaObjectVirtualDataBaseC::ATTRVALUEREF)),
             style_);
    } else if (m2dEllipseArcC::isValidClass(node)) {
      const m2dEllipseArcC arc(node, false);
      vectorC2d<double> major, minor;
      arc.getAxisVectors(major, minor);
      const vectorC2d<double> c = arc.getMiddlePoint();
      // The shape is handed over as centre, major axis vector and the ratio of minor to major
      // radius, so radii 4 and 2 give 0.5. The minor axis vector is read along with the major one
      // but not passed on.
      const double ratio = arc.getMinorRad(metaObjectVirtualDataBaseC::ATTRVALUEREF) /
                           arc.getMajorRad(metaObjectVirtualDataBaseC::ATTRVALUEREF);
      // The description holds the angles in degrees and the call gets radians: 90 becomes about
      // 1.5708.
      styled(d::addEllipticalArc(collection(elementsE::ellipticalArcs).get(), c.x, c.y, major.x, major.y,
                                 ratio, radians(arc.getStartAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF)),
                                 radians(arc.getEndAngle(metaObjectVirtualDataBaseC::ATTRVALUEREF))),
             style_);
    } else if (m2dEllipseC::isValidClass(node)) {
      const m2dEllipseC ellipse(node, false);
      const vectorC2d<double> c = ellipse.getMiddlePoint();
      const double minorRad = ellipse.getMinorRad(metaObjectVirtualDataBaseC::ATTRVALUEREF);
      const double ratio = minorRad / ellipse.getMajorRad(metaObjectVirtualDataBaseC::ATTRVALUEREF);
      // Equal radii divide to exactly 1 and become a true circle. The comparison has no tolerance,
      // so a ratio of 0.999 is still drawn as an ellipse.
      if (ratio == 1.0) {
        styled(d::addCircle(collection(elementsE::circles).get(), c.x, c.y, minorRad), style_);
        return;
      }
      vectorC2d<double> major, minor;
      ellipse.getAxisVectors(major, minor);
      styled(d::addEllipse(collection(elementsE::ellipses).get(), c.x, c.y, major.x, major.y, ratio), style_);
    }
  }

  const mDocumentCreationOptionsC& options_;
  const bool grouped_;
  // The sheet itself or the group made for the figure, as grouped_ says; the writer holds a
  // reference to it.
  dispPtrT owner_;
  mzComStringC style_;
  int32_t shapeType_ = 0;
};

}  // namespace

mzComStringC sheetFormatName(bool ansi, uint32_t code) {
  static constexpr const char* ansiSizes[] = {"Format A", "Format B", "Format C", "Format D", "Format E"};
  static constexpr const char* dinSizes[] = {"A0", "A1", "A2", "A3", "DIN A4"};
  // The one bound serves both tables, so they must stay equally long. Code 2 gives "Format C" or
  // "A2"; 5 and above give "Unbekannt".
  if (code >= std::size(ansiSizes)) return translated("Unbekannt");
  return translated(ansi ? ansiSizes[code] : dinSizes[code]);
}

mzComStringC viewLayoutName(int32_t number) {
  // As an unsigned value a negative number becomes very large and fails both range tests, so -1
  // ends in the last line, which prints the signed number.
  const uint32_t code = static_cast<uint32_t>(number);
  if (code < std::size(plainLayouts)) return translated(plainLayouts[code]);
  for (const framedLayoutS& framed : framedLayouts) {
    // For 27 the run starting at 25 matches, and 27 - 25 = 2 adds "A2" to the framed DIN text.
    // Numbers in no run, such as 12 or 18, get "Viewnr " and the number.
    if (code >= framed.first && code < framed.first + 5)
      return translated(framed.text) + sheetFormatName(framed.ansi, code - framed.first);
  }
  return translated("Viewnr ") + mzComStringC::number(number);
}

// The limit itself counts as too short, and so does a length of zero.
bool isTooShortToDraw(double length) { return length <= 1e-6; }

mzComStringC drawingFileName(const m2dDocumentC& drawing) {
  bool found = false;
  // found is not looked at: a drawing without a view number reads 0 and gets the name of layout 0.
  // With number 4 a drawing "P1" becomes "P1Oben Y.dft" where the translation keeps the text.
  const int32_t number = selink::getViewNumber(drawing, found);
  return drawing.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF) + viewLayoutName(number) + ".dft";
}

m2dDrawingHandlerC::m2dDrawingHandlerC() : m2dHandlerC(m2dDrawingC::getClassKey()) {}

// Shifts the figures by half the size of the drawing's extents and then hands them one by one to
// the reader, which runs the figure handler on them. The shift is written into the tree, so a
// second run over the same tree would move the figures again.
void m2dDrawingHandlerC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  const metaTreePtrT node = elementOf(content);
  if (!node) return;
  const m2dDrawingC drawing(node, false);
  vectorC2d<double> min, max;
  (void)drawing.getExtents(min, max);
  matrixC3x3<double> move = matrixC3x3<double>::identity();
  // Extents from (0, 0) to (200, 100) give a shift of (-100, -50), which puts the middle at the
  // origin. The figure handler later adds half the sheet, and the middle lands on the sheet's
  // centre.
  move[6] = -(max.x - min.x) * 0.5;
  move[7] = -(max.y - min.y) * 0.5;
  const m2dDrawingItemsC figures = drawing.getDrawItems();
  const int32_t count = figures.countItems();
  for (int32_t k = 0; k < count; ++k) {
    const m2dFigureC figure = figures.getItem(k);
    // The shift has to come before exeNode, since the figure handler copies the items from the
    // tree. Hatch lines are not among the figure items and are moved separately.
    figure.getFigurItems().transfItems(move);
    forEachHatchLine(figure, [&](const m2dLineC& line) { (void)line.transf(move); });
    reader.exeNode(figure.getThis(), data, 0);
  }
}

m2dFigureHandlerC::m2dFigureHandlerC() : m2dHandlerC(m2dFigureC::getClassKey()) {}

// Draws one figure on the active sheet: its items are copied into a working list, turned and moved
// to the insert point, shifted by half the sheet and then written in list order. Hatch lines
// follow at the end, with the same placement.
void m2dFigureHandlerC::execute(metaReaderC& reader, metaTreePtrT content, void*) {
  // The application is reached through this reader class alone, so the handler cannot work with
  // another reader.
  auto* own = dynamic_cast<myMetaReader2dC*>(&reader);
  if (!own) throw std::logic_error("the Solid Edge figure handler runs only on the 2D generation's reader");
  const metaTreePtrT node = elementOf(content);
  if (!node) return;
  const m2dFigureC figure(node, false);
  const mDocumentCreationOptionsC options = figure.getCreationOptions();
  const m2dInsertPointC insert = figure.getInsertPoint();

  // The working list: the drawable kinds copied, every other shape converted.
  const m2dFigurItemsC items = m2dFigureC::createFigurItems(1);
  // SHAPEATTR is in the list because the writer takes line style and type from these nodes;
  // without them the shapes would all be drawn as solid lines.
  m2dNameListT kinds;
  for (const char* kind : {"SHAPEATTR", "LINE", "ARC", "CIRCLE", "ELLIPSE", "ELLIPSEARC"}) {
    if (!kinds.add(mzComStringC(kind))) throw std::bad_alloc();
  }
  (void)figure.getFigurItems().collectFromNamed(1, kinds, 0.01, 0.00001, items);
  matrixC3x3<double> placement;
  // The rotation fills the turning part, and the insert point then goes into 6 and 7. Points are
  // thus turned about the figure's origin first and moved afterwards.
  placement.setRotationZ(insert.getRotation());
  const vectorC2d<double> at = insert.getPoint().get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  placement[6] = at.x;
  placement[7] = at.y;
  items.transfItems(placement);

  // A document that is no draft is missing; the sheet's read then fails with E_POINTER.
  dispPtrT document;
  try {
    const dispPtrT active = secomtools::application::activeDocument(own->appRef().application.get());
    IDispatch* draft = nullptr;
    // QueryInterface answers with a reference of its own, which reset takes over without adding
    // another.
    if (active && SUCCEEDED(active->QueryInterface(draftDocumentId, reinterpret_cast<void**>(&draft))))
      document.reset(draft);
  } catch (const _com_error&) {
  }
  const dispPtrT sheet = secomtools::draft::activeSheet(document.get());
  const dispPtrT setup = secomtools::draft::sheetSetup(sheet.get());
  // The width is asked first, then the height.
  const double width = secomtools::draft::sheetWidth(setup.get());
  // The origin moves to the middle of the sheet: a sheet of 420 by 297 gives (210, 148.5).
  const vectorC2d<double> halfSheet(width * 0.5, secomtools::draft::sheetHeight(setup.get()) * 0.5);
  shapesTranslate(items, halfSheet);

  // A group needs both a figure marked as one and forceNoGroup reading 0; otherwise the elements
  // go straight onto the sheet.
  const bool grouped =
      figure.isGroup() && options.getSetting(mzComStringC("forceNoGroup"), 0).getValueAsInt(0) == 0;
  figureWriterC writer(sheet.get(), options, grouped,
                       figure.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
  // Must precede the first item, since the writer starts with an empty style.
  writer.startStyle();
  forEachItem(items, [&](metaTreePtrT item) { writer.item(item); });

  // The hatch lines were not in the working list, so they get placement and sheet shift in one
  // matrix. Adding to 6 and 7 equals a move after the rotation: insert point (10, 20) and half
  // sheet (210, 148.5) give (220, 168.5).
  matrixC3x3<double> hatchPlacement = placement;
  hatchPlacement[6] += halfSheet.x;
  hatchPlacement[7] += halfSheet.y;
  forEachHatchLine(figure, [&](const m2dLineC& line) { writer.hatchLine(line, hatchPlacement); });
}

namespace {

// A response of the draft's making: translated, given to the context when there is one, and
// logged.
void respond(const mDllIfaceExecuteIOC* context, const char* text) {
  const mzComStringC response = translated(text);
  if (context) context->setResponseText(response);
  mzLogMessage(response);
}

// The 1 is createDraftDocument's failure answer. seGen2d counts the other way round: there 1 is
// success and 0 failure.
int32_t failed(const mDllIfaceExecuteIOC* context, const char* text) {
  respond(context, text);
  return 1;
}

// The drawing's creation options set up under the interface identifier; a refusal is logged at
// the caller's line and thrown as the builders' error.
void setUpCreationOptions(metaTreePtrT root, const mzComStringC& cadInterface,
                          mzSourceLocation where = mzSourceLocation::current()) {
  // Both callers run this before generate, so the errorC thrown below is not caught by generate
  // and turned into a 0.
  if (QuilCadXchg::setupMetaCreationOptions(root, cadInterface)) return;
  mzLogMessage("Error: setupMetaCreationOptions failed", where);
  throw errorC(mzComStringC("setupMetaCreationOptions failed"));
}

// A COM failure that ended the run: shown in a box over the application's main window and written
// to its status text. The application may be the cause, so neither call may fail the report.
void reportAutomationError(IDispatch* application, const _com_error& error) {
  mzComStringC text("Automation Error:");
  text += mzComStringC(error.ErrorMessage());
  // When the main window cannot be read the owner stays null, and the box is shown without one.
  HWND owner = nullptr;
  try {
    owner = reinterpret_cast<HWND>(static_cast<intptr_t>(secomtools::application::mainWindow(application)));
  } catch (const _com_error&) {
  }
  (void)MessageBoxW(owner, text.toStdWString().c_str(), L"QUILMARC Error", MB_OK);
  try {
    secomtools::application::putStatusText(application, text.toBSTR());
  } catch (const _com_error&) {
  }
}

// Answers 1 when the whole tree was read and 0 after any exception, none of which leaves the
// function. A COM failure is the one that is also shown to the user.
int32_t generate(const seAppRefC& appRef, metaTreePtrT root) {
  try {
    // The conversion works on the tree itself and must come before the reader runs, as the
    // handlers take coordinates and lengths from it unconverted.
    m2dDocumentC(root, false).changeUnitBase(1000.0);
    // Destroyed when the try block is left, also by an exception. The application's flag is
    // therefore put back before a catch block shows its message box.
    const seAppSavedFlagC saved(false, appRef.application);
    myMetaReader2dC reader(appRef);
    // Both handlers must be registered before execute: the drawing handler draws nothing itself
    // but sends its figures back through the reader to the figure handler.
    reader.addCom(new m2dFigureHandlerC());
    reader.addCom(new m2dDrawingHandlerC());
    reader.execute(root, nullptr);
  } catch (const errorC&) {
    return 0;
  } catch (const _com_error& error) {
    reportAutomationError(appRef.application.get(), error);
    return 0;
  } catch (...) {
    return 0;
  }
  return 1;
}

// A call of Solid Edge that answers whether it succeeded instead of raising its failure.
template <class Call>
bool succeeded(Call&& call) {
  // Catches _com_error alone; an errorC or any other exception from the call passes on to the
  // caller.
  try {
    call();
    return true;
  } catch (const _com_error&) {
    return false;
  }
}

// Names the file, adds a draft from the template, generates into it, saves and, if wanted, closes
// it. Answers 0 when this is done or the file already exists, and 1 after a reported failure. The
// order matters: nothing is created in Solid Edge until the target is known to be free.
int32_t makeDraft(const m2dDocumentC& document, const seAppRefC& appRef, const mzComPathC& targetFolder,
                  bool closeAfterSave, const mDllIfaceExecuteIOC* context, mzComStringC& fileName) {
  const metaTreePtrT root = document.getThis();
  if (!root)
    return failed(context,
                  "Fehlerhaftes Dokument wurde \xfc"
                  "bergeben");
  // Set up before the template name is read from these options below and before the figure handler
  // asks them for line styles.
  setUpCreationOptions(root, appRef.cadInterface);

  mzComStringC name = drawingFileName(document);
  // Slashes from the drawing's name or the layout text would act as folder separators in the path,
  // so "A/B" becomes "A_B".
  name.replace(mzComStringC("\\"), mzComStringC("_"));
  name.replace(mzComStringC("/"), mzComStringC("_"));
  // Set before the checks that follow, so the caller learns the full name even when the file
  // exists or a later step fails.
  fileName = targetFolder.append(name).native();
  // An existing file is left alone and counts as success; only the response text tells this case
  // from a new draft.
  if (FileExists(fileName)) {
    respond(context, "Datei existiert bereits");
    return 0;
  }

  const mzComStringC templateName =
      document.getCreationOptions().getSetting(mzComStringC("TemplateName"), 0).getVal();
  // Without the application's documents no draft can be added.
  dispPtrT documents;
  (void)succeeded([&] { documents = secomtools::application::documents(appRef.application.get()); });
  bool found = false;
  // Read ahead of the generation, which changes the unit base of this same tree.
  const double designUnitBase = selink::getDesignUnitBase(document.getDocPrefs(), found);
  // A draft whose length unit cannot be set counts as not created; it is released, not closed.
  dispPtrT draft;
  if (documents && !succeeded([&] {
        // The call may fill draft and still fail afterwards, which is why the failing branch
        // empties it.
        selink::createDocFromTemplate(mzComStringC("SolidEdge.DraftDocument"), templateName, designUnitBase,
                                      documents.get(), draft);
      }))
    draft.reset();
  // The figure handler draws into whatever document is active in the application, not through this
  // reference, so the new draft has to be the active one while seGen2d runs.
  if (!draft) return failed(context, "Es konnte kein Dokument angelegt werden");

  // A draft that is not finished stays open in Solid Edge; only the reference is released.
  if (seGen2d(appRef, root) == 0) return failed(context, "Beim Erzeugen ist ein Fehler aufgetreten");
  const _bstr_t path = fileName.toBSTR();
  if (!succeeded([&] { secomtools::document::saveAs(draft.get(), path); }))
    return failed(context, "Dokument konnte nicht gespeichert werden");
  // Reached only after a successful save, so closing cannot lose the drawing. When closing fails
  // the answer is 1 although the file has been written.
  if (closeAfterSave && !succeeded([&] { secomtools::document::close(draft.get()); }))
    return failed(context, "Dokument konnte nicht geschlossen werden");
  return 0;
}

}  // namespace

int32_t seGen2d(const seAppRefC& appRef, metaTreePtrT root) {
  return traced("seGen2d(appRef,root)", [&] { return generate(appRef, root); });
}

// Answers 0 when the file gives no valid tree, the same value as for a failed generation.
int32_t seGen2d(const seAppRefC& appRef, const mzComStringC& fileName) {
  return traced("seGen2d(appRef,fileName)", [&]() -> int32_t {
    const metaObjectC tree = metaObjectC::createFromFile(fileName, true, 1);
    if (!tree.isValidObj()) return 0;
    return seGen2d(appRef, tree.getThis());
  });
}

int32_t seGen2d(const seAppRefC& appRef, const m2dDocumentC& document) {
  return traced("seGen2d(appRef,document)", [&] {
    // The overload for a bare root does not set up the options itself, so it is done here first;
    // makeDraft does the same for its own call.
    setUpCreationOptions(document.getThis(), appRef.cadInterface);
    return seGen2d(appRef, document.getThis());
  });
}

// Runs makeDraft under the trace; the folder is a copy of the caller's, and fileName is handed
// through by reference and receives the target's full name.
int32_t createDraftDocument(const m2dDocumentC& document, const seAppRefC& appRef, mzComPathC targetFolder,
                            bool closeAfterSave, const mDllIfaceExecuteIOC* context, mzComStringC& fileName) {
  return traced("createDraftDocument(document,appRef,targetFolder,closeAfterSave,context,fileName)",
                [&] { return makeDraft(document, appRef, targetFolder, closeAfterSave, context, fileName); });
}

}  // namespace segen2d
