// Hole features of the Solid Edge link.
#include "solidedge/seHoleFeature.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <string>

#include "QuilCore/loader/mzComLog.h"
#include "solidedge/seDocument.h"
#include "solidedge/seModels.h"
#include "solidedge/seNeutralAttributes.h"
#include "solidedge/sePartSteps.h"
#include "solidedge/sePlacements.h"
#include "solidedge/seProfiles.h"

namespace selink {

namespace {

// Builds hole features in a Solid Edge part from neutral drillings, with their thread data.
// createHolePlane checks the drilling and makes a hidden reference plane at its start;
// createHoleFeature takes such a plane, fills hole data, draws a profile with one 2D hole and adds
// a finite hole to the first model. threadWrites turns a thread into a list of property writes,
// which one function applies by name and another by dispatch id. Writes by name ignore their
// status, so createHoleFeature judges success by the objects returned and the feature's Status.
// The replaceable tick clock is the only shared state.
constexpr int32_t kHoleFailed = 1216476311;
constexpr int32_t kBottomDimType = 146;
constexpr int32_t kProfilePlaneSide = 2;

// Tags the value VT_INT by hand. The fresh VARIANT is empty, so overwriting its type leaks
// nothing.
_variant_t intVariant(int32_t value) {
  _variant_t stored;
  stored.vt = VT_INT;
  stored.intVal = value;
  return stored;
}

// A property write by name; its status is not looked at.
void putNamed(IDispatch* object, const char16_t* name, const _variant_t& value) {
  (void)dispatchCallC().putProperty(object, _bstr_t(name), value);
}
void putInteger(IDispatch* object, const char16_t* name, int32_t value) {
  putNamed(object, name, intVariant(value));
}
void putDouble(IDispatch* object, const char16_t* name, double value) {
  putNamed(object, name, _variant_t(value));
}

long ownProcessorTicks() { return static_cast<long>(std::clock()); }
// Null means that the process clock is used. Atomic, so that it can be exchanged while another
// thread reads it.
std::atomic<processorTicksF> ticksClock{nullptr};

// Only builds the error; the caller throws it.
errorC generationFailed(const mzComStringC& name) {
  return translatedError("Generierung von %1 ist fehlgeschlagen", {name});
}

// The hole type of the table, with its properties written after "Add".
int32_t holeType(double counterboreDepth, double countersinkAngle) {
  // Zero means absent, compared exactly. Depth 0 and angle 0 give 33, depth 0 with angle 90 gives
  // 35, depth 5 with angle 0 gives 34, and both set give 36.
  if (counterboreDepth == 0.0) return countersinkAngle == 0.0 ? 33 : 35;
  return countersinkAngle == 0.0 ? 34 : 36;
}

}  // namespace

long processorTicks() {
  // Loaded once, so the test and the call use the same pointer even if setProcessorTicks exchanges
  // it in between.
  const processorTicksF replaced = ticksClock.load();
  return replaced ? replaced() : ownProcessorTicks();
}

// Returns the clock set before, so the caller can put it back; passing null returns to the process
// clock.
processorTicksF setProcessorTicks(processorTicksF ticks) { return ticksClock.exchange(ticks); }

// Gives an empty pointer and leaves system untouched when the drilling cannot be built, so callers
// must test the result before using the plane.
dispPtrT createHolePlane(const m3dFeatDrillingC& drilling, IDispatch* document, dispPtrT& system) {
  if (!isBuildableDrilling(drilling)) return dispPtrT();
  const vectorC3d<double> start = drilling.getStartPoint();
  const vectorC3d<double> direction = drilling.getDirection();
  // For a unit direction the length of the cross product is the sine of the angle to the Z axis.
  // Below 0.7 the direction lies too near Z for a stable x axis, and Y is used instead. Direction
  // (0,0,1) gives length 0, then x = (-1,0,0) and y = (0,-1,0).
  vectorC3d<double> x = direction.cross(vectorC3d<double>(0, 0, 1));
  if (x.length() < 0.7) x = direction.cross(vectorC3d<double>(0, 1, 0));
  x = x.normalized();
  // Direction cross x, in this order, makes x, y and direction a right-handed frame; swapping the
  // operands would mirror the plane.
  const vectorC3d<double> y = direction.cross(x).normalized();
  // Rows x, y, d (as read) and s, each followed by 0, the origin's by 1.
  matrixC4x4<double> placement = matrixC4x4<double>::identity();
  placement.setRow(0, x);
  placement.setRow(1, y);
  placement.setRow(2, direction);
  placement.setRow(3, start);
  const dispPtrT plane = createRefPlaneNormalToAxis(document, placement, system);
  putNamed(plane.get(), u"Visible", vbool(false));
  return plane;
}

// Returns the same result reference it was given. result is reset just before "AddFinite", so an
// error in the hole data or the profile leaves the caller's earlier value, while a failed Status
// is raised with the new feature already in result.
dispPtrT& createHoleFeature(dispPtrT& result, const m3dFeatDrillingC& drilling, IDispatch* document,
                            IDispatch* plane) {
  double depth = drilling.getDepth();
  const double diameter = drilling.getDiameter();
  const double counterboreDepth = drilling.getCounterboreDepth();
  const double counterboreDiameter = drilling.getCounterboreDiameter();
  const double countersinkDepth = drilling.getCountersinkDepth();
  const double countersinkAngle = drilling.getCountersinkAngle();
  bool found = false;
  const double sinkAngle = getSinkAngle(drilling, found);
  const mzComStringC drillingName = drilling.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  const dispPtrT part = document::ofKind(document);

  // Hole data of the type, its dimensions in the table's order.
  const int32_t type = holeType(counterboreDepth, countersinkAngle);
  dispPtrT holeData;
  {
    const dispPtrT collection = document::holeDataCollection(part.get());
    dispatchCallC call;
    // Added last to first.
    call.add(diameter);
    call.add(static_cast<int>(type));
    _variant_t made;
    (void)call.callMethod(collection.get(), _bstr_t(u"Add"), made);
    // The status of "Add" is not looked at; the object that comes back decides.
    holeData = dispatchOf(made);
  }
  if (!holeData) throw generationFailed(drillingName);
  IDispatch* data = holeData.get();
  if (type == 34 || type == 36) {
    putDouble(data, u"CounterboreDepth", counterboreDepth);
    putDouble(data, u"CounterboreDiameter", counterboreDiameter);
  }
  // The angle is the full cone angle in degrees, so angle * pi / 360 is its half in radians.
  // Diameter 10, depth 2 and angle 90 give 10 + 2 * 2 * tan(45 degrees) = 14. Type 36 gets only
  // the angle.
  if (type == 35)
    putDouble(data, u"CountersinkDiameter",
              diameter + 2.0 * countersinkDepth * std::tan(countersinkAngle * M_PI / 360.0));
  if (type == 35 || type == 36) putDouble(data, u"CountersinkAngle", countersinkAngle);
  // Applies to a drilling with a bottom angle. The shortened depth is the one passed to
  // "AddFinite" below; without an angle, depth and both bottom properties stay as they are.
  if (sinkAngle != 0.0) {
    depth -= 1e-6;
    putInteger(data, u"VBottomDimType", kBottomDimType);
    putDouble(data, u"BottomAngle", sinkAngle);
  }

  // The profile: one 2D hole at the plane's origin.
  const dispPtrT set = profileSets::add(document::profileSets(part.get()).get());
  const dispPtrT holeProfile = profiles::add(profileSet::profiles(set.get()).get(), plane);
  profile::putVisible(holeProfile.get(), false);
  (void)holes2d::add(profile::holes2d(holeProfile.get()).get(), 0.0, 0.0);
  // The profile must be ended, with 0 as the answer, before "AddFinite" can use it.
  if (profile::end(holeProfile.get(), 1) != 0) throw errorC(mzComStringC("Invalid Profile"));

  // Items count from 1. The hole is cut into this model, so the part needs a body before its holes
  // are made.
  const dispPtrT firstModel = collection::item(document::models(part.get()).get(), 1);
  const dispPtrT holes = model::holes(firstModel.get());
  // Must come before "AddFinite", which takes the hole data as its argument.
  setThreadSettingsOfSet(drilling.buildThreadAnnotationSet(), data);

  result.reset();
  {
    dispatchCallC call;
    // Last to first again: the method receives the profile, the plane side, the depth and then the
    // hole data.
    call.add(data);
    call.add(depth);
    call.add(static_cast<int>(kProfilePlaneSide));
    call.add(holeProfile.get());
    _variant_t made;
    (void)call.callMethod(holes.get(), _bstr_t(u"AddFinite"), made);
    result = dispatchOf(made);
  }
  if (!result) throw generationFailed(drillingName);

  // A named drilling gets the tick count appended, such as "Bore" with 1234 ticks giving
  // "Bore1234", so equal drilling names can be told apart. An unnamed one keeps the name Solid
  // Edge gave it.
  mzComStringC name = drillingName;
  if (!name.isEmpty()) {
    name += mzComStringC(std::to_string(processorTicks()).c_str());
    putNamed(result.get(), u"Name", _variant_t(name.toBSTR()));
  }
  // Starts at 0 and the call's own status is dropped, so a Status that cannot be read does not
  // count as a failed hole.
  long status = 0;
  (void)dispatchCallC().getLongProperty(result.get(), _bstr_t(u"Status"), status);
  if (status == kHoleFailed) throw generationFailed(name);
  return result;
}

// Writes by property name, where a rejected write passes silently; fillHoleDataFromThread applies
// the same list by id.
void setThreadSettings(const m3dAnnotationThreadC& thread, IDispatch* holeData) {
  for (const threadWriteS& write : threadWrites(thread)) {
    if (write.kind == threadWriteS::kindE::integer)
      putInteger(holeData, write.name, write.integer);
    else if (write.kind == threadWriteS::kindE::text)
      putNamed(holeData, write.name, _variant_t(write.text));
    else
      putDouble(holeData, write.name, write.number);
  }
}

void setThreadSettingsOfSet(const m3dAnnotationSetThreadC& threads, IDispatch* holeData) {
  // A drilling without thread annotations ends here and its hole data stays unthreaded.
  if (!threads.isValidObj()) return;
  const int32_t count = threads.countItems();
  for (int32_t index = 0; index < count; ++index) {
    bool found = false;
    const m3dAnnotationC annotation = threads.getAnnotation(index, found);
    // All threads write to the same hole data, so for a property written more than once the last
    // annotation wins.
    setThreadSettings(m3dAnnotationThreadC(annotation.getThis(), false), holeData);
  }
}

// Each entry carries both the id and the name of its property, so both appliers can share the
// list. kind tells which one of number, integer and text holds the value.
std::vector<threadWriteS> threadWrites(const m3dAnnotationThreadC& thread) {
  std::vector<threadWriteS> writes;
  const auto integerWrite = [&](DISPID id, const char16_t* name, int32_t value) {
    writes.push_back({id, name, threadWriteS::kindE::integer, 0.0, value, {}});
  };
  const auto doubleWrite = [&](DISPID id, const char16_t* name, double value) {
    writes.push_back({id, name, threadWriteS::kindE::number, value, 0, {}});
  };
  bool found = false;
  // With any other unit base no write is made and the hole data keeps the Units it has.
  if (getDesignUnitBase(thread, found) == 25.4) integerWrite(40, u"Units", 0);
  const m3dAnnotationThreadSpecificationC threadData = thread.getThreadSpecification();
  const mzComStringC description = getThreadDesc(threadData, found);
  metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
  const double diameter = threadData.getThreadDiameter(state);
  const double featureDiameter = threadData.getThreadFeatureDiameter(state);
  const double length = threadData.getThreadLength(state);
  integerWrite(32, u"ThreadSetting", 164);
  // The two diameters may come in either order: 8.5 and 10 give nominal 10 and minor 8.5,
  // whichever field holds which.
  doubleWrite(37, u"ThreadNominalDiameter", std::max(diameter, featureDiameter));
  doubleWrite(24, u"ThreadMinorDiameter", std::min(diameter, featureDiameter));
  doubleWrite(34, u"InsideEffectiveThreadLength", length);
  // When the feature is as long as the thread, only the method is written; otherwise only a depth,
  // cut down to six decimals, so that 12.3456789 becomes 12.345678.
  const double featureLength = threadFeatureLength(threadData);
  if (std::fabs(featureLength - length) < 1e-6)
    integerWrite(20, u"ThreadDepthMethod", 16);
  else
    doubleWrite(21, u"ThreadDepth", std::floor(featureLength * 1000000.0) / 1000000.0);
  // Works on a copy to put spaces around the pitch sign and after Tr: "M10x1.5" becomes "M10 x
  // 1.5" and "Tr20x4" becomes "Tr 20 x 4".
  mzComStringC spaced = description;
  spaced.replace(mzComStringC("x"), mzComStringC(" x ")).replace(mzComStringC("Tr"), mzComStringC("Tr "));
  writes.push_back({25, u"ThreadDescription", threadWriteS::kindE::text, 0.0, 0, spaced.toBSTR()});
  return writes;
}

// Goes through callById, so unlike setThreadSettings a failing write raises _com_error and the
// remaining writes are not made.
void fillHoleDataFromThread(const m3dAnnotationThreadC& thread, IDispatch* holeData) {
  for (const threadWriteS& write : threadWrites(thread)) {
    if (write.kind == threadWriteS::kindE::integer)
      holeData::putInteger(holeData, write.id, write.integer);
    else if (write.kind == threadWriteS::kindE::text)
      holeData::putText(holeData, write.id, write.text);
    else
      holeData::putDouble(holeData, write.id, write.number);
  }
}

// The distance between the two end points, so it is not negative and does not depend on the
// thread's direction.
double threadFeatureLength(const m3dAnnotationThreadSpecificationC& threadData) {
  return (threadData.getFeatureDiameterEndPoint() - threadData.getFeatureDiameterStartPoint()).length();
}

bool isBuildableDrilling(const m3dFeatDrillingC& drilling) {
  bool found = false;
  if (getConic(drilling, found) != 0 || drilling.getEndCountersinkDepth() != 0.0 ||
      drilling.getEndCounterboreDepth() != 0.0)
    return false;
  const double counterbore = drilling.getCounterboreDiameter(), sinkDepth = drilling.getCountersinkDepth();
  // Both limits must be exceeded, which also keeps the division below away from zero. The cone has
  // to end exactly at the counterbore: counterbore 20, diameter 10 and sink depth 5 ask for slope
  // 1, so angle 90 passes and angle 60, with slope 0.577, is refused.
  if (counterbore > 1e-6 && sinkDepth > 1e-6) {
    const double slope = std::tan(drilling.getCountersinkAngle() * M_PI / 360.0);
    return std::fabs(slope - (counterbore - drilling.getDiameter()) / 2.0 / sinkDepth) <= 1e-6;
  }
  return true;
}

}  // namespace selink
