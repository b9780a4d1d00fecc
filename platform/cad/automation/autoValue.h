// Values of automation calls as the CAD stand-ins write them into journals and document files,
// and read them back from document and control files: nodes of the tree store in the forms of
// the host journal (platform/cad/automation/AUTOMATION.md, "Values").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "win32/comutil.h"

namespace cadauto {

// A left-out optional argument as COM passes one: VT_ERROR holding DISP_E_PARAMNOTFOUND.
_variant_t missingValue();
bool isMissing(const VARIANT& value);

// The array as a value of arrays of the element type, which owns it from now on.
_variant_t arrayValue(SAFEARRAY* array, VARTYPE element);
// A new one-dimensional array (from 0) of the values, each converted to the type (VT_I4, VT_R8,
// VT_BOOL, VT_BSTR, VT_DISPATCH, or VT_VARIANT as they are).
_variant_t arrayOf(VARTYPE type, const std::vector<_variant_t>& values);

// The numbers of a one-dimensional array of doubles or of VARIANTs (each converted to a double),
// also one given by reference; none for anything else.
std::vector<double> doublesOf(const VARIANT& value);

// target (cleared first) holds a copy of what source holds, or of what it points to when it is
// a by-reference value (VT_BYREF with a scalar, a text, an object, an array or a VARIANT).
HRESULT copyDereferenced(VARIANT* target, const VARIANT& source);

// Writes value into the place a by-reference argument points to, converted to that place's type
// (VariantChangeType; a VT_BYREF | VT_VARIANT place takes a copy as it is), freeing what the place
// held. DISP_E_TYPEMISMATCH for a place that is no by-reference value, or a value of another
// array type than an array place's.
HRESULT storeThroughReference(const VARIANT& place, const VARIANT& value);

// The name under which an object value stands in a journal: the stand-in's name of one of its
// own objects, "" for any other. Called for non-null objects only.
using objectNameT = std::function<std::string(IUnknown* object)>;

// A new parentless node holding the value (the caller owns it); null when the store fails.
metaTreePtrT valueNode(IMetaTreeApi& store, const VARIANT& value, const objectNameT& objectName);

// The value a node of those forms holds; false with a message naming the node for a node that
// holds none, or an object (which a file cannot carry).
bool nodeValue(IMetaTreeApi& store, metaTreePtrT node, _variant_t& value, std::string& error);

// The store's text of a node alone, for messages.
std::string nodeText(IMetaTreeApi& store, metaTreePtrT node);

// The value as text (VariantChangeType to VT_BSTR, in UTF-8); empty for an empty value or one
// that has no text.
std::string valueText(const VARIANT& value);

// Releases the node and its following siblings.
void releaseChain(IMetaTreeApi& store, metaTreePtrT first);

// Reads a regular file (anything else is refused unopened) into the chain from first, which the
// caller releases; false with a message ("no regular file", the store's "line L, column C: ...",
// or empty when the file holds nothing).
bool readTreeFile(IMetaTreeApi& store, const std::string& path, metaTreePtrT& first, std::string& error);

// Steps of the core's readers of control and document files; fail sets the message
// "where: what" and answers false.
struct autoTreeReaderS {
  IMetaTreeApi& store;
  std::string& error;
  // The key text, or "" for a node that is no key node.
  std::string key(metaTreePtrT node) const;
  metaTreePtrT first(metaTreePtrT node) const;
  metaTreePtrT next(metaTreePtrT node) const;
  bool fail(const std::string& where, const std::string& what) const;
  // The one string the element holds; else fails with "KEY holds one text".
  bool text(metaTreePtrT node, const std::string& where, std::string& out) const;
};

// A path of a control or document file: an absolute one as it is, a relative one below folder
// (none: as it is).
std::string pathInFolder(const std::string& path, const std::string& folder);

}  // namespace cadauto
