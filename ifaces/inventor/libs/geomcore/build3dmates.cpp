// The geometry lookups and constraint makers of the Inventor assembly constraints (build3dmates.h).
#include "inventor/build3dmates.h"

#include "QuilCore/loader/mzComLog.h"
#include "inventor/build3dassembly.h"
#include "inventor/invRelease.h"
#include "inventor/invtools.h"

namespace ids = invcomtools;
namespace own = invcomtools::mates;
using ids::dispPtrT;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double unchangedTolerance = 0.0001;

// The object's interface iid, or empty when it does not answer to it.
dispPtrT answering(IDispatch* object, const IID& iid) {
  if (!object) _com_issue_error(E_POINTER);
  IDispatch* typed = nullptr;
  if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&typed)))) return dispPtrT();
  return dispPtrT(typed);
}

// Whether index is a position of the collection; the item there into found.
bool itemAtPosition(IDispatch* items, int32_t index, dispPtrT& found) {
  if (index < 1 || index > ids::collection::countOf(items)) return false;
  found = ids::collection::itemOf(items, index);
  return true;
}

// The first item of the definition's collection whose name equals name exactly.
dispPtrT byName(IDispatch* document, DISPID collection, const mzComStringC& name, const char* kind) {
  const dispPtrT definition = ids::getObject(document, ids::document::componentDefinition);
  const dispPtrT items = ids::getObject(definition.get(), collection);
  const int32_t count = ids::collection::countOf(items.get());
  for (int32_t position = 1; position <= count; ++position) {
    dispPtrT item = ids::collection::itemOf(items.get(), position);
    const mzComStringC itemName = QuilCadWin::text(ids::getText(item.get(), own::workName));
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
  const dispPtrT definition = ids::getObject(occurrence, ids::occurrence::definition);
  const dispPtrT document =
      ids::asInterface(ids::getObject(definition.get(), ids::definition::document).get(), own::IID_Document);
  const dispPtrT entity = find(document.get(), name);
  if (!entity) return dispPtrT();
  IDispatch* made = nullptr;
  VARIANT place;
  VariantInit(&place);
  place.vt = VT_BYREF | VT_DISPATCH;
  place.byref = &made;
  struct handOverS {
    IDispatch*& made;
    dispPtrT& out;
    ~handOverS() { out = dispPtrT(made); }
  };
  dispPtrT proxy;
  {
    const handOverS handOver{made, proxy};
    (void)ids::callById(occurrence, own::createGeometryProxy, DISPATCH_METHOD,
                        {_variant_t(entity.get()), _variant_t(place)});
  }
  if (!proxy) return dispPtrT();
  dispPtrT typed = answering(proxy.get(), iid);
  if (!typed) return dispPtrT();
  mzLogMessage(mzComStringC("Returning ") + mzComStringC(kind) + mzComStringC(" proxy: ") +
               QuilCadWin::text(ids::getText(typed.get(), own::proxyName)) + mzComStringC(" !"));
  return typed;
}

// The limits of a constraint switched on with the two expressions; "set MAXVAL to: " and
// "set MINVAL to: " logged when logged is set.
void setLimits(IDispatch* constraint, const mzComStringC& maximum, const mzComStringC& minimum, bool logged) {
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
  if (!constraint) return constraint;
  ids::putProperty(constraint.get(), own::constraintName, _variant_t(name.toBSTR()));
  mzLogMessage(mzComStringC("setting constraint: ") + name + mzComStringC(" !"));
  return constraint;
}

}  // namespace

namespace invmates {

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
  occurrence = current;
  return true;
}

int32_t getConstraintType(const mateList& group, int32_t& transZindex, int32_t& rotateZindex) {
  return mzComTraceOperation("getConstraintType(mateGroup, transZindex, rotateZindex)", [&] {
    bool hasT = false, tFixed = false, tLimited = false;
    bool hasR = false, rFixed = false, rLimited = false;
    const bool limited = limitsKnown();
    for (uint32_t position = 0; position < group.count(); ++position) {
      const m3dMateC& mate = group[position];
      const mzComStringC kind = mate.getNodeClassKey();
      const bool isT = kind == mzComStringC(m3dMateTransZC::classKey);
      const bool isR = kind == mzComStringC(m3dMateRotateZC::classKey);
      if (!isT && !isR) continue;
      const bool fixed = !mate.hasFreeValue();
      const bool hasLimit = limited && (mate.hasMaxValue() || mate.hasMinValue());
      if (isT) {
        hasT = true, tFixed = fixed, tLimited = hasLimit;
        transZindex = static_cast<int32_t>(position);
      } else {
        hasR = true, rFixed = fixed, rLimited = hasLimit;
        rotateZindex = static_cast<int32_t>(position);
      }
    }
    const int32_t tf = tFixed, tl = tLimited, rf = rFixed, rl = rLimited;
    if (hasT && hasR) return 9 + 8 * tf + 4 * tl + 2 * rf + rl;
    if (hasT) return 1 + 2 * tf + tl;
    if (hasR) return 5 + 2 * rf + rl;
    return 0;
  });
}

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
        if (!added) _com_issue_error(E_POINTER);
        if (setMinMax && limited)
          setLimits(added.get(), mzComStringC::number(maxVal, '.', 5) + unit,
                    mzComStringC::number(minVal, '.', 5) + unit, true);
        return named(ids::asInterface(added.get(), own::IID_AssemblyConstraint), name);
      });
}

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
        matrixC4x4<double> now;
        invMatrixToMeta(now, ids::getObject(occurrence, ids::assembly::transformation).get());
        if (added && !now.isEqual(before, unchangedTolerance)) {
          const dispPtrT parameter = ids::getObject(added.get(), own::angleParameter);
          const double value = static_cast<double>(ids::getProperty(parameter.get(), own::parameterValue));
          ids::putProperty(parameter.get(), own::parameterValue,
                           _variant_t(value > pi ? value - pi : value + pi));
        }
        return named(added, name1 + mzComStringC(" <-> ") + name2);
      });
}

}  // namespace invmates
