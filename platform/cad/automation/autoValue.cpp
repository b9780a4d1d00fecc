#include "cad/automation/autoValue.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "win32/elementSize.h"

namespace cadauto {

namespace {

metaTreePtrT element(IMetaTreeApi& store, const char* key, metaTreePtrT content) {
  metaTreePtrT node = nullptr;
  if (store.newElementNode(key, &node) != 0) {
    if (content) (void)store.releaseNode(content);
    return nullptr;
  }
  if (content) (void)store.appendChild(content, node);
  return node;
}

metaTreePtrT integerNode(IMetaTreeApi& store, long long value) {
  metaTreePtrT node = nullptr;
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
    (void)store.newIntNode(static_cast<int32_t>(value), &node);
  else
    (void)store.newDoubleNode(static_cast<double>(value), &node);
  return node;
}

metaTreePtrT arrayNode(IMetaTreeApi& store, SAFEARRAY* array, const objectNameT& objectName) {
  metaTreePtrT node = element(store, "ARRAY", nullptr);
  if (!node || !array) return node;
  VARTYPE type = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(array, &type))) return node;
  // Every element in memory order: one-dimensional arrays are what the CAD systems exchange.
  size_t total = 1;
  for (USHORT d = 0; d < array->cDims; ++d) total *= array->rgsabound[d].cElements;
  const auto* bytes = static_cast<const unsigned char*>(array->pvData);
  for (size_t k = 0; k < total; ++k) {
    const void* at = bytes + k * array->cbElements;
    VARIANT item;
    VariantInit(&item);
    if (type == VT_VARIANT) {
      item = *static_cast<const VARIANT*>(at);
    } else {
      item.vt = type;
      std::memcpy(&item.llVal, at, array->cbElements);
    }
    // item borrows the element, so it is not cleared.
    if (metaTreePtrT child = valueNode(store, item, objectName)) (void)store.appendChild(child, node);
  }
  return node;
}

// The element type of an array read from nodes: integers, doubles (numbers with one double
// among them), texts, booleans or, when they are mixed or arrays, variants.
VARTYPE arrayType(const std::vector<_variant_t>& items) {
  if (items.empty()) return VT_VARIANT;
  bool numbers = true, doubles = false, texts = true, booleans = true;
  for (const _variant_t& item : items) {
    const bool integer = item.vt == VT_I4, real = item.vt == VT_R8;
    numbers = numbers && (integer || real);
    doubles = doubles || real;
    texts = texts && item.vt == VT_BSTR;
    booleans = booleans && item.vt == VT_BOOL;
  }
  if (numbers) return doubles ? VT_R8 : VT_I4;
  if (texts) return VT_BSTR;
  if (booleans) return VT_BOOL;
  return VT_VARIANT;
}

bool keyIs(IMetaTreeApi& store, metaTreePtrT node, const char* key) {
  std::string text;
  return store.getKeyText(node, &text) == 0 && text == key;
}

metaTreePtrT firstChild(IMetaTreeApi& store, metaTreePtrT node) {
  metaTreePtrT child = nullptr;
  (void)store.getFirstChild(node, &child);
  return child;
}

metaTreePtrT nextSibling(IMetaTreeApi& store, metaTreePtrT node) {
  metaTreePtrT next = nullptr;
  (void)store.getNextSibling(node, &next);
  return next;
}

}  // namespace

_variant_t arrayValue(SAFEARRAY* array, VARTYPE element) {
  VARIANT held;
  VariantInit(&held);
  held.vt = static_cast<VARTYPE>(VT_ARRAY | element);
  held.parray = array;
  _variant_t out;
  out.Attach(held);
  return out;
}

_variant_t arrayOf(VARTYPE type, const std::vector<_variant_t>& values) {
  SAFEARRAY* array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(values.size()));
  for (LONG k = 0; k < static_cast<LONG>(values.size()); ++k) {
    _variant_t value = values[static_cast<size_t>(k)];
    if (type != VT_VARIANT) value.ChangeType(type);
    void* slot = &value.llVal;
    if (type == VT_VARIANT) slot = &value;
    if (type == VT_BSTR) slot = value.bstrVal;
    if (type == VT_DISPATCH) slot = value.pdispVal;
    (void)SafeArrayPutElement(array, &k, slot);
  }
  return arrayValue(array, type);
}

