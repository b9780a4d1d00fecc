// The face and thread annotations of a built part and the cosmetic threads of its body features.
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/mRCClass.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "proe/ProE3dAnnotations.h"
#include "proe/ProEPartData.h"
#include "proe/tkFeatures.h"
#include "proe/tkMaterial.h"

namespace {

// The classification instance of a "FACD" text and the tree that holds it. Only the first tree of
// the text counts; a text that does not read gives an instance without node (and so without name).
class faceClassC {
 public:
  explicit faceClassC(const mzComStringC& text) : tree_(metaObjectC::createFromString(text, true, 0)) {
    if (!tree_.isValidObj()) return;
    metaops::releaseChain(metaops::nextSibling(tree_.getThis()));
    instance = mRCClassInstanceC(tree_.getThis(), false);
  }
  // The instance's NAME in lower case; empty without an instance.
  mzComStringC name() const {
    if (!instance.isValidObj()) return mzComStringC();
    return instance.getName().toLowerCase();
  }
  // The property of the NAME (exact), found, never created; a view without node when missing.
  mRCClassInstancePropertyC property(const char* key) const {
    if (!instance.isValidObj()) return mRCClassInstancePropertyC();
    return instance.getProperties().getProperty(mzComStringC(key), mzComStringC());
  }
  // The number VALUE of a number property; 0 when the property is missing or no number property.
  double number(const char* key) const {
    const mRCClassInstancePropertyC found = property(key);
    if (!mRCClassInstanceDoublePropertyC::isValidClass(found.getThis())) return 0.0;
    return mRCClassInstanceDoublePropertyC(found.getThis(), false).getValue(0.0);
  }
  // The text VALUE of a text property; empty when the property is missing or no text property.
  mzComStringC text(const char* key) const {
    const mRCClassInstancePropertyC found = property(key);
    if (!mRCClassInstanceStringPropertyC::isValidClass(found.getThis())) return mzComStringC();
    return mRCClassInstanceStringPropertyC(found.getThis(), false).getValue();
  }

 private:
  metaObjectC tree_;

