// Steps of the part builder around the build itself: the host's document events, the check that
// turns feature patterns Solid Edge cannot build as patterns into their instances, the part
// document made from an embedded foreign-format file, and the save of the finished part.
#pragma once

#include <initializer_list>

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "solidedge/seAppRef.h"
#include "solidedge/seLink.h"

namespace selink {

// Where a part or assembly builder writes its document: the folder is the creation option
// "poolPath" with its installation variables resolved, the full name that folder joined with
// "FileName", normalised. A "FileName" with folder parts ("../x.par", "a/x.par", "..") is no
// plain file name (the base library's file-name rule) and ends with errorC "file name \"<name>\"
// leaves the folder \"<folder>\"", so that no document is written outside the folder. A missing
// "FileName" is marked: the build goes on, and its failure names the option.
struct seDocumentTargetS {
  mzComPathC folder;
  mzComStringC fullName;
  bool fileNameMissing = false;
};
seDocumentTargetS documentTarget(const mDocumentCreationOptionsC& options);

// Closes, unsaved, the document a failing build made (close the kind's close operation); nothing
// when document is empty, and a failing close is ignored, so that the build's own failure is
// the one reported.
void closeAfterFailure(IDispatch* document, void (*close)(IDispatch*));

// Called inside the catch block of a failing build: closes its document (closeAfterFailure) and
// throws the failure on; an errorC of a target without "FileName" ends in ": creation option
// \"FileName\" missing".
[[noreturn]] void rethrowBuildFailure(IDispatch* document, void (*close)(IDispatch*),
                                      const seDocumentTargetS& target);

// The builders' failure with a translated message (a German source text in the 8-bit main form,
// the module name as context), %1, %2 ... replaced by the values in order, width 0 and a blank
// as fill.
errorC translatedError(const char* text, std::initializer_list<mzComStringC> values);

// Writes the part document to partFullName between the host's save events "DocBeforeSave",
// "DocOnSave" and "DocAfterSave" (one context value of their own; the folder partPath is made
// after the first when missing; a "DocOnSave" that leaves the context value true has saved the
// document itself and the write is skipped). The document's first window is fitted first
// (failures ignored) and its status set from "documentState". Answers true; an event answering
// false ends with errorC "Part before save abort", "Part on save abort" or "Part after save
// abort", a write that completes with a status other than S_OK with errorC "error in SaveAs", a
// failing one with errorC "error on saveAs". creation3dS is not used by the save.
bool savePart(IDispatch* partDocument, const m3dPartC& part, const mzComStringC& partFullName,
              const mzComPathC& partPath, const mDocumentCreationOptionsC& opts, seGenContextC& creation3dS);

// What one kind of document's save logs and throws (savePart's texts are the part's).
struct seSaveTextsS {
  const char* nameLog;  // logged before the events, followed by the full name
  const char* nextLog;  // logged after it, or null
  const char* beforeSaveAbort;
  const char* onSaveAbort;
  const char* saveAsStatus;  // the write completed with a status other than S_OK
  const char* saveAsFailed;  // the write failed
  const char* afterSaveAbort;
};
// The steps of savePart for the document whose neutral node the events get as metaobj, with
// texts; the log lines name the source position where.
bool saveWithDocumentEvents(IDispatch* document, metaTreePtrT node, const mzComStringC& fullName,
                            const mzComPathC& folder, const mDocumentCreationOptionsC& opts,
                            const seSaveTextsS& texts, mzSourceLocation where);

// Walks the part's items in order and resolves (replaces by their instances) every feature
// pattern that Solid Edge cannot build as a pattern: one off its sketch plane, one the linear or
// the circular recogniser does not accept, a one-row grid, a grid whose directions are not
// perpendicular, and one of whose positions too few are recognised.
void checkPatterns(const m3dPartC& part);

// Makes the part document from the part's first foreign feature: its file is written into a
// private folder under the resolved "%temp%" (named by the last component of its "FILENAME"),
// opened with the template (templFromCFG; empty: "iso part.par" in the documents' template
// folder; a name that does not exist is looked up in that folder) and the document's length unit
// set from the part's DESIGNUNITBASE. The folder is removed again, also on failure. Failures are
// errorC with the translated messages (file not found, template not found, format not opened).
void openForeignFeature(IDispatch* documents, const m3dPartC& part, mzComPathC templFromCFG,
                        dispPtrT& newPartDocument);

}  // namespace selink
