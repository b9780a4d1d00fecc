/*
 * Inserts components into an assembly and ties them together with plane mates that may not move
 * anything. Insertion is one call for all components; after it, each later component is paired
 * with the first along three axes, and each pair of parallel planes goes through up to four mate
 * attempts. The attempts share the document's selection: adding and deleting a mate both act on
 * what is selected, so selecting, checking the count and clearing must stay in that order. A
 * failed call raises out of the middle of an attempt, without the clean-up that follows it.
 */
#include "solidworks/swgeomtools.h"

#include <cmath>

#include "QuilCadWin/safeArrayConvert.h"
#include "QuilCore/loader/mzComLog.h"
#include "solidworks/swComponentOps.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swPlacement.h"
#include "win32/atlsafe.h"

namespace {

using swcom::swPtrC;
using pointT = vectorC3d<double>;
using matrixT = matrixC4x4<double>;

// The plane mate's kind.
constexpr LONG planeMate = 5;

void putTransform(ISwComponent* component, const matrixT& matrix) {
  _variant_t transform;
  matrixToSwTransformVariant(transform.GetVARIANT(), matrix);
  (void)swcom::call(component, &ISwComponent::SetTransform, transform);
}

// Each of the 16 entries is compared by absolute difference, so rotation and translation share one
// tolerance: 0.00005 off passes, 0.0002 off in a single entry fails.
bool sameTransform(const matrixT& a, const matrixT& b) {
  for (int32_t k = 0; k < 16; ++k)
    if (std::fabs(a[k] - b[k]) > 0.0001) return false;
  return true;
}

_bstr_t featureName(ISwFeature* feature) {
  BSTR name = nullptr;
  (void)swcom::call(feature, &ISwFeature::GetName, &name);
  // The false makes _bstr_t take over the BSTR instead of copying it, so it is freed exactly once.
  return _bstr_t(name, false);
}

// Selects the name with the type at (0, 0, 0): appended or in place of the selection, with the
// mark and the options 0.
void selectByName(ISwModelDoc* document, const _bstr_t& name, const wchar_t* type, bool append, LONG mark) {
  ISwModelDocExtension* made = nullptr;
  (void)swcom::call(document, &ISwModelDoc::Extension, &made);
  const swPtrC<ISwModelDocExtension> extension(made);
  // Passes a VT_DISPATCH holding a null pointer, which is not the same as an empty VARIANT.
  _variant_t callout(static_cast<IDispatch*>(nullptr));
  // The answer is not looked at here; makePlanePlaneConstraint judges both selections together by
  // selectedCount.
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)swcom::call(extension, &ISwModelDocExtension::SelectByID2, name.GetBSTR(), _bstr_t(type).GetBSTR(),
                    0.0, 0.0, 0.0, append ? VARIANT_TRUE : VARIANT_FALSE, mark, callout, 0L, &selected);
}

LONG selectedCount(ISwModelDoc* document) {
  ISwSelectionManager* made = nullptr;
  (void)swcom::call(document, &ISwModelDoc::SelectionManager, &made);
  const swPtrC<ISwSelectionManager> selection(made);
  LONG count = 0;
  (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObjectCount, &count);
  return count;
}

void clearSelection(ISwModelDoc* document) { (void)swcom::call(document, &ISwModelDoc::ClearSelection2); }

// The name of a plane as the selection takes it: its feature's name, "@" and the component's
// selection path.
_bstr_t planeSelectionName(ISwModelDoc* assembly, ISwComponent* component, ISwFeature* plane,
                           bool qualified) {
  const _bstr_t name = featureName(plane);
  if (!qualified) return name;
  _bstr_t path;
  componentSelectionPath(path, assembly, component);
  return name + _bstr_t(u"@") + path;
}

bool hasFullName(ISwComponent* component) {
  BSTR name = nullptr;
  (void)swcom::call(component, &ISwComponent::GetName2, &name);
  return _bstr_t(name, false).length() != 0;
}

// A reference plane's parameters: point 0-2, first direction 3-5, normal 6-8.
void planeParameters(ISwFeature* plane, double (&values)[9]) {
  // Only for "RefPlane" features: queryAs raises when the specific object is missing or is not an
  // ISwRefPlane.
  IDispatch* specific = nullptr;
  (void)swcom::call(plane, &ISwFeature::GetSpecificFeature, &specific);
  const swPtrC<IDispatch> held(specific);
  _variant_t parameters;
  (void)swcom::call(swcom::queryAs<ISwRefPlane>(held.get()), &ISwRefPlane::GetPlaneParameters,
                    &parameters.GetVARIANT());
  swcom::doublesOf(parameters, 9, values);
}

pointT zAxisOf(ISwComponent* component) {
  return vectorFromOrigin(componentTransform(component), pointT(0, 0, 1)).normalized();
}

}  // namespace

