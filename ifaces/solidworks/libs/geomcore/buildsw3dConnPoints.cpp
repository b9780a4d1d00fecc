// The connection points of the SolidWorks 3D build: reference planes, axes and a point sketch per
// point, the folder that gathers them and the piping connection points.
#include "solidworks/buildsw3dConnPoints.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/pageMem.h"
#include "solidworks/swPart.h"
#include "solidworks/swReleaseYear.h"

using swcom::swPtrC;

namespace {

// One entry of the created-entity list: a SolidWorks name and its selection type.
struct createdEntityS {
  _bstr_t name;
  const char16_t* type = u"";
};

using createdEntitiesT = pageMemC<createdEntityS, 8>;

// The first release whose link makes piping connection points.
constexpr int32_t firstPipingYear = 2010;

void remember(createdEntitiesT& entities, const _bstr_t& name, const char16_t* type) {
  if (!entities.add({name, type})) _com_issue_error(E_OUTOFMEMORY);
}

// Selects the name with the type at (0, 0, 0), in place of the selection or added to it; the
// answer is not looked at.
void select(ISwModelDoc* model, const _bstr_t& name, const char16_t* type, bool adding) {
  VARIANT_BOOL selected = VARIANT_FALSE;
  const auto method = adding ? &ISwModelDoc::SelectByNameAdding : &ISwModelDoc::SelectByNameReplacing;
  (void)swcom::call(model, method, name.GetBSTR(), _bstr_t(type).GetBSTR(), 0.0, 0.0, 0.0, &selected);
}

// Selects with a mark through the document's extension, no callout; the answer is not looked at.
void selectMarked(ISwModelDoc* model, const _bstr_t& name, const char16_t* type, bool append) {
  const swPtrC<ISwModelDocExtension> extension =
      swcom::answerOf<ISwModelDocExtension>(model, &ISwModelDoc::Extension);
  VARIANT noCallout;
  VariantInit(&noCallout);
  noCallout.vt = VT_DISPATCH;
  noCallout.pdispVal = nullptr;
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)swcom::call(extension, &ISwModelDocExtension::SelectByID2, name.GetBSTR(), _bstr_t(type).GetBSTR(),
                    0.0, 0.0, 0.0, append ? VARIANT_TRUE : VARIANT_FALSE, 1L, noCallout, 0L, &selected);
}

_bstr_t joined(const mzComStringC& base, const char16_t* suffix) {
  return (base + mzComStringC::fromUtf16(suffix)).toBSTR();
}

void rowOf(const matrixC4x4<double>& frame, int32_t row, double values[3]) {
  for (int32_t k = 0; k < 3; ++k) values[k] = frame[4 * row + k];
}

// The reference axis where the two planes meet, named by findRefAxis.
void axisOf(swPartC& part, const _bstr_t& replacing, const _bstr_t& adding, const _bstr_t& name,
            createdEntitiesT& entities) {
  ISwModelDoc* model = swModelDocOf(part);
  select(model, replacing, u"PLANE", false);
  select(model, adding, u"PLANE", true);
  VARIANT_BOOL created = VARIANT_FALSE;
  (void)swcom::call(model, &ISwModelDoc::CreateAxisFromPlanes, &created);
  part.findRefAxis(name);
  remember(entities, name, u"AXIS");
}

// The 3D sketch named N on the XZ plane with one point at the frame's origin.
void pointSketchOf(swPartC& part, const mzComStringC& name, const matrixC4x4<double>& frame,
                   createdEntitiesT& entities) {
  ISwModelDoc* model = swModelDocOf(part);
  select(model, joined(name, u" XZ"), u"PLANE", false);
  (void)swcom::call(model, &ISwModelDoc::Sketch3DSwitch, VARIANT_FALSE);
  const swPtrC<ISwSketch> sketch = swcom::answerOf<ISwSketch>(model, &ISwModelDoc::GetActiveSketch2);
  const swPtrC<ISwFeature> feature = swcom::queryAs<ISwFeature>(sketch.get());
  const _bstr_t sketchName = name.toBSTR();
  (void)swcom::call(feature, &ISwFeature::PutName, sketchName.GetBSTR());
  double origin[3];
  rowOf(frame, 3, origin);
  (void)swcom::answerOf<ISwSketchPoint>(model, &ISwModelDoc::CreateSketchPoint, origin[0], origin[1],
                                        origin[2]);
  (void)swcom::call(model, &ISwModelDoc::Sketch3DSwitch, VARIANT_TRUE);
  select(model, sketchName, u"SKETCH", false);
  (void)swcom::call(model, &ISwModelDoc::DocumentCall180);
  remember(entities, sketchName, u"SKETCH");
}

