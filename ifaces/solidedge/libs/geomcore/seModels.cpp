// The members of the Solid Edge model classes (seModels.h).
#include "solidedge/seModels.h"

#include "solidedge/seCallArguments.h"
#include "solidedge/seFeatureAdds.h"
#include "solidedge/seLink.h"

using namespace selink;

namespace secomtools {

physicalPropertiesC::~physicalPropertiesC() {
  for (SAFEARRAY*& array : arrays) {
    // Entries that were not filled are still null and are skipped. The status is dropped because a
    // destructor must not throw.
    if (array) (void)SafeArrayDestroy(array);
    array = nullptr;
  }
}

namespace model {
// This and the other collection reads below ask the model anew on each call and keep nothing. The
// id alone selects the member, so a wrong number in the table would reach a different member
// without a compile error.
dispPtrT threads(IDispatch* model) { return getObject(model, ids.threads); }

dispPtrT extrudedProtrusions(IDispatch* model) { return getObject(model, ids.extrudedProtrusions); }
dispPtrT revolvedProtrusions(IDispatch* model) { return getObject(model, ids.revolvedProtrusions); }
dispPtrT extrudedCutouts(IDispatch* model) { return getObject(model, ids.extrudedCutouts); }
dispPtrT revolvedCutouts(IDispatch* model) { return getObject(model, ids.revolvedCutouts); }

dispPtrT holes(IDispatch* model) { return getObject(model, ids.holes); }

dispPtrT body(IDispatch* model) { return getObject(model, ids.body); }
// The arguments are matched by position, so their order must stay as it is. The first three and
// the last are locals sent as zero, and whatever comes back in them is dropped; only volume, area,
// unread and the arrays reach the caller.
void computePhysicalProperties(IDispatch* model, physicalPropertiesC& computed) {
  long status = 0;
  double density = 0.0, accuracy = 0.0, reached = 0.0;
  // The call writes its array pointers straight into the record, so the record's destructor frees
  // them even if an exception follows. A fresh record sends in six null pointers.
  SAFEARRAY** a = computed.arrays;
  // clang-format off
  (void)callById(model, ids.computePhysicalProperties, DISPATCH_METHOD,
                 {byReference(VT_I4, &status), byReference(VT_R8, &density), byReference(VT_R8, &accuracy),
                  byReference(VT_R8, &computed.volume), byReference(VT_R8, &computed.area),
                  byReference(VT_R8, &computed.unread),
                  arrayByReference(&a[0]), arrayByReference(&a[1]), arrayByReference(&a[2]),
                  arrayByReference(&a[3]), arrayByReference(&a[4]), arrayByReference(&a[5]),
                  byReference(VT_R8, &reached)});
  // clang-format on
}

dispPtrT patterns(IDispatch* model) { return getObject(model, ids.patterns); }

dispPtrT sweptProtrusions(IDispatch* model) { return getObject(model, ids.sweptProtrusions); }
dispPtrT sweptCutouts(IDispatch* model) { return getObject(model, ids.sweptCutouts); }
}  // namespace model

namespace models {
dispPtrT addFiniteExtrudedProtrusion(IDispatch* models, const featureProfilesS& profiles,
                                     const featureExtentS& first, const featureExtentS& second) {
  // The argument list is built by the shared helper; only the id passed here makes this the add of
  // the models collection. The extents keep their order, first and then second.
  return dispatchOf(callExtrusionAdd(models, ids.addFiniteExtrudedProtrusion, profiles, first, second));
}
dispPtrT addFiniteRevolvedProtrusion(IDispatch* models, const featureProfilesS& profiles, IDispatch* axis,
                                     const featureExtentS& first, const featureExtentS& second) {
  // The revolved form differs by the axis, which goes between the profiles and the two extents.
  return dispatchOf(
      callRevolutionAdd(models, ids.addFiniteRevolvedProtrusion, profiles, axis, first, second));
}

dispPtrT addSweptProtrusion(IDispatch* models, const sweepProfilesS& profiles) {
  // A sweep has no extents to pass: the profiles record carries all its input.
  return dispatchOf(callSweepAdd(models, ids.addSweptProtrusion, profiles));
}
}  // namespace models

namespace simplifiedModels {
dispPtrT add(IDispatch* simplifiedModels, IDispatch* model) {
  // The _variant_t holds its own reference to the model until the call is over, so the caller's
  // reference is unaffected. A null model would go out as a VT_DISPATCH holding null.
  return dispatchOf(callById(simplifiedModels, ids.add, DISPATCH_METHOD, {_variant_t(model)}));
}
}  // namespace simplifiedModels

namespace simplifiedModel {
dispPtrT faceRemovals(IDispatch* simplifiedModel) { return getObject(simplifiedModel, ids.faceRemovals); }
}  // namespace simplifiedModel

namespace faceRemovals {
dispPtrT add(IDispatch* faceRemovals, IDispatch* face) {
  return dispatchOf(callById(faceRemovals, ids.add, DISPATCH_METHOD, {_variant_t(face)}));
}
}  // namespace faceRemovals

namespace faceRemoval {
int32_t status(IDispatch* removal) {
  // The returned variant is converted to a LONG, so a value that is not convertible raises
  // _com_error. The number is handed on without being interpreted.
  return static_cast<LONG>(callById(removal, ids.status, DISPATCH_PROPERTYGET));
}
// The call's return value is dropped, so the state of the removal afterwards has to be read
// through status.
void operation10(IDispatch* removal) { (void)callById(removal, ids.operation10, DISPATCH_METHOD); }
}  // namespace faceRemoval

}  // namespace secomtools
