// SAFEARRAY on the C heap: a hidden header with the element type before the array descriptor.

#include <cstdlib>
#include <cstring>
#include <new>

#include "win32/elementSize.h"
#include "win32/oleauto.h"

namespace {

using win32::elementSize;

constexpr USHORT FADF_HAVEVARTYPE = 0x80;
// At most one of these four is set. It decides how releaseElements and copyElement treat an
// element; with none set, elements are plain bytes that own nothing.
constexpr USHORT FADF_BSTR = 0x100;
constexpr USHORT FADF_UNKNOWN = 0x200;
constexpr USHORT FADF_DISPATCH = 0x400;
constexpr USHORT FADF_VARIANT = 0x800;

// The alignment pads the header to 16 bytes, which keeps the descriptor right behind it aligned as
// well.
struct alignas(16) hiddenS {
  VARTYPE vt;
};

// Valid only for arrays that allocate made, since it steps back to the header placed there.
hiddenS* hiddenOf(SAFEARRAY* array) { return reinterpret_cast<hiddenS*>(array) - 1; }

USHORT featuresOf(VARTYPE type) {
  switch (type) {
    case VT_BSTR:
      return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
      return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
      return FADF_HAVEVARTYPE | FADF_VARIANT;
  }
  return FADF_HAVEVARTYPE;
}

bool elementCount(const SAFEARRAY* array, size_t& count) {
  count = 1;
  for (USHORT d = 0; d < array->cDims; ++d) {
    const size_t n = array->rgsabound[d].cElements;
    // Tests by division before multiplying; n is checked first because a dimension may be empty,
    // which makes the whole count 0.
    if (n && count > SIZE_MAX / n) return false;
    count *= n;
  }
  return true;
}

// Frees what count elements from first hold.
void releaseElements(SAFEARRAY* array, size_t first, size_t count) {
  // The slots keep their old bits, so the caller has to overwrite them or give them up before they
  // are read again.
  auto* data = static_cast<unsigned char*>(array->pvData);
  if (!data) return;
  for (size_t k = first; k < first + count; ++k) {
    void* element = data + k * array->cbElements;
    if (array->fFeatures & FADF_BSTR) {
      SysFreeString(*static_cast<BSTR*>(element));
    } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
      if (IUnknown* object = *static_cast<IUnknown**>(element)) object->Release();
    } else if (array->fFeatures & FADF_VARIANT) {
      VariantClear(static_cast<VARIANT*>(element));
    }
  }
}

// The element's address for an index vector (right-most dimension first); null outside the bounds.
void* elementAt(SAFEARRAY* array, const LONG* indices) {
  // With stored bounds of 3 elements from 1 and 4 from 0, the indices {2, 1} give 1 * 1 + 1 * 3,
  // so element 4.
  size_t offset = 0;
  size_t stride = 1;
  for (USHORT d = 0; d < array->cDims; ++d) {
    const SAFEARRAYBOUND& bound = array->rgsabound[d];
    // Computed in 64 bits, as a large index minus a negative lower bound would overflow a LONG.
    const int64_t at = int64_t{indices[d]} - bound.lLbound;
    if (at < 0 || at >= int64_t{bound.cElements}) return nullptr;
    offset += static_cast<size_t>(at) * stride;
    stride *= bound.cElements;
  }
  return static_cast<unsigned char*>(array->pvData) + offset * array->cbElements;
}

// Copies one element into an empty destination (a new BSTR, a variant copy, one more reference).
HRESULT copyElement(const SAFEARRAY* array, const void* from, void* to) {
  if (array->fFeatures & FADF_BSTR) {
    const BSTR text = *static_cast<const BSTR*>(from);
    // Copying by length keeps embedded NULs. A null BSTR stays null and is no failure.
    BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
    if (text && !copy) return E_OUTOFMEMORY;
    *static_cast<BSTR*>(to) = copy;
  } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
    IUnknown* object = *static_cast<IUnknown* const*>(from);
    if (object) object->AddRef();
    *static_cast<IUnknown**>(to) = object;
  } else if (array->fFeatures & FADF_VARIANT) {
    // VariantCopy clears its destination first, and this one may be uninitialised memory.
    VariantInit(static_cast<VARIANT*>(to));
    return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
  } else {
    std::memcpy(to, from, array->cbElements);
  }
  return S_OK;
}

SAFEARRAY* allocate(VARTYPE type, UINT dims) {
  const ULONG size = elementSize(type);
  if (!size || dims == 0 || dims > 64) return nullptr;
  // SAFEARRAY already contains one bound, so 3 dimensions add room for 2 more.
  const size_t bytes = sizeof(hiddenS) + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
  // Zeroed memory starts the array with no locks and a null pvData.
  void* block = std::calloc(1, bytes);
  if (!block) return nullptr;
  static_cast<hiddenS*>(block)->vt = type;
  auto* array = reinterpret_cast<SAFEARRAY*>(static_cast<hiddenS*>(block) + 1);
  array->cDims = static_cast<USHORT>(dims);
  array->fFeatures = featuresOf(type);
  array->cbElements = size;
  return array;
}