_variant_t missingValue() {
  _variant_t value;
  value.vt = VT_ERROR;
  value.scode = DISP_E_PARAMNOTFOUND;
  return value;
}

bool isMissing(const VARIANT& value) { return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND; }

std::vector<double> doublesOf(const VARIANT& given) {
  _variant_t value;
  if (FAILED(copyDereferenced(&value, given)) || !(value.vt & VT_ARRAY) || !value.parray) return {};
  SAFEARRAY* array = value.parray;
  LONG low = 0, high = -1;
  (void)SafeArrayGetLBound(array, 1, &low);
  (void)SafeArrayGetUBound(array, 1, &high);
  std::vector<double> out;
  for (LONG k = low; k <= high; ++k) {
    _variant_t element;
    if ((value.vt & VT_TYPEMASK) == VT_VARIANT) {
      if (FAILED(SafeArrayGetElement(array, &k, &element))) return {};
    } else {
      element.vt = value.vt & VT_TYPEMASK;
      if (element.vt != VT_R8 || FAILED(SafeArrayGetElement(array, &k, &element.dblVal))) return {};
    }
    if (FAILED(VariantChangeType(&element, &element, 0, VT_R8))) return {};
    out.push_back(element.dblVal);
  }
  return out;
}

HRESULT copyDereferenced(VARIANT* target, const VARIANT& source) {
  if (!target) return E_INVALIDARG;
  if (!(source.vt & VT_BYREF)) return VariantCopy(target, &source);
  if (!source.byref) return E_INVALIDARG;
  const VARTYPE base = static_cast<VARTYPE>(source.vt & ~VT_BYREF);
  VARIANT value;
  VariantInit(&value);
  if (base == VT_VARIANT) return copyDereferenced(target, *static_cast<const VARIANT*>(source.byref));
  value.vt = base;
  if (base & VT_ARRAY) {
    value.parray = *static_cast<SAFEARRAY* const*>(source.byref);
  } else if (base == VT_BSTR) {
    value.bstrVal = *static_cast<const BSTR*>(source.byref);
  } else if (base == VT_DISPATCH || base == VT_UNKNOWN) {
    value.punkVal = *static_cast<IUnknown* const*>(source.byref);
  } else if (const size_t size = win32::elementSize(base)) {
    std::memcpy(&value.llVal, source.byref, size);
  } else {
    return DISP_E_BADVARTYPE;
  }
  // value borrows what the place holds; the copy owns its own.
  return VariantCopy(target, &value);
}

HRESULT storeThroughReference(const VARIANT& place, const VARIANT& value) {
  if (!(place.vt & VT_BYREF) || !place.byref) return DISP_E_TYPEMISMATCH;
  const VARTYPE base = static_cast<VARTYPE>(place.vt & ~VT_BYREF);
  if (base == VT_VARIANT) return VariantCopy(static_cast<VARIANT*>(place.byref), &value);
  VARIANT converted;
  VariantInit(&converted);
  const HRESULT changed = VariantChangeType(&converted, &value, 0, base);
  if (FAILED(changed)) return changed;
  if (base & VT_ARRAY) {
    auto* slot = static_cast<SAFEARRAY**>(place.byref);
    if (*slot) (void)SafeArrayDestroy(*slot);
    *slot = converted.parray;
  } else if (base == VT_BSTR) {
    auto* slot = static_cast<BSTR*>(place.byref);
    SysFreeString(*slot);
    *slot = converted.bstrVal;
  } else if (base == VT_DISPATCH || base == VT_UNKNOWN) {
    auto* slot = static_cast<IUnknown**>(place.byref);
    if (*slot) (*slot)->Release();
    *slot = converted.punkVal;
  } else if (const size_t size = win32::elementSize(base)) {
    std::memcpy(place.byref, &converted.llVal, size);
  } else {
    VariantClear(&converted);
    return DISP_E_BADVARTYPE;
  }
  // The place owns what converted held.
  return S_OK;
}

