// The base of the local 3D generation's node handlers: what a handler of a neutral element
// derives from, the reader that owns the handlers and the user data a run hands them. A handler
// depends on this header only; the driver that runs them is segen3d.h.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidedge/seAppRef.h"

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