// Frees header and descriptor in one block; pvData is the caller's to free first.
void freeBlock(SAFEARRAY* array) { std::free(hiddenOf(array)); }

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND* bounds) {
  if (!bounds) return nullptr;
  SAFEARRAY* array = allocate(type, dims);
  if (!array) return nullptr;
  // The caller lists the left-most dimension first; the descriptor keeps the right-most first.
  for (UINT d = 0; d < dims; ++d) array->rgsabound[d] = bounds[dims - 1 - d];
  size_t count = 0;
  // Both the number of elements and their size in bytes must fit size_t.
  if (!elementCount(array, count) || (count && count > SIZE_MAX / array->cbElements)) {
    freeBlock(array);
    return nullptr;
  }
  // At least one element is allocated, so an empty array has a non-null pvData too. The zeroes are
  // valid empty elements: null BSTRs and pointers, VT_EMPTY variants.
  array->pvData = std::calloc(count ? count : 1, array->cbElements);
  if (!array->pvData) {
    freeBlock(array);
    return nullptr;
  }
  return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements) {
  SAFEARRAYBOUND bound{elements, lowerBound};
  return SafeArrayCreate(type, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  // Checked before anything is released, so a locked array stays whole.
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  size_t count = 0;
  elementCount(array, count);
  // The order matters: elements live in the data, and pvData lives in the block freed last.
  releaseElements(array, 0, count);
  std::free(array->pvData);
  freeBlock(array);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type) {
  if (!array || !type) return E_INVALIDARG;
  *type = hiddenOf(array)->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  // Dimensions count from 1 at the left-most, which is stored last: of 3, dimension 1 is
  // rgsabound[2].
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  *bound = array->rgsabound[array->cDims - dim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  // 5 elements from 1 end at 5; an empty dimension from 0 ends at -1, one below its lower bound.
  const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dim];
  *bound = static_cast<LONG>(int64_t{b.lLbound} + b.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (!array || !indices || !value) return E_INVALIDARG;
  const void* element = elementAt(array, indices);
  if (!element) return DISP_E_BADINDEX;
  // The caller owns the copy and must free it. What value held before is overwritten without being
  // released.
  return copyElement(array, element, value);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (!array || !indices) return E_INVALIDARG;
  void* element = elementAt(array, indices);
  if (!element) return DISP_E_BADINDEX;
  // Null is a legal BSTR or interface element; for other types there would be nothing to copy
  // from.
  if (!value && !(array->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH))) return E_INVALIDARG;
  // A BSTR or interface element takes the value itself (value points at the text or object).
  alignas(VARIANT) unsigned char fresh[sizeof(VARIANT)];
  const void* source = value;
  // copyElement expects the address of a slot holding the pointer, and here value is that pointer
  // itself, so its own address is passed.
  if (array->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH)) source = &value;
  // The copy is made before the old element is released, so a failure leaves the array unchanged
  // and storing an element's own object or text back into it works.
  const HRESULT copied = copyElement(array, source, fresh);
  if (FAILED(copied)) return copied;
  const size_t index = static_cast<size_t>(
      (static_cast<unsigned char*>(element) - static_cast<unsigned char*>(array->pvData)) /
      array->cbElements);
  releaseElements(array, index, 1);
  // The bytes move ownership from fresh to the element, so fresh is not released.
  std::memcpy(element, fresh, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // Locks nest: SafeArrayDestroy and SafeArrayRedim refuse until each one has been undone.
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  // The lock keeps the pointer valid, as the data can be neither resized nor freed meanwhile. Each
  // successful call needs a SafeArrayUnaccessData.
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  // The left-most dimension varies slowest in memory, so changing its size only adds or cuts
  // elements at the end and the rest keep their places.
  SAFEARRAYBOUND& leftMost = array->rgsabound[array->cDims - 1];
  size_t count = 0;
  elementCount(array, count);
  size_t innerCount = 1;
  for (USHORT d = 0; d + 1 < array->cDims; ++d) innerCount *= array->rgsabound[d].cElements;
  if (bound->cElements && innerCount > SIZE_MAX / bound->cElements / array->cbElements) return E_OUTOFMEMORY;
  const size_t newCount = innerCount * bound->cElements;
  // Going from 3 by 4 to 3 by 2, with 4 and 2 the left-most sizes, count is 12 and newCount 6, so
  // elements 6 to 11 are released.
  if (newCount < count) releaseElements(array, newCount, count - newCount);
  void* data = std::realloc(array->pvData, (newCount ? newCount : 1) * array->cbElements);
  if (!data) return E_OUTOFMEMORY;
  // realloc leaves the added part undefined, and releaseElements would take stray bytes there for
  // pointers.
  if (newCount > count)
    std::memset(static_cast<unsigned char*>(data) + count * array->cbElements, 0,
                (newCount - count) * array->cbElements);
  array->pvData = data;
  leftMost = *bound;
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
  if (!array || !copy) return E_INVALIDARG;
  *copy = nullptr;
  // The same element type gives the copy the same features and element size. It starts unlocked,
  // whatever the source's lock count.
  SAFEARRAY* made = allocate(hiddenOf(array)->vt, array->cDims);
  if (!made) return E_OUTOFMEMORY;
  for (USHORT d = 0; d < array->cDims; ++d) made->rgsabound[d] = array->rgsabound[d];
  size_t count = 0;
  elementCount(array, count);
  made->pvData = std::calloc(count ? count : 1, array->cbElements);
  if (!made->pvData) {
    freeBlock(made);
    return E_OUTOFMEMORY;
  }
  for (size_t k = 0; k < count; ++k) {
    const HRESULT copied =
        copyElement(array, static_cast<unsigned char*>(array->pvData) + k * array->cbElements,
                    static_cast<unsigned char*>(made->pvData) + k * array->cbElements);
    if (FAILED(copied)) {
      // Elements not reached yet are still zero, so the partial copy can be destroyed like a
      // complete one.
      SafeArrayDestroy(made);
      return copied;
    }
  }
  *copy = made;
  return S_OK;
}
