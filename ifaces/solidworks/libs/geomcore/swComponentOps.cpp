/*
 * Reads and changes the components of an open SolidWorks assembly over COM, and answers questions
 * about names, object lists and a catalog document's classification. Out pointers and strings go
 * into owning wrappers, which release them on return or when a call raises. arrayObjects unpacks
 * the arrays SolidWorks hands out, and asComponent then turns the elements into components for the
 * list and configuration functions. The assembly-wide change first collects its components, then
 * passes them one by one to setComponentConfiguration and rebuilds last. Nothing is kept between
 * calls.
 */
#include "solidworks/swComponentOps.h"

#include <vector>

#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaStoreOps.h"

using swcom::swPtrC;

std::vector<swPtrC<IDispatch>> swcom::arrayObjects(const VARIANT& value) {
  // One level of reference is followed, so a VARIANT that points to another VARIANT is read like
  // the inner one.
  const VARIANT& given = value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal ? *value.pvarVal : value;
  std::vector<swPtrC<IDispatch>> objects;
  if (given.vt == VT_EMPTY) return objects;
  if ((given.vt != (VT_ARRAY | VT_DISPATCH) && given.vt != (VT_ARRAY | VT_VARIANT)) || !given.parray)
    _com_issue_error(DISP_E_TYPEMISMATCH);
  // Both bounds are inclusive and the lower one need not be 0: bounds 1 to 3 give three elements.
  // An array without elements has its upper bound one below the lower, so the loop does not run.
  LONG low = 0, high = -1;
  HRESULT status = SafeArrayGetLBound(given.parray, 1, &low);
  if (SUCCEEDED(status)) status = SafeArrayGetUBound(given.parray, 1, &high);
  if (FAILED(status)) _com_issue_error(status);
  for (LONG at = low; at <= high; ++at) {
    if (given.vt == (VT_ARRAY | VT_DISPATCH)) {
      IDispatch* object = nullptr;
      // SafeArrayGetElement adds a reference to the object it copies out, and the smart pointer in
      // the vector takes that reference over.
      status = SafeArrayGetElement(given.parray, &at, &object);
      if (FAILED(status)) _com_issue_error(status);
      objects.emplace_back(object);
    } else {
      // A fresh variant in each round owns the copied element and clears it at the end of the
      // round.
      _variant_t element;
      status = SafeArrayGetElement(given.parray, &at, &element);
      if (FAILED(status)) _com_issue_error(status);
      IDispatch* object = nullptr;
      // The type is tested before the union is read. IDispatch derives from IUnknown, so punkVal
      // serves both types.
      if ((element.vt == VT_DISPATCH || element.vt == VT_UNKNOWN) && element.punkVal)
        (void)element.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object));
      // An element without an object is added as an empty entry, so positions in the vector keep
      // matching those in the array. componentArrayToList relies on this.
      objects.emplace_back(object);
    }
  }
  return objects;
}

namespace {

using swcom::arrayObjects;

// The object as a component, or empty when it answers no component.
swPtrC<ISwComponent> asComponent(IUnknown* object) {
  ISwComponent* component = nullptr;
  // When the query fails the pointer stays null and the result is empty. On success the wrapper
  // takes over the new reference.
  if (object) (void)object->QueryInterface(ISwComponent::iid, reinterpret_cast<void**>(&component));
  return swPtrC<ISwComponent>(component);
}

_bstr_t fullName(ISwComponent* component) {
  BSTR name = nullptr;
  (void)swcom::call(component, &ISwComponent::GetName2, &name);
  return _bstr_t(name, false);
}

// The text after the last occurrence of the character, or before it (the whole text without it).
std::u16string afterLast(const _bstr_t& text, char16_t mark) {
  const std::u16string held = text.length() ? std::u16string(text.GetBSTR(), text.length()) : u"";
  // With "/" as the mark, "Sub-1/Bolt-2" gives "Bolt-2".
  const size_t at = held.rfind(mark);
  return at == std::u16string::npos ? held : held.substr(at + 1);
}

// COM guarantees one IUnknown pointer per object, whichever interface is asked, so two results of
// this function can be compared as addresses.
swPtrC<IUnknown> identity(IUnknown* object) {
  IUnknown* held = nullptr;
  if (object) (void)object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&held));
  return swPtrC<IUnknown>(held);
}

}  // namespace

int32_t setComponentConfiguration(ISwComponent* component, const _bstr_t& configuration) {
  LONG status = 0;
  if (swcom::sameComString(configuration, _bstr_t(u"SUP"))) {
    (void)swcom::call(component, &ISwComponent::SetSuppression, 0L, &status);
    return status;
  }
  VARIANT_BOOL suppressed = VARIANT_FALSE;
  (void)swcom::call(component, &ISwComponent::IsSuppressed, &suppressed);
  // Resolving has to come before the configuration is set. A component that is not suppressed
  // skips this call, and status then stays 0.
  if (suppressed != VARIANT_FALSE) (void)swcom::call(component, &ISwComponent::SetSuppression, 2L, &status);
  (void)swcom::call(component, &ISwComponent::SetReferencedConfiguration, configuration.GetBSTR());
  return status;
}

