// The mates handler and the operations that lead from a mate to Solid Edge objects.
#include "solidedge/build3dmates.h"
#include "solidedge/seCallArguments.h"

#include <cmath>
#include <new>
#include <vector>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/safeArrayConvert.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidedge/build3dassembly.h"
#include "solidedge/seDocument.h"
#include "solidedge/seOccurrenceWalks.h"

using namespace selink;

namespace {

// Turns the mates of an assembly into relationships between its occurrences and puts back those
// that move by it. The handler notes the placements of the assembly's own occurrences, has the
// solver group the mates, and works group by group: member paths lead to occurrences, these to
// coordinate systems, and these to plane and axis references, lifted to the assembly where an
// occurrence lies deeper. Placements must be read before relationships are made, since they decide
// afterwards, once after each mated group and once at the end, whether an occurrence loses its
// relationships again.
constexpr IID IID_AssemblyDocument{
    0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
constexpr IID IID_AttributeSets{0x89694166, 0x9634, 0x11D3, {0xA3, 0xFE, 0x00, 0x04, 0xAC, 0x96, 0x96, 0x02}};
constexpr IID IID_OccurrenceRelationships{
    0xE0046380, 0x54C4, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
constexpr IID IID_Relationship{0x6D4CC840, 0x9B76, 0x11CE, {0xA2, 0xAB, 0x08, 0x00, 0x36, 0x01, 0xB7, 0xAD}};

// The Type of an occurrence that shows a part: its elements are lifted from its own level.
constexpr int32_t kPartOccurrence = -1879909117;

constexpr double kPlacementTolerance = 0.00001;
// A thousand times finer than kPlacementTolerance, so that mateRotateZ notices even a slight turn
// in the wrong sense and can correct the angle before the coarser check erases the relationships.
constexpr double kAngleTolerance = 0.00000001;
constexpr double kMinimumFreeAngle = 0.0001;
constexpr double kPi = 3.14159265358979323846;

// An indexed member that servers declare as a property or a method.
dispPtrT indexed(IDispatch* object, DISPID id, int32_t index) {
  return dispatchOf(callById(object, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {integer(index)}));
}

// Member 0 is the default member of an automation object. The key may be a number counted from 1
// or, as in carriesConnPointName, a name.
dispPtrT itemOf(IDispatch* items, const _variant_t& key) {
  return dispatchOf(callById(items, 0, DISPATCH_METHOD, {key}));
}

mzComStringC textOf(const _variant_t& value) {
  _variant_t text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return mzComStringC();
  return mzComStringC(_bstr_t(text.bstrVal));
}

// The coordinate system carries the connection point's name in its attribute set.
bool carriesConnPointName(IDispatch* system, const mzComStringC& name) {
  const _variant_t setName(_bstr_t(u"ZKT_CONNPOINT_DATA"));
  // Asking for the set first keeps the item lookups below away from systems that do not have it;
  // such a system is simply no match.
  if (!static_cast<bool>(callById(system, 65532, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {setName})))
    return false;
  const dispPtrT sets = asInterface(getObject(system, 65529).get(), IID_AttributeSets);
  const dispPtrT set = itemOf(sets.get(), setName);
  const dispPtrT attribute = itemOf(set.get(), _variant_t(_bstr_t(u"CONNSENAME")));
  return textOf(callById(attribute.get(), 2, DISPATCH_PROPERTYGET)) == name;
}

// A reference of the assembly to an element of the occurrence's connection point system; every
// COM failure leaves it empty.
template <class Element>
dispPtrT mateReference(IDispatch* assembly, IDispatch* occurrence, const mzComStringC& name,
                       Element element) {
  // A COM failure costs one group, not the whole run: the empty reference makes resolveReferences
  // answer false, and mateGroup then leaves the group out. Exceptions of other types still pass
  // through.
  try {
    const dispPtrT system = findConnPointObject(occurrence, name);
    if (!system) return dispPtrT();
    const dispPtrT target = element(system.get());
    return dispatchOf(
        callById(assembly, 38, DISPATCH_METHOD, {_variant_t(occurrence), _variant_t(target.get())}));
  } catch (const _com_error&) {
    return dispPtrT();
  }
}

// The document's "CreateReference" (occurrence, object) by name; reference stays as it was when
// the call fails.
void createReference(IDispatch* document, IDispatch* occurrence, IDispatch* object, dispPtrT& reference) {
  _variant_t result;
  // A result other than zero means failure. Returning before the assignment lets liftMateReference
  // go on with the reference it already had.
  if (dispatchCallC().callMethod2(document, _bstr_t(u"CreateReference"), _variant_t(occurrence),
                                  _variant_t(object), result))
    return;
  reference = asInterface(dispatchOf(result).get(), IID_IDispatch);
}

template <class Call>
void deleteEach(IDispatch* relationships, Call remove) {
  // Counting down keeps the remaining indices valid. With three relationships, 3, 2 and 1 are
  // removed in turn; counting up, the old second one would move to index 1 after the first removal
  // and be passed over.
  for (int32_t index = getLong(relationships, 3); index >= 1; --index)
    remove(asInterface(itemOf(relationships, integer(index)).get(), IID_Relationship).get());
}

// The tolerance is absolute and the same for rotation terms and offsets. A difference equal to it
// still counts as unmoved: at 0.00001, an offset changed by 0.00002 differs, one changed by
// 0.000005 does not.
bool differs(const matrixC4x4<double>& a, const matrixC4x4<double>& b, double tolerance) {
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      if (std::fabs(a.at(row, column) - b.at(row, column)) > tolerance) return true;
  return false;
}

dispPtrT relationshipsOf(IDispatch* occurrence) {
  return asInterface(getObject(occurrence, 17).get(), IID_OccurrenceRelationships);
}

// An occurrence that left its placement: its relationships erased, the placement put back and the
// occurrence grounded.
void restoreWhenMoved(IDispatch* assembly, IDispatch* occurrence, const matrixC4x4<double>& placement) {
  if (!differs(getOccurrenceMatrix(occurrence), placement, kPlacementTolerance)) return;
  mzLogMessage("Some mates are incorrect and will be erased");
  // The order matters: the relationships go first so that they cannot act on the placement put
  // back next, and grounding comes last so that it holds the occurrence at that placement.
  eraseOccurrenceRelations(relationshipsOf(occurrence).get());
  setOccurrenceMatrix(occurrence, placement);
  (void)callById(getObject(assembly, 16386).get(), 4, DISPATCH_METHOD, {_variant_t(occurrence)});
}

// A connection point's origin as an array of three doubles.
void originOf(const matrixC4x4<double>& matrix, CComSafeArray<double>& array) {
  // The translation stands in the last row, not the last column: an origin at (10, 20, 30) is read
  // from at(3, 0), at(3, 1) and at(3, 2).
  const double origin[3] = {matrix.at(3, 0), matrix.at(3, 1), matrix.at(3, 2)};
  QuilCadWin::doublesToSafeArray(origin, 3, array);
}

// One side of a mate group: the occurrence, its references and its placement before mating.
struct mateSideS {
  dispPtrT occurrence;
  dispPtrT plane4;
  dispPtrT plane6;
  dispPtrT axis3;
  // Read before the group's relationships are made. mateRotateZ compares with it to find the right
  // angle, restoreWhenMoved to decide whether the occurrence must be put back.
  matrixC4x4<double> placement;
  bool lifted = false;  // the occurrence lies in another document than the assembly
};

// The element given for lifting: what a reference refers to, lifted to the assembly.
dispPtrT lifted(IDispatch* assembly, const mateSideS& side, const dispPtrT& element) {
  // When the assembly itself holds the occurrence, the reference is already valid there and is
  // used as it is.
  if (!side.lifted) return element;
  return liftMateReference(assembly, side.occurrence.get(), resolveReference(element).get());
}

// The side's references; false when any cannot be had.
bool resolveReferences(IDispatch* assembly, const mzComStringC& pointName, mateSideS& side) {
  // The system is looked up under the point's name with a suffix, so point "P1" needs a system
  // "P1_SYS". All three references are required even if the group uses fewer: plane 4 serves
  // "TRANSZ", axis 3 and plane 6 serve "ROTATEZ".
  const mzComStringC system = pointName + "_SYS";
  side.plane4 = createMatePlaneReference(assembly, side.occurrence.get(), system, 4);
  if (!side.plane4) side.plane4 = createMatePlaneReference(assembly, side.occurrence.get(), system, 4);
  side.plane6 = createMatePlaneReference(assembly, side.occurrence.get(), system, 6);
  side.axis3 = createMateAxisReference(assembly, side.occurrence.get(), system, 3);
  return side.plane4 && side.plane6 && side.axis3;
}

// "SWIVEL" or "TILT" with a value (FREEVAL before VALUE) of a magnitude above the minimum.
bool holdsFreeAngle(const mateList& group) {
  for (uint32_t i = 0; i < group.count(); ++i) {
    const m3dMateC& mate = group[i];
    const mzComStringC kind = mate.getNodeClassKey();
    if (kind != "SWIVEL" && kind != "TILT") continue;
    const double value = mate.hasFreeValue() ? mate.getFreeValue() : mate.getValue();
    // The sign does not matter and the limit itself is not enough: -0.5 counts as an angle, 0.0001
    // does not.
    if (std::fabs(value) > kMinimumFreeAngle) return true;
  }
  return false;
}

// Whether mating the group makes a relationship: it holds a "ROTATEZ" mate, or a "TRANSZ" mate
// without "FREEVAL".
bool makesRelationship(const mateList& group) {
  for (uint32_t i = 0; i < group.count(); ++i) {
    const mzComStringC kind = group[i].getNodeClassKey();
    // Mirrors the conditions under which mateTransZ and mateRotateZ make something, so a change
    // there must be made here too. Otherwise mateGroup would delete relationships without
    // replacing them, or add new ones to old ones. A "ROTATEZ" counts even with a free value,
    // because its axial relationship is made in either case.
    if (kind == m3dMateRotateZC::classKey || (kind == m3dMateTransZC::classKey && !group[i].hasFreeValue()))
      return true;
  }
  return false;
}

void mateTransZ(const meta3dMateSolver& solver, IDispatch* assembly, IDispatch* relationships,
                const m3dMateC& mate, const mateSideS (&sides)[2]) {
  // A free distance gets no planar relationship, so the planes stay unbound along it.
  if (mate.hasFreeValue()) return;
  const double offset = mate.getValue();
  const bool facing = solver.getMateOrientation(mate) == 1;
  m3dConnPointC points[2];
  (void)solver.resolveMate(mate, points[0], points[1]);
  CComSafeArray<double> origin1, origin2;
  originOf(points[0].getMatrix(), origin1);
  originOf(points[1].getMatrix(), origin2);
  // Named objects, because the call below receives references into them and they must live until
  // it returns.
  doubleArrayRefC point1(origin1);
  doubleArrayRefC point2(origin2);
  const dispPtrT plane1 = lifted(assembly, sides[0], sides[0].plane4);
  const dispPtrT plane2 = lifted(assembly, sides[1], sides[1].plane4);
  const dispPtrT planar = dispatchOf(callById(relationships, 5, DISPATCH_METHOD,
                                              {_variant_t(plane1.get()), _variant_t(plane2.get()),
                                               vbool(facing), point1.reference(), point2.reference()}));
  // The distance is set on the finished relationship; the creating call does not take it.
  if (planar) (void)callById(planar.get(), 13, DISPATCH_PROPERTYPUT, {_variant_t(offset)});
}

void mateRotateZ(IDispatch* assembly, IDispatch* relationships, const m3dMateC& mate,
                 const mateSideS (&sides)[2]) {
  // The lifted axes serve twice: for the axial relationship here and as arguments of the angular
  // one below.
  const dispPtrT axis1 = lifted(assembly, sides[0], sides[0].axis3);
  const dispPtrT axis2 = lifted(assembly, sides[1], sides[1].axis3);
  const dispPtrT axial = dispatchOf(callById(
      relationships, 6, DISPATCH_METHOD, {_variant_t(axis1.get()), _variant_t(axis2.get()), vbool(false)}));
  // With a free value the work ends at the axial relationship; no angle is fixed.
  if (mate.hasFreeValue()) {
    (void)callById(axial.get(), 12, DISPATCH_PROPERTYPUT, {vbool(false)});
    return;
  }
  const double value = mate.getValue();
  const dispPtrT plane1 = lifted(assembly, sides[0], sides[0].plane6);
  const dispPtrT plane2 = lifted(assembly, sides[1], sides[1].plane6);
  // Mate values are in degrees, the relationship takes radians: 90 is passed as 90 / 180 * pi,
  // about 1.5708.
  const dispPtrT angular =
      dispatchOf(callById(relationships, 8, DISPATCH_METHOD,
                          {_variant_t(plane1.get()), _variant_t(plane2.get()), vbool(false), vbool(false),
                           _variant_t(axis1.get()), _variant_t(axis2.get()), _variant_t(value / 180.0 * kPi),
                           vbool(true), vbool(true), vbool(true)}));
  if (!angular) return;
  IDispatch* moved = sides[1].occurrence.get();
  // The angle should hold the second occurrence where it already stands. If the occurrence turned
  // instead, two other angles are tried: the reported one shifted by half a turn, then the negated
  // mate value. A value of 30 that is reported as 30 thus leads to 210 and, if the placement still
  // differs, to -30.
  if (!differs(getOccurrenceMatrix(moved), sides[1].placement, kAngleTolerance)) return;
  double degrees = static_cast<double>(callById(angular.get(), 14, DISPATCH_PROPERTYGET)) * 180.0 / kPi;
  // Shifts by half a turn without leaving the range 0 to 360 for a reported angle within it: 200
  // becomes 20, 30 becomes 210.
  degrees = degrees > 180.0 ? degrees - 180.0 : degrees + 180.0;
  (void)callById(angular.get(), 14, DISPATCH_PROPERTYPUT, {_variant_t(degrees / 180.0 * kPi)});
  if (differs(getOccurrenceMatrix(moved), sides[1].placement, kAngleTolerance))
    (void)callById(angular.get(), 14, DISPATCH_PROPERTYPUT, {_variant_t(-value / 180.0 * kPi)});
}

void mateGroup(metaReaderC& reader, const meta3dMateSolver& solver, IDispatch* assembly,
               const mateList& group, occurrenceHoldersC& holders) {
  // The first mate stands for the whole group, since its mates join the same two connection
  // points. The group must not be empty; execute checks that before the call.
  const m3dMateC& first = group[0];
  reader.updateNodeClass(first.getThis());
  m3dConnPointC points[2];
  (void)solver.resolveMate(first, points[0], points[1]);
  memberPath paths[2];
  (void)first.getMemberNames(paths[0], paths[1]);
  mzLogMessage("mate '" + paths[0].getPath() + "' -> '" + paths[1].getPath() + "'");
  mateSideS sides[2];
  for (int i = 0; i < 2; ++i) sides[i].occurrence = resolveMateOccurrence(assembly, paths[i].getPath());
  if (!sides[0].occurrence || !sides[1].occurrence) return;
  for (int i = 0; i < 2; ++i)
    if (!resolveReferences(assembly, points[i].getName(metaObjectVirtualDataBaseC::ATTRVALUEREF), sides[i]))
      return;
  for (mateSideS& side : sides) {
    // Must come before any relationship is deleted or made, as both steps may change where the
    // occurrence stands.
    side.placement = getOccurrenceMatrix(side.occurrence.get());
    const dispPtrT holder = holders.activeOccurrenceDocument(side.occurrence.get());
    side.lifted = !isSameObject(holder.get(), assembly);
  }
  // Leaving here, before the deletion below, also keeps the relationships that earlier groups gave
  // the second occurrence.
  if (holdsFreeAngle(group)) return;
  mzLogMessage("start mating code");
  // Occurrence 2's relationships make way for the group's. A group that makes none (its "TRANSZ"
  // mates all free) leaves them: deleting them would only lose the mates of an earlier group.
  if (makesRelationship(group)) deleteOccurrenceRelations(relationshipsOf(sides[1].occurrence.get()).get());
  const dispPtrT relationships = getObject(assembly, 16386);
  if (!relationships) _com_issue_error(E_POINTER);
  for (uint32_t i = 0; i < group.count(); ++i) {
    const mzComStringC kind = group[i].getNodeClassKey();
    if (kind == m3dMateTransZC::classKey)
      mateTransZ(solver, assembly, relationships.get(), group[i], sides);
    else if (kind == m3dMateRotateZC::classKey)
      mateRotateZ(assembly, relationships.get(), group[i], sides);
  }
  // Both sides are checked, because a new relationship may move either of them.
  for (const mateSideS& side : sides) restoreWhenMoved(assembly, side.occurrence.get(), side.placement);
}

}  // namespace

meta3dComMatesC::meta3dComMatesC() : myMetaComC(mzComStringC(m3dMatesC::classKey)) {}

void meta3dComMatesC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)", [&] {
    // The handler is given the first child, so the mates element is its parent; without children
    // there is no node to start from.
    const m3dMatesC mates(content ? metaTreeApiC::seek_par(content) : nullptr, false);
    const mDocumentCreationOptionsC options = mates.getAssembly().getCreationOptions();
    if (options.getSetting(mzComStringC("useAsmMates"), 0).getVal().toInt() == 0) return;
    traced("create mates", [&] {
      const auto* built = static_cast<const gen3dAsmC*>(data);
      if (!built) _com_issue_error(E_POINTER);
      IDispatch* assembly = built->document.get();
      const dispPtrT occurrences = assemblyDocument::occurrences(assembly);
      if (!occurrences) _com_issue_error(E_POINTER);
      // Placements before the first group. The collection counts from 1 and the vector from 0, so
      // occurrence i belongs to entry i - 1.
      std::vector<matrixC4x4<double>> snapshot;
      const int32_t count = getLong(occurrences.get(), 3);
      for (int32_t i = 1; i <= count; ++i)
        snapshot.push_back(getOccurrenceMatrix(itemOf(occurrences.get(), integer(i)).get()));
      // The neutral tree stays as it is while the groups are mated.
      const meta3dMateSolver solver(mates);
      mateGroupList groups;
      solver.groupMates(groups);
      // The occurrences stay as they are while the groups are mated: one walk answers every
      // group's question for the document that holds its occurrences.
      occurrenceHoldersC holders;
      for (uint32_t g = 0; g < groups.count(); ++g)
        if (!groups[g].isEmpty()) mateGroup(reader, solver, assembly, groups[g], holders);
      // A later group can move an occurrence that an earlier group had already checked, or one
      // that belongs to no group, so the assembly's own occurrences are compared with the snapshot
      // once more.
      for (int32_t i = 1; i <= count; ++i)
        restoreWhenMoved(assembly, itemOf(occurrences.get(), integer(i)).get(), snapshot[i - 1]);
    });
  });
}

