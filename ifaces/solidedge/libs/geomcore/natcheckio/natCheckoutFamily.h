// The check-out of a member of a part or an assembly family: the member the check-out document
// names (NORMIDENT) found in the master's family, or added with the catalog's values of the family
// variables, and written as a document at the target path.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "win32/oleauto.h"

// The part family member named NORMIDENT (exactly), or a new one after the last member with the
// current variable set's values (names matched without regard to case, converted by the family
// variable's unit), is given the target path and written after the master was saved; pending
// window messages are dispatched after the path is set and after the member is written. A failing
// Solid Edge call raises _com_error.
void createFamilyMember(IDispatch* members, const pShellDocBaseC& checkoutDoc, const mzComStringC& resultFile,
                        IDispatch* baseDoc);

// The assembly family member named NORMIDENT (exactly), or a new one applied and given the current
// variable set's values (names matched exactly; angles from degrees, lengths by the master's unit
// system), is written to resultFile. 1 when the member was found or a value was handled and it was
// written, else 0. An error on one variable is caught and the loop goes on; the added member is
// then removed again and the member last seen applied (errors of that ignored).
int32_t createAsmFamilyMember(IDispatch* members, const pShellDocBaseC& checkoutDoc,
                              const mzComStringC& resultFile, IDispatch* baseDoc);