_bstr_t documentTitleWithoutExtension(ISwModelDoc* document) {
  BSTR title = nullptr;
  (void)swcom::call(document, &ISwModelDoc::GetTitle, &title);
  const _bstr_t held(title, false);
  const std::u16string text = held.length() ? std::u16string(held.GetBSTR(), held.length()) : u"";
  // Whatever follows the last dot is cut: "Plate.v2.SLDPRT" becomes "Plate.v2", and a title shown
  // as "Plate.v2" becomes "Plate".
  const size_t dot = text.rfind(u'.');
  return _bstr_t((dot == std::u16string::npos ? text : text.substr(0, dot)).c_str());
}

_bstr_t componentNameWithoutPath(ISwComponent* component) {
  return _bstr_t(afterLast(fullName(component), u'/').c_str());
}

void componentSelectionPath(_bstr_t& name, ISwModelDoc* topDocument, ISwComponent* component) {
  ISwComponent* up = nullptr;
  (void)swcom::call(component, &ISwComponent::GetParent, &up);
  const swPtrC<ISwComponent> parent(up);
  const _bstr_t own = componentNameWithoutPath(component);
  // A component without a parent ends the recursion. This is the one place where the top
  // document's title enters the name.
  if (!parent) {
    name = own + _bstr_t(u"@") + documentTitleWithoutExtension(topDocument);
    return;
  }
  ISwModelDoc* shown = nullptr;
  (void)swcom::call(parent, &ISwComponent::GetModelDoc, &shown);
  const swPtrC<ISwModelDoc> parentDocument(shown);
  const _bstr_t built = own + _bstr_t(u"@") + documentTitleWithoutExtension(parentDocument.get());
  // The recursion works outward to the top. For "Bolt-2" inside "Sub-1", with documents Top.SLDASM
  // and Sub.SLDASM, built is "Bolt-2@Sub", parentPath becomes "Sub-1@Top" and the result is
  // "Sub-1@Top/Bolt-2@Sub".
  _bstr_t parentPath;
  componentSelectionPath(parentPath, topDocument, parent.get());
  name = parentPath + _bstr_t(u"/") + built;
}

int32_t componentsHaveSameName(ISwComponent* first, ISwComponent* second) {
  if (!first || !second) return 0;
  const _bstr_t a = fullName(first);
  const _bstr_t b = fullName(second);
  // Two empty names do not count as equal, hence the length test.
  return a.length() != 0 && swcom::sameComString(a, b) ? 1 : 0;
}

int32_t nextFreeFeatureNumber(ISwModelDoc* document, const mzComStringC& prefix) {
  int32_t next = 0;
  ISwFeature* first = nullptr;
  (void)swcom::call(document, &ISwModelDoc::FirstFeature, &first);
  for (swPtrC<ISwFeature> feature(first); feature;) {
    BSTR held = nullptr;
    (void)swcom::call(feature, &ISwFeature::GetName, &held);
    const mzComStringC name(_bstr_t(held, false));
    if (name.startsWith(prefix, mzComStringC::caseSensitive)) {
      // One character after the prefix is skipped, whatever it is. With prefix "Hole", "Hole_7"
      // leaves "7" and raises next to 8, while "Hole" alone leaves nothing, counts as 0 and raises
      // next to 1.
      const std::string rest = name.mid(prefix.length() + 1).toUtf8();
      int32_t number = 0;
      // The limit is tested before each step, so number can reach at most 999999999 and fits
      // int32_t even after the + 1. Further digits are ignored.
      for (size_t k = 0; k < rest.size() && rest[k] >= '0' && rest[k] <= '9' && number < 100000000; ++k)
        number = number * 10 + (rest[k] - '0');
      if (number + 1 > next) next = number + 1;
    }
    // The successor is asked of the current feature before the assignment below releases it.
    ISwFeature* following = nullptr;
    (void)swcom::call(feature, &ISwFeature::GetNextFeature, &following);
    feature = swPtrC<ISwFeature>(following);
  }
  return next;
}

int32_t listContainsObject(pageMemC<swPtrC<IDispatch>, 8> list, IUnknown* object) {
  const swPtrC<IUnknown> wanted = identity(object);
  for (uint32_t k = 0; k < list.count(); ++k) {
    IDispatch* entry = list[k].get();
    if (!entry) continue;
    // Comparing the pointers first saves the identity queries. A null object matches nothing,
    // because empty entries are skipped and wanted is then empty.
    if (static_cast<IUnknown*>(entry) == object) return 1;
    if (wanted && identity(entry).get() == wanted.get()) return 1;
  }
  return 0;
}

