// The 2D detail symbol build (build2d.h): the definition's name, its lookup and creation, the
// conversion of the figures' item lists into entities, the sheet scale and the instance placement.
#include "proe/build2d.h"

#include <cmath>
#include <string>

#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/metaObjValue.h"
#include "cad/proe/proetoolkitUser.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/BuildShapes2d.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The names of drawing-level definitions are numbered for the process.
uint32_t drawingNameCounter = 1;

// Changes only a to z, so "ab_1" becomes "AB_1" while a letter such as ä keeps its case. Both
// sides of a name comparison must pass through here for the result to mean anything.
mzComStringC upper(const mzComStringC& text) {
  std::u16string units = text.toUtf16();
  for (char16_t& unit : units)
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
  return mzComStringC::fromUtf16(units.c_str(), static_cast<int32_t>(units.size()));
}

// One entity of the curve in the definition, with the font of the shape type and the colour.
void makeEntity(symdefCreateS& create, ProCurvedata* curve, int32_t shapeType, int colour) {
  // The curve stays the caller's, which frees it after this returns; only the entity data is
  // allocated and freed here. The statuses are dropped, so an entity that cannot be made does not
  // stop the remaining ones.
  ProDtlentitydata entityData = nullptr;
  (void)ProDtlentitydataAlloc(create.input.drawing, &entityData);
  (void)ProDtlentitydataCurveSet(entityData, curve);
  ProName font;
  // Type 1 gives the dashed font and type 2 the centre line font; every other value, including the
  // starting 0, gives solid.
  StringToProName(mzComStringC(shapeType == 1   ? "DASHFONT"
                               : shapeType == 2 ? "CTRLFONT"
                                                : "SOLIDFONT"),
                  font);
  (void)ProDtlentitydataFontSet(entityData, font);
  const ProColor color{1, colour};
  (void)ProDtlentitydataColorSet(entityData, &color);
  ProDtlentity entity{};
  (void)ProDtlentityCreate(create.input.drawing, &create.output.symDefintion, entityData, &entity);
  (void)ProDtlentitydataFree(entityData);
}

void lineEntity(symdefCreateS& create, const vectorC2d<double>& from, const vectorC2d<double>& to,
                int32_t shapeType) {
  ProCurvedata* curve = nullptr;
  // Without curve data this one line is left out and the conversion goes on with the next item.
  if (ProCurvedataAlloc(&curve) != PRO_TK_NO_ERROR) return;
  // Symbol geometry is flat, so the third coordinate is fixed at 0.
  const ProPoint3d end1{from.x, from.y, 0}, end2{to.x, to.y, 0};
  (void)ProLinedataInit(end1, end2, curve);
  makeEntity(create, curve, shapeType, 5);
  (void)ProCurvedataFree(curve);
}

void arcEntity(symdefCreateS& create, const ProVector vector1, const ProVector vector2,
               const ProPoint3d origin, double start, double end, double radius, int32_t shapeType) {
  // The angles are in radians, counted from vector1 towards vector2 around the origin; a full
  // circle is 0 to 2 * kPi.
  ProCurvedata* curve = nullptr;
  if (ProCurvedataAlloc(&curve) != PRO_TK_NO_ERROR) return;
  (void)ProArcdataInit(vector1, vector2, origin, start, end, radius, curve);
  makeEntity(create, curve, shapeType, 8);
  (void)ProCurvedataFree(curve);
}

