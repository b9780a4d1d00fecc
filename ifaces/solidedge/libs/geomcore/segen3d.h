// The local 3D generation: the family of node handlers that build Solid Edge parts and assemblies
// from a neutral 3D description, their reader, and the driver that prepares the description, raises
// the host's application events around the build and runs the reader over it.
#pragma once

#include <array>
#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "geomcore/seAppRef.h"

// The common base of the Solid Edge 3D handlers. A handler holds nothing but the element name it
// serves, taken from the key operation of the neutral view class that reads that element; what a
// run needs reaches it through the reader's user data (seGen3dUserDataS) and the data argument.
class myMetaComC : public metaComC {
 public:
  explicit myMetaComC(mzComStringC name) : metaComC(name) {}
};

// The reader of the Solid Edge 3D handlers; it owns them and deletes each once when it is destroyed.
class myMetaReaderC : public metaReaderC {};

// The reader's user data during a run: the generation context (application, list of built files,
// error text) and the member nesting depth, which the assembly handler raises while it builds a
// member.
struct seGen3dUserDataS {
  seGenContextC* context = nullptr;
  int32_t depth = 0;
};

// The driver's handlers as factories (each makes one handler with new), in the order the reader
// tries them: ITEMS, ASSEMBLY, PART, PLANE, SKETCH, CIRCLE, LOOP, MATES, CONNECT, LINE, CENTER,
// CIRCLE (a second instance, never reached), ARC, BASE, CUT, FEATPATTERN, SWEEP, ANNOTATIONSETS,
// DRILLING, HISTORY. A null row registers nothing: nodes of its element are skipped.
using seGen3dHandlerFactoryF = myMetaComC* (*)();
using seGen3dHandlerTableT = std::array<seGen3dHandlerFactoryF, 20>;
const seGen3dHandlerTableT& seGen3dHandlers();

// Builds the neutral 3D document root (a "PART" or "ASSEMBLY" tree) in the context's Solid Edge
// with the handlers of the table: 1 when the whole tree was built, 0 when the run failed (the
// context's error text says why). occProps receives the run's adjustable flags. The calling
// thread uses the "C" locale for the run and its own locale again afterwards; the process locale
// is not touched. A host that refuses the creation options leaves by secomtools::errorC
// "setupMetaCreationOptions failed".
int32_t seGen3d(seGenContextC& options, metaTreePtrT root, adjustableFlags& occProps,
                const seGen3dHandlerTableT& handlers = seGen3dHandlers());
// The same over the tree read from the file fName; 0 without a run when the file gives no tree.
int32_t seGen3d(seGenContextC& options, const mzComStringC& fName, adjustableFlags& occProps,
                const seGen3dHandlerTableT& handlers = seGen3dHandlers());