 public:
  mRCClassInstanceC instance;
};

void colourFace(ProEPartDataC& partData, const vectorC3d<double>& point, const faceClassC& faceClass) {
  const double red = faceClass.number("R"), green = faceClass.number("G"), blue = faceClass.number("B");
  const double position[3] = {point.x, point.y, point.z};
  ProSurface surface = nullptr;
  if (tkLoggedCall("GetSurfaceAtPoint(partData->handle,point,&surface)",
                   [&] { return GetSurfaceAtPoint(partData.handle, position, &surface); }) != PRO_TK_NO_ERROR)
    return;
  int id = -1;
  (void)tkCheckedCall("ProSurfaceIdGet(surface, &id)", [&] { return ProSurfaceIdGet(surface, &id); });
  ProSurfaceProperties properties{};
  (void)prodb_get_surface_props(partData.handle, PRO_SURFPROPS_FACE, id, 0, &properties);
  // The options as the part has them; none is created.
  const mDocumentCreationOptionsC options(
      partData.findAttr(mzComStringC(mDocumentCreationOptionsC::classKey)), false);
  (void)FillSurfacePropertiesFromCreationOptions(options, &properties);
  properties.color_rgb[0] = red;
  properties.color_rgb[1] = green;
  properties.color_rgb[2] = blue;
  (void)prodb_set_surface_props(partData.handle, PRO_SURFPROPS_FACE, id, 0, &properties);
}

// The thread placed for the annotation: the placement's status, and with placed set the thread
// and the temporary features (a placement may answer 0 without a thread: it found no face).
ProError placeAnnotatedThread(bool& placed, ProEPartDataC& partData, const mzComStringC& path,
                              const m3dAnnotationThreadC& thread, ProFeature& threadFeature,
                              ProFeature& tmpCsys, ProFeature& tmpPlane) {
  threadFeature = ProFeature{PRO_FEATURE, -1, nullptr};
  tmpCsys = tmpPlane = threadFeature;
  const matrixC4x4<double> position = matrixC4x4<double>::identity();
  const ProError status = tkCheckedCall(
      "error = createThreadFeature(0, partData->handle, 0, position, path, thread, &threadFeature, &tmpCsys, "
      "&tmpPlane)",
      [&] {
        return createThreadFeature(nullptr, partData.handle, nullptr, position, path, thread, &threadFeature,
                                   &tmpCsys, &tmpPlane);
      });
  placed = status == PRO_TK_NO_ERROR && threadFeature.id != -1;
  return status;
}

// The same for a cosmetic thread of the feature's sketch.
bool placeSpecifiedThread(ProEPartDataC& partData, const mzComStringC& path, const m3dSketchProfileS& profile,
                          ProFeature& threadFeature, ProFeature& tmpCsys, ProFeature& tmpPlane) {
  threadFeature = ProFeature{PRO_FEATURE, -1, nullptr};
  tmpCsys = tmpPlane = threadFeature;
  const threadGeometryS thread = threadGeometryOf(profile);
  const ProError placed = tkCheckedCall(
      "error = createThreadFeature(0, partData->handle, path, &thread, &threadFeature, &tmpCsys, &tmpPlane)",
      [&] {
        return createThreadFeature(nullptr, partData.handle, path, &thread, &threadFeature, &tmpCsys,
                                   &tmpPlane);
      });
  return placed == PRO_TK_NO_ERROR && threadFeature.id != -1;
}

// A thread of the body: a child of the body's entry (when there is one), then the temporary
// features that were made; and an entry of its own.
void registerThread(ProEPartDataC& partData, ProEBuiltFeatureC* owner, const ProFeature& threadFeature,
                    const ProFeature& tmpCsys, const ProFeature& tmpPlane) {
  if (owner) {
    owner->addChildFeature(threadFeature);
    if (tmpCsys.id != -1) owner->addChildFeature(tmpCsys);
    if (tmpPlane.id != -1) owner->addChildFeature(tmpPlane);
  }
  (void)partData.addBuiltFeature(nullptr, threadFeature);
}

}  // namespace

metaTreePtrT handedNode(metaTreePtrT content) { return content ? metaTreeApiC::seek_par(content) : nullptr; }

threadGeometryS threadGeometryOf(const m3dSketchProfileS& profile) {
  const matrixC4x4<double>& placement = profile.placement;
  const vectorC3d<double> along = placement.getRow(0), radial = placement.getRow(2);
  const vectorC3d<double> across = along.cross(radial);
  threadGeometryS thread{};
  const vectorC3d<double> rows[4] = {radial, across, along, placement.getTranslation()};
  double* const out[4] = {thread.xAxis, thread.yAxis, thread.threadAxis, thread.startPoint};
  for (int32_t r = 0; r < 4; ++r) {
    out[r][0] = rows[r].x;
    out[r][1] = rows[r].y;
    out[r][2] = rows[r].z;
    out[r][3] = placement.at(r, 3);
  }
  thread.threadLen = profile.length;
  thread.threadDia = profile.threadDiameter;
  thread.featureDia = profile.bodyDiameter;
  thread.reserved[0] = profile.overlapStart;
  thread.reserved[1] = profile.overlapLength;
  return thread;
}

namespace {

// Each annotation of the set the reader handed, in order, with the part's build data; nothing
// without build data or set.
template <class Set, class Annotation, class Action>
void forEachAnnotation(metaTreePtrT node, void* data, Action&& action) {
  auto* partData = static_cast<ProEPartDataC*>(data);
  const Set set(handedNode(node), false);
  if (!partData || !set.isValidObj()) return;
  for (int32_t index = 0; index < set.countItems(); ++index) {
    bool found = false;
    action(*partData, Annotation(set.getAnnotation(index, found).getThis(), false));
  }
}

}  // namespace

meta3dComSurfaceAnnotationC::meta3dComSurfaceAnnotationC() : metaComC(mzComStringC("ANNOTATIONSETFACE")) {}