// The item list's entities; the shape type carries over from item to item and into nested lists.
void convertItems(symdefCreateS& create, const mBaseShapes2dC& items, int32_t& shapeType) {
  walkShapes2d(items, [&](metaTreePtrT node) {
    if (metaIsElement(node, m2dShapeAttrC::classKey)) {
      // An attribute item draws nothing itself. After one of type 1, the lines, arcs and circles
      // that follow are dashed until the next attribute item, because the caller's variable is
      // changed.
      shapeType = m2dShapeAttrC(node, false).getType();
    } else if (metaIsElement(node, m2dLineC::classKey)) {
      const m2dLineC line(node, false);
      lineEntity(create, line.getFirstPoint(), line.getSecondPoint(), shapeType);
    } else if (metaIsElement(node, mBaseArc2dC::classKey)) {
      const m2dArcC arc(node, false);
      const vectorC2d<double> centre = arc.getMiddlePoint(), start = arc.getFirstPoint();
      const double radius = arc.getRad();
      // Coinciding centre and start point give length 0; the direction then falls back to (1, 0)
      // instead of dividing by zero.
      const double dx = start.x - centre.x, dy = start.y - centre.y, length = std::hypot(dx, dy);
      // Points from the centre to the arc's start point, which puts the start at angle 0.
      const ProVector vector1{length > 0 ? dx / length : 1, length > 0 ? dy / length : 0, 0};
      // The first vector turned by 90 degrees counterclockwise: (1, 0) gives (0, 1), and (0, 1)
      // gives (-1, 0). Growing angles therefore run counterclockwise.
      const ProVector vector2{-vector1[1], vector1[0], 0};
      const ProPoint3d origin{centre.x, centre.y, 0};
      // The segment angle is in degrees: 90 becomes kPi / 2.
      const double sweep = arc.getSegmentAngle() / 180 * kPi;
      // The curve's angles run upwards, so a clockwise arc is described from its far end back to
      // its start point. For 90 degrees from (1, 0) the range is 1.5 * kPi to 2 * kPi, the quarter
      // from (0, -1) to (1, 0). Using 0 to sweep here would draw the quarter on the other side of
      // the start point.
      if (arc.isClockwise())
        arcEntity(create, vector1, vector2, origin, 2 * kPi - sweep, 2 * kPi, radius, shapeType);
      else
        arcEntity(create, vector1, vector2, origin, 0, sweep, radius, shapeType);
    } else if (metaIsElement(node, mBaseCircle2dC::classKey)) {
      const m2dCircleC circle(node, false);
      const vectorC2d<double> centre = circle.getMiddlePoint();
      const ProVector vector1{1, 0, 0}, vector2{0, 1, 0};
      const ProPoint3d origin{centre.x, centre.y, 0};
      // The axes are fixed because a full turn has no start point to align with.
      arcEntity(create, vector1, vector2, origin, 0, 2 * kPi, circle.getRadius(), shapeType);
    }
  });
}

// The definition of the name found in the drawing (copied into the record); false when none.
bool findDefinition(symdefCreateS& create, const mzComStringC& name) {
  ProDtlsymdef* definitions = nullptr;
  // A failed collection is treated like a drawing without definitions, which leads the caller to
  // create one.
  if (ProDrawingDtlsymdefsCollect(create.input.drawing, &definitions) != PRO_TK_NO_ERROR) return false;
  int count = 0;
  (void)ProArraySizeGet(definitions, &count);
  bool found = false;
  const mzComStringC wanted = upper(name);
  for (int k = 0; k < count && !found; ++k) {
    ProDtlsymdefdata data = nullptr;
    // A definition whose data cannot be read is passed over, so it cannot hide a match further on.
    if (ProDtlsymdefDataGet(&definitions[k], &data) != PRO_TK_NO_ERROR) continue;
    ProPath path{};
    if (ProDtlsymdefdataPathGet(data, path) == PRO_TK_NO_ERROR &&
        upper(mzComStringC::fromUtf16(path)) == wanted) {
      // The handle is copied out by value because the collected array is freed before returning.
      create.output.symDefintion = definitions[k];
      found = true;
    }
    (void)ProDtlsymdefdataFree(data);
  }
  (void)ProArrayFree(reinterpret_cast<ProArray*>(&definitions));
  return found;
}

