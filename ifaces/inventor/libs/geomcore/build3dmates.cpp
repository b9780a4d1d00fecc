// The geometry lookups and constraint makers of the Inventor assembly constraints (build3dmates.h).
#include "inventor/build3dmates.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "inventor/build3d.h"
#include "inventor/build3dassembly.h"
#include "inventor/invRelease.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
namespace own = invcomtools::mates;
using ids::dispPtrT;

namespace {

// Half a turn in radians, the step by which addAngleConst swings an angle parameter to its
// opposite.
constexpr double pi = 3.141592653589793;
// Tolerance for calling two placements equal. addAngleConst uses it to decide whether to turn an
// angle round, putBack to decide whether to restore a member, so a change here shifts both
// decisions.
constexpr double unchangedTolerance = 0.0001;

// The object's interface iid, or empty when it does not answer to it.
dispPtrT answering(IDispatch* object, const IID& iid) {
  // A null object is an error and raises, while an object that lacks the interface gives an empty
  // pointer, which callers test for.
  if (!object) _com_issue_error(E_POINTER);
  IDispatch* typed = nullptr;
  if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&typed)))) return dispPtrT();
  return dispPtrT(typed);
}

// Whether index is a position of the collection; the item there into found.
bool itemAtPosition(IDispatch* items, int32_t index, dispPtrT& found) {
  // Collection positions start at 1, so 0, a negative index or one past the count is refused
  // before Inventor is asked for the item. found is left as it was then.
  if (index < 1 || index > ids::collection::countOf(items)) return false;
  found = ids::collection::itemOf(items, index);
  return true;
}

// The first item of the definition's collection whose name equals name exactly.
dispPtrT byName(IDispatch* document, DISPID collection, const mzComStringC& name, const char* kind) {
  // The search runs over the component definition of the document given, so a part's work geometry
  // is found through the part's document, not through the assembly that holds it.
  const dispPtrT definition = ids::getObject(document, ids::document::componentDefinition);
  const dispPtrT items = ids::getObject(definition.get(), collection);
  const int32_t count = ids::collection::countOf(items.get());
  for (int32_t position = 1; position <= count; ++position) {
    dispPtrT item = ids::collection::itemOf(items.get(), position);
    const mzComStringC itemName = QuilCadWin::text(ids::getText(item.get(), own::workName));
    // Names that differ are passed over; with duplicates the lowest position wins. When nothing
    // matches, the caller gets an empty pointer and no error.
    if (itemName.compare(name) != 0) continue;
    mzLogMessage(mzComStringC("Returning ") + mzComStringC(kind) + mzComStringC(": ") + itemName +
                 mzComStringC(" !"));
    return item;
  }
  return dispPtrT();
}

// The entity of the occurrence's document that find gives, as a proxy answering iid.
template <class Find>
dispPtrT proxyByName(IDispatch* occurrence, const mzComStringC& name, Find find, const IID& iid,
                     const char* kind) {
  // The path goes from the occurrence to its definition and on to the document behind it, where
  // the entity is looked up by name. That entity belongs to the part's own space, so it must be
  // turned into a proxy of this occurrence before an assembly constraint can use it.
  const dispPtrT definition = ids::getObject(occurrence, ids::occurrence::definition);
  const dispPtrT document =
      ids::asInterface(ids::getObject(definition.get(), ids::definition::document).get(), own::IID_Document);
  const dispPtrT entity = find(document.get(), name);
  if (!entity) return dispPtrT();
  // Inventor writes the proxy through this pointer: the VARIANT below passes its address by
  // reference, so made must outlive the call.
  IDispatch* made = nullptr;
  VARIANT place;
  VariantInit(&place);
  place.vt = VT_BYREF | VT_DISPATCH;
  place.byref = &made;
  // Moves the returned pointer into the smart pointer from a destructor, so it is handed over even
  // when the call raises after filling it in.
  struct handOverS {
    IDispatch*& made;
    dispPtrT& out;
    ~handOverS() { out = dispPtrT(made); }
  };
  dispPtrT proxy;
  {
    // The inner block ends the guard's life before proxy is tested; without the block, proxy would
    // still be empty at that test.
    const handOverS handOver{made, proxy};
    (void)ids::callById(occurrence, own::createGeometryProxy, DISPATCH_METHOD,
                        {_variant_t(entity.get()), _variant_t(place)});
  }
  if (!proxy) return dispPtrT();
  // A proxy of another kind than the one asked for counts as not found, the same as a missing
  // entity.
  dispPtrT typed = answering(proxy.get(), iid);
  if (!typed) return dispPtrT();
  mzLogMessage(mzComStringC("Returning ") + mzComStringC(kind) + mzComStringC(" proxy: ") +
               QuilCadWin::text(ids::getText(typed.get(), own::proxyName)) + mzComStringC(" !"));
  return typed;
}

