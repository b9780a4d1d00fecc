/*
 * Keeps the records that pair neutral planes, sketches and features with their Solid Edge objects
 * while a part is built, and creates the document they are built in. Builders append a record,
 * fill it and later find it again by name through a per-store index, which passes over records
 * that have no node yet. Variables gathered along the way are handed to the document in one call
 * by makeAdjustable. Copying a record shares its Solid Edge objects through references of its own,
 * while a sketch's plane is a plain pointer into the part's plane store.
 */
#include "solidedge/seBuildData.h"
#include "solidedge/seDocumentFormat.h"

#include <new>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "win32/oleauto.h"

using secomtools::callById;
using secomtools::dispPtrT;
using secomtools::referenceTo;

namespace {

// A record's new end slot, or std::bad_alloc when no page can be had (the store is unchanged).
template <class T>
T* appended(pageMemC<T, 8>& store) {
  if (!store.add(T())) throw std::bad_alloc();
  return &store[store.count() - 1];
}

template <class T>
T* lastOf(pageMemC<T, 8>& store) {
  return store.isEmpty() ? nullptr : &store[store.count() - 1];
}

mzComStringC nameOf(const m3dFeatGenC& record) {
  return record.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

// The first record of store named name, through the store's index; a record without a node is
// not settled yet (its node, and so its name, comes later).
template <class T, class NameOf>
T* findNamed(metaNameIndexC& index, pageMemC<T, 8>& store, const mzComStringC& name, NameOf nameOf) {
  const int64_t found = index.find(
      store.count(), name, [&](uint32_t k) { return nameOf(store[k]); },
      [&](uint32_t k) { return store[k].isValidObj(); });
  // A negative answer means no settled record has the name; any other is a position in store.
  return found < 0 ? nullptr : &store[static_cast<uint32_t>(found)];
}

}  // namespace

// ---- seDispStoreC ----

seDispStoreC& seDispStoreC::operator=(const seDispStoreC& other) {
  // Without this test, reserve(0) would release the very pointers that are about to be copied.
  if (this == &other) return *this;
  reserve(0);
  reserve(other.count());
  for (uint32_t k = 0; k < other.count(); ++k) items_[k] = other.items_[k];
  return *this;
}

void seDispStoreC::set(uint32_t index, IDispatch* object) { items_[index] = referenceTo(object); }

void seDispStoreC::append(IDispatch* object) {
  if (!items_.add(referenceTo(object))) throw std::bad_alloc();
}

// Slots are dropped from the end or filled with empty pointers until the count is n. The page
// target n / 8 + 1 leaves room beyond the last slot: n = 8 fills one page and still asks for 2, n
// = 7 asks for 1.
void seDispStoreC::reserve(uint32_t n) {
  while (items_.count() > n) items_.remove(items_.count() - 1);
  // Zero leaves before the page loop, which would otherwise ask for one page.
  if (n == 0) return;
  while (items_.count() < n)
    if (!items_.add(dispPtrT())) throw std::bad_alloc();
  while (items_.pageCount() < n / 8 + 1)
    if (!items_.grow()) throw std::bad_alloc();
}

// ---- Records ----

sePlaneDataC& sePlaneDataC::operator=(const sePlaneDataC& other) {
  if (this == &other) return *this;
  assign(other);
  normal = other.normal;
  rootPoint = other.rootPoint;
  refPlane = other.refPlane;
  return *this;
}

seSketchDataC& seSketchDataC::operator=(const seSketchDataC& other) {
  if (this == &other) return *this;
  assign(other);
  // Both records now point to the same plane record, which neither owns; it has to outlive them.
  plane = other.plane;
  profiles = other.profiles;
  revolveAxis = other.revolveAxis;
  return *this;
}

genSketchDataC& genSketchDataC::operator=(const genSketchDataC& other) {
  if (this == &other) return *this;
  assign(other);
  chainStart = other.chainStart;
  chainStartKind = other.chainStartKind;
  lastElement = other.lastElement;
  lastKind = other.lastKind;
  fixElements = other.fixElements;
  profile = other.profile;
  revolveAxis = other.revolveAxis;
  return *this;
}

seFeatureDataC& seFeatureDataC::operator=(const seFeatureDataC& other) {
  if (this == &other) return *this;
  assign(other);
  feature = other.feature;
  extraFeatures = other.extraFeatures;
  return *this;
}

// ---- gen3dPartC ----

gen3dPartC::gen3dPartC(const m3dPartC& neutral, IDispatch* document) : m3dPartC(neutral.getThis(), false) {
  this->document = referenceTo(document);
  const dispPtrT models = secomtools::dispatchOf(callById(document, 24681, DISPATCH_PROPERTYGET));
  // The collection counts from 1, so item 1 exists only when the count is above 0. newModelPending
  // stays 1 even when a model is found here.
  if (static_cast<LONG>(callById(models.get(), 5, DISPATCH_PROPERTYGET)) > 0)
    model = secomtools::dispatchOf(callById(models.get(), 0, DISPATCH_METHOD, {_variant_t(1L)}));
}

gen3dPartC::~gen3dPartC() {
  // The references are released in a fixed order, model before document. Sketches go before planes
  // because a sketch record points into the plane store.
  model.reset();
  document.reset();
  adjustVars.clear();
  features.clear();
  sketches.clear();
  planes.clear();
}

sePlaneDataC* gen3dPartC::findPlane(const mzComStringC& name) {
  return findNamed(planeNames_, planes, name, nameOf);
}

seSketchDataC* gen3dPartC::findSketch(const mzComStringC& name) {
  return findNamed(sketchNames_, sketches, name, [](const seSketchDataC& record) {
    return nameOf(static_cast<const m3dFeatGenC&>(record));
  });
}

seFeatureDataC* gen3dPartC::findFeature(const mzComStringC& name) {
  return findNamed(featureNames_, features, name, nameOf);
}

// The new record has no node, so findPlane passes over it until the caller assigns one.
sePlaneDataC* gen3dPartC::appendPlane() { return appended(planes); }
seSketchDataC* gen3dPartC::appendSketch() { return appended(sketches); }

seFeatureDataC* gen3dPartC::appendFeature(const m3dFeatGenC& neutral) {
  if (!features.add(seFeatureDataC(neutral))) throw std::bad_alloc();
  return lastOf(features);
}

seFeatureDataC* gen3dPartC::firstFeature() {
  // This one record serves every part without features, so anything written to it is seen by later
  // callers too.
  static seFeatureDataC noFirst;
  return features.isEmpty() ? &noFirst : &features[0];
}

seFeatureDataC* gen3dPartC::lastFeature() {
  static seFeatureDataC noLast;
  return features.isEmpty() ? &noLast : lastOf(features);
}

void gen3dPartC::addAdjustableVariable(IDispatch* object, const _bstr_t& name) {
  if (!adjustVars.add(adjustableVarC{referenceTo(object), name})) throw std::bad_alloc();
}

namespace {

// A one-dimensional array, destroyed with its elements.
class safeArrayC {
 public:
  explicit safeArrayC(VARTYPE type, ULONG count) : array_(SafeArrayCreateVector(type, 0, count)) {
    if (!array_) throw std::bad_alloc();
  }
  // Destroying the array also releases the interface pointers and frees the strings stored in it.
  ~safeArrayC() { (void)SafeArrayDestroy(array_); }
  safeArrayC(const safeArrayC&) = delete;
  safeArrayC& operator=(const safeArrayC&) = delete;
  // SafeArrayPutElement stores a copy, with a new reference for an interface and a new string for
  // a BSTR, so the caller keeps its own. For both types element is the pointer itself, not its
  // address.
  void put(LONG index, void* element) { check(SafeArrayPutElement(array_, &index, element)); }
  // One more element at the end.
  LONG growByOne() {
    // cElements is the old count, so an empty array gets the bound {1, 0} and the answer is 0, the
    // index of the new slot; the next call answers 1.
    SAFEARRAYBOUND bound{array_->rgsabound[0].cElements + 1, 0};
    check(SafeArrayRedim(array_, &bound));
    return static_cast<LONG>(bound.cElements) - 1;
  }
  // The array by reference, as an argument.
  _variant_t byReference(VARTYPE type) {
    // The variant only points at array_ and does not own the array, so this object has to outlive
    // both the variant and the call that uses it.
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BYREF | VT_ARRAY | type;
    argument.byref = &array_;
    return _variant_t(argument);
  }

