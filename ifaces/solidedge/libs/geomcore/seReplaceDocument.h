// Replacing the occurrences selected in the active Solid Edge assembly by another document file.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "solidedge/seLink.h"

namespace selink {

// Replaces what the application's select set holds in the assembly document (another kind of
// document is left alone) by the file newFile. When the document of a selected occurrence occurs
// more than once in the assembly, a box owned by the application's main window asks whether every
// instance is to be replaced (Yes), only the selected ones (No) or nothing (Cancel). Only the
// selected: a selection item that gives no object replaces nothing at all. A replacement that
// raises is logged and the next one made. A null application, select set or document raises
// _com_error(E_POINTER).
void replaceDocument(const mzComStringC& newFile, IDispatch* document, IDispatch* application);

}  // namespace selink
