// The records the SolidWorks link's tools keep in paged lists (pageMemC, pages of 8 records whose
// addresses never move), lists of interface references turned into arrays of objects, and the
// attribute list a creation-option attribute map holds for a key.
#pragma once

#include <array>
#include <cstdint>

#include "QuilCadWin/lateBoundCalls.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/pageMem.h"
#include "win32/comutil.h"

// A negative part: its name, its placement (16 doubles, all zero in a new entry: not the
// identity) and a view on its neutral document (none in a new entry).
struct negativePartEntry {
  mzComStringC name;
  std::array<double, 16> placement{};
  m3dDocumentC document;
};

// A hit of a selection ray: the entity, its component (empty in a part) and the pick point.
struct raySelectionRecord {
  QuilCadWin::dispPtrT entity;
  QuilCadWin::dispPtrT component;
  std::array<double, 3> point{};
};

// A selection, in the order its users lay it out: two references, a matrix, a point, a
// reference, an integer (set by the record's user), a second matrix, a reference, a double (set
// by the user) and a list of references. A new record holds empty references, zero matrices, the
// point (0, 0, 0) and an empty list.
struct selectionRecord {
  QuilCadWin::dispPtrT first;
  QuilCadWin::dispPtrT second;
  std::array<double, 16> matrix{};
  std::array<double, 3> point{};
  QuilCadWin::dispPtrT third;
  int32_t number = 0;
  std::array<double, 16> secondMatrix{};
  QuilCadWin::dispPtrT fourth;
  double value = 0;
  pageMemC<QuilCadWin::dispPtrT, 8> references;
};

namespace swcom {

// A new default record at the end of the list (a page more when the last is full); raises
// E_OUTOFMEMORY when memory runs out. The records before keep their addresses.
template <class T>
T& appendRecord(pageMemC<T, 8>& list) {
  if (!list.add(T())) _com_issue_error(E_OUTOFMEMORY);
  return list[list.count() - 1];
}

// array: the array of objects (VT_ARRAY | VT_DISPATCH) of the first count references of the list,
// each with a reference of its own; what array held before is cleared first. Count 0 (or below)
// gives an empty array; a count past the list's raises E_INVALIDARG.
void listToDispatchArray(const pageMemC<QuilCadWin::dispPtrT, 8>& list, int32_t count, _variant_t& array);
void listToDispatchArray(const pageMemC<IDispatch*, 8>& list, int32_t count, _variant_t& array);

// The attribute list of the map's first pair that holds the key and an attribute list; a view
// without node when there is none.
mExtAttrListC attributeListForKey(const mDocumentCreationOptionAttrMapC& map, const mzComStringC& key);

}  // namespace swcom
