// The connection points of the SolidWorks 3D build ("CONNECT"): each point's frame becomes
// reference geometry named after the point, optionally gathered in one feature folder and, from
// release 2010 on, given a piping connection point.
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

// "CONNECT": for each connection point N, the planes "N XY", "N XZ", "N YZ" (remembered by the
// part wrapper under "N_XY", "N_XZ", "N_YZ"), the axes "N X", "N Y", "N Z" where two of them meet
// and the 3D sketch "N" with one point at the frame's origin. With the creation option
// "ConnPointFolder" set, all of it goes into one folder of that name (an error of the folder is
// passed over); with "PipingConnPoint" not 0 and release 2010 or later, each point gets a piping
// connection point at its sketch point and "N XY".
class swMeta3dConnPointsC : public metaComC {
 public:
  swMeta3dConnPointsC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};
