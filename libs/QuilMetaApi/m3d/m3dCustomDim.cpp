/*
 * Renames and resolves the point references of custom dimensions. A rename on a plain dimension
 * view goes through the registry to the class registered for its element name, and the two-point
 * class then rewrites matching references in place. Resolving splits the reference text into
 * member path and point name, finds that point's frame and maps its origin through the member's
 * placement and the view. getPoint1, getPoint2 and getPoint create a missing child, so code that
 * must leave the tree as it is asks the has members or findAttr first.
 */
#include "QuilMetaApi/m3d/m3dCustomDim.h"

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObjValue.h"

namespace {

const char* const kConnPointRef = "CONPNT";

// Rewrites the point's "CONPNT" when it is oldRef; a missing point or reference stays missing.
void renameIn(metaTreePtrT point, const mzComStringC& oldRef, const mzComStringC& newRef) {
  const m3dCustomDimPointRefC reference(point, false);
  if (!reference.isValidObj() || !reference.hasConnPointRef()) return;
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  // The state counts as well as the text: a "CONPNT" that holds no string reads as "", which would
  // otherwise equal an empty oldRef and be overwritten.
  if (reference.getConnPointRef(state) == oldRef && state == metaObjectVirtualDataBaseC::attrFound)
    reference.setConnPointRef(newRef);
}

}  // namespace

void m3dCustomDimBaseC::renameConnectionPoint(const mzComStringC& oldRef, const mzComStringC& newRef) const {
  metaForwardOrElse(
      metaRegistry3dCustomDims, *this,
      [&](const m3dCustomDimBaseC& prototype) { prototype.renameConnectionPoint(oldRef, newRef); }, [] {});
}

m3dCustomDimBaseC* m3dCustomDimBaseC::findPrototype(const mzComStringC& name) {
  // The leading :: reaches the registry's free function instead of calling this member again. The
  // cast gives null when the registered prototype is of another class.
  return dynamic_cast<m3dCustomDimBaseC*>(::findPrototype(metaRegistry3dCustomDims, name));
}

// Two-point dimensions ------------------------------------------------------------------------------

bool m3dCustomDimP2PC::hasPoint1() const { return hasAttr(m3dCustomDimPntRef1C::getClassKey()); }
m3dCustomDimPntRef1C m3dCustomDimP2PC::getPoint1() const {
  return m3dCustomDimPntRef1C(getSafeAttr(m3dCustomDimPntRef1C::getClassKey()), false);
}
bool m3dCustomDimP2PC::hasPoint2() const { return hasAttr(m3dCustomDimPntRef2C::getClassKey()); }
m3dCustomDimPntRef2C m3dCustomDimP2PC::getPoint2() const {
  return m3dCustomDimPntRef2C(getSafeAttr(m3dCustomDimPntRef2C::getClassKey()), false);
}

void m3dCustomDimP2PC::renameConnectionPoint(const mzComStringC& oldRef, const mzComStringC& newRef) const {
  // findAttr instead of getPoint1 and getPoint2, since those would add empty points; renameIn
  // ignores the null of a missing one.
  renameIn(findAttr(m3dCustomDimPntRef1C::getClassKey()), oldRef, newRef);
  renameIn(findAttr(m3dCustomDimPntRef2C::getClassKey()), oldRef, newRef);
}

// Point references ---------------------------------------------------------------------------------

bool m3dCustomDimPointRefC::hasConnPointRef() const { return hasAttr(mzComStringC(kConnPointRef)); }

mzComStringC m3dCustomDimPointRefC::getConnPointRef(attrStateE& state) const {
  return metaObjStrC(findAttr(mzComStringC(kConnPointRef)), false).get(state);
}

void m3dCustomDimPointRefC::setConnPointRef(const mzComStringC& reference) const {
  metaObjStrC(getSafeAttr(mzComStringC(kConnPointRef)), false).set(reference);
}

bool m3dCustomDimPointRefC::hasPoint() const { return hasAttr(mObjPoint2dC::getClassKey()); }

mObjPoint2dC m3dCustomDimPointRefC::getPoint() const {
  return mObjPoint2dC(getSafeAttr(mObjPoint2dC::getClassKey()), false);
}

bool m3dCustomDimPointRefC::resolvePoint(const m3dDocumentC& document, const matrixC4x4<double>& view,
                                         vectorC2d<double>& point) const {
  // "CONPNT" takes precedence: once it exists, a failure to resolve it answers false and "POINT"
  // is not tried.
  if (hasConnPointRef()) {
    const mzComStringC reference = getConnPointRef();
    matrixC4x4<double> placement = matrixC4x4<double>::identity();
    m3dPartC part(document.getThis(), false);
    mzComStringC name = reference;
    // The last "@" separates path and name, so a path may contain "@" but a point name may not.
    // With "M@P", at is 1, the path is "M" and the name "P"; without "@", the whole text names a
    // point of the document itself.
    const int32_t at = reference.lastIndexOf(mzComStringC("@"));
    if (at >= 0) {
      name = reference.mid(at + 1);
      const m3dAsmC assembly(document.getThis(), false);
      memberPath path(reference.left(at));
      const m3dMemberC member = path.resolve(assembly);
      // The member's part only when it holds one: reading it would put an empty "PART" into a
      // member that holds an assembly. A placement that does not reach the document is no
      // placement.
      const metaTreePtrT held = member.findAttr(m3dPartC::getClassKey());
      if (!held || !member.getMatrixInAssembly(assembly, placement)) return false;
      part = m3dPartC(held, false);
    }
    const m3dConnPointC connection = part.getConnections().findConnPoint(name);
    if (!m3dConnPointC::isValidClass(connection)) return false;
    const matrixC4x4<double> all =
        matrixC4x4<double>::applyThen(matrixC4x4<double>::applyThen(connection.getMatrix(), placement), view);
    // Mapping the zero vector yields the combined translation; dropping z projects it onto the
    // view plane. A point at (1, 2, 3) in a member moved by (10, 0, 0) gives (11, 2) under an
    // identity view.
    const vectorC3d<double> origin = all.transformPoint(vectorC3d<double>());
    point = {origin.x, origin.y};
    return true;
  }
  if (hasPoint()) {
    point = getPoint().get(ATTRVALUEREF);
    return true;
  }
  return false;
}