void componentArrayToList(const VARIANT& array, int32_t count, pageMemC<swPtrC<ISwComponent>, 8>& list) {
  // The array is unpacked before the list is touched, so a value of the wrong type raises an error
  // and leaves the list as it was.
  const std::vector<swPtrC<IDispatch>> objects = arrayObjects(array);
  for (int32_t k = 0; k < count; ++k) {
    while (list.count() <= static_cast<uint32_t>(k))
      if (!list.add(swPtrC<ISwComponent>())) _com_issue_error(E_OUTOFMEMORY);
    // A count beyond the array's size raises an error only when that position is reached, so the
    // entries before it are already replaced. Entries from count on are not changed.
    if (static_cast<size_t>(k) >= objects.size()) _com_issue_error(E_INVALIDARG);
    list[static_cast<uint32_t>(k)] = asComponent(objects[static_cast<size_t>(k)].get());
  }
}

int32_t hasEclassClassId(const m3dDocumentC& document, const mzComStringC& classId) {
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  const m3dDocAttrC attributes = document.getDocAttr();
  const mzComStringC text =
      attributes.isValidObj() ? attributes.getClassificationInfo(state) : mzComStringC();
  if (text.isEmpty()) return 0;
  const metaObjectC tree = metaObjectC::createFromString(text, true, 0);
  if (!tree.isValidObj()) return 0;
  // Only the first tree of the text is the list.
  metaops::releaseChain(metaops::nextSibling(tree.getThis()));
  const mDocClassifyListC list(tree.getThis(), false);
  for (int32_t k = 0; k < list.countItems(); ++k) {
    const mDocClassifyInfoC classification = list.getItem(k);
    // The name may hold "eclass" at any position, but "ECLASS" does not match. Other
    // classifications are passed over and the search goes on.
    if (!classification.getName().contains(mzComStringC("eclass"), mzComStringC::caseSensitive)) continue;
    const mDocClassifyIdListC classes = classification.getClassIdList();
    for (int32_t c = 0; c < classes.countItems(); ++c) {
      metaObjectC::attrStateE found = metaObjectC::attrNotFound;
      // A beginning is enough, so a shorter id covers a whole group: "27-14" matches a class
      // "27-14-11".
      if (classes.getItem(c).getClassId(found).startsWith(classId, mzComStringC::caseSensitive)) return 1;
    }
  }
  return 0;
}

void setChildComponentsConfiguration(ISwModelDoc* document, const _bstr_t& configuration,
                                     int32_t catalogOnly) {
  LONG type = 0;
  (void)swcom::call(document, &ISwModelDoc::GetType, &type);
  if (type != 2) return;
  ISwConfiguration* active = nullptr;
  (void)swcom::call(document, &ISwModelDoc::GetActiveConfiguration, &active);
  const swPtrC<ISwConfiguration> held(active);
  ISwComponent* top = nullptr;
  (void)swcom::call(held, &ISwConfiguration::GetRootComponent, &top);
  const swPtrC<ISwComponent> root(top);
  LONG count = 0;
  (void)swcom::call(root, &ISwComponent::GetChildrenCount, &count);
  // Components are gathered first and changed afterwards, so a failure while reading the children
  // leaves the configurations untouched.
  pageMemC<swPtrC<ISwComponent>, 8> collected;
  // An assembly without children skips the array but is still rebuilt below.
  if (count != 0) {
    _variant_t children;
    (void)swcom::call(root, &ISwComponent::GetChildren, &children);
    for (const swPtrC<IDispatch>& child : arrayObjects(children)) {
      const swPtrC<ISwComponent> component = asComponent(child.get());
      if (!component) continue;
      ISwModelDoc* shown = nullptr;
      (void)swcom::call(component, &ISwComponent::GetModelDoc, &shown);
      const swPtrC<ISwModelDoc> childDocument(shown);
      BSTR ident = nullptr;
      (void)swcom::call(childDocument, &ISwModelDoc::GetCustomPropertyValue, _bstr_t(u"").GetBSTR(),
                        _bstr_t(u"QUIL_IDENT").GetBSTR(), &ident);
      const _bstr_t identText(ident, false);
      // With catalogOnly 0 the left side is true even for an empty property, so each child
      // component is added. The add runs only for wanted components, and its failure raises an
      // error.
      if ((identText.length() != 0 || catalogOnly == 0) && !collected.add(component))
        _com_issue_error(E_OUTOFMEMORY);
    }
  }
  // The returned status is dropped, so a suppression call that reports a problem through it does
  // not stop the remaining components.
  for (uint32_t k = 0; k < collected.count(); ++k)
    (void)setComponentConfiguration(collected[k].get(), configuration);
  // Both rebuilds write to this variable and it is not read, so a rebuild that answers false
  // passes silently. They come after the loop so that one pass covers the changed components.
  VARIANT_BOOL done = VARIANT_FALSE;
  (void)swcom::call(document, &ISwModelDoc::EditRebuild3, &done);
  (void)swcom::call(document, &ISwModelDoc::DocumentRebuild, -1L, &done);
}
