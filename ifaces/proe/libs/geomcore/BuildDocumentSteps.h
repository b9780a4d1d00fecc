// The steps the part and the assembly builder take alike on their document: its creation options
// read as stored (nothing created), the host's document events, the event context's number and
// the identity and attributes written to the new model.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "proe/ProE3dBuilder.h"

namespace proebuild {

// The text of the document's creation-option setting of that name; empty when missing.
mzComStringC optionText(metaTreePtrT document, const char* key);
// The settings of the document's creation options; a view without node when there are none.
mDocumentCreationOptionSettingsC optionSettings(metaTreePtrT document);
// The host's event named by the document's creation option of that name; a false answer stops
// the build with "<builder>: Stop in <event>".
void raiseEvent(const char* builder, const char* event, metaTreePtrT document, const mzIDispatchC& sysobj,
                mzComVariantC& context);
// The event context as an integer: 0 when it holds no number. A call-back's truth value (true lets
// the build go on) is no number: read as one, every call-back answering true would claim that the
// host provided or saved the document.
int32_t contextValue(const mzComVariantC& context);
// The document's MIDENT in the model's external data ("QUIL", "GENERAL"; logged under
// midentCallText), the attribute list of the creation options' "HiddenAttributes" there too and
// that of the attribute map's first entry as model parameters; results are only logged, at the
// caller's place.
void writeAttributes(ProMdl model, metaTreePtrT document, const char* midentCallText,
                     mzSourceLocation where = mzSourceLocation::current());

}  // namespace proebuild
