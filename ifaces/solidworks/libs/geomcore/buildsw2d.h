// The SolidWorks 2D build: the build context, the reader of a neutral 2D tree, its two commands
// ("FIGURE" and "DRAWING") and the entry that draws the tree as sketch entities of the drawing
// that is active in a running SolidWorks. Nothing of the link routes to it; a caller invokes
// create2dDocument itself.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "QuilMetaApi/pageMem.h"
#include "solidworks/swtools.h"

// The context of one 2D build: the application drawn in (may be empty), paths (not filled by the
// 2D build) and the text of the error that ended the build. Copies take their own reference on
// the application.
struct swCreation2dS {
  swCreation2dS() = default;
  // The given application with a reference of the context's own.
  explicit swCreation2dS(ISwApplication* application);

  // A context on the SolidWorks that already runs (the active object of the class of
  // "SldWorks.Application", asked for the application interface); an empty application when none
  // runs or the object lacks the interface. Another failure of the query raises its COM error;
  // SolidWorks is never started. The calling thread has COM initialised.
  static swCreation2dS createForLocal();

  swcom::swPtrC<ISwApplication> application;
  pageMemC<mzComStringC, 8> paths;
  mzComStringC errorText;
};

// The 2D tree reader: it owns the registered commands and carries the build context it was made
// for.
class swReader2dC : public metaReaderC {
 public:
  explicit swReader2dC(swCreation2dS& context) : context_(context) {}
  swCreation2dS& context() const { return context_; }

 private:
  swCreation2dS& context_;
};

// "DRAWING": each figure of the drawing's items through the reader, in order; the drawing itself
// draws nothing.
class swMeta2dDrawingC : public metaComC {
 public:
  swMeta2dDrawingC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// "FIGURE": the figure's shapes, rotated by its insert point's "ROTATION" and moved by its position,
// centred on the sheet of the active drawing and drawn there as lines, three-point arcs, circles,
// ellipses and elliptical arcs (texts and other elements are not drawn). A shape whose drawing
// raises is skipped silently; an entity SolidWorks refuses is logged and skipped. A document that
// is no drawing raises E_POINTER, as does a missing application; failures of the calls around the
// shapes pass on. Runs only on a swReader2dC.
class swMeta2dFigureC : public metaComC {
 public:
  swMeta2dFigureC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// Draws the neutral 2D tree (the root and its following siblings, "DRAWING" and "FIGURE" nodes;
// others are skipped) into the context's SolidWorks: 1 when the whole tree was drawn, 0 when a
// command stopped it (the context's error text says why). Creation options that cannot be set up
// raise swlink::errorC "setupMetaCreationOptions failed" before anything is drawn. The tree is
// changed in place: its lengths come out in metres.
int32_t create2dDocument(swCreation2dS& context, metaTreePtrT root);