void meta3dComSurfaceAnnotationC::execute(metaReaderC&, metaTreePtrT node, void* data) {
  tkTraceScope("execute(reader,node,data)", [&] {
    forEachAnnotation<m3dAnnotationSetFaceC, m3dAnnotationFaceC>(
        node, data, [](ProEPartDataC& partData, const m3dAnnotationFaceC& annotation) {
          const vectorC3d<double> point = annotation.getPoint3d().getValue();
          const faceClassC faceClass(annotation.getFaceId(metaObjectVirtualDataBaseC::ATTRVALUEREF));
          const mzComStringC name = faceClass.name();
          if (name == mzComStringC("sys_faceattributecolor")) {
            colourFace(partData, point, faceClass);
          } else if (name == mzComStringC("sys_faceattributetext")) {
            (void)CreateNoteOnSurfaceAtPoint(partData.handle, point, faceClass.text("Text"));
          }
        });
  });
}

meta3dComThreadAnnotationC::meta3dComThreadAnnotationC() : metaComC(mzComStringC("ANNOTATIONSETTHREAD")) {}

void meta3dComThreadAnnotationC::execute(metaReaderC&, metaTreePtrT node, void* data) {
  tkTraceScope("execute(reader,node,data)", [&] {
    forEachAnnotation<m3dAnnotationSetThreadC, m3dAnnotationThreadC>(
        node, data, [](ProEPartDataC& partData, const m3dAnnotationThreadC& thread) {
          const mzComStringC path = partData.threadUdfFile();
          ProFeature threadFeature{}, tmpCsys{}, tmpPlane{};
          bool placed = false;
          (void)placeAnnotatedThread(placed, partData, path, thread, threadFeature, tmpCsys, tmpPlane);
          if (placed) (void)partData.addBuiltFeature(nullptr, threadFeature);
        });
  });
}

void createFeatureThreads(metaReaderC&, ProEGlobalDataC& globalData, ProEPartDataC& partData,
                          const m3dFeatGenC& feature) {
  tkTraceScope("createFeatureThreads(reader, globalData, partData, feature)", [&] {
    const mzComStringC path = partData.threadUdfFile();
    // Read as the feature has it; nothing is created.
    const metaTreePtrT nameNode = feature.isValidObj() ? feature.findAttr(mzComStringC("NAME")) : nullptr;
    const mzComStringC name = nameNode ? metaObjStrC(nameNode, false).getOrEmpty() : mzComStringC();
    // Looked up once a thread is placed: the body's builder registered it before.
    bool looked = false;
    ProEBuiltFeatureC* owner = nullptr;
    const auto ownerEntry = [&]() {
      if (!looked) {
        looked = true;
        owner = partData.findBuiltFeature(name);
        if (!owner) (void)globalData.LogError(mzComStringC("createFeatureThreads: no built feature ") + name);
      }
      return owner;
    };
    ProFeature threadFeature{}, tmpCsys{}, tmpPlane{};
    const m3dAnnotationSetThreadC set = feature.getThreadAnnotationSet();
    const int32_t annotations = set.isValidObj() ? set.countItems() : 0;
    bool failed = false;
    for (int32_t index = 0; index < annotations; ++index) {
      bool found = false;
      const m3dAnnotationThreadC thread(set.getAnnotation(index, found).getThis(), false);
      bool placed = false;
      if (placeAnnotatedThread(placed, partData, path, thread, threadFeature, tmpCsys, tmpPlane) !=
          PRO_TK_NO_ERROR)
        failed = true;
      if (placed) registerThread(partData, ownerEntry(), threadFeature, tmpCsys, tmpPlane);
    }
    if (annotations > 0 && !failed) return;
    m3dSketchProfileListT profiles;
    feature.evaluateUsedSketch(profiles);
    for (uint32_t k = 0; k < profiles.count(); ++k) {
      if (placeSpecifiedThread(partData, path, profiles[k], threadFeature, tmpCsys, tmpPlane))
        registerThread(partData, ownerEntry(), threadFeature, tmpCsys, tmpPlane);
    }
  });
}