// The limits of a constraint switched on with the two expressions; "set MAXVAL to: " and
// "set MINVAL to: " logged when logged is set.
void setLimits(IDispatch* constraint, const mzComStringC& maximum, const mzComStringC& minimum, bool logged) {
  // Both bounds are switched on together, each enabled before its expression is written. The
  // expressions are text carrying their own unit, put together by the caller.
  const dispPtrT bounds = ids::getObject(constraint, own::limits);
  ids::putProperty(bounds.get(), own::maximumEnabled, ids::vbool(true));
  ids::putProperty(ids::getObject(bounds.get(), own::maximum).get(), own::parameterExpression,
                   _variant_t(maximum.toBSTR()));
  if (logged) mzLogMessage(mzComStringC("set MAXVAL to: ") + maximum);
  ids::putProperty(bounds.get(), own::minimumEnabled, ids::vbool(true));
  ids::putProperty(ids::getObject(bounds.get(), own::minimum).get(), own::parameterExpression,
                   _variant_t(minimum.toBSTR()));
  if (logged) mzLogMessage(mzComStringC("set MINVAL to: ") + minimum);
}

// The 2009 and 2010 forms know no limits.
bool limitsKnown() { return invlink::invReleaseYear() >= 2011; }

dispPtrT named(const dispPtrT& constraint, const mzComStringC& name) {
  // An empty constraint passes straight through, so callers can hand over a result without testing
  // it first.
  if (!constraint) return constraint;
  ids::putProperty(constraint.get(), own::constraintName, _variant_t(name.toBSTR()));
  mzLogMessage(mzComStringC("setting constraint: ") + name + mzComStringC(" !"));
  return constraint;
}

}  // namespace