metaTreePtrT valueNode(IMetaTreeApi& store, const VARIANT& value, const objectNameT& objectName) {
  if (value.vt & VT_BYREF) {
    VARIANT target;
    VariantInit(&target);
    if (FAILED(copyDereferenced(&target, value)))
      return element(store, "VARTYPE", integerNode(store, value.vt));
    metaTreePtrT node = valueNode(store, target, objectName);
    VariantClear(&target);
    return node;
  }
  if (value.vt & VT_ARRAY) return arrayNode(store, value.parray, objectName);
  metaTreePtrT node = nullptr;
  switch (value.vt) {
    case VT_EMPTY:
      (void)store.newEmptyNode(&node);
      return node;
    case VT_NULL:
      (void)store.newKeyNode("NULL", &node);
      return node;
    case VT_I1:
      return integerNode(store, value.cVal);
    case VT_UI1:
      return integerNode(store, value.bVal);
    case VT_I2:
      return integerNode(store, value.iVal);
    case VT_UI2:
      return integerNode(store, value.uiVal);
    case VT_I4:
    case VT_INT:
      return integerNode(store, value.lVal);
    case VT_UI4:
    case VT_UINT:
      return integerNode(store, value.ulVal);
    case VT_I8:
      return integerNode(store, value.llVal);
    case VT_UI8:
      if (value.ullVal <= static_cast<ULONGLONG>(std::numeric_limits<int32_t>::max()))
        return integerNode(store, static_cast<long long>(value.ullVal));
      (void)store.newDoubleNode(static_cast<double>(value.ullVal), &node);
      return node;
    case VT_R4:
      (void)store.newDoubleNode(value.fltVal, &node);
      return node;
    case VT_R8:
    case VT_DATE:
      (void)store.newDoubleNode(value.dblVal, &node);
      return node;
    case VT_BSTR:
      (void)store.newStringNode(_bstr_t(value.bstrVal, true).toUtf8(), &node);
      return node;
    case VT_BOOL:
      return element(store, "BOOL", integerNode(store, value.boolVal ? 1 : 0));
    case VT_ERROR:
      if (isMissing(value)) {
        (void)store.newKeyNode("MISSING", &node);
        return node;
      }
      return element(store, "ERROR", integerNode(store, value.scode));
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (!value.punkVal) {
        (void)store.newKeyNode("NOTHING", &node);
        return node;
      }
      (void)store.newStringNode(objectName ? objectName(value.punkVal) : std::string(), &node);
      return element(store, "OBJECT", node);
    default:
      return element(store, "VARTYPE", integerNode(store, value.vt));
  }
}

std::string valueText(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return {};
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
  const std::string out = _bstr_t(text.bstrVal, true).toUtf8();
  VariantClear(&text);
  return out;
}

bool readTreeFile(IMetaTreeApi& store, const std::string& path, metaTreePtrT& first, std::string& error) {
  first = nullptr;
  std::error_code failed;
  if (!std::filesystem::is_regular_file(path, failed)) {
    error = "no regular file";
    return false;
  }
  if (store.readFile(path.c_str(), &first) != 0 || !first) {
    (void)store.getReadError(&error);
    return false;
  }
  return true;
}

void releaseChain(IMetaTreeApi& store, metaTreePtrT first) {
  while (first) {
    metaTreePtrT next = nullptr;
    (void)store.getNextSibling(first, &next);
    (void)store.releaseNode(first);
    first = next;
  }
}

std::string autoTreeReaderS::key(metaTreePtrT node) const {
  std::string text;
  int32_t yes = 0;
  if (store.isKey(node, &yes) == 0 && yes) (void)store.getKeyText(node, &text);
  return text;
}

