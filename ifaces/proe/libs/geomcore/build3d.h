// The driver of the generator's 3D build: the table of node handlers that build Pro/ENGINEER
// parts and assemblies from a neutral 3D description (their base is ProE3dBuilder.h), the reader
// that runs them and the build entry, which sets up the document's creation options, raises the
// host's application events around the build and walks the tree with the reader.
#pragma once

#include <array>
#include <cstdint>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "proe/ProE3dBuilder.h"

// The handlers as factories (each makes one handler with new), in the order the reader holds
// them: PART, ASSEMBLY, PLANE, SKETCH, BASE, CUT, FEATPATTERN, SWEEP, FOEFEAT, DRILLING, HISTORY,
// ITEMS, ANNOTATIONSETFACE, ANNOTATIONSETTHREAD, CONNECT. A null row registers nothing: nodes of
// its class are skipped.
using ProE3dHandlerFactoryF = metaComC* (*)();
using ProE3dHandlerTableT = std::array<ProE3dHandlerFactoryF, 15>;
const ProE3dHandlerTableT& ProE3dHandlers();

// The generator's reader: one fresh handler of each row of the table, which it owns and deletes
// when it is destroyed. Its construction is traced as "ProEReaderC::ctor".
class ProEReaderC : public metaReaderC {
 public:
  explicit ProEReaderC(const ProE3dHandlerTableT& handlers = ProE3dHandlers());
};

// Builds the neutral 3D document whose root node is obj: 1 when the whole tree was built and both
// application events succeeded, else 0 with one fatal message in globalData's messages. Steps:
// the creation options set up for globalData.appName, "AppBeforeCreate", the reader over obj and
// its following siblings (data null, globalData as user data), "AppAfterCreate". A failure in
// the middle leaves what was built so far. The messages are written to the log on every way out;
// nothing is thrown.
int32_t createFromM3dObject(metaTreePtrT obj, ProEGlobalDataC& globalData,
                            const ProE3dHandlerTableT& handlers = ProE3dHandlers());