namespace invmates {

// Walks from the assembly's occurrences down through nested sub-occurrences, using up the path as
// it goes. With the indexes 2 and then 3 popped, it takes occurrence 2, then that one's
// sub-occurrence 3, and lastIndex ends as 3. On failure lastIndex holds the index that did not
// fit.
bool getOccurrenceByPath(memberPath& path, IDispatch* occurrences, dispPtrT& occurrence, int32_t& lastIndex) {
  lastIndex = path.popIndex();
  dispPtrT current;
  if (!itemAtPosition(occurrences, lastIndex, current)) return false;
  while (path.restLength() > 0) {
    lastIndex = path.popIndex();
    const dispPtrT subOccurrences = ids::getObject(current.get(), own::subOccurrences);
    dispPtrT next;
    if (!itemAtPosition(subOccurrences.get(), lastIndex, next)) return false;
    current = next;
  }
  // Written only once the whole path has resolved, so a failed walk leaves the caller's occurrence
  // untouched.
  occurrence = current;
  return true;
}

// Condenses a group into one number that execute branches on. An index is written only when a mate
// of its kind is present, so the caller must use the type to know which of the two is valid.
int32_t getConstraintType(const mateList& group, int32_t& transZindex, int32_t& rotateZindex) {
  return mzComTraceOperation("getConstraintType(mateGroup, transZindex, rotateZindex)", [&] {
    bool hasT = false, tFixed = false, tLimited = false;
    bool hasR = false, rFixed = false, rLimited = false;
    // Before release 2011 no limit is ever seen, so only the types 0, 1, 3, 5, 7, 9, 11, 17 and 19
    // can come out.
    const bool limited = limitsKnown();
    for (uint32_t position = 0; position < group.count(); ++position) {
      const m3dMateC& mate = group[position];
      const mzComStringC kind = mate.getNodeClassKey();
      const bool isT = kind == mzComStringC(m3dMateTransZC::classKey);
      const bool isR = kind == mzComStringC(m3dMateRotateZC::classKey);
      // Mates of other kinds do not affect the type. If a kind occurs twice, the later mate
      // overwrites the flags and index of the earlier one.
      if (!isT && !isR) continue;
      const bool fixed = !mate.hasFreeValue();
      // One bound, upper or lower, is enough to count as limited.
      const bool hasLimit = limited && (mate.hasMaxValue() || mate.hasMinValue());
      if (isT) {
        hasT = true, tFixed = fixed, tLimited = hasLimit;
        transZindex = static_cast<int32_t>(position);
      } else {
        hasR = true, rFixed = fixed, rLimited = hasLimit;
        rotateZindex = static_cast<int32_t>(position);
      }
    }
    // The flags become 0 or 1 so they can act as binary digits. Translation alone gives 1 to 4,
    // rotation alone 5 to 8, both together 9 to 24. A fixed translation with a free, limited
    // rotation gives 9 + 8 + 0 + 0 + 1 = 18; a fixed and limited translation alone gives 1 + 2 + 1
    // = 4.
    const int32_t tf = tFixed, tl = tLimited, rf = rFixed, rl = rLimited;
    if (hasT && hasR) return 9 + 8 * tf + 4 * tl + 2 * rf + rl;
    if (hasT) return 1 + 2 * tf + tl;
    if (hasR) return 5 + 2 * rf + rl;
    return 0;
  });
}

// Searches the work planes of a document. Like the axis and point lookups below, it also serves as
// the find step of the matching proxy function.
dispPtrT getPlaneByName(IDispatch* document, const mzComStringC& name) {
  return mzComTraceOperation("getPlaneByName(doc,name)",
                             [&] { return byName(document, own::workPlanes, name, "plane"); });
}

dispPtrT getAxisByName(IDispatch* document, const mzComStringC& name) {
  return mzComTraceOperation("getAxisByName(doc,name)",
                             [&] { return byName(document, own::workAxes, name, "axis"); });
}

dispPtrT getPointByName(IDispatch* document, const mzComStringC& name) {
  return mzComTraceOperation("getPointByName(doc,name)",
                             [&] { return byName(document, own::workPoints, name, "point"); });
}

// Looks the plane up in the occurrence's own document and returns it as seen in the assembly;
// empty when the name is unknown or the result is not a work plane proxy.
dispPtrT getPlaneProxyByName(IDispatch* occurrence, const mzComStringC& name) {
  return mzComTraceOperation("getPlaneProxyByName(occ, name)", [&] {
    return proxyByName(occurrence, name, getPlaneByName, own::IID_WorkPlaneProxy, "plane");
  });
}

dispPtrT getAxisProxyByName(IDispatch* occurrence, const mzComStringC& name) {
  return mzComTraceOperation("getAxisProxyByName(occ, name)", [&] {
    return proxyByName(occurrence, name, getAxisByName, own::IID_WorkAxisProxy, "axis");
  });
}

dispPtrT getPointProxyByName(IDispatch* occurrence, const mzComStringC& name) {
  return mzComTraceOperation("getPointProxyByName(occ, name)", [&] {
    return proxyByName(occurrence, name, getPointByName, own::IID_WorkPointProxy, "point");
  });
}

// Ties two planes or axes at a distance, as a mate (type 1) or a flush (type 2). Distance and
// limits arrive in centimetres and go to Inventor as text in the document's length unit. Any other
// type makes nothing and returns an empty pointer.
dispPtrT addTransConst(IDispatch* constraints, double distance, IDispatch* member1, IDispatch* member2,
                       const mzComStringC& name1, const mzComStringC& name2, int32_t type, int32_t lengthUnit,
                       bool setMinMax, double minVal, double maxVal) {
  return mzComTraceOperation(
      "addTransConst(constraints,distance,member1,member2,name1,name2,type,lengthUnit,setMinMax, minVal, "
      "maxVal)",
      [&] {
        const bool limited = limitsKnown();
        const mzComStringC name = name1 + mzComStringC(" <-> ") + name2;
        mzComStringC unit;
        // The number and its unit suffix must change together: 2.5 becomes 25 with \" mm\", and in
        // the inch branch 5.08 becomes 2 with \" inch\". The limits are converted by the same
        // factor, or they would no longer fit the offset.
        if (lengthUnit == own::millimetres) {
          distance *= 10;
          if (limited) minVal *= 10, maxVal *= 10;
          unit = mzComStringC(" mm");
        }
        if (lengthUnit == own::inches) {
          distance /= 2.54;
          if (limited) minVal /= 2.54, maxVal /= 2.54;
          unit = mzComStringC(" inch");
        }
        // The offset is passed as an expression string, with a point as decimal separator whatever
        // the locale.
        const _variant_t offset((mzComStringC::number(distance, '.', 14) + unit).toBSTR());
        dispPtrT added;
        if (type == 1)
          added = ids::callMethod(
              constraints, own::addMate,
              {_variant_t(member1), _variant_t(member2), offset, ids::integer(own::mateInference),
               ids::integer(own::mateInference), ids::missing(), ids::missing()});
        else if (type == 2)
          added = ids::callMethod(
              constraints, own::addFlush,
              {_variant_t(member1), _variant_t(member2), offset, ids::missing(), ids::missing()});
        else
          return dispPtrT();
        // A call that succeeds but returns no constraint is raised as an error, which execute then
        // counts as a failed group.
        if (!added) _com_issue_error(E_POINTER);
        // Limits are applied after the constraint exists, because they are properties of it, and
        // are skipped on releases that do not have them.
        if (setMinMax && limited)
          setLimits(added.get(), mzComStringC::number(maxVal, '.', 5) + unit,
                    mzComStringC::number(minVal, '.', 5) + unit, true);
        return named(ids::asInterface(added.get(), own::IID_AssemblyConstraint), name);
      });
}

// Sets an angle between two members with a third one as reference, then checks whether the
// occurrence moved and, if so, turns the angle to the opposite side. before must be the placement
// taken before any constraint of the group, since that is the position the member should keep.
dispPtrT addAngleConst(IDispatch* constraints, double angle, IDispatch* member1, IDispatch* member2,
                       IDispatch* reference3, const mzComStringC& name1, const mzComStringC& name2,
                       const matrixC4x4<double>& before, IDispatch* occurrence, bool setMinMax, double minVal,
                       double maxVal) {
  return mzComTraceOperation(
      "addAngleConst(constraints,angle,member1,member2, reference3,name1,name2,before,occ, setMinMax, "
      "minVal, "
      "maxVal)",
      [&] {
        const _variant_t text(mzComStringC::number(angle, '.', 14).toBSTR());
        const dispPtrT added =
            ids::callMethod(constraints, own::addAngle,
                            {_variant_t(member1), _variant_t(member2), text, ids::integer(own::angleSolution),
                             _variant_t(reference3), ids::missing(), ids::missing()});
        if (added && setMinMax && limitsKnown())
          setLimits(added.get(), mzComStringC::number(maxVal, '.', 5) + mzComStringC(" grd"),
                    mzComStringC::number(minVal, '.', 5) + mzComStringC(" grd"), false);
        // The placement is read again after the constraint has been added, so it shows what
        // Inventor made of the angle.
        matrixC4x4<double> now;
        invMatrixToMeta(now, ids::getObject(occurrence, ids::assembly::transformation).get());
        if (added && !now.isEqual(before, unchangedTolerance)) {
          const dispPtrT parameter = ids::getObject(added.get(), own::angleParameter);
          const double value = static_cast<double>(ids::getProperty(parameter.get(), own::parameterValue));
          // Adds or takes off half a turn in radians, keeping an angle between 0 and a full turn
          // inside that range: a quarter turn (pi/2) becomes 3pi/2, and 3pi/2 becomes pi/2.
          ids::putProperty(parameter.get(), own::parameterValue,
                           _variant_t(value > pi ? value - pi : value + pi));
        }
        // Unlike addTransConst, a missing constraint is not an error here; it comes back empty and
        // unnamed.
        return named(added, name1 + mzComStringC(" <-> ") + name2);
      });
}

}  // namespace invmates

