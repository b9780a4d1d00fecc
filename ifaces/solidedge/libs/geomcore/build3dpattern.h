// Feature patterns of a part: the 3D handler of "FEATPATTERN". The positions of the pattern sketch
// are recognised as a grid or a circle; the matching 2D pattern is drawn into a new profile (the
// occurrences without a position suppressed) and the base feature, with the threads made on it, is
// patterned along it. When no Solid Edge pattern can be made the pattern is expanded in the
// neutral model instead. Its data is the part under construction (gen3dPartC).
#pragma once

#include "QuilMetaApi/m3d/m3dPattern.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seGen3dHandler.h"

class meta3dComPatternC : public myMetaComC {
 public:
  meta3dComPatternC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

namespace selink {

// The pattern as a Solid Edge pattern feature with a feature record of its own; 1 when that was
// made. 0 when the positions form no grid (two directions, spacing 2 not 0, no rotation centre
// point) and no circle, when the base feature has no feature record, an automation call of the
// build fails, no pattern is given or its status is not sound (the pattern deleted again): then
// the pattern is resolved in the neutral model (its node replaced by the copies).
int32_t buildFeaturePattern(const m3dFeatPatternC& pattern, gen3dPartC& actPart);

}  // namespace selink