namespace selink {

dispPtrT resolveMateOccurrence(IDispatch* document, const mzComStringC& path) {
  memberPath rest(path);
  // The path is read from its end: for "1@3", 3 is taken at this level and "1" is left for the
  // call on the document of the third occurrence.
  const int32_t index = rest.popIndex();
  if (index < 1) return dispPtrT();
  const dispPtrT occurrences = assemblyDocument::occurrences(document);
  // Unlike an index below 1, this ends the mating: neither mateGroup nor execute catches the
  // exception, so the groups after it are not mated.
  if (getLong(occurrences.get(), 3) < index) {
    const mzComStringC text = mzComStringC(document::fullName(document)) + mzComStringC(" doesn´t have ") +
                              mzComStringC::number(index) + mzComStringC(" Occurrences. Invalid mate path.");
    mzLogMessage(text);
    throw errorC(text);
  }
  dispPtrT occurrence = itemOf(occurrences.get(), integer(index));
  if (rest.restLength() == 0) return occurrence;
  if (!static_cast<bool>(callById(occurrence.get(), 10, DISPATCH_PROPERTYGET))) return dispPtrT();
  const dispPtrT subassembly = asInterface(getObject(occurrence.get(), 38).get(), IID_AssemblyDocument);
  return resolveMateOccurrence(subassembly.get(), rest.getRest());
}

dispPtrT findConnPointObject(IDispatch* occurrence, const mzComStringC& name) {
  const dispPtrT part = asInterface(getObject(occurrence, 7).get(), partDocument::iid);
  const dispPtrT systems = getObject(part.get(), 24688);
  if (!systems) _com_issue_error(E_POINTER);
  const int32_t count = getLong(systems.get(), 5);
  // Two full passes, so a system with the right name wins over one that carries the name only as
  // an attribute, whatever their indices.
  for (int32_t i = count; i >= 1; --i) {
    dispPtrT system = itemOf(systems.get(), integer(i));
    if (textOf(callById(system.get(), 5, DISPATCH_PROPERTYGET)) == name) return system;
  }
  for (int32_t i = count; i >= 1; --i) {
    dispPtrT system = itemOf(systems.get(), integer(i));
    if (carriesConnPointName(system.get(), name)) return system;
  }
  return dispPtrT();
}

dispPtrT createMatePlaneReference(IDispatch* assembly, IDispatch* occurrence, const mzComStringC& name,
                                  int32_t index) {
  return mateReference(assembly, occurrence, name,
                       [index](IDispatch* system) { return indexed(system, 18, index); });
}

dispPtrT createMateAxisReference(IDispatch* assembly, IDispatch* occurrence, const mzComStringC& name,
                                 int32_t index) {
  return mateReference(assembly, occurrence, name,
                       [index](IDispatch* system) { return indexed(system, 6, index); });
}

dispPtrT liftMateReference(IDispatch* assembly, IDispatch* occurrence, IDispatch* element) {
  return traced("liftMateReference(asmDoc,occurrence,element,reference)", [&]() -> dispPtrT {
    // The caller keeps its own reference to the raw pointer, while dispPtrT releases what it
    // holds. The added reference balances that release; the same goes for occurrence and assembly
    // below.
    if (element) element->AddRef();
    dispPtrT passed(element);
    dispPtrT reference;
    dispPtrT level;
    if (occurrence) occurrence->AddRef();
    dispPtrT current(occurrence);
    // An element other than a part occurrence first gets a reference in the document that holds
    // the occurrence. A part occurrence starts without a level, so its first reference is made in
    // the loop.
    if (getDispatchType(element) != kPartOccurrence) {
      level = getOccurrenceParentDocument(current.get());
      createReference(level.get(), current.get(), passed.get(), reference);
      passed = reference;
    } else if (isSameObject(current.get(), assembly)) {
      return passed;
    }
    // Each round makes a reference in the level's document to the reference from the round before,
    // then moves current up to its parent. It ends when the level is the assembly or when no
    // parent is found.
    while (!isSameObject(level.get(), assembly)) {
      const dispPtrT parent = getParentOcc(assembly, current.get());
      // An occurrence not found below the assembly: the walk cannot reach it.
      if (!parent) return dispPtrT();
      if (isSameObject(parent.get(), assembly)) {
        assembly->AddRef();
        level = dispPtrT(assembly);
      } else {
        dispPtrT document;
        // If the parent's document cannot be read, level keeps the document of the round before.
        if (!dispatchCallC().getDispatchProperty(parent.get(), _bstr_t(u"OccurrenceDocument"), document))
          level = document;
      }
      createReference(level.get(), current.get(), passed.get(), reference);
      current = parent;
      passed = reference;
    }
    return reference;
  });
}

matrixC4x4<double> getOccurrenceMatrix(IDispatch* occurrence) {
  doubleArrayRefC held;
  (void)callById(occurrence, 24, DISPATCH_METHOD, {held.reference()});
  CComSafeArray<double> answer;
  // The placement comes back through the array argument, not as the result of the call.
  held.takeAnswer(answer);
  matrixC4x4<double> matrix;
  try {
    QuilCadWin::safeArrayToMatrix4x4(answer, matrix);
  } catch (const CAtlException& failure) {
    // Turns the ATL exception into a _com_error, the type that mateReference catches and the other
    // COM failures here are raised as.
    _com_issue_error(static_cast<HRESULT>(failure));
  }
  return matrix;
}

void setOccurrenceMatrix(IDispatch* occurrence, const matrixC4x4<double>& matrix) {
  CComSafeArray<double> array;
  QuilCadWin::matrix4x4ToSafeArray(matrix, array);
  doubleArrayRefC held(array);
  (void)callById(occurrence, 23, DISPATCH_METHOD, {held.reference(), vbool(true)});
}

void deleteOccurrenceRelations(IDispatch* relationships) {
  deleteEach(relationships,
             [](IDispatch* relationship) { (void)callById(relationship, 3, DISPATCH_METHOD); });
}

void eraseOccurrenceRelations(IDispatch* relationships) {
  // Called by name and with the answer dropped, whereas deleteOccurrenceRelations goes through the
  // member's id.
  deleteEach(relationships, [](IDispatch* relationship) {
    _variant_t ignored;
    (void)dispatchCallC().callMethod(relationship, _bstr_t(u"Delete"), ignored);
  });
}

}  // namespace selink
