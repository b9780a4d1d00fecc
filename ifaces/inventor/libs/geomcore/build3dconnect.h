// The connection points of an Inventor part ("CONNECT"): each "CONNPOINT" becomes seven hidden
// work features named after the point's valid name N, which the assembly constraints and the
// placements look up: the planes N_XY, N_YZ, N_ZX, the axes N_X, N_Y, N_Z and the point N_Center,
// from the point's frame (rows x axis, y axis, z axis, origin). The part builder runs it with the
// part's build state (invPartC) as data. Inventor's failures travel as _com_error.
#pragma once

#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

class meta3dComConnectC : public metaComC {
 public:
  meta3dComConnectC();
  // Nothing when the part lacks its work-plane, work-axis or work-point collection; a point whose
  // valid name equals an earlier one's (without regard to case) is skipped.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;

 private:
  // The valid names handled in the current execute; emptied at its end.
  std::vector<mzComStringC> names_;
};

metaComC* makeConnectCommand();

// The members the connection points call.
namespace invcomtools::connect {
inline constexpr DISPID workPlanes = 90101;
inline constexpr DISPID workAxes = 90102;
inline constexpr DISPID workPoints = 90103;
// AddFixed of the planes (point, x, y, construction), axes (point, vector, construction) and
// points (point, construction).
inline constexpr DISPID addPlane = 90110;
inline constexpr DISPID addAxis = 90111;
inline constexpr DISPID addPoint = 90112;
inline constexpr DISPID name = 90113;
inline constexpr DISPID visible = 90114;
}  // namespace invcomtools::connect