int32_t build(const metaObjectVirtualDataBaseC& doc, symdefCreateS& create) {
  // The current model is asked for only when the caller gave no drawing. It is stored in the
  // record, so the later steps and the nested calls for a drawing's figures all work on the same
  // one.
  if (!create.input.drawing && tkCheckedCall("ProMdlCurrentGet((ProMdl*)&create.input.drawing)", [&] {
                                 return ProMdlCurrentGet(&create.input.drawing);
                               }) != PRO_TK_NO_ERROR)
    return 0;
  const bool isDrawing = metaIsElement(doc.getThis(), m2dDrawingC::classKey);
  // The name decides whether a definition is reused. A short name "ABC" with view number 3 gives
  // "ABC_3"; a figure without a view number gets 0. A drawing takes the next process number
  // instead, and that number is used up even if the build fails afterwards.
  mzComStringC name = mDocumentC(doc.getThis(), false).getCadShortName(15) + mzComStringC("_");
  if (isDrawing)
    name += mzComStringC::number(drawingNameCounter++, 10);
  else
    name += mzComStringC::number(
        metaObjIntC(metaObjectC(doc.getThis(), false).findAttr(mzComStringC("ANSICHTNO")), false).getOrZero(),
        10);
  // An existing definition counts as success and is handed out as it stands; its figures are not
  // converted again.
  if (findDefinition(create, name)) return 1;
  ProDtlsymdefdata defData = nullptr;
  tkCheckedCall("ProDtlsymdefdataAlloc(create.input.drawing,&defData)",
                [&] { return ProDtlsymdefdataAlloc(create.input.drawing, &defData); });
  tkCheckedCall("ProDtlsymdefdataHeighttypeSet(defData,PRODTLSYMDEFHGHTTYPE_FIXED)",
                [&] { return ProDtlsymdefdataHeighttypeSet(defData, PRODTLSYMDEFHGHTTYPE_FIXED); });
  ProName proName;
  StringToProName(name, proName);
  tkCheckedCall("ProDtlsymdefdataPathSet(defData,name)",
                [&] { return ProDtlsymdefdataPathSet(defData, proName); });
  // The definition's free attachment sits at the symbol's own zero point, the same origin the
  // entity coordinates refer to.
  const ProPoint3d origin{0, 0, 0};
  ProDtlsymdefattach attach = nullptr;
  tkCheckedCall("ProDtlsymdefattachAlloc(PROSYMDEFATTACHTYPE_FREE, 0, 0.0,origin, &attach)",
                [&] { return ProDtlsymdefattachAlloc(PROSYMDEFATTACHTYPE_FREE, 0, 0.0, origin, &attach); });
  tkCheckedCall("ProDtlsymdefdataAttachAdd(defData, attach)",
                [&] { return ProDtlsymdefdataAttachAdd(defData, attach); });
  tkCheckedCall("ProDtlsymdefattachFree(attach)", [&] { return ProDtlsymdefattachFree(attach); });
  // The only status of this sequence that decides the outcome; the entities need the definition
  // handle it fills.
  const ProError created = tkCheckedCall(
      "ProDtlsymdefCreate(create.input.drawing,defData,&create.output.symDefintion)",
      [&] { return ProDtlsymdefCreate(create.input.drawing, defData, &create.output.symDefintion); });
  // Released before the status is looked at, so the failing path frees the data as well.
  if (defData) (void)ProDtlsymdefdataFree(defData);
  if (created != PRO_TK_NO_ERROR) return 0;
  if (metaIsElement(doc.getThis(), m2dFigureC::classKey)) {
    const m2dFigurItemsC items = m2dFigureC(doc.getThis(), false).getFigurItems();
    // Has to come before convertItems, which takes coordinates and radii as they stand. With a
    // factor of 2, a line of length 10 is entered with length 20.
    items.scaleItems(getDrawingSheetScale());
    int32_t shapeType = 0;
    convertItems(create, items, shapeType);
  } else if (isDrawing) {
    // A drawing has no entities of its own here: each item goes through createFromM2d and gets its
    // own definition. The answers are dropped, so one failing item does not keep the others from
    // being built.
    const m2dDrawingItemsC items = m2dDrawingC(doc.getThis(), false).getDrawItems();
    for (int32_t index = 0; index < items.countItems(); ++index)
      (void)createFromM2d(items.getItem(index), create);
  }
  return 1;
}

}  // namespace

// Entry point for callers and also the recursion step for the items of a drawing. Answers 1 when
// the definition was found or created, 0 when there is no drawing or the creation failed.
int32_t createFromM2d(const metaObjectVirtualDataBaseC& doc, symdefCreateS& create) {
  return tkTraceResult("createFromM2d(doc, create)", [&]() -> int32_t { return build(doc, create); });
}

