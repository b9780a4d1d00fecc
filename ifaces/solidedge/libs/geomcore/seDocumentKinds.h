// Document kinds of the Solid Edge link: the kinds a document's "Type" reports, the part document
// that is a feature library, and the type names of assemblies.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "solidedge/seLink.h"

namespace selink {

// Document kinds as a document's "Type" reports them.
bool isPartDocType(int32_t kind);
bool isAssemblyDocType(int32_t kind);
// The "Type" of the document read by name (an empty reference reads 0) is a part kind; the
// reference is released on return.
bool isPartDocument(dispPtrT document);
// A part document that is a feature library; false for other documents and when reading fails.
bool isFeatureLibrary(dispPtrT document);
// "Assembly" or "DMAssembly", exactly.
bool isAssemblyTypeName(const mzComStringC& typeName);

}  // namespace selink
