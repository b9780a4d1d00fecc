// Document files of the CAD stand-ins: an object written in its class's document form
// (autoSchemaS) as a neutral-model text file with the CAD system's own extension, through the
// tree store, so that tests read a saved document back with compareTrees. A saved document opens
// to an equal object, which saves to the same bytes. The form is described in AUTOMATION.md.
#pragma once

#include <string>

#include "QuilMetaApi/IMetaTreeApi.h"

namespace cadauto {

class autoObjectC;

// A new element (the caller releases it) holding the object in its class's form; null with a
// message when the class has no document form or the tree store cannot be loaded.
metaTreePtrT documentTree(const autoObjectC& document, std::string& error);
// Writes that element to path, replacing the file whole or not at all; false with a message.
bool saveDocument(const autoObjectC& document, const std::string& path, std::string& error);

// Fills a new object of the class (its onCreate children in place) from an element of its form;
// false with a message naming the element at fault. What was read before the fault stays in the
// object, which the caller then drops.
bool readDocumentTree(autoObjectC& document, metaTreePtrT element, std::string& error);
// As readDocumentTree from a file that holds one such element; a file the store cannot read
// gives its message ("line L, column C: ...").
bool openDocument(autoObjectC& document, const std::string& path, std::string& error);

}  // namespace cadauto