// Never fails: whenever the scale cannot be determined the answer is 1, which leaves the figure's
// items at their own size.
double getDrawingSheetScale() {
  ProMdl model = nullptr;
  if (tkCheckedCall("error = ProMdlCurrentGet(&model)", [&] { return ProMdlCurrentGet(&model); }) !=
      PRO_TK_NO_ERROR)
    return 1;
  ProMdlType type = PRO_MDL_UNUSED;
  // The current model may just as well be a part or an assembly, which has no sheets to ask, so
  // the type is tested before the sheet calls.
  if (tkCheckedCall("error = ProMdlTypeGet(model, &type)", [&] { return ProMdlTypeGet(model, &type); }) !=
          PRO_TK_NO_ERROR ||
      type != PRO_MDL_DRAWING)
    return 1;
  int nSheets = 0;
  if (tkCheckedCall("error = ProDrawingSheetsCount((ProDrawing)model, &nSheets)",
                    [&] { return ProDrawingSheetsCount(model, &nSheets); }) != PRO_TK_NO_ERROR ||
      nSheets < 1)
    return 1;
  ProName sheetSize{};
  ProMatrix sheetMatrix{};
  if (tkCheckedCall("error = ProDrawingSheetTrfGet((ProDrawing)model, 0, sheetSize, sheetMatrix)", [&] {
        return ProDrawingSheetTrfGet(model, 0, sheetSize, sheetMatrix);
      }) != PRO_TK_NO_ERROR)
    return 1;
  // A transformation without scale is a failed query: the factor 1 (and no division by 0).
  if (sheetMatrix[0][0] == 0 || !std::isfinite(sheetMatrix[0][0])) return 1;
  // The reciprocal undoes the sheet's scaling: an entry of 0.5 gives the factor 2.
  return 1 / sheetMatrix[0][0];
}

int32_t placeSymbolInstance(ProDrawing drawing, const ProDtlsymdef& symDefintion) {
  // The module's source texts are 8-bit (Latin-1) texts.
  ShowInfoMessage(translateModuleText("Einf\xfcgepunkt w\xe4hlen:"));
  ProMouseButton button = 0;
  ProPoint3d pos{};
  // Waits for the user to pick a point; pos then becomes the place of the instance.
  const ProError picked = ProMousePickGet(8191, &button, pos);
  // Returns before anything is allocated, so a cancelled pick has nothing to free and leaves the
  // drawing unchanged.
  if (picked != PRO_TK_NO_ERROR) return picked;
  ProDtlsyminstdata instData = nullptr;
  tkCheckedCall("ProDtlsyminstdataAlloc((ProDrawing)drawing, &instData)",
                [&] { return ProDtlsyminstdataAlloc(drawing, &instData); });
  tkCheckedCall("ProDtlsyminstdataDefSet(instData, &symDefintion)",
                [&] { return ProDtlsyminstdataDefSet(instData, &symDefintion); });
  tkCheckedCall("ProDtlsyminstdataAttachtypeSet(instData, PROSYMDEFATTACHTYPE_FREE)",
                [&] { return ProDtlsyminstdataAttachtypeSet(instData, PROSYMDEFATTACHTYPE_FREE); });
  // A free attachment holds just the picked position, hence the null arguments for a view and a
  // model item.
  ProDtlattach attach = nullptr;
  tkCheckedCall("ProDtlattachAlloc(PRO_DTLATTACHTYPE_FREE, 0, pos, 0, &attach)",
                [&] { return ProDtlattachAlloc(PRO_DTLATTACHTYPE_FREE, nullptr, pos, nullptr, &attach); });
  tkCheckedCall("ProDtlsyminstdataAttachmentSet(instData, attach)",
                [&] { return ProDtlsyminstdataAttachmentSet(instData, attach); });
  tkCheckedCall("ProDtlattachFree(attach)", [&] { return ProDtlattachFree(attach); });
  ProDtlsyminst inst{};
  tkCheckedCall("ProDtlsyminstCreate((ProDrawing)drawing, instData, &inst)",
                [&] { return ProDtlsyminstCreate(drawing, instData, &inst); });
  // Creating the instance does not display it; this step does, and its status is what the caller
  // receives.
  const ProError shown = tkCheckedCall("ProDtlsyminstShow(&inst)", [&] { return ProDtlsyminstShow(&inst); });
  if (instData) (void)ProDtlsyminstdataFree(instData);
  return shown;
}
