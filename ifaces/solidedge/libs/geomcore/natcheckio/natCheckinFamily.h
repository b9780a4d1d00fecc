// Part and assembly families as one catalog document with a family table: the family's
// variables described once in VARIABLES, one VARSET line per member (IDNR first), DEFAULTNB
// "$IDNR."; an assembly family also one VARIANT per member with its own preview bitmap and STL
// copy. Tables, lines and variants are built detached and copied into the document at the end.
// A failing Solid Edge call raises _com_error unless said otherwise.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "natcheckio/natCheckinFiles.h"
#include "win32/oleauto.h"

// The part family's members without applying them: the family variables described by the base
// part's unit system, each member's values converted by its variable's unit, the base part's
// properties described once and valued in every line. Answers 0.
int32_t checkinPartFamily(const pShellDocBaseC& checkinDoc, IDispatch* members, IDispatch* basePart);

// The member an assembly window's caption shows ("<file>!<member>:<n>"): the text after the last
// "!" (all of it without one), of that the text before the first ":" (all of it without one).
mzComStringC shownMemberName(const mzComStringC& caption);

// Applies each member of the assembly family in turn for its line, variant, preview bitmap and STL
// copy (both named by the member name's file-name part in the resolved "%temp%", by checkin's
// unique-name rule), then applies the member shown before again and, when the document's flag 74
// was false, calls its method 34 (errors of these two ignored). 1 when the family was written; 0
// when a member's STL copy could not be saved: then no VARSETTABLE, VARIANTS or DEFAULTNB is
// written (descriptions and USEDFILES entries made so far stay), the shown member is restored all
// the same.
int32_t checkinAssemblyFamily(const pShellDocBaseC& checkinDoc, IDispatch* members, IDispatch* activeDocDsp,
                              natCheckinFilesC& checkin);
