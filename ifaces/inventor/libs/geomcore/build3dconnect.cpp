// The connection points of an Inventor part (build3dconnect.h).
#include "inventor/build3dconnect.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/build3ditems.h"
#include "inventor/invpart3d.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
namespace own = invcomtools::connect;
using ids::dispPtrT;

namespace {

// Reads three consecutive doubles from at, so the pointer may lead into the middle of a matrix as
// long as three values follow. The id decides whether they become a point or a unit vector.
dispPtrT create(IDispatch* geometry, DISPID id, const double* at) {
  return ids::callMethod(geometry, id, {_variant_t(at[0]), _variant_t(at[1]), _variant_t(at[2])});
}

// Names the new work feature and hides it.
void nameHidden(const dispPtrT& feature, const mzComStringC& name) {
  // A creation call that gave no object raises here, before the name is put, so the command stops
  // at the first of the seven features that is missing.
  if (!feature) _com_issue_error(E_POINTER);
  ids::putProperty(feature.get(), own::name, _variant_t(name.toBSTR()));
  ids::putProperty(feature.get(), own::visible, ids::vbool(false));
}

// A linear search without regard to case: with "Bolt1" in the list, "BOLT1" counts as known.
bool contains(const std::vector<mzComStringC>& names, const mzComStringC& name) {
  for (const mzComStringC& known : names)
    if (known.compare(name, mzComStringC::caseInsensitive) == 0) return true;
  return false;
}

}  // namespace

meta3dComConnectC::meta3dComConnectC() : metaComC(mzComStringC(m3dConnectionsC::classKey)) {}

void meta3dComConnectC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("execute(reader,node,data)", [&] {
    IDispatch* application = invBuildApplication(reader);
    const invPartC& part = invBuildPart(data);
    // A guard rather than a clear at the end, because the body also leaves by early returns and by
    // exceptions. Names left behind would make a later execute on the same object skip points of
    // another part.
    struct emptyOnLeaveS {
      std::vector<mzComStringC>& names;
      ~emptyOnLeaveS() { names.clear(); }
    } emptyOnLeave{names_};
    // The node is reached through its first child, so an element without children gives no way to
    // it and no points.
    if (!content) return;
    const metaTreePtrT node = metaops::parentOf(content);
    const m3dConnectionsC connections(node, false);
    const dispPtrT geometry = ids::getObject(application, ids::application::transientGeometry);
    IDispatch* definition = part.componentDefinition.get();
    if (!definition) _com_issue_error(E_POINTER);
    const dispPtrT planes = ids::getObject(definition, own::workPlanes);
    const dispPtrT axes = ids::getObject(definition, own::workAxes);
    const dispPtrT points = ids::getObject(definition, own::workPoints);
    // Tested before the geometry, so a part without one of these collections ends quietly even
    // where the geometry is null too.
    if (!planes || !axes || !points) return;
    if (!geometry) _com_issue_error(E_POINTER);
    const int32_t count = connections.getConnPointCount();
    for (int32_t index = 0; index < count; ++index) {
      reader.updateNodeClass(node);
      const m3dConnPointC point = connections.getConnPoint(index);
      metaObjectC::attrStateE state = metaObjectC::attrNotFound;
      const mzComStringC name = makeValidInvName(point.getName(state));
      ids::putProperty(application, ids::application::statusBarText, _variant_t(name.toBSTR()));
      // The comparison uses the valid names, so two model names that makeValidInvName turns into
      // the same text are duplicates as well. The first point wins; a second set would claim the
      // same seven feature names.
      if (contains(names_, name)) continue;
      names_.push_back(name);
      const matrixC4x4<double> frame = point.getMatrix();
      // The frame lies row by row: 0 to 2 hold the x axis, 4 to 6 the y axis, 8 to 10 the z axis
      // and 12 to 14 the origin. The fourth value of each row is not used.
      double m[16];
      for (int32_t k = 0; k < 16; ++k) m[k] = frame[k];
      const dispPtrT origin = create(geometry.get(), ids::transientGeometry::createPoint, m + 12);
      const dispPtrT x = create(geometry.get(), ids::transientGeometry::createUnitVector, m);
      const dispPtrT y = create(geometry.get(), ids::transientGeometry::createUnitVector, m + 4);
      const dispPtrT z = create(geometry.get(), ids::transientGeometry::createUnitVector, m + 8);
      const _variant_t at(origin.get()), ax(x.get()), ay(y.get()), az(z.get());
      const _variant_t construction = ids::vbool(false);
      // The axis pairs run in cyclic order (x y, y z, z x), so in a right-handed frame the cross
      // product of a pair is the remaining axis. Swapping a pair would turn that plane's normal
      // round.
      nameHidden(ids::callMethod(planes.get(), own::addPlane, {at, ax, ay, construction}),
                 name + mzComStringC("_XY"));
      nameHidden(ids::callMethod(planes.get(), own::addPlane, {at, ay, az, construction}),
                 name + mzComStringC("_YZ"));
      nameHidden(ids::callMethod(planes.get(), own::addPlane, {at, az, ax, construction}),
                 name + mzComStringC("_ZX"));
      nameHidden(ids::callMethod(axes.get(), own::addAxis, {at, ax, construction}),
                 name + mzComStringC("_X"));
      nameHidden(ids::callMethod(axes.get(), own::addAxis, {at, ay, construction}),
                 name + mzComStringC("_Y"));
      nameHidden(ids::callMethod(axes.get(), own::addAxis, {at, az, construction}),
                 name + mzComStringC("_Z"));
      nameHidden(ids::callMethod(points.get(), own::addPoint, {at, construction}),
                 name + mzComStringC("_Center"));
    }
  });
}

metaComC* makeConnectCommand() { return new meta3dComConnectC(); }