namespace {

using invmates::getAxisProxyByName;
using invmates::getPlaneProxyByName;
using invmates::getPointProxyByName;

mzComStringC intText(int32_t value) { return mzComStringC::number(value); }

mzComStringC comErrorText(const _com_error& error) {
  return mzComStringC("ErrorMessage: ") + mzComStringC(error.ErrorMessage()) +
         mzComStringC("  Description: ") + QuilCadWin::text(error.Description()) + mzComStringC("Source: ") +
         QuilCadWin::text(error.Source()) + mzComStringC(" !");
}

// One side of a group: its occurrence, innermost index, valid name and placement before the group.
struct sideS {
  // Set by getOccurrenceByPath together with index; a group whose path does not resolve is skipped
  // before this is used.
  dispPtrT occurrence;
  int32_t index = 0;
  mzComStringC name;
  // Taken before the group's first constraint; putBack and addAngleConst both measure movement
  // against it.
  matrixC4x4<double> before;
};

// Puts a member back where it was before the group when its constraints moved it; true then.
bool putBack(const sideS& side, IDispatch* geometry) {
  // Compares the current placement with the recorded one and writes the old one back if they
  // differ. A true result makes execute drop the constraints at the end.
  matrixC4x4<double> now;
  invMatrixToMeta(now, ids::getObject(side.occurrence.get(), ids::assembly::transformation).get());
  if (now.isEqual(side.before, unchangedTolerance)) return false;
  dispPtrT back;
  // Inventor needs a matrix object of its own, which is built through the transient geometry
  // passed in.
  metaMatrixToInv(back, side.before, geometry);
  ids::putProperty(side.occurrence.get(), ids::assembly::transformation, _variant_t(back.get()));
  mzLogTrace(mzLogTraceEnter, mzComStringC("Part #") + intText(side.index) +
                                  mzComStringC(": transformation changed after setting constraint !"));
  return true;
}

}  // namespace

