/*
 * Keeps what a build remembers of one SolidWorks document and finds, names and selects its
 * features. A walk starts at lastFeature or the document's first feature, passes over features
 * whose names planeNames or featureNames already hold, names the one it settles on and stores it
 * under the caller's key, so that the lookups can answer for it later. The lists and the name sets
 * are filled together in the store functions and emptied together in resetState. The walks need
 * modelDoc to be set beforehand. After a reset the references have been let go without being
 * released.
 */
#include "solidworks/swPart.h"

#include <cmath>
#include <vector>

#include "QuilCadWin/safeArrayConvert.h"
#include "win32/atlsafe.h"

namespace {

// Appends to a list; memory that runs out raises E_OUTOFMEMORY.
template <class T>
void append(pageMemC<T, 8>& list, const T& entry) {
  if (!list.add(entry)) _com_issue_error(E_OUTOFMEMORY);
}

// The code units of a COM string (none for a missing one).
std::u16string unitsOf(const _bstr_t& text) {
  // The length comes from the string itself and not from a terminator, so a name with a zero unit
  // inside is kept whole. The literal stands in because a null pointer may not be given to the
  // u16string constructor.
  return std::u16string(text.GetBSTR() ? text.GetBSTR() : u"", text.length());
}

// The SolidWorks name of the feature.
_bstr_t featureName(ISwFeature* feature) {
  BSTR name = nullptr;
  (void)swcom::call(feature, &ISwFeature::GetName, &name);
  // With false the _bstr_t takes over the BSTR instead of copying it, and frees it at the end of
  // its life.
  return _bstr_t(name, false);
}

// The first nine plane parameters of the plane: E_INVALIDARG for fewer.
void planeParameters(ISwRefPlane* plane, double values[9]) {
  VARIANT answer;
  VariantInit(&answer);
  (void)swcom::call(plane, &ISwRefPlane::GetPlaneParameters, &answer);
  const _variant_t held(answer);
  // held owns a copy of its own, so the raw answer can go at once; the raises further down then
  // have nothing to free by hand.
  VariantClear(&answer);
  if (held.vt != (VT_ARRAY | VT_R8) || !held.parray) _com_issue_error(DISP_E_TYPEMISMATCH);
  CComSafeArray<double> array;
  SAFEARRAY* copy = nullptr;
  if (FAILED(SafeArrayCopy(held.parray, &copy)) || FAILED(array.Attach(copy))) {
    // A copy that array did not take over still belongs to this function and is destroyed before
    // the raise.
    if (copy) (void)SafeArrayDestroy(copy);
    _com_issue_error(E_INVALIDARG);
  }
  try {
    QuilCadWin::safeArrayToDoubles(array, 9, values);
  } catch (const CAtlException& refused) {
    // Turns the ATL exception into the _com_error that the other failures here raise, so callers
    // have one kind to catch.
    _com_issue_error(static_cast<HRESULT>(refused));
  }
}

// Whether the plane lies on the frame's plane: its normal the frame's Z row (within 1e-6 per
// component, so an opposite normal does not match) and the frame's origin on it (within 1e-6).
bool planeOnFrame(ISwRefPlane* plane, const matrixC4x4<double>& frame) {
  double p[9];
  planeParameters(plane, p);
  // p[6..8] is the plane's normal and frame[8..10] the Z row. For Z (0, 0, 1) a normal of (0, 0,
  // -1) differs by 2 in the last component and ends the test.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(p[6 + i] - frame[8 + i]) > 1e-6) return false;
  double d = 0;
  // Distance of the frame's origin from the plane along Z, given a Z row of unit length. With Z
  // (0, 0, 1), origin (5, 2, 3) and plane point (0, 0, 3) d is 0: the two points may lie apart
  // within the plane.
  for (int i = 0; i < 3; ++i) d += frame[8 + i] * (frame[12 + i] - p[i]);
  return std::fabs(d) < 1e-6;
}

// The first entry of the list the test holds for, or null.
template <class T, class Test>
const T* firstOf(const pageMemC<T, 8>& list, Test test) {
  for (uint32_t k = 0; k < list.count(); ++k)
    if (test(list[k])) return &list[k];
  return nullptr;
}

// The first entry of the key, or of the SolidWorks name (code unit by code unit), or null.
template <class T>
const T* byKey(const pageMemC<T, 8>& list, const mzComStringC& key) {
  return firstOf(list, [&](const T& entry) { return entry.key == key; });
}
template <class T>
const T* byName(const pageMemC<T, 8>& list, const _bstr_t& name) {
  return firstOf(list, [&](const T& entry) { return swcom::sameComString(entry.name, name); });
}

// 1 and the entry's name (and feature) for an entry, 0 and nothing changed for none.
template <class T>
int32_t foundName(const T* entry, _bstr_t& name) {
  if (!entry) return 0;
  name = entry->name;
  return 1;
}
template <class T>
int32_t foundFeature(const T* entry, _bstr_t& name, swcom::swPtrC<ISwFeature>& feature) {
  if (!entry) return 0;
  feature = entry->feature;
  return foundName(entry, name);
}

// ---- feature walks ----

swcom::swPtrC<ISwFeature> firstFeatureOf(ISwModelDoc* document) {
  ISwFeature* first = nullptr;
  (void)swcom::call(document, &ISwModelDoc::FirstFeature, &first);
  return swcom::swPtrC<ISwFeature>(first);
}

swcom::swPtrC<ISwFeature> nextFeatureOf(ISwFeature* feature) {
  // The call hands over a reference, which the returned pointer takes without adding another.
  // After the last feature it is null, and that ends the walks' loops.
  ISwFeature* next = nullptr;
  (void)swcom::call(feature, &ISwFeature::GetNextFeature, &next);
  return swcom::swPtrC<ISwFeature>(next);
}

_bstr_t typeNameOf(ISwFeature* feature) {
  BSTR type = nullptr;
  (void)swcom::call(feature, &ISwFeature::GetTypeName, &type);
  return _bstr_t(type, false);
}

bool isType(ISwFeature* feature, const char16_t* type) {
  return swcom::sameComString(typeNameOf(feature), _bstr_t(type));
}

// The walk's start: lastFeature when set, else the document's first feature.
swcom::swPtrC<ISwFeature> walkStart(const swcom::swPtrC<ISwFeature>& last, ISwModelDoc* document) {
  // Visiting lastFeature again does no harm in findOrCreateRefPlane and assignNameToNewFeature: a
  // feature stored there before is passed over by its remembered name.
  return last ? last : firstFeatureOf(document);
}

// The feature's reference-plane object (its specific object), or empty.
swcom::swPtrC<ISwRefPlane> planeOf(ISwFeature* feature) {
  IDispatch* specific = nullptr;
  (void)swcom::call(feature, &ISwFeature::GetSpecificFeature, &specific);
  const QuilCadWin::dispPtrT held(specific);
  ISwRefPlane* plane = nullptr;
  // QueryInterface gives the plane a reference separate from the one in held, so the plane
  // outlives this function.
  if (!specific || FAILED(specific->QueryInterface(ISwRefPlane::iid, reinterpret_cast<void**>(&plane))))
    return {};
  return swcom::swPtrC<ISwRefPlane>(plane);
}

// Gives the feature the caller's name, or copies the feature's name into an empty one.
void nameFeature(ISwFeature* feature, _bstr_t& name) {
  // The caller's text is left as it is even if SolidWorks settles on another name; the store
  // functions therefore read the name back from the feature.
  if (name.length() > 0) {
    (void)swcom::call(feature, &ISwFeature::SetName, name.GetBSTR());
  } else {
    name = featureName(feature);
  }
}

// Selects the name with the type at (0, 0, 0); the answer is not looked at.
void selectByName(ISwModelDoc* document, const _bstr_t& name, const char16_t* type) {
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)swcom::call(document, &ISwModelDoc::SelectByName, name.GetBSTR(), _bstr_t(type).GetBSTR(), 0.0, 0.0,
                    0.0, &selected);
}

