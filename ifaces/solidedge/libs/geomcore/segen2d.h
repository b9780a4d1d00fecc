// The 2D generation's reader and node handlers, which draw a neutral 2D drawing on the active
// sheet of Solid Edge's active draft document, and the names of view layouts, sheet sizes and of
// the draft file of a drawing.
//
// The classes live in their own namespace: the drawing exporters have handlers of the same names.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "geomcore/seAppRef.h"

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

// "DRAWING": moves every figure's items by minus half the drawing's extents and hands the figure
// to the reader (exeNode with the caller's data, not forced). The hatches stay where they are.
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

}  // namespace segen2d
