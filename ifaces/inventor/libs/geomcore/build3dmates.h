// The geometry lookups and constraint makers of the Inventor assembly constraints ("MATES"): the
// occurrence a mate member's path names, the kind of a mate group (its TRANSZ and ROTATEZ
// elements), the work planes, axes and points of a member's document by name and their proxies in
// the assembly, and the distance (mate, flush) and angle constraints with their values, limits and
// names. Inventor's failures travel as _com_error to the caller.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "inventor/invcomtools.h"

// The assembly constraints of an Inventor assembly ("MATES"), run by the assembly builder with the
// assembly's build context (invAsmC) as data: per mate group up to three constraints (distance,
// axis mate, angle) between the work features of the two members' connection points; a member the
// constraints moved is put back, and then every constraint of the assembly is deleted at the end.
class meta3dComMatesC : public metaComC {
 public:
  meta3dComMatesC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

metaComC* makeMatesCommand();

namespace invmates {

using invcomtools::dispPtrT;

// The occurrence the member path names: its last index a top-level occurrence of occurrences, each
// index before it a sub-occurrence of the one after it (positions from 1). true with the
// occurrence and the innermost index; false as soon as an index is no position of its collection
// (lastIndex then holds that index).
bool getOccurrenceByPath(memberPath& path, IDispatch* occurrences, dispPtrT& occurrence, int32_t& lastIndex);

// The group's kind, 0 to 24, from its (last) TRANSZ and ROTATEZ elements: present, fixed (no
// FREEVAL), limited (MINVAL or MAXVAL; never in the 2009 and 2010 forms). Their positions (from 0)
// go to transZindex and rotateZindex, left unchanged without such an element.
int32_t getConstraintType(const mateList& group, int32_t& transZindex, int32_t& rotateZindex);

// The first work plane, axis or point of a part document with exactly that name; empty when none.
dispPtrT getPlaneByName(IDispatch* document, const mzComStringC& name);
dispPtrT getAxisByName(IDispatch* document, const mzComStringC& name);
dispPtrT getPointByName(IDispatch* document, const mzComStringC& name);

// The same entity of the occurrence's document as a proxy in the assembly; empty when the name is
// missing or the proxy does not answer its kind's interface.
dispPtrT getPlaneProxyByName(IDispatch* occurrence, const mzComStringC& name);
dispPtrT getAxisProxyByName(IDispatch* occurrence, const mzComStringC& name);
dispPtrT getPointProxyByName(IDispatch* occurrence, const mzComStringC& name);

// A mate (type 1) or flush (type 2) of the two proxies named "name1 <-> name2"; distance and limits
// in centimetres, shown in the document's length unit. Any other type: empty, no Inventor call.
dispPtrT addTransConst(IDispatch* constraints, double distance, IDispatch* member1, IDispatch* member2,
                       const mzComStringC& name1, const mzComStringC& name2, int32_t type, int32_t lengthUnit,
                       bool setMinMax, double minVal, double maxVal);

// An angle (degrees) between the two plane proxies about the reference axis, named
// "name1 <-> name2". When occurrence has moved away from before, the angle is turned by pi.
dispPtrT addAngleConst(IDispatch* constraints, double angle, IDispatch* member1, IDispatch* member2,
                       IDispatch* reference3, const mzComStringC& name1, const mzComStringC& name2,
                       const matrixC4x4<double>& before, IDispatch* occurrence, bool setMinMax, double minVal,
                       double maxVal);

}  // namespace invmates

// The members the constraint code calls.
namespace invcomtools::mates {
inline constexpr DISPID workPlanes = 90101;
inline constexpr DISPID workAxes = 90102;
inline constexpr DISPID workPoints = 90103;
inline constexpr DISPID workName = 90113;
inline constexpr DISPID occurrenceName = 90704;
inline constexpr DISPID subOccurrences = 90708;
inline constexpr DISPID createGeometryProxy = 90709;
// A geometry proxy's name and the occurrence that holds it.
inline constexpr DISPID proxyName = 90704;
inline constexpr DISPID containingOccurrence = 90711;
inline constexpr DISPID constraints = 90703;
inline constexpr DISPID lengthUnits = 90050;
inline constexpr DISPID unitsOfMeasure = 90029;
inline constexpr DISPID addMate = 90714;
inline constexpr DISPID addFlush = 90715;
inline constexpr DISPID addAngle = 90716;
inline constexpr DISPID constraintName = 90717;
inline constexpr DISPID deleteConstraint = 90718;
inline constexpr DISPID angleParameter = 90720;
inline constexpr DISPID limits = 90721;
inline constexpr DISPID maximumEnabled = 90722;
inline constexpr DISPID maximum = 90723;
inline constexpr DISPID minimumEnabled = 90724;
inline constexpr DISPID minimum = 90725;
inline constexpr DISPID parameterExpression = 90732;
inline constexpr DISPID parameterValue = 90736;
// Length units; the mate's two arguments after the offset; the angle's solution type.
inline constexpr int32_t millimetres = 11269;
inline constexpr int32_t inches = 11272;
inline constexpr int32_t mateInference = 24833;
inline constexpr int32_t angleSolution = 78595;
inline constexpr IID IID_Document{
    0x29F0D463, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
inline constexpr IID IID_WorkPlaneProxy{
    0x3CBE8A9F, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
inline constexpr IID IID_WorkAxisProxy{
    0x3CBE8AA5, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
inline constexpr IID IID_WorkPointProxy{
    0x3CBE8AA7, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
inline constexpr IID IID_AssemblyConstraint{
    0xAA044AA2, 0xD685, 0x11D3, {0xB7, 0xA0, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
}  // namespace invcomtools::mates
