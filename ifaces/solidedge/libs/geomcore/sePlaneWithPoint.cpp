// The planar face through a point.
#include "solidedge/sePlaneWithPoint.h"

#include <cmath>

#include "QuilCadWin/safeArrayConvert.h"
#include "QuilCore/loader/mzComLog.h"
#include "solidedge/seCallArguments.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/seModels.h"

namespace selink {

namespace {

constexpr IID IID_Faces{0x09FCA061, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
constexpr IID IID_Face{0x09FCA063, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
constexpr IID IID_Plane{0x8E2F94D1, 0xEBA2, 0x11D0, {0xBC, 0x5E, 0x08, 0x00, 0x36, 0x0D, 0x14, 0x03}};
// The kind of faces "Faces" lists: the planar ones.
constexpr int kPlanarFaces = 6;
constexpr double kTolerance = 1e-6;

// The object's interface iid, or empty when it has none.
dispPtrT queried(IDispatch* object, REFIID iid) {
  void* out = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &out))) return dispPtrT();
  return dispPtrT(static_cast<IDispatch*>(out));
}

// The vector a member of the plane fills into a by-reference array of doubles (root 195,
// normal 197).
vectorC3d<double> planeVector(IDispatch* plane, DISPID id) {
  CComSafeArray<double> given(3);
  doubleArrayRefC held(given);
  (void)callById(plane, id, DISPATCH_METHOD, {held.reference()});
  CComSafeArray<double> answer;
  held.takeAnswer(answer);
  vectorC3d<double> vector;
  QuilCadWin::safeArrayToVector3d(answer, vector);
  return vector;
}

// The first model's body, through the interface of the document's kind.
dispPtrT bodyOf(IDispatch* partDocument) {
  const dispPtrT models = document::models(document::ofKind(partDocument).get());
  return model::body(collection::item(models.get(), 1).get());
}

}  // namespace

int32_t findPlaneWithPoint(IDispatch* partDocument, const vectorC3d<double>& point,
                           const vectorC3d<double>& axis, dispPtrT& face) {
  return traced("findPlaneWithPoint( selPartDoc, cpOffsetVec, cpAxisVec, selPlane )", [&]() -> int32_t {
    try {
      const dispPtrT body = bodyOf(partDocument);
      dispatchCallC call;
      call.add(kPlanarFaces);
      dispPtrT listed;
      (void)call.getDispatchProperty(body.get(), _bstr_t(u"Faces"), listed);
      const dispPtrT faceList = asInterface(listed.get(), IID_Faces);
      const vectorC3d<double> direction = axis.normalized();
      for (int32_t index = 1; index <= faces::count(faceList.get()); ++index) {
        const dispPtrT candidate = asInterface(faces::item(faceList.get(), index).get(), IID_Face);
        const dispPtrT plane = queried(face::geometry(candidate.get()).get(), IID_Plane);
        if (!plane) continue;
        const vectorC3d<double> root = planeVector(plane.get(), 195), normal = planeVector(plane.get(), 197);
        if (std::fabs((point - root).dot(normal)) < kTolerance &&
            std::fabs(direction.dot(normal.normalized()) - 1.0) < kTolerance) {
          face = candidate;
          break;
        }
      }
    } catch (...) {
      mzLogMessage("Exception in findPlaneWithPoint");
    }
    return 0;
  });
}

}  // namespace selink
