// The length unit of a Solid Edge document and copies of it saved in other formats.
#pragma once

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "solidedge/seLink.h"

namespace selink {

// Millimetres (factor 25.4) as length unit 0, any other factor as 17; written only when it differs.
void setDocumentLengthUnit(IDispatch* document, double unitFactor);
// Saves a copy of the document in the format of the key (any case): "Parasolid_ascii_" .x_t,
// "Parasolid_bin_" .x_b, "jt_" .jt, beside file and named after it; a file already at the target is
// replaced. False for another key (nothing is touched) and when the copy fails.
bool saveAsWantedFormat(const mzComStringC& formatKey, IDispatch* document, const mzComPathC& file);

}  // namespace selink
