// The SolidWorks link's operations on assembly components and document names: a component's
// configuration or suppression, selection names of nested components, component names, feature
// numbers, object lists, a document's eCl@ss-style classification test, and the configuration of
// an assembly's first-level components.
#pragma once

#include <cstdint>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/pageMem.h"
#include "solidworks/swtools.h"

// "SUP" (exactly) suppresses the component (state 0) and nothing else; any other name resolves a
// suppressed component (state 2) first and then makes it reference the configuration of that name.
// The status of the last suppression call (0 when none was made).
int32_t setComponentConfiguration(ISwComponent* component, const _bstr_t& configuration);
// The document's title cut before its last "." (the whole title without one).
_bstr_t documentTitleWithoutExtension(ISwModelDoc* document);
// The component's full name after its last "/" (the whole name without one).
_bstr_t componentNameWithoutPath(ISwComponent* component);
// name: the component's selection name, its name without path, "@" and the title without
// extension of the document it lies in (the top document for a top-level component, else its
// parent's document), preceded for a nested component by its parent's selection name and "/".
void componentSelectionPath(_bstr_t& name, ISwModelDoc* topDocument, ISwComponent* component);
// 1 when both components are there and their full names are equal and not empty, else 0 (no
// error for a missing component).
int32_t componentsHaveSameName(ISwComponent* first, ISwComponent* second);
// The largest number + 1 of the features whose names begin with the prefix (case-sensitive): the
// leading decimal digits after the prefix and one separator character (0 without digits); 0 when
// no feature begins with the prefix.
int32_t nextFreeFeatureNumber(ISwModelDoc* document, const mzComStringC& prefix);
// 1 when an entry of the list is the object (the same pointer or the same COM identity), else 0.
int32_t listContainsObject(pageMemC<swcom::swPtrC<IDispatch>, 8> list, IUnknown* object);
// The first count entries of the list (grown to count when shorter) from the array of objects,
// from its lower bound on, each as a component; an element that is no component (or empty) leaves
// an empty entry. The entries' previous references are released.
void componentArrayToList(const VARIANT& array, int32_t count,
                          pageMemC<swcom::swPtrC<ISwComponent>, 8>& list);
// 1 when the document's classification has a classification whose name contains "eclass"
// (case-sensitive) with a class whose "CLASSID" begins with the class id, else 0.
int32_t hasEclassClassId(const m3dDocumentC& document, const mzComStringC& classId);

namespace swcom {

// The elements of an array of objects (of VT_DISPATCH or of VARIANTs, also one by reference),
// from its lower bound on; an element that holds no object is empty, an empty value gives none.
// Any other value raises DISP_E_TYPEMISMATCH, a failed bound or element query its status.
std::vector<swPtrC<IDispatch>> arrayObjects(const VARIANT& value);

}  // namespace swcom

// An assembly document's first-level components get the configuration (setComponentConfiguration);
// with catalogOnly set only those whose document has a non-empty document property "QUIL_IDENT".
// Then the document is rebuilt (EditRebuild3 and the second rebuild with -1). Nothing for a
// document that is no assembly, not even a rebuild.
void setChildComponentsConfiguration(ISwModelDoc* document, const _bstr_t& configuration,
                                     int32_t catalogOnly);
