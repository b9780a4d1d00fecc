// The SolidWorks mates builder: the command of the neutral element "MATES", which turns the mates
// between connection points of an assembly's members into SolidWorks mates between the reference
// geometry the connection-point builder made in each part (planes "N XY", "N YZ", axes "N X",
// "N Y", "N Z" and the point sketch "N"), one mate at a time, each checked not to move the
// components it joins; and its primitives: the component a member path names and its selection
// name, single distance and angle mates, the placement check that deletes a mate that moved a
// component and puts every component back.
#pragma once

#include <cstdint>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidworks/swtools.h"

class swAssemblyC;

namespace swmates {

// The transforms of an assembly wrapper's components, in component order (matrices as
// swTransformToMatrix reads them).
using transformListT = std::vector<matrixC4x4<double>>;

// The component the member path names (1-based indices, innermost first, taken from the end) and
// its selection name: at the top level the component's name, "@" and the title; one level down
// the text from the last "/" of the inner component's name on, "@" and the file name of the
// sub-assembly without folder and extension, appended. An index 0 or past its level's component
// count gives an empty selection name (and no component). The first level's components are the
// assembly's top-level ones (126), each level's component the (index)-th "Reference" feature of
// its document.
void findMateComponent(ISwAssemblyDoc* assembly, memberPath reference, const mzComStringC& title,
                       swcom::swPtrC<ISwComponent>& component, mzComStringC& selectionName);
// The component of the document's (n+1)-th "Reference" feature (n from 0) in the feature walk of
// its older interface; empty when there is none.
swcom::swPtrC<ISwComponent> findComponentFeature(ISwModelDoc* document, int32_t n);

// A mate of the code between the two entities (the first selected in place of the selection, the
// second added to it) at the distance value with the two limits (in either order; equal limits
// become the value). A value below -0.0001 is mated by its magnitude with the flag false. The
// mate's flag is set again after it is made; the null object when no mate is made.
swcom::swPtrC<IDispatch> addMateByNames(ISwModelDoc* document, ISwAssemblyDoc* assembly,
                                        const mzComStringC& first, const mzComStringC& firstType,
                                        const mzComStringC& second, const mzComStringC& secondType,
                                        double value, double limit1, double limit2, int32_t code,
                                        int32_t option, bool flag);
// An angle mate (code 6) of the angle in degrees: from 179.9999 on its difference to 180, mated by
// its magnitude in radians; the limits in degrees (in either order; equal ones become the angle).
swcom::swPtrC<IDispatch> addAngleMate(ISwModelDoc* document, ISwAssemblyDoc* assembly,
                                      const mzComStringC& first, const mzComStringC& firstType,
                                      const mzComStringC& second, const mzComStringC& secondType,
                                      double angle, double limit1, double limit2, int32_t option, bool flag);
// Whether the new mate leaves both components where they were (each transform within 0.0001 of
// before) and both report the solving state 2 or 3. Otherwise the mate is deleted, every
// component of the wrapper is put back to its initial transform and the document rebuilt. No
// mate: false, nothing else done.
bool verifyMatePlacement(IDispatch* mate, ISwComponent* first, ISwComponent* second,
                         const matrixC4x4<double>& firstBefore, const matrixC4x4<double>& secondBefore,
                         swAssemblyC& wrapper, const transformListT& initial);
// An angle mate of the angle between the two axes, tried with options 0 and 1, each with the flag
// false and true, while the second component reports the solving state 2, each checked with
// verifyMatePlacement; true for the first accepted try.
bool addAxisAngleMate(const mzComStringC& first, const mzComStringC& second, double angle,
                      ISwComponent* firstComponent, ISwComponent* secondComponent,
                      const matrixC4x4<double>& firstBefore, const matrixC4x4<double>& secondBefore,
                      swAssemblyC& wrapper, const transformListT& initial);
// Deletes the mate's feature, selected as its name, "@" and the document's title before its last
// ".", through the extension; the selection is reset before and after.
void deleteMateByName(ISwModelDoc* document, IDispatch* mate);
// Every component of the wrapper whose transform differs from its initial one (transformsEqual)
// gets it back. A missing component raises E_POINTER.
void restoreComponentTransforms(swAssemblyC& wrapper, const transformListT& initial);
// Whether the first three elements of each of the four rows differ by at most 0.0001.
bool transformsEqual(const matrixC4x4<double>& a, const matrixC4x4<double>& b);
// The angle between two unit vectors in degrees; a dot product beyond 0.9999 in magnitude is 0,
// or 180 when it is negative.
double vectorAngleDegrees(const vectorC3d<double>& a, const vectorC3d<double>& b);

// Whether a mate of the group is a "SWIVEL" or "TILT" whose angle ("FREEVAL", else "VALUE")
// exceeds 0.0001 in magnitude.
bool hasSwivelOrTiltAngle(const mateList& group);

}  // namespace swmates

// "MATES": data is the swAssemblyC of the assembly being built. Per group of mates between the
// same two connection points, side A held fixed and side B floating, the group's mates are made
// with retries; a failed SolidWorks call leaves as its COM error, the mates made before staying.
class swMeta3dMatesC : public metaComC {
 public:
  swMeta3dMatesC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};
