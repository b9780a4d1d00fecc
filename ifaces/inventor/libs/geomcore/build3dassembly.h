// The connection-point iMates of a built catalog part: every connection point that the neutral
// document's classification records name ("zkt", class "ZKT_CP_PLACE_PA", the 3D id after the
// last "," of "ZKT_3DID") becomes an insert iMate of that name on the cylindrical face of the part
// that is coaxial with the point's work axis (id + "_Z") and nearest to its work point
// (id + "_Center"), so that the part can be placed by it in an assembly.
//
// The Inventor objects are the caller's (borrowed); every reference taken is released before a
// call returns. Lengths are Inventor's centimetres. Nothing is traced or logged.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "inventor/build3d.h"
#include "inventor/invcomtools.h"

// Made right before and destroyed right after one createImates; it only holds the build context.
class invImateCreatorC {
 public:
  explicit invImateCreatorC(const invBuildContextC& context) : context_(context) {}

  // One iMate for every connection-point record of the document attributes of node (the neutral
  // PART or ASSEMBLY) on document (the Inventor part or assembly). A record without "," in its
  // 3D id, without a coaxial cylinder, or whose iMate Inventor refuses is skipped; errors of the
  // face search reach the caller. text is not used. True when at least one iMate was made.
  bool createImates(IDispatch* document, metaTreePtrT node, const mzComStringC& text);

  const invBuildContextC& context() const { return context_; }

 private:
  const invBuildContextC& context_;
};

// The cylindrical face of the part document whose axis is parallel to the work axis id + "_Z"
// (|cos| > 0.9999) with the smallest axial distance of its base point to the work point
// id + "_Center" (the origin when there is none): the first exact one (below 0.0001) at once,
// else the first of the strictly smallest distance below 1000.0. True when a parallel cylinder
// was seen (face may then stay empty when none came below 1000.0). A document that is not a part,
// and a part with a cylinder but no such work axis, raise _com_error(E_POINTER).
bool findCenterCylinder(IDispatch* document, const mzComStringC& id, invcomtools::dispPtrT& face,
                        double& distance);

// The iMate-definition collection of a part's or an assembly's component definition (empty for
// another document) and its count (0 without one).
int32_t getImateDefinitions(IDispatch* document, invcomtools::dispPtrT& collection);

namespace invcomtools::imates {

// The part- and assembly-document interfaces (the stand-in's identifiers).
inline constexpr IID IID_PartDocument{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x53}};
inline constexpr IID IID_AssemblyDocument{
    0x7B3C1D2E, 0x4F50, 0x4A61, {0x8B, 0x72, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x54}};
// The cylinder geometry of a face.
inline constexpr IID IID_Cylinder{
    0x5DF860A2, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};

inline constexpr DISPID workPoints = 90103;
inline constexpr DISPID iMateDefinitions = 90260;
// iMateDefinitions.AddInsertiMateDefinition(face, Boolean, distance, object, name, reserved).
inline constexpr DISPID addInsertImate = 90261;
inline constexpr DISPID workAxisLine = 90116;
inline constexpr DISPID workPointPoint = 90117;
inline constexpr DISPID lineDirection = 90122;
inline constexpr DISPID bodyFaceShells = 90186;
inline constexpr DISPID faces = 90185;
inline constexpr DISPID surfaceType = 0x4002937;
inline constexpr DISPID surfaceGeometry = 0x4002938;
// The face's object passed with its iMate: the body it bounds.
inline constexpr DISPID faceSurfaceBody = 90171;
inline constexpr DISPID cylinderAxis = 0x4003804;
inline constexpr DISPID cylinderBasePoint = 90123;
inline constexpr int32_t cylinderSurface = 5891;

}  // namespace invcomtools::imates