// The document's 167, whose status is not looked at.
void afterSelection(ISwModelDoc* document) {
  // This call does not go through swcom::call, so the null check has to stand here.
  if (!document) _com_issue_error(E_POINTER);
  (void)document->DocumentCall167();
}

// A point as the document takes one: a VARIANT holding an array of three doubles.
_variant_t pointValue(const double point[3]) {
  CComSafeArray<double> array(3);
  for (LONG k = 0; k < 3; ++k) {
    const HRESULT set = array.SetAt(k, point[k]);
    if (FAILED(set)) _com_issue_error(set);
  }
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_R8;
  // The array passes from one owner to the next without a copy: Detach stops its own destructor
  // from destroying it, and Attach makes held responsible for freeing it.
  value.parray = array.Detach();
  _variant_t held;
  held.Attach(value);
  return held;
}

}  // namespace

swNamedFeatureEntry::swNamedFeatureEntry(const swNamedFeatureEntry& other, const _bstr_t& otherName)
    : feature(other.feature), key(other.key), name(otherName), names(other.names) {}

swPartC::swPartC(const m3dPartC& part) : m3dPartC(part.getThis(), false) {}

swPartC::~swPartC() {
  // After an earlier resetState this is skipped, so references stored since then are released by
  // the members' destructors instead of being detached.
  if (!detached) resetState();
}

