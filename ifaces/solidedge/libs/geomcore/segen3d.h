// The driver of the local 3D generation: the table of node handlers that build Solid Edge parts and
// assemblies from a neutral 3D description (their base is seGen3dHandler.h), and the run that
// prepares the description, raises the host's application events around the build and runs the
// reader over it.
#pragma once

#include <array>
#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "solidedge/seAppRef.h"
#include "solidedge/seGen3dHandler.h"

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
// is not touched. A host that refuses the creation options leaves by selink::errorC
// "setupMetaCreationOptions failed".
int32_t seGen3d(seGenContextC& options, metaTreePtrT root, adjustableFlags& occProps,
                const seGen3dHandlerTableT& handlers = seGen3dHandlers());
// The same over the tree read from the file fName; 0 without a run when the file gives no tree.
int32_t seGen3d(seGenContextC& options, const mzComStringC& fName, adjustableFlags& occProps,
                const seGen3dHandlerTableT& handlers = seGen3dHandlers());
