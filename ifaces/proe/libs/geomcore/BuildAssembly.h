// The negative parts of a built assembly kept in its external data, where the drilling operations
// of the toolkit layer read them back: class "QUIL", for the n-th negative member (n from 0, in
// member order, without gaps) the slot "<namePrefix>_<n>" with the part's tree as text (and its
// terminating zero) and the slot "<transformPrefix>_<n>" with its placement (16 doubles, 128
// bytes). The prefixes are the host's options "NegativePartAttributeName" and
// "NegativePartTransformName" of section "INTERFACE" ("NegPart" and "NegTrans" by default).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "proe/ProE3dBuilder.h"

// The two prefixes as the host's global options give them (the defaults when unset).
struct negativePartPrefixesS {
  mzComStringC name;
  mzComStringC transform;
};
negativePartPrefixesS negativePartPrefixes();

// Writes part n and then its transform for n = 0 up to the number of parts minus one (transforms
// holds one matrix per part, in the same order). A slot that cannot be written is skipped; with
// global given, each such write adds the build message "AssemblyBuilder: Couldn't Store Negative
// Part " and n. 0 when every slot was written, else -1; the other slots are written either way.
int32_t AttachNegativePartsAsAttributes(ProMdl assembly, const mzComStringC& namePrefix,
                                        const mzComStringC& transformPrefix,
                                        const blockListT<m3dPartC>& parts,
                                        const blockListT<matrixC4x4<double>>& transforms,
                                        ProEGlobalDataC* global = nullptr);
// The two slots of negative part nameId: the part, then the transform. 0, or -1 when a slot could
// not be written (reported as above).
int32_t AttachNegativePartAsAttribute(ProMdl assembly, const mzComStringC& namePrefix,
                                      const mzComStringC& transformPrefix, int32_t nameId,
                                      const m3dPartC& part, const matrixC4x4<double>& transform,
                                      ProEGlobalDataC* global = nullptr);
