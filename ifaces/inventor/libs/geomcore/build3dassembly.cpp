// The connection-point iMates of a built catalog part.
#include "inventor/build3dassembly.h"

#include <cmath>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
using ids::dispPtrT;
namespace im = invcomtools::imates;

namespace {

constexpr double parallelCosine = 0.9999;
constexpr double exactDistance = 0.0001;
constexpr double farDistance = 1000.0;

// The component definition of a part document; a document without the part-document interface
// raises E_POINTER.
dispPtrT partDefinition(IDispatch* document) {
  const dispPtrT part = ids::asInterface(document, im::IID_PartDocument);
  return ids::getObject(part.get(), ids::document::componentDefinition);
}

// The centre of the connection point: its work point's, else the origin.
void connectionCentre(IDispatch* definition, const mzComStringC& name, double centre[3]) {
  centre[0] = centre[1] = centre[2] = 0.0;
  const dispPtrT points = ids::getObject(definition, im::workPoints);
  const int32_t count = ids::collection::countOf(points.get());
  for (int32_t k = 1; k <= count; ++k) {
    const dispPtrT point = ids::collection::itemOf(points.get(), k);
    if (QuilCadWin::text(ids::getText(point.get(), ids::workGeometry::name)) != name) continue;
    readInvCoordinates(ids::getObject(point.get(), im::workPointPoint).get(), centre);
    return;
  }
}

// The base point and axis direction of a cylindrical face, read through its cylinder geometry.
void cylinderPointAndAxis(IDispatch* face, double base[3], double axis[3]) {
  const dispPtrT cylinder = ids::asInterface(
      ids::dispatchOf(QuilCadWin::getPropertyAt(face, im::surfaceGeometry, im::cylinderSurface)).get(),
      im::IID_Cylinder);
  readInvCoordinates(ids::getObject(cylinder.get(), im::cylinderBasePoint).get(), base);
  readInvCoordinates(ids::getObject(cylinder.get(), im::cylinderAxis).get(), axis);
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The 3D id of a connection-point record: the text after the last "," of "ZKT_3DID"; false when
// the text has none.
bool connectionId(const mDocClassifyIdInfoC& record, mzComStringC& id) {
  const mzComStringC text = record.getVarValue(mzComStringC("ZKT_3DID"), mzComStringC(" "));
  const int32_t comma = text.lastIndexOf(mzComStringC(","));
  if (comma < 0) return false;
  id = text.right(text.length() - comma - 1);
  return true;
}

}  // namespace

bool findCenterCylinder(IDispatch* document, const mzComStringC& id, dispPtrT& face, double& distance) {
  const dispPtrT definition = partDefinition(document);
  double centre[3];
  connectionCentre(definition.get(), id + mzComStringC("_Center"), centre);
  distance = farDistance;
  bool found = false;
  const dispPtrT bodies = ids::getObject(definition.get(), ids::definition::surfaceBodies);
  const int32_t bodyCount = ids::collection::countOf(bodies.get());
  for (int32_t b = 1; b <= bodyCount; ++b) {
    const dispPtrT body = ids::collection::itemOf(bodies.get(), b);
    const dispPtrT shells = ids::getObject(body.get(), im::bodyFaceShells);
    const int32_t shellCount = ids::collection::countOf(shells.get());
    for (int32_t s = 1; s <= shellCount; ++s) {
      const dispPtrT shell = ids::collection::itemOf(shells.get(), s);
      const dispPtrT faces = ids::getObject(shell.get(), im::faces);
      const int32_t faceCount = ids::collection::countOf(faces.get());
      for (int32_t f = 1; f <= faceCount; ++f) {
        dispPtrT candidate = ids::collection::itemOf(faces.get(), f);
        if (ids::getLong(candidate.get(), im::surfaceType) != im::cylinderSurface) continue;
        double base[3], axis[3], direction[3];
        cylinderPointAndAxis(candidate.get(), base, axis);
        const dispPtrT workAxis = findWorkAxisByName(document, id + mzComStringC("_Z"));
        readInvCoordinates(
            ids::getObject(ids::getObject(workAxis.get(), im::workAxisLine).get(), im::lineDirection).get(),
            direction);
        if (std::fabs(dot(direction, axis)) <= parallelCosine) continue;
        found = true;
        const double offset[3] = {centre[0] - base[0], centre[1] - base[1], centre[2] - base[2]};
        const double axial = std::fabs(dot(offset, axis));
        if (axial < exactDistance) {
          face = std::move(candidate);
          distance = axial;
          return true;
        }
        if (axial < distance) {
          face = std::move(candidate);
          distance = axial;
        }
      }
    }
  }
  return found;
}

int32_t getImateDefinitions(IDispatch* document, dispPtrT& collection) {
  collection = dispPtrT();
  const int32_t type = ids::getLong(document, ids::document::type);
  const IID* kind = type == ids::document::partType       ? &im::IID_PartDocument
                    : type == ids::document::assemblyType ? &im::IID_AssemblyDocument
                                                          : nullptr;
  if (!kind) return 0;
  const dispPtrT typed = ids::asInterface(document, *kind);
  const dispPtrT definition = ids::getObject(typed.get(), ids::document::componentDefinition);
  collection = ids::getObject(definition.get(), im::iMateDefinitions);
  return collection ? ids::collection::countOf(collection.get()) : 0;
}

bool invImateCreatorC::createImates(IDispatch* document, metaTreePtrT node, const mzComStringC& /*text*/) {
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  const mzComStringC info = m3dDocumentC(node, false).getDocAttr().getClassificationInfo(state);
  const metaObjectC tree = metaObjectC::createFromString(info, true, 0);
  // Only the first tree of the text is the list.
  if (tree.isValidObj()) metaops::releaseChain(metaops::nextSibling(tree.getThis()));
  const mDocClassifyInfoC classification =
      mDocClassifyListC(tree.getThis(), false).getClassificationByName(mzComStringC("zkt"));
  if (!classification.isValidObj()) return false;
  const mDocClassifyIdInfoListT records = classification.getClassesByClassId(mzComStringC("ZKT_CP_PLACE_PA"));
  bool made = false;
  for (uint32_t k = 0; k < records.count(); ++k) {
    mzComStringC id;
    if (!connectionId(records[k], id)) continue;
    dispPtrT face;
    double distance = 0.0;
    if (!findCenterCylinder(document, id, face, distance)) continue;
    dispPtrT definitions;
    (void)getImateDefinitions(document, definitions);
    if (!definitions) continue;
    try {
      const dispPtrT body = ids::getObject(face.get(), im::faceSurfaceBody);
      const _variant_t added = ids::callById(definitions.get(), im::addInsertImate, DISPATCH_METHOD,
                                             {_variant_t(face.get()), ids::vbool(true), _variant_t(distance),
                                              _variant_t(body.get()), _variant_t(id.toBSTR()), _variant_t()});
      if (ids::dispatchOf(added)) made = true;
    } catch (const _com_error&) {
      // Inventor refused this iMate (an empty face among others): the next record follows.
    }
  }
  return made;
}