void buildPoint(metaReaderC& reader, swPartC& part, const m3dConnPointC& point, createdEntitiesT& entities) {
  const mzComStringC name = point.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  const matrixC4x4<double> frame = point.getMatrix();
  reader.updateNodeClass(point.getThis());
  double origin[3], x[3], y[3], z[3];
  rowOf(frame, 3, origin);
  rowOf(frame, 0, x);
  rowOf(frame, 1, y);
  rowOf(frame, 2, z);
  const struct {
    const double* first;
    const double* second;
    const char16_t* key;
    const char16_t* suffix;
  } planes[] = {{x, y, u"_XY", u" XY"}, {x, z, u"_XZ", u" XZ"}, {y, z, u"_YZ", u" YZ"}};
  for (const auto& plane : planes) {
    _bstr_t planeName = joined(name, plane.suffix);
    (void)part.selectPlaneByName(origin, plane.first, plane.second, name + mzComStringC::fromUtf16(plane.key),
                                 planeName);
    remember(entities, joined(name, plane.suffix), u"PLANE");
  }
  axisOf(part, joined(name, u" XZ"), joined(name, u" XY"), joined(name, u" X"), entities);
  axisOf(part, joined(name, u" YZ"), joined(name, u" XY"), joined(name, u" Y"), entities);
  axisOf(part, joined(name, u" XZ"), joined(name, u" YZ"), joined(name, u" Z"), entities);
  pointSketchOf(part, name, frame, entities);
}

// Everything made, selected in list order, gathered in a folder of that name; an error of the
// folder itself is passed over without a message.
void gatherInFolder(swPartC& part, const mzComStringC& folderName, const createdEntitiesT& entities) {
  ISwModelDoc* model = swModelDocOf(part);
  const swPtrC<ISwFeatureManager> manager =
      swcom::answerOf<ISwFeatureManager>(model, &ISwModelDoc::FeatureManager);
  for (uint32_t index = 0; index < entities.count(); ++index)
    select(model, entities[index].name, entities[index].type, index > 0);
  try {
    const swPtrC<ISwFeature> folder =
        swcom::answerOf<ISwFeature>(manager, &ISwFeatureManager::InsertFeatureTreeFolder2, 2L);
    if (folder) (void)swcom::call(folder, &ISwFeature::PutName, folderName.toBSTR().GetBSTR());
  } catch (...) {
  }
}

// The piping connection point at the point sketch of N and its plane "N XY".
void pipingPointOf(swPartC& part, const mzComStringC& name) {
  ISwModelDoc* model = swModelDocOf(part);
  selectMarked(model, (mzComStringC("Point1@") + name).toBSTR(), u"EXTSKETCHPOINT", false);
  selectMarked(model, joined(name, u" XY"), u"PLANE", true);
  const swPtrC<ISwFeatureManager> manager =
      swcom::answerOf<ISwFeatureManager>(model, &ISwModelDoc::FeatureManager);
  VARIANT_BOOL made = VARIANT_FALSE;
  (void)swcom::call(manager, &ISwFeatureManager::InsertPipingConnectionPoint, 1L, 0L, VARIANT_TRUE, 0.0254,
                    0.0, 0.0, 0.0, 0.0, _bstr_t(u"").GetBSTR(), 0.0, 0.0, 0L, _bstr_t(u"CPoint").GetBSTR(),
                    _bstr_t(u"").GetBSTR(), &made);
}

}  // namespace

swMeta3dConnPointsC::swMeta3dConnPointsC() : metaComC(mzComStringC(m3dConnectionsC::classKey)) {}

void swMeta3dConnPointsC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta3dConnPointsC::execute", [&] {
    swPartC& part = swPartOfData(data);
    const m3dConnectionsC connections(content ? metaops::parentOf(content) : nullptr, false);
    const mzComStringC folderName =
        mDocumentCreationOptionsC::findSettingValue(part.getThis(), mzComStringC("ConnPointFolder"));
    createdEntitiesT entities;
    for (int32_t index = 0; index < connections.getConnPointCount(); ++index)
      buildPoint(reader, part, connections.getConnPoint(index), entities);
    if (!folderName.isEmpty() && !entities.isEmpty()) gatherInFolder(part, folderName, entities);
    if (swcom::linkReleaseYear() < firstPipingYear) return;
    bool isNumber = false;
    const int32_t piping =
        mDocumentCreationOptionsC::findSettingValue(part.getThis(), mzComStringC("PipingConnPoint"))
            .toInt(&isNumber);
    if (!isNumber || piping == 0) return;
    const int32_t count = connections.getConnPointCount();
    for (int32_t index = 0; index < count; ++index)
      pipingPointOf(part, connections.getConnPoint(index).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
  });
}