int32_t makePlanePlaneConstraint(ISwModelDoc* assembly, ISwComponent* first, ISwFeature* firstPlane,
                                 ISwComponent* second, ISwFeature* secondPlane, double offset,
                                 int32_t alignment, int32_t flip) {
  return mzComTraceOperation("makePlanePlaneConstraint,exec", [&]() -> int32_t {
    // Read before the mate is added, because these values are both the measure of whether it moved
    // anything and what is written back if it did.
    const matrixT before[2] = {componentTransform(first), componentTransform(second)};
    const _bstr_t firstName = planeSelectionName(assembly, first, firstPlane, hasFullName(first));
    const _bstr_t secondName = planeSelectionName(assembly, second, secondPlane, true);
    clearSelection(assembly);
    // The first plane replaces whatever was selected and the second is appended; the count test
    // below relies on nothing else being selected.
    selectByName(assembly, firstName, L"PLANE", false, 0);
    selectByName(assembly, secondName, L"PLANE", true, 1);
    // Two planes that cannot both be selected make no mate: that is no success, so that a caller
    // goes on to its next try.
    if (selectedCount(assembly) != 2) {
      clearSelection(assembly);
      return 0;
    }
    // Starts at a value other than the success status 1, so a call that leaves it untouched counts
    // as a failure.
    LONG error = 0;
    IDispatch* made = nullptr;
    (void)swcom::call(swcom::queryAs<ISwAssemblyDoc>(assembly), &ISwAssemblyDoc::AddMate, planeMate,
                      alignment == 0 ? 1L : 0L, flip ? VARIANT_TRUE : VARIANT_FALSE, offset, offset, offset,
                      0.0, 0.0, 0.0, 0.0, 0.0, &error, &made);
    const swPtrC<IDispatch> mate(made);
    // The transforms are read afresh after the mate. A mate with status 1 that shifted a component
    // is rejected just like one with another status.
    if (sameTransform(before[0], componentTransform(first)) &&
        sameTransform(before[1], componentTransform(second)) && error == 1) {
      clearSelection(assembly);
      return 1;
    }
    clearSelection(assembly);
    // Without a mate object there is nothing to delete, but the transforms are still written back
    // below.
    if (mate) {
      // A mate "M1" in a document titled "frame" is selected as "M1@frame".
      const _bstr_t mateName = featureName(swcom::queryAs<ISwFeature>(mate.get()).get()) + _bstr_t(u"@") +
                               documentTitleWithoutExtension(assembly);
      // Replaces the selection, so that DeleteSelection removes the mate alone.
      selectByName(assembly, mateName, L"MATE", false, 1);
      VARIANT_BOOL deleted = VARIANT_FALSE;
      (void)swcom::call(assembly, &ISwModelDoc::DeleteSelection, &deleted);
      (void)swcom::call(assembly, &ISwModelDoc::DeleteFollowUpCall);
    }
    // Written back only after the deletion, when the rejected mate no longer ties the components.
    putTransform(first, before[0]);
    putTransform(second, before[1]);
    clearSelection(assembly);
    return 0;
  });
}

void tryPlanePlaneMates(ISwModelDoc* assembly, ISwComponent* first, ISwFeature* firstPlane,
                        ISwComponent* second, ISwFeature* secondPlane, double offset) {
  // Only the order of the tries depends on this. Opposed axes (dot product -1) give a = 0 and the
  // order (0, 1), (0, 0), (1, 1), (1, 0). A failed try puts the transforms back, so the next
  // starts from the same placement. If all four fail, no mate is left and the caller is not told.
  const int32_t a = zAxisOf(first).dot(zAxisOf(second)) >= 0 ? 1 : 0;
  const int32_t tries[4][2] = {{a, 1}, {a, 0}, {1 - a, 1}, {1 - a, 0}};
  for (const auto& [alignment, flip] : tries)
    if (makePlanePlaneConstraint(assembly, first, firstPlane, second, secondPlane, offset, alignment, flip))
      return;
}

// Walks the features in document order and stops at the first match; plane, name and side are left
// untouched when the answer is 0.
int32_t findParallelRefPlane(ISwComponent* component, const pointT& direction, swPtrC<ISwFeature>& plane,
                             _bstr_t& name, int32_t& side) {
  const matrixT transform = componentTransform(component);
  ISwModelDoc* shown = nullptr;
  (void)swcom::call(component, &ISwComponent::GetModelDoc, &shown);
  const swPtrC<ISwModelDoc> document(shown);
  ISwFeature* first = nullptr;
  (void)swcom::call(document, &ISwModelDoc::FirstFeature, &first);
  const pointT d = direction.normalized();
  for (swPtrC<ISwFeature> feature(first); feature;) {
    BSTR type = nullptr;
    (void)swcom::call(feature, &ISwFeature::GetTypeName, &type);
    if (swcom::sameComString(_bstr_t(type, false), _bstr_t(u"RefPlane"))) {
      double values[9];
      planeParameters(feature.get(), values);
      // Both vectors have length 1, so this is the cosine of their angle, and 0.9999 allows about
      // 0.8 degrees. A normal (0, 0, 1) turned half round the X axis gives -1 against the
      // direction (0, 0, 1): accepted, with side 0.
      const double along =
          vectorFromOrigin(transform, pointT(values[6], values[7], values[8])).normalized().dot(d);
      if (std::fabs(along) > 0.9999) {
        plane = feature;
        name = featureName(feature.get());
        side = along > 0 ? 1 : 0;
        return 1;
      }
    }
    ISwFeature* next = nullptr;
    (void)swcom::call(feature, &ISwFeature::GetNextFeature, &next);
    feature = swPtrC<ISwFeature>(next);
  }
  return 0;
}