 private:
  static void check(HRESULT status) {
    if (FAILED(status)) _com_issue_error(status);
  }
  SAFEARRAY* array_;
};

}  // namespace

int32_t gen3dPartC::makeAdjustable() {
  const uint32_t count = adjustVars.count();
  if (count == 0) return 0;
  safeArrayC objects(VT_DISPATCH, count);
  safeArrayC names(VT_BSTR, 0);
  for (uint32_t k = 0; k < count; ++k) {
    objects.put(static_cast<LONG>(k), adjustVars[k].object.get());
    // growByOne runs before put is entered, so the slot exists when the name is stored. Names
    // therefore keep the same index k as their objects.
    names.put(names.growByOne(), adjustVars[k].name.GetBSTR());
  }
  const dispPtrT adjustable = secomtools::dispatchOf(callById(document.get(), 24721, DISPATCH_PROPERTYGET));
  _variant_t result;
  const HRESULT status = secomtools::callByIdStatus(
      adjustable.get(), 101, DISPATCH_METHOD,
      {_variant_t(static_cast<long>(count)), objects.byReference(VT_DISPATCH), names.byReference(VT_BSTR)},
      result);
  if (status != S_OK) (void)callById(adjustable.get(), 103, DISPATCH_METHOD);
  return 0;
}

// ---- Document creation ----

namespace selink {

namespace {

constexpr IID IID_PartDocumentKind{
    0x23C52E80, 0x4698, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
constexpr IID IID_AssemblyDocumentKind{
    0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
constexpr IID IID_DraftDocumentKind{
    0x016B11FB, 0xCDC0, 0x11CE, {0xA0, 0x35, 0x08, 0x00, 0x36, 0x01, 0xE5, 0x3B}};

// The interface of the document kind, or null for another kind text.
const IID* interfaceOfKind(const mzComStringC& progId) {
  if (progId == mzComStringC("SolidEdge.PartDocument")) return &IID_PartDocumentKind;
  if (progId == mzComStringC("SolidEdge.AssemblyDocument")) return &IID_AssemblyDocumentKind;
  if (progId == mzComStringC("SolidEdge.DraftDocument")) return &IID_DraftDocumentKind;
  return nullptr;
}

}  // namespace

void createDocFromTemplate(const mzComStringC& progId, const mzComStringC& templateName,
                           double designUnitBase, IDispatch* documents, dispPtrT& document) {
  // Emptied first, so each early return below leaves the caller with an empty document.
  document.reset();
  const bool fromTemplate = !templateName.isEmpty() && FileExists(templateName);
  mzComStringC logged(fromTemplate ? "Template found: " : "Template not found: ");
  logged += templateName;
  mzLogMessage(logged);

  dispatchCallC call;
  _variant_t made;
  // The call object takes its arguments last first.
  if (fromTemplate) call.add(templateName.toBSTR());
  call.add(progId.toBSTR());
  if (call.callMethod(documents, _bstr_t(u"Add"), made) != 0) return;

  const IID* kind = interfaceOfKind(progId);
  // VT_DISPATCH and VT_UNKNOWN share the variant's storage and IDispatch derives from IUnknown, so
  // punkVal can be read for both.
  if (!kind || (made.vt != VT_DISPATCH && made.vt != VT_UNKNOWN) || !made.punkVal) return;
  void* typed = nullptr;
  if (FAILED(made.punkVal->QueryInterface(*kind, &typed)) || !typed) return;
  document.reset(static_cast<IDispatch*>(typed));
  // With a template designUnitBase is not used, and the document keeps the length unit the
  // template gives it.
  if (!fromTemplate) setDocumentLengthUnit(document.get(), designUnitBase);
}

metaTreePtrT handedNode(metaTreePtrT content) { return content ? metaTreeApiC::seek_par(content) : nullptr; }

gen3dPartC& partUnderConstruction(void* data) {
  auto* part = static_cast<gen3dPartC*>(data);
  if (!part) _com_issue_error(E_POINTER);
  // The cast from void* is unchecked: data has to have been made from a gen3dPartC pointer,
  // because a pointer to one of its base classes may hold another address.
  return *part;
}

}  // namespace selink
