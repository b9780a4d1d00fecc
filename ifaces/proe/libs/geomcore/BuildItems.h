// What the child-list builders share (the library's own header, not installed).
#pragma once

#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

// Hands firstChild and each of its following siblings, in order, to the reader's exeNode with data
// and forceClass 0; nothing for a null node. An exception of a child's handler ends the walk.
void executeChildNodes(metaReaderC& reader, metaTreePtrT firstChild, void* data);