void componentInsertionArrays(const std::vector<std::pair<_bstr_t, matrixT>>& components,
                              _variant_t& nameArray, _variant_t& transformArray) {
  // What the two held before is released first.
  nameArray.Clear();
  transformArray.Clear();
  nameArray.parray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(components.size()));
  if (!nameArray.parray) _com_issue_error(E_OUTOFMEMORY);
  // The type is set only once the array exists; from here the VARIANT owns it and releases it if a
  // later step raises.
  nameArray.vt = VT_ARRAY | VT_BSTR;
  std::vector<double> values;
  LONG at = 0;
  for (const auto& [name, matrix] : components) {
    // SafeArrayPutElement stores a copy of the text, so the caller's names stay its own.
    const HRESULT put = SafeArrayPutElement(nameArray.parray, &at, name.GetBSTR());
    if (FAILED(put)) _com_issue_error(put);
    ++at;
    double order[16];
    matrixToSwTransformOrder(matrix, order);
    // Component k takes the entries 16k to 16k + 15, in step with its name at index k: two
    // components give 32 doubles.
    values.insert(values.end(), order, order + 16);
  }
  CComSafeArray<double> transforms;
  // An ATL exception is turned into _com_error, the kind the other failures here raise.
  try {
    QuilCadWin::doublesToSafeArray(values.data(), static_cast<int32_t>(values.size()), transforms);
  } catch (const CAtlException& refused) {
    _com_issue_error(static_cast<HRESULT>(refused));
  }
  transformArray.vt = VT_ARRAY | VT_R8;
  // Detach gives the array to the VARIANT; otherwise both would release it.
  transformArray.parray = transforms.Detach();
}

std::vector<swPtrC<ISwComponent>> addComponentsMatedByPlanes(
    ISwModelDoc* assembly, const std::vector<std::pair<_bstr_t, matrixT>>& components) {
  _variant_t nameArray, transformArray, added;
  componentInsertionArrays(components, nameArray, transformArray);
  (void)swcom::call(swcom::queryAs<ISwAssemblyDoc>(assembly), &ISwAssemblyDoc::AddComponents, nameArray,
                    transformArray, &added.GetVARIANT());
  std::vector<swPtrC<ISwComponent>> made;
  for (const swPtrC<IDispatch>& object : swcom::arrayObjects(added))
    if (object) made.push_back(swcom::queryAs<ISwComponent>(object.get()));
  // Starts at the second component, so an empty or single insertion adds no mates.
  for (size_t k = 1; k < made.size(); ++k) {
    for (int32_t axis = 0; axis < 3; ++axis) {
      const pointT d = components.front().second.getRow(axis).normalized();
      swPtrC<ISwFeature> planes[2];
      _bstr_t name;
      int32_t side = 0;
      // An axis for which either component lacks a parallel plane is skipped, and the remaining
      // axes are still tried. The name and side answers are not used here.
      if (!findParallelRefPlane(made.front().get(), d, planes[0], name, side) ||
          !findParallelRefPlane(made[k].get(), d, planes[1], name, side))
        continue;
      // The mate keeps the planes where the placement put them: their distance along the axis.
      pointT at[2];
      for (int32_t p = 0; p < 2; ++p) {
        double parameters[9];
        planeParameters(planes[p].get(), parameters);
        // Each plane's point is in its own component's space; it must be brought into the
        // assembly's before the two can be subtracted.
        at[p] = componentTransform(made[p == 0 ? 0 : k].get())
                    .transformPoint(pointT(parameters[0], parameters[1], parameters[2]));
      }
      // Only the part along the axis counts: points (0, 0, 0.01) and (0.5, 0, 0.03) with d = (0,
      // 0, 1) give the offset 0.02. The sign is dropped, and the tries with and without flip cover
      // both sides.
      tryPlanePlaneMates(assembly, made.front().get(), planes[0].get(), made[k].get(), planes[1].get(),
                         std::fabs((at[1] - at[0]).dot(d)));
    }
  }
  return made;
}