meta3dComMatesC::meta3dComMatesC() : metaComC(mzComStringC(m3dMatesC::classKey)) {}

// Takes the mate groups one by one: resolves both members, finds their work geometry as proxies,
// adds the constraints the group's type calls for, and then checks that neither member has left
// its place. The members are expected to be placed already; the constraints are meant to describe
// those positions, not to change them.
void meta3dComMatesC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("execute(reader, node, data)", [&] {
    // data must be the assembly's build state; the cast is not checked.
    const auto& assembly = *static_cast<const invAsmC*>(data);
    IDispatch* application = static_cast<invReader3dC&>(reader).application();
    IDispatch* document = assembly.document.get();
    if (!document) _com_issue_error(E_POINTER);
    const dispPtrT definition = ids::getObject(document, ids::document::componentDefinition);
    const dispPtrT occurrences = ids::getObject(definition.get(), ids::definition::occurrences);
    const int32_t lengthUnit =
        ids::getLong(ids::getObject(document, own::unitsOfMeasure).get(), own::lengthUnits);
    const dispPtrT constraints = ids::getObject(definition.get(), own::constraints);
    if (!content) return;
    // The mates object is built on the parent of the node handed in, not on the node itself.
    const m3dMatesC mates(metaops::parentOf(content), false);
    const meta3dMateSolver solver(mates);
    mateGroupList groups;
    solver.createMates(groups);
    const int32_t count = static_cast<int32_t>(groups.count());
    const mzComStringC ofCount = mzComStringC(" of ") + intText(count);
    dispPtrT geometry;
    int32_t failed = 0;
    bool moved = false;
    for (int32_t i = 0; i < count; ++i) {
      const mateList& group = groups[static_cast<uint32_t>(i)];
      // An empty group has no first mate to read the connection points and members from.
      if (group.count() == 0) continue;
      // Counts from 1 and includes skipped groups, so the status bar can jump from 3 to 5.
      const mzComStringC counter = mzComStringC("Assembly constraint ") + intText(i + 1) + ofCount;
      ids::putProperty(application, ids::application::statusBarText, _variant_t(counter.toBSTR()));
      // The first mate stands for the whole group when connection points and members are resolved;
      // the other mates add only their kind, value and limits.
      const m3dMateC& first = group[0];
      reader.updateNodeClass(first.getThis());
      m3dConnPointC points[2];
      (void)solver.resolveMate(first, points[0], points[1]);
      sideS sides[2];
      for (int k = 0; k < 2; ++k) {
        metaObjectC::attrStateE state = metaObjectC::attrNotFound;
        // The name must go through the same conversion that gives valid Inventor names, as the
        // work geometry is searched by it. A point that is not valid leaves the name empty, and
        // the group is skipped below.
        if (points[k].isValidObj()) sides[k].name = makeValidInvName(points[k].getName(state));
      }
      if (sides[0].name.isEmpty() || sides[1].name.isEmpty()) continue;
      memberPath paths[2];
      if (!first.getMemberNames(paths[0], paths[1])) continue;
      // Both paths must lead to an occurrence. At this point nothing in the assembly has been
      // altered for the group, so skipping it leaves no trace.
      if (!invmates::getOccurrenceByPath(paths[0], occurrences.get(), sides[0].occurrence, sides[0].index) ||
          !invmates::getOccurrenceByPath(paths[1], occurrences.get(), sides[1].occurrence, sides[1].index))
        continue;
      IDispatch* occ1 = sides[0].occurrence.get();
      IDispatch* occ2 = sides[1].occurrence.get();
      const auto label = [](const sideS& side) {
        return side.name + mzComStringC("@") + intText(side.index) + mzComStringC("(") +
               QuilCadWin::text(ids::getText(side.occurrence.get(), own::occurrenceName)) + mzComStringC(")");
      };
      mzLogMessage(counter + mzComStringC(" (connection points: ") + label(sides[0]) + mzComStringC(" <-> ") +
                   label(sides[1]) + mzComStringC(" )"));
      // The second member is freed so that constraints can act on it; a grounded occurrence is
      // fixed in place.
      ids::putProperty(occ2, ids::assembly::grounded, ids::vbool(false));
      // Both placements must be recorded before the first constraint is added, otherwise a move
      // could not be noticed or undone.
      for (sideS& side : sides)
        invMatrixToMeta(side.before,
                        ids::getObject(side.occurrence.get(), ids::assembly::transformation).get());
      const mzComStringC& n1 = sides[0].name;
      const mzComStringC& n2 = sides[1].name;
      const auto suffixed = [](const mzComStringC& name, const char* suffix) {
        return name + mzComStringC(suffix);
      };
      // Each connection point is represented by work geometry named after it plus a suffix: a
      // point P has the planes P_XY and P_YZ and the axis P_Z.
      const dispPtrT p1xy = getPlaneProxyByName(occ1, suffixed(n1, "_XY"));
      const dispPtrT p2xy = getPlaneProxyByName(occ2, suffixed(n2, "_XY"));
      const dispPtrT p1yz = getPlaneProxyByName(occ1, suffixed(n1, "_YZ"));
      const dispPtrT p2yz = getPlaneProxyByName(occ2, suffixed(n2, "_YZ"));
      const dispPtrT a1z = getAxisProxyByName(occ1, suffixed(n1, "_Z"));
      const dispPtrT a2z = getAxisProxyByName(occ2, suffixed(n2, "_Z"));
      const dispPtrT a1x = getAxisProxyByName(occ1, suffixed(n1, "_X"));
      const dispPtrT a2x = getAxisProxyByName(occ2, suffixed(n2, "_X"));
      const dispPtrT a1y = getAxisProxyByName(occ1, suffixed(n1, "_Y"));
      const dispPtrT a2y = getAxisProxyByName(occ2, suffixed(n2, "_Y"));
      const dispPtrT c1 = getPointProxyByName(occ1, suffixed(n1, "_Center"));
      const dispPtrT c2 = getPointProxyByName(occ2, suffixed(n2, "_Center"));
      // From here a COM error costs this group only and the loop goes on. One raised earlier,
      // during the proxy lookups for example, leaves execute altogether.
      try {
        // The XY planes carry the distance, the Z axes the alignment and the YZ planes the
        // rotation, so without these three pairs no constraint is tried.
        if (!p1xy || !p2xy || !p1yz || !p2yz || !a1z || !a2z) {
          mzLogMessage("Error: Not all proxies are available !");
          // Undoes the release above: without constraints, nothing else would hold the second
          // member.
          ids::putProperty(occ2, ids::assembly::grounded, ids::vbool(true));
        } else {
          // -1 marks a kind the group does not have. The branches below call distance and angle
          // only for types in which the matching index has been set.
          int32_t ti = -1, ri = -1;
          const int32_t type = invmates::getConstraintType(group, ti, ri);
          mzLogMessage(mzComStringC("actual <matePairType> : ") + intText(type) + mzComStringC(" !"));
          const auto at = [](const mzComStringC& name, const char* suffix, int32_t index) {
            return name + mzComStringC(suffix) + mzComStringC("@") + intText(index);
          };
          // The translation mate as an offset between the XY planes. The solver's orientation for
          // the mate is passed as the constraint type, so it decides between mate and flush.
          const auto distance = [&] {
            const m3dMateC& t = group[static_cast<uint32_t>(ti)];
            double minVal = 0, maxVal = 0;
            const bool limited = t.getLimits(minVal, maxVal);
            (void)invmates::addTransConst(constraints.get(), t.getFreeOrValue(), p1xy.get(), p2xy.get(),
                                          at(n1, "_XY", sides[0].index), at(n2, "_XY", sides[1].index),
                                          solver.getConnPointOrientation(t), lengthUnit, limited, minVal,
                                          maxVal);
          };
          // Makes the two Z axes coincide: type 1, a mate, with offset 0 and no limits.
          const auto axisMate = [&] {
            (void)invmates::addTransConst(constraints.get(), 0, a1z.get(), a2z.get(),
                                          at(n1, "_Z", sides[0].index), at(n2, "_Z", sides[1].index), 1,
                                          lengthUnit, false, 0, 0);
          };
          // The rotation mate as an angle between the YZ planes, measured about the first member's
          // Z axis. The second member is the one watched for movement.
          const auto angle = [&] {
            const m3dMateC& r = group[static_cast<uint32_t>(ri)];
            (void)solver.getConnPointOrientation(r);
            double minVal = 0, maxVal = 0;
            const bool limited = r.getLimits(minVal, maxVal);
            (void)invmates::addAngleConst(constraints.get(), r.getFreeOrValue(), p1yz.get(), p2yz.get(),
                                          a1z.get(), at(n1, "_YZ", sides[0].index),
                                          at(n2, "_YZ", sides[1].index), sides[1].before, occ2, limited,
                                          minVal, maxVal);
          };
          // A free translation without limits and no rotation mate: no distance may be fixed, so
          // the XY planes are only kept parallel, at 180 when the orientation is 1 and at 0
          // otherwise.
          if (type == 1) {
            const int32_t orientation = solver.getConnPointOrientation(group[static_cast<uint32_t>(ti)]);
            (void)invmates::addAngleConst(constraints.get(), orientation == 1 ? 180 : 0, p1xy.get(),
                                          p2xy.get(), a1y.get(), at(n1, "_XY", sides[0].index),
                                          at(n2, "_XY", sides[1].index), sides[1].before, occ2, false, 0, 0);
          } else if (type >= 2 && type <= 4) {
            // Translation alone with a value, a limit or both: the distance between the planes is
            // set and the axes are not tied.
            distance();
          } else if (type == 5 || type == 9) {
            // Rotation free and without limits, and translation absent or equally free: sharing
            // the Z axis is the only tie, so the member can still turn and, for type 9, slide.
            axisMate();
          } else if ((type >= 6 && type <= 8) || (type >= 10 && type <= 12)) {
            // The rotation has a value or limits. In types 10 to 12 the translation is free and
            // unlimited, so no distance is added.
            axisMate();
            angle();
          } else if (type == 13 || type == 17 || type == 21) {
            // These three are 9 plus 4, 8 or 12: the translation is limited, fixed or both, while
            // the rotation adds nothing and stays free.
            distance();
            axisMate();
          } else if (type >= 14 && type <= 24) {
            distance();
            axisMate();
            angle();
          }
        }
        // Fetched at the first group that gets here and reused for the later ones.
        if (!geometry) geometry = ids::getObject(application, ids::application::transientGeometry);
        // The first member is checked only when it is not grounded; the second was freed above and
        // is checked in each case.
        if (!static_cast<bool>(ids::getProperty(occ1, ids::assembly::grounded)) &&
            putBack(sides[0], geometry.get()))
          moved = true;
        if (putBack(sides[1], geometry.get())) moved = true;
      } catch (const _com_error& error) {
        mzLogMessage(mzComStringC("Com_Error while setting constraints | ") + comErrorText(error));
        // Counts once per group, however many of its constraints had been added before the error.
        ++failed;
      }
    }
    // One member put back in any group is enough to empty the whole constraint collection,
    // including constraints of groups that moved nothing. The members then keep the placements
    // they had.
    if (moved) {
      try {
        // The count is read once beforehand because the collection shrinks with each deletion.
        const int32_t existing = ids::collection::countOf(constraints.get());
        // Deletes position 1 each time, as the remaining constraints move up. With three
        // constraints, positions 1, 2, 3 in turn would skip the second and then run past the end.
        for (int32_t k = 0; k < existing; ++k)
          (void)ids::callMethod(ids::collection::itemOf(constraints.get(), 1).get(), own::deleteConstraint);
      } catch (const _com_error& error) {
        // An error ends the deletion at that point; the constraints not yet reached stay in the
        // assembly.
        mzLogMessage(mzComStringC("Com_Error while deleting all constraints | ") + comErrorText(error));
      }
    }
    // Groups skipped for want of names, members or proxies are not part of this number; it covers
    // those stopped by a COM error.
    if (failed != 0)
      mzLogMessage(intText(failed) +
                   mzComStringC(" constraints failed. Some Parts may be not positioned correctly."));
  });
}

metaComC* makeMatesCommand() { return new meta3dComMatesC(); }
