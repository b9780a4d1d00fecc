// The 2D generation: the draft document made from a neutral 2D drawing, the driver that converts
// the drawing to metres and runs the reader over it, the reader and node handlers, which draw the
// drawing on the active sheet of Solid Edge's active draft document, and the names of view
// layouts, sheet sizes and of the draft file of a drawing.
//
// The classes live in their own namespace: the drawing exporters have handlers of the same names.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPath.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidedge/seAppRef.h"

namespace segen2d {

// The text of a sheet size code 0 to 4, of the ANSI sizes when ansi is set, else of the DIN sizes;
// "Unbekannt" for any other code. Translated in the link's module.
mzComStringC sheetFormatName(bool ansi, uint32_t code);
// The translated text of a view layout number, taken as unsigned: the layouts 0 to 11, the
// framed three-view layouts 13-17, 19-23, 25-29 and 31-35 with their sheet size appended, and
// "Viewnr " with the signed number for any other.
mzComStringC viewLayoutName(int32_t number);
// The drawing's "NAME", the text of its layout number "ANSICHTNO" (0 when missing) and ".dft",
// without separators.
mzComStringC drawingFileName(const m2dDocumentC& drawing);

// Whether a line or arc of that length is left out of the drawing: 1e-6 (one micrometre) or
// less.
bool isTooShortToDraw(double length);

// The reader of one 2D generation: it lends the handlers the application (borrowed; it outlives
// the reader) and owns the handlers added to it.
class myMetaReader2dC : public metaReaderC {
 public:
  explicit myMetaReader2dC(const seAppRefC& appRef) : appRef_(appRef) {}
  const seAppRefC& appRef() const { return appRef_; }

 private:
  const seAppRefC& appRef_;
};

// A handler of the elements of one name.
class m2dHandlerC : public metaComC {
 public:
  explicit m2dHandlerC(const mzComStringC& name) : metaComC(name) {}
};

// "DRAWING": moves every figure's items and hatch lines by minus half the drawing's extents (the
// tree is changed in place) and hands the figure to the reader (exeNode with the caller's data, not
// forced). The hatch lines are stored in the coordinates of the items, so they move with them.
class m2dDrawingHandlerC : public m2dHandlerC {
 public:
  m2dDrawingHandlerC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// "FIGURE": draws the figure on the active sheet of the application's active draft document, in a
// group named after the figure when its "GROUP" is "YES" and the creation option "forceNoGroup" is
// 0. The items are collected into a list of their own (lines, arcs, circles, ellipses, elliptic
// arcs and shape attributes copied, other shapes converted into lines and arcs), turned by the
// insert point's rotation, moved to its point and by half the sheet's size; the figure's tree is
// not changed. Shape attributes choose the line style from the creation options (SHAPETYP 4 hides
// the items up to the next attribute); lines and arcs of length 1e-6 or less are left out. Each
// item is drawn on its own: a failure leaves only that item out (an element already added keeps
// its default style). The hatch lines follow with "hatchLineName", placed like the items: they are
// stored in the figure's coordinates, so drawing them untransformed would put every hatch away
// from its outline. A missing document, sheet or group and a failing hatch line end the run by the
// _com_error; a reader that is no myMetaReader2dC raises std::logic_error.
class m2dFigureHandlerC : public m2dHandlerC {
 public:
  m2dFigureHandlerC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// The 2D generation driver over the neutral drawing root (a "DRAWING", or a "FIGURE" drawn
// without centring): converts it to the unit base 1000.0 (metres; the caller's tree is changed),
// switches the application's flag 18 off for the run and runs a reader with the figure handler
// and then the drawing handler over root and its following siblings. 1 when the run came to its
// end, 0 when an exception ended it: a COM failure is shown in a box "Automation Error:" and its
// message text (caption "QUILMARC Error", owner the application's main window) and written to the
// application's status text 46; a builder error or any other exception answers 0 silently. Nothing
// leaves it.
int32_t seGen2d(const seAppRefC& appRef, metaTreePtrT root);
// The same over the tree read from the file; 0 without a run when the file gives no tree.
int32_t seGen2d(const seAppRefC& appRef, const mzComStringC& fileName);
// The same over the document's root, with its creation options set up first under appRef's
// interface identifier; a host that refuses them leaves by selink::errorC
// "setupMetaCreationOptions failed".
int32_t seGen2d(const seAppRefC& appRef, const m2dDocumentC& document);

// Makes the Solid Edge draft of the neutral 2D document: the creation options set up under
// appRef's interface identifier (a refusal leaves by selink::errorC "setupMetaCreationOptions
// failed", the only exception that leaves), the file targetFolder/drawingFileName with every "\"
// and "/" of the name replaced by "_" (into fileName), a new draft from the creation option
// "TemplateName" (else from the kind alone with the length unit of "DESIGNUNITBASE"), the drawing
// drawn by seGen2d, saved as fileName and, with closeAfterSave, closed. 0 on success and when the
// file exists already (nothing is opened or replaced then), 1 on failure. Every outcome but a
// saved draft is a response: translated, put into the context's "RESTEXT" when a context is given
// and logged. A draft whose generation, save or close failed is released without being closed.
int32_t createDraftDocument(const m2dDocumentC& document, const seAppRefC& appRef, mzComPathC targetFolder,
                            bool closeAfterSave, const mDllIfaceExecuteIOC* context, mzComStringC& fileName);

}  // namespace segen2d