metaTreePtrT autoTreeReaderS::first(metaTreePtrT node) const {
  metaTreePtrT child = nullptr;
  (void)store.getFirstChild(node, &child);
  return child;
}

metaTreePtrT autoTreeReaderS::next(metaTreePtrT node) const {
  metaTreePtrT sibling = nullptr;
  (void)store.getNextSibling(node, &sibling);
  return sibling;
}

bool autoTreeReaderS::fail(const std::string& where, const std::string& what) const {
  error = where + ": " + what;
  return false;
}

bool autoTreeReaderS::text(metaTreePtrT node, const std::string& where, std::string& out) const {
  const metaTreePtrT content = first(node);
  int32_t yes = 0;
  if (!content || next(content) || store.isString(content, &yes) != 0 || !yes)
    return fail(where, key(node) + " holds one text");
  (void)store.getStringText(content, &out);
  return true;
}

std::string pathInFolder(const std::string& path, const std::string& folder) {
  const std::filesystem::path given(path);
  return given.is_absolute() || folder.empty()
             ? path
             : (std::filesystem::path(folder) / given).lexically_normal().string();
}

std::string nodeText(IMetaTreeApi& store, metaTreePtrT node) {
  std::string text;
  (void)store.appendNodeText(node, &text);
  return text;
}

bool nodeValue(IMetaTreeApi& store, metaTreePtrT node, _variant_t& value, std::string& error) {
  value.Clear();
  int32_t nodeClass = -1;
  if (!node || store.getNodeClass(node, &nodeClass) != 0) {
    error = "a value is missing";
    return false;
  }
  switch (nodeClass) {
    case metaNodeEmpty:
      return true;
    case metaNodeInteger:
    case metaNodeDouble: {
      double number = 0;
      (void)store.getNumber(node, &number);
      value = nodeClass == metaNodeInteger ? _variant_t(static_cast<long>(number)) : _variant_t(number);
      return true;
    }
    case metaNodeString: {
      std::string text;
      (void)store.getStringText(node, &text);
      value = _variant_t(text.c_str());
      return true;
    }
    case metaNodeKey:
      break;
    default:
      error = nodeText(store, node) + " is no value";
      return false;
  }
  const metaTreePtrT content = firstChild(store, node);
  if (keyIs(store, node, "NULL") && !content) {
    value.vt = VT_NULL;
    return true;
  }
  if (keyIs(store, node, "NOTHING") && !content) {
    value = _variant_t(static_cast<IDispatch*>(nullptr));
    return true;
  }
  if (keyIs(store, node, "MISSING") && !content) {
    value = missingValue();
    return true;
  }
  if (keyIs(store, node, "BOOL")) {
    double flag = 0;
    int32_t yes = 0;
    if (!content || nextSibling(store, content) || store.isNumber(content, &yes) != 0 || !yes ||
        store.getNumber(content, &flag) != 0 || (flag != 0 && flag != 1)) {
      error = "BOOL holds 0 or 1";
      return false;
    }
    value = _variant_t(flag != 0);
    return true;
  }
  if (keyIs(store, node, "ARRAY")) {
    std::vector<_variant_t> items;
    for (metaTreePtrT item = content; item; item = nextSibling(store, item)) {
      items.emplace_back();
      if (!nodeValue(store, item, items.back(), error)) return false;
    }
    const VARTYPE type = arrayType(items);
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(items.size()));
    if (!array) {
      error = "no memory for an ARRAY";
      return false;
    }
    for (LONG k = 0; k < static_cast<LONG>(items.size()); ++k) {
      _variant_t item = items[k];
      if (type != VT_VARIANT) item.ChangeType(type);
      void* slot = type == VT_VARIANT ? static_cast<void*>(&item) : static_cast<void*>(&item.llVal);
      if (type == VT_BSTR) slot = item.bstrVal;
      (void)SafeArrayPutElement(array, &k, slot);
    }
    value.vt = static_cast<VARTYPE>(VT_ARRAY | type);
    value.parray = array;
    return true;
  }
  error = nodeText(store, node) + " is no value";
  return false;
}

}  // namespace cadauto
