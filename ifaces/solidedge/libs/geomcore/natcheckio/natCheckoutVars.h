// The check-out's writing of a catalog document's values into a new Solid Edge document: the
// current variable set into its dimensions and variables, the creation options' attribute map into
// its property sets; each answers whether nothing had to change, so that an unchanged document is
// not saved. A failing Solid Edge call raises _com_error.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "win32/oleauto.h"

// A value in the unit of the text to metres or radians: "mm", "inch", "deg"; any other unit
// leaves it as it is.
double convertToSi(double value, const mzComStringC& unit);

// The catalog's display value of an entry as Solid Edge takes it: an angle (dimension unit kinds 3
// and 7) from degrees, a length from inches or millimetres.
double lengthToSi(double value, bool isInch);

// The entry's VARVALUE as a number (a decimal comma read as a point); false, logged with the
// entry's name, when it is no number: the entry is then not written anywhere.
bool checkoutValue(const pShellVarValueC& entry, double& value);

// Every entry of varSet (in order) written into the first dimension or variable of its name
// (docVars' query, any case): converted by its unit kind and written only when the current value
// differs by more than 1e-8; a variable driven by a formula is left alone. True when nothing was
// written. An item that is neither a dimension nor a variable raises E_POINTER.
bool setDocumentVariables(const pShellVarValueSetBaseC& varSet, IDispatch* docVars, bool isInch);

// The check-out document's current variable set into the new document's variables and its
// attribute map into its property sets; true when nothing changed, else the property sets are
// saved (their method 5) and the answer is false.
bool setupPropsAndVars(const pShellDocBaseC& checkoutDoc, IDispatch* newDoc);
