// The parts of the check-out's document creation that the check-out entry shares and that tests
// reach on their own: the creation-option settings, the target path, the document kind and the
// check of the names the exchange file gives.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"

// The text of the named setting (read, not created); empty when it is missing.
mzComStringC natCheckoutSetting(const mDocumentCreationOptionsC& options, const char* name);
// The target folder: "poolPath" with the installation's variables resolved.
mzComPathC natCheckoutFolder(const mDocumentCreationOptionsC& options);
// The folder joined with "FileName", normalised (the file name alone for an empty folder).
mzComPathC natCheckoutTarget(const mzComPathC& folder, const mDocumentCreationOptionsC& options);
// The kind of a target file name by its extension, any case: "par" 1, "psm" 4, "asm" 3,
// "pwd" 6; 0 for any other.
int32_t natCheckoutKind(const mzComStringC& fileName);
// A name that stays in the folder it is joined to is the base library's isPlainFileName
// (m3dFeatForeign.h).