void swPartC::storePlane(ISwRefPlane* plane, mzComStringC key) {
  ISwFeature* feature = nullptr;
  // The name belongs to the feature interface, so the plane object is asked for that one first.
  if (!plane || FAILED(plane->QueryInterface(ISwFeature::iid, reinterpret_cast<void**>(&feature))) ||
      !feature)
    _com_issue_error(E_POINTER);
  const swcom::swPtrC<ISwFeature> held(feature);
  swPlaneEntry entry;
  entry.name = featureName(feature);
  // reset takes over a reference, and the caller keeps its own, so one more is added for the
  // entry.
  plane->AddRef();
  entry.plane.reset(plane);
  entry.key = key;
  // The list comes before the set: if append raises, planeNames has not gained a name for which
  // there is no entry.
  append(storedPlanes, entry);
  planeNames.insert(unitsOf(entry.name));
}

void swPartC::storeNamedFeature(ISwFeature* feature, mzComStringC key) {
  if (!feature) _com_issue_error(E_POINTER);
  swNamedFeatureEntry entry;
  // The name is read before AddRef, so a read that raises leaves no extra reference behind.
  entry.name = featureName(feature);
  feature->AddRef();
  entry.feature.reset(feature);
  entry.key = key;
  append(namedFeatures, entry);
  featureNames.insert(unitsOf(entry.name));
}

// The name does not enter featureNames, so assignNameToNewFeature can still pick a feature that
// was stored only here.
void swPartC::storeFeature(const swFeatureEntry& entry) { append(storedFeatures, entry); }

int32_t swPartC::findStoredPlane(_bstr_t& name, const matrixC4x4<double>& frame) const {
  // The parameters are read from SolidWorks for each entry in turn until one matches, so an
  // earlier plane that raises ends the lookup before later ones are tried.
  return foundName(firstOf(storedPlanes,
                           [&](const swPlaneEntry& entry) { return planeOnFrame(entry.plane.get(), frame); }),
                   name);
}

int32_t swPartC::findStoredPlaneByName(mzComStringC key, _bstr_t& name) const {
  return foundName(byKey(storedPlanes, key), name);
}

int32_t swPartC::isPlaneNameStored(const _bstr_t& name) const { return byName(storedPlanes, name) ? 1 : 0; }

int32_t swPartC::findNamedFeature(mzComStringC key, _bstr_t& name, swcom::swPtrC<ISwFeature>& feature) const {
  return foundFeature(byKey(namedFeatures, key), name, feature);
}

int32_t swPartC::findStoredEntityByName(mzComStringC key, _bstr_t& name) const {
  return foundName(byKey(namedFeatures, key), name);
}

int32_t swPartC::isFeatureStored(const _bstr_t& name) const { return byName(namedFeatures, name) ? 1 : 0; }

// Searches storedFeatures, which storeFeature fills; a key given to assignNameToNewFeature is
// found through findNamedFeature instead.
int32_t swPartC::findStoredFeature(mzComStringC key, _bstr_t& name,
                                   swcom::swPtrC<ISwFeature>& feature) const {
  return foundFeature(byKey(storedFeatures, key), name, feature);
}

void swPartC::resetState() {
  // Detaching must come before removeAll, or the entries' destructors would release the
  // references.
  for (uint32_t k = 0; k < storedPlanes.count(); ++k) (void)storedPlanes[k].plane.detach();
  for (uint32_t k = 0; k < namedFeatures.count(); ++k) (void)namedFeatures[k].feature.detach();
  for (uint32_t k = 0; k < storedFeatures.count(); ++k) (void)storedFeatures[k].feature.detach();
  storedPlanes.removeAll();
  namedFeatures.removeAll();
  storedFeatures.removeAll();
  planeNames.clear();
  featureNames.clear();
  (void)lastFeature.detach();
  (void)modelDoc.detach();
  detached = 1;
}

