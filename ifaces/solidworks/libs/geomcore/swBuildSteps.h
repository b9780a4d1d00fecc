// The steps the SolidWorks part and assembly builders share: creation-option texts, the host's
// document events on one shared event value, the already-open look-up, the unit codes, the two
// display switches, the view, zoom and rebuild calls, and the save with its events.
#pragma once

#include <cstdint>
#include <utility>

#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidworks/buildsw3d.h"
#include "swInterfaces.h"

namespace swbuild {

// The save results: not saved by the builder, saved, failed.
enum : int32_t { notSaved = 0, saved = 1, saveFailed = -1 };

// The creation option's text; empty when missing.
mzComStringC settingText(const mDocumentCreationOptionsC& options, const char* name);

// The document's event of that setting with the event value the builder's events share; false
// stops the build with swlink::errorC of the text.
void raiseDocumentEvent(const char* setting, const char* stopText, metaTreePtrT document,
                        const mzIDispatchC& system, mzComVariantC& eventValue);
// The same with the event value itself as the event's "sysobj" (the call-back sees the value the
// previous event or the save left in it).
void raiseDocumentEvent(const char* setting, const char* stopText, metaTreePtrT document,
                        mzComVariantC& eventValue);

// How the save steps raise their events: with an empty "sysobj" (the part builder), or with the
// event value as "sysobj" (the assembly builder).
enum class eventSysobjE { none, eventValue };

// The full path of an open document whose file name is name; empty when none is open.
mzComStringC openDocumentPath(ISwApplication* application, const mzComStringC& name);

// The path added to the produced paths (std::bad_alloc when it cannot be).
void addProducedPath(creation3dS& context, const mzComStringC& path);

// The already-open road: the open document's path produced and remembered as one that was open
// before the builder touched it (so that no builder closes it).
void produceOpenDocument(creation3dS& context, const mzComStringC& path);

// Whether the document of path was found open by a builder's already-open road.
bool wasOpenBefore(const creation3dS& context, const mzComStringC& path);

// The 2007 builds' already-open road: the application asked for the open document of the file
// name (an object that is no model document counts as none); when there is one, "file has already
// been loaded" is logged, the document of its full path closed and that path produced: true. No
// document, or any failure on the way (discarded), answers false and the build goes on.
bool closeOpenDocumentByName(creation3dS& context, const mzComStringC& name);

// The already-open road of the build: the 2012 build's walk of the open documents (the document
// found is produced and left open, produceOpenDocument), or the 2007 build's look-up by name
// (closeOpenDocumentByName); true when it produced the path.
bool foundOpenDocument(creation3dS& context, const mzComStringC& fileName);

// The document the 2007 builds take over when the target is open under its full path while no
// file is there: that open document (the closing steps then save it); E_POINTER when none is.
swcom::swPtrC<ISwModelDoc> documentOpenAt(ISwApplication* application, const mzComStringC& target);

// Unit and fraction code from the preferences' "DESIGNUNITBASE": inch (3, 2) within 0.0001 of
// 25.4 mm, else millimetre (0, 1), also when it is missing.
std::pair<LONG, LONG> unitCodes(const mDocumentPrefsC& prefs);

// The two display switches: the view's flag and the feature-creation object's.
void switchDisplay(ISwModelDoc* document, bool on);

// The isometric view, zoom to fit, and the two rebuilds; each failure logged and passed over.
void showAndRebuild(ISwModelDoc* document);

// "DocBeforeSafe" (after the line onSaveLine is logged when it is not empty, between the two
// events) and "DocOnSave"; then SaveAs4 to target unless the "DocOnSave" answer took the save
// over (takenOver set; the answer is a number other than 0, not a truth value). Answers the save
// result (notSaved when taken over).
int32_t saveUnlessTakenOver(ISwModelDoc* document, metaTreePtrT node, mzComVariantC& eventValue,
                            const mzComStringC& target, const mzComStringC& onSaveLine, bool& takenOver,
                            eventSysobjE sysobj = eventSysobjE::none);

// "DocAfterSave"; then a failed save that left no file at target raises swlink::errorC of the
// failure text.
void raiseAfterSave(metaTreePtrT node, mzComVariantC& eventValue, int32_t saveResult,
                    const mzComStringC& target, const char* failure,
                    eventSysobjE sysobj = eventSysobjE::none);

}  // namespace swbuild
