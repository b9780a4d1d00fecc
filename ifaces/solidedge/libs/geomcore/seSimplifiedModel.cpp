// The simplified model of a built part: the faces of the features its detail level leaves out
// are removed from a simplified model of the part's model.
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/seModels.h"

using secomtools::dispPtrT;

namespace {

// Features that answer it keep their faces in the simplified model.
constexpr IID IID_KeptFeature{0x224FD15E, 0xA413, 0x11CE, {0x81, 0x8E, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

// The names the detail level "LO" leaves out; none without that level.
pageMemC<mzComStringC, 8> excludedFeatureNames(const m3dPartC& part) {
  const m3dPartDetailLevelEntryC entry = part.getDetailLevel().findEntry(mzComStringC("LO"));
  if (!entry.isValidObj()) return {};
  return entry.getExcludeFeatureList().getItems();
}

bool answersKeptFeature(IDispatch* feature) {
  if (!feature) _com_issue_error(E_POINTER);
  void* typed = nullptr;
  if (FAILED(feature->QueryInterface(IID_KeptFeature, &typed)) || !typed) return false;
  static_cast<IUnknown*>(typed)->Release();
  return true;
}

// Adds every face of the collection to the face removals; an entry whose status is not sound gets
// its operation 10.
void removeFaces(IDispatch* faces, IDispatch* removals) {
  const int32_t count = secomtools::faces::count(faces);
  for (int32_t i = 1; i <= count; ++i) {
    const dispPtrT face = secomtools::faces::item(faces, i);
    const dispPtrT removal = secomtools::faceRemovals::add(removals, face.get());
    if (secomtools::faceRemoval::status(removal.get()) != 1216476310)
      secomtools::faceRemoval::operation10(removal.get());
  }
}

}  // namespace

void gen3dPartC::createLOD() {
  const pageMemC<mzComStringC, 8> names = excludedFeatureNames(*this);
  if (!names.isEmpty()) {
    const dispPtrT simplifiedModels = secomtools::document::simplifiedModels(document.get());
    const dispPtrT simplified = secomtools::simplifiedModels::add(simplifiedModels.get(), model.get());
    const dispPtrT removals = secomtools::simplifiedModel::faceRemovals(simplified.get());
    for (uint32_t k = 0; k < names.count(); ++k) {
      try {
        seFeatureDataC* record = findFeature(names[k]);
        if (!record || answersKeptFeature(record->feature.get())) continue;
        selink::dispatchCallC call;
        call.add(1);
        dispPtrT faces;
        if (call.getDispatchProperty(record->feature.get(), _bstr_t(u"Faces"), faces) != 0)
          _com_issue_error(E_FAIL);
        if (faces && record != firstFeature()) removeFaces(faces.get(), removals.get());
      } catch (const _com_error&) {
        mzLogMessage("LOD failed");
      } catch (const selink::errorC&) {
        mzLogMessage("LOD failed");
      }
    }
  }
  secomtools::document::operation1(document.get());
}