// Makes no plane itself: it adopts one that the document already has, such as the one
// selectPlaneByName has just had created.
int32_t swPartC::findOrCreateRefPlane(mzComStringC key, _bstr_t& name, int32_t rememberAsLast) {
  if (!modelDoc) return 0;
  // The second pass covers planes that stand before lastFeature, which the first pass cannot
  // reach.
  for (int pass = 0; pass < 2; ++pass) {
    swcom::swPtrC<ISwFeature> feature =
        pass == 0 ? walkStart(lastFeature, modelDoc.get()) : firstFeatureOf(modelDoc.get());
    for (; feature; feature = nextFeatureOf(feature.get())) {
      if (!isType(feature.get(), u"RefPlane")) continue;
      const swcom::swPtrC<ISwRefPlane> plane = planeOf(feature.get());
      if (!plane || planeNames.count(unitsOf(featureName(feature.get())))) continue;
      // Naming must come before storing, because storePlane reads the name back. In the other
      // order planeNames would hold the old name and the next walk would take the same plane for a
      // new one.
      nameFeature(feature.get(), name);
      storePlane(plane.get(), key);
      if (rememberAsLast == 1) lastFeature = feature;
      return 1;
    }
  }
  return 0;
}

int32_t swPartC::selectPlaneByName(const double origin[3], const double first[3], const double second[3],
                                   mzComStringC key, _bstr_t& name) {
  double p2[3], p3[3];
  for (int i = 0; i < 3; ++i) {
    // The two directions become points: origin (1, 0, 0) with first (0, 1, 0) and second (0, 0, 1)
    // gives (1, 1, 0) and (1, 0, 1), the plane x = 1. Parallel directions put the three points on
    // one line, which defines no plane.
    p2[i] = origin[i] + first[i];
    p3[i] = origin[i] + second[i];
  }
  VARIANT_BOOL created = VARIANT_FALSE;
  (void)swcom::call(modelDoc, &ISwModelDoc::CreatePlaneThroughThreePoints, pointValue(origin), pointValue(p2),
                    pointValue(p3), VARIANT_TRUE, &created);
  // The new plane is recognised as the first one with an unknown name, so planes that were there
  // before should be stored by now, or one of them may be adopted in its place.
  if (!swcom::isTrue(created) || !findOrCreateRefPlane(key, name, 1)) return 0;
  selectByName(modelDoc.get(), name, u"PLANE");
  (void)swcom::call(modelDoc, &ISwModelDoc::DocumentCall168);
  return 1;
}

void swPartC::processStoredPlanes() {
  for (uint32_t k = 0; k < storedPlanes.count(); ++k) {
    selectByName(modelDoc.get(), storedPlanes[k].name, u"PLANE");
    afterSelection(modelDoc.get());
  }
}

void swPartC::findRefAxis(const _bstr_t& name) {
  if (!modelDoc) return;
  swcom::swPtrC<ISwFeature> axis;
  for (swcom::swPtrC<ISwFeature> feature = walkStart(lastFeature, modelDoc.get()); feature;
       feature = nextFeatureOf(feature.get()))
    if (isType(feature.get(), u"RefAxis")) {
      // There is no early exit, so a later axis replaces an earlier one: with axes A1 and A2 both
      // axis and lastFeature end at A2.
      axis = feature;
      lastFeature = feature;
    }
  if (!axis) return;
  (void)swcom::call(axis, &ISwFeature::SetName, name.GetBSTR());
  // Selects by the name just given, so SetName has to come first.
  selectByName(modelDoc.get(), name, u"AXIS");
  afterSelection(modelDoc.get());
}

int32_t swPartC::assignNameToNewFeature(mzComStringC key, _bstr_t& name, int32_t rememberAsLast) {
  if (!modelDoc) return 0;
  for (swcom::swPtrC<ISwFeature> feature = walkStart(lastFeature, modelDoc.get()); feature;
       feature = nextFeatureOf(feature.get())) {
    const _bstr_t type = typeNameOf(feature.get());
    bool passed = false;
    for (const char16_t* skipped : {u"RefPlane", u"ProfileFeature", u"RefAxis", u"CosmeticThread"})
      passed = passed || swcom::sameComString(type, _bstr_t(skipped));
    // The type test comes first, so the name is read just for features of a type that can be
    // taken.
    if (passed || featureNames.count(unitsOf(featureName(feature.get())))) continue;
    nameFeature(feature.get(), name);
    storeNamedFeature(feature.get(), key);
    if (rememberAsLast == 1) lastFeature = feature;
    return 1;
  }
  return 0;
}

