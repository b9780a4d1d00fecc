// Reading classification data, shared by the catalog fixture (PRJCLASS of a node) and the
// classification files (categories.prj).
#pragma once

#include <string>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "geomcore/PrjClass.h"

// Reads the class systems of a PRJCLASS element into the list; refuses (treeRefusalS) with
// where in front of the message.
void prjClassRead(IMetaTreeApi& api, metaTreePtrT element, PrjClassClassList& list, const std::string& where);