int32_t swPartC::createFeatureAtPlane(const _bstr_t& planeName, const _bstr_t& name) {
  if (!modelDoc) _com_issue_error(E_POINTER);
  // The folder is made from the current selection, so the plane must be selected before the
  // insertion.
  selectByName(modelDoc.get(), planeName, u"PLANE");
  ISwFeatureManager* creation = nullptr;
  (void)swcom::call(modelDoc, &ISwModelDoc::FeatureManager, &creation);
  const swcom::swPtrC<ISwFeatureManager> heldCreation(creation);
  ISwFeature* made = nullptr;
  // 2: a folder of the selected features.
  (void)swcom::call(heldCreation, &ISwFeatureManager::InsertFeatureTreeFolder2, 2, &made);
  const swcom::swPtrC<ISwFeature> feature(made);
  if (!feature) return 0;
  (void)swcom::call(feature, &ISwFeature::SetName, name.GetBSTR());
  return 1;
}

int32_t swPartC::findFeatureInTree(const _bstr_t& name, swcom::swPtrC<ISwFeature>& feature) const {
  if (!modelDoc) return 0;
  ISwTreeItem* root = nullptr;
  (void)swcom::call(modelDoc, &ISwModelDoc::GetFeatureTreeRootItem, &root);
  const swcom::swPtrC<ISwTreeItem> heldRoot(root);
  // The items still to visit: each visited item is followed by its first child, then its next
  // sibling, so that a feature comes before its sub-features.
  std::vector<swcom::swPtrC<ISwTreeItem>> pending;
  // The step is a parameter so that one helper serves both child and sibling; a null answer is not
  // queued.
  const auto push = [&pending](ISwTreeItem* item, HRESULT (ISwTreeItem::*step)(ISwTreeItem**)) {
    ISwTreeItem* found = nullptr;
    (void)swcom::call(item, step, &found);
    if (found) pending.emplace_back(found);
  };
  push(heldRoot.get(), &ISwTreeItem::GetFirstChild);
  while (!pending.empty()) {
    const swcom::swPtrC<ISwTreeItem> item = std::move(pending.back());
    pending.pop_back();
    // The item's feature (an item of another object is passed over).
    IDispatch* object = nullptr;
    (void)swcom::call(item, &ISwTreeItem::Object, &object);
    const QuilCadWin::dispPtrT heldObject(object);
    ISwFeature* candidate = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(ISwFeature::iid, reinterpret_cast<void**>(&candidate))) &&
        candidate) {
      swcom::swPtrC<ISwFeature> held(candidate);
      if (swcom::sameComString(featureName(candidate), name)) {
        feature = std::move(held);
        return 1;
      }
    }
    // The list is worked from its end, so the sibling goes in first and the child comes out first.
    // For A with children A1 and A2, then B, the order is A, A1, A2, B; swapping the two pushes
    // would give A, B, A1, A2.
    push(item.get(), &ISwTreeItem::GetNext);
    push(item.get(), &ISwTreeItem::GetFirstChild);
  }
  return 0;
}

// false is the owns flag, so the wrapper shares the node with the given assembly and does not own
// it.
swAssemblyC::swAssemblyC(const m3dAsmC& assembly) : m3dAsmC(assembly.getThis(), false) {}

swAssemblyC::swAssemblyC(metaTreePtrT node, bool owns, bool) : m3dAsmC(node, owns) {}

swAssemblyC::~swAssemblyC() {
  if (!detached) reset();
}

void swAssemblyC::reset() {
  // Detached before removeAll for the same reason as in swPartC::resetState.
  for (uint32_t k = 0; k < components.count(); ++k) (void)components[k].detach();
  components.removeAll();
  componentCount = 0;
  (void)modelDoc.detach();
  detached = 1;
}

swPartC& swPartOfData(void* data) {
  if (!data) _com_issue_error(E_POINTER);
  // The pointer must have been made from a swPartC pointer: a cast from void adjusts no address,
  // so one made from a base class pointer could lead to the wrong place.
  return *static_cast<swPartC*>(data);
}

ISwModelDoc* swModelDocOf(const swPartC& part) {
  if (!part.modelDoc) _com_issue_error(E_POINTER);
  // The pointer is borrowed: no reference is added, so the caller must not release it or use it
  // after the wrapper lets its document go.
  return part.modelDoc.get();
}
