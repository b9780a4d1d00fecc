// The SolidWorks mates builder and its primitives.
#include "solidworks/buildmates3d.h"

#include <cmath>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidworks/swComponentOps.h"
#include "solidworks/swPart.h"
#include "solidworks/swPlacement.h"
#include "solidworks/swToolAliases.h"

using swcom::call;
using swcom::swPtrC;

namespace {

// One tolerance serves matrix entries, mate values and the sign test on a dot product, so changing
// it moves the acceptance of a mate and the choice of mate kinds together.
constexpr double tolerance = 0.0001;
constexpr double pi = 3.141592653589793;
// The solving states of a component that a mate may leave it in, and the one of a coincidence
// that the mates builder takes back.
constexpr LONG solvedState = 2, alsoSolvedState = 3, overDefinedState = 4;

// The result is a temporary that lives to the end of the caller's full expression, so its GetBSTR
// pointer holds during the call it is written in but must not be kept beyond it.
_bstr_t bstr(const mzComStringC& text) { return text.toBSTR(); }

// The file name of a path without folder and extension.
mzComStringC fileStem(const mzComStringC& path) {
  // Both separators are looked for and the later one wins. The dot is then sought in the bare name
  // only, so a dot in a folder name does no harm: "C:\v1.0\jaw.left.SLDPRT" gives "jaw.left", and
  // a name without a dot is returned whole.
  const int32_t slash = std::max(path.lastIndexOf(mzComStringC("/")), path.lastIndexOf(mzComStringC("\\")));
  const mzComStringC name = slash >= 0 ? path.mid(slash + 1) : path;
  const int32_t dot = name.lastIndexOf(mzComStringC("."));
  return dot >= 0 ? name.left(dot) : name;
}

// Takes over the string that the call answered: with false the _bstr_t attaches to it without
// copying and frees it, so the caller must not free or reuse the BSTR.
mzComStringC textAnswer(BSTR answer) { return mzComStringC(_bstr_t(answer, false)); }

// Selects the name with the type at (0, 0, 0), in place of the selection or added to it.
void selectByName(ISwModelDoc* document, const mzComStringC& name, const mzComStringC& type, bool adding) {
  VARIANT_BOOL selected = VARIANT_FALSE;
  // The two methods have the same signature, so one call below serves both. The outcome in
  // selected is not passed on; a name that selects nothing shows only in what the next operation
  // does.
  const auto method = adding ? &ISwModelDoc::SelectByNameAdding : &ISwModelDoc::SelectByNameReplacing;
  (void)call(document, method, bstr(name).GetBSTR(), bstr(type).GetBSTR(), 0.0, 0.0, 0.0, &selected);
}

// Starts from 0, which is none of the three states named above, so an answer that is never filled
// in counts as neither solved nor over-defined.
LONG solveState(ISwComponent* component) {
  LONG state = 0;
  (void)call(component, &ISwComponent::GetSolveState, &state);
  return state;
}

void rebuild(ISwModelDoc* document) {
  VARIANT_BOOL done = VARIANT_FALSE;
  (void)call(document, &ISwModelDoc::ForceRebuild3, VARIANT_TRUE, &done);
}

// The wrapper's component at the index as a component; a missing one raises E_POINTER.
swPtrC<ISwComponent> wrapperComponent(const swAssemblyC& wrapper, uint32_t index) {
  return swcom::queryAs<ISwComponent>(wrapper.components[index].get());
}

// Compares all sixteen entries, unlike transformsEqual, which leaves out the last column. The
// negated comparison makes a NaN entry count as a difference.
bool allWithin(const matrixC4x4<double>& a, const matrixC4x4<double>& b) {
  for (int32_t k = 0; k < 16; ++k)
    if (!(std::fabs(a[k] - b[k]) <= tolerance)) return false;
  return true;
}

// The limits in order; equal ones both the value.
void orderLimits(double value, double& lower, double& upper) {
  // Swapping comes first, so callers may give the limits in either order. Equal limits mean "no
  // range" and are replaced by the value, which addMateByNames may have turned positive by then:
  // value 5 with limits -5 and -5 gives 5 and 5.
  if (lower > upper) std::swap(lower, upper);
  if (lower == upper) lower = upper = value;
}

swPtrC<IDispatch> addMate(ISwModelDoc* document, ISwAssemblyDoc* assembly, const mzComStringC& first,
                          const mzComStringC& firstType, const mzComStringC& second,
                          const mzComStringC& secondType, int32_t code, int32_t option, bool flag,
                          const double (&values)[8]) {
  // AddMate3 gets no entities as arguments; it works on the selection. The first name therefore
  // replaces whatever was selected and the second is added, which leaves this pair alone selected.
  // Swapping the two modes would drop the first entity.
  selectByName(document, first, firstType, false);
  selectByName(document, second, secondType, true);
  LONG status = 0;
  // Callers tell success by the returned object, which may be null. Of the eight values,
  // addMateByNames fills the first three with distance, upper and lower limit, and addAngleMate
  // the last three with angle, upper and lower limit in radians; upper stands before lower in
  // both.
  return swcom::answerOf<IDispatch>(assembly, &ISwAssemblyDoc::AddMate3, static_cast<LONG>(code),
                                    static_cast<LONG>(option), flag ? VARIANT_TRUE : VARIANT_FALSE, values[0],
                                    values[1], values[2], values[3], values[4], values[5], values[6],
                                    values[7], &status);
}

// The mate object is asked for its feature interface because the state belongs to the feature.
// tiltedGroup uses this to take its distance mate out of play for a moment.
void setFeatureState(IDispatch* mate, LONG state) {
  LONG status = 0;
  (void)call(swcom::queryAs<ISwFeature>(mate), &ISwFeature::SetFeatureState, state, &status);
}

// The model document's assembly interface; a missing one raises E_POINTER.
swPtrC<ISwAssemblyDoc> assemblyOf(ISwModelDoc* document) {
  if (!document) _com_issue_error(E_POINTER);
  ISwAssemblyDoc* assembly = nullptr;
  if (FAILED(document->QueryInterface(ISwAssemblyDoc::iid, reinterpret_cast<void**>(&assembly))) || !assembly)
    _com_issue_error(E_POINTER);
  return swPtrC<ISwAssemblyDoc>(assembly);
}

bool isClass(const m3dMateC& mate, const char* key) { return mate.isValidClass(mzComStringC(key)); }

}  // namespace

namespace swmates {

// Walks the document's features in order and counts only those of type "Reference"; n is
// zero-based. For n = 2 the first two matches are passed over and the third is answered. The
// result is null when there are too few matches or when the matching feature refers to no
// component.
swPtrC<ISwComponent> findComponentFeature(ISwModelDoc* document, int32_t n) {
  const swPtrC<ISwModelDocOlder> older = swcom::queryAs<ISwModelDocOlder>(document);
  int32_t count = 0;
  for (swPtrC<ISwFeature> feature = swcom::answerOf<ISwFeature>(older, &ISwModelDocOlder::FirstFeature);
       feature; feature = swcom::answerOf<ISwFeature>(feature, &ISwFeature::GetNextFeature)) {
    BSTR type = nullptr;
    (void)call(feature, &ISwFeature::GetTypeName, &type);
    if (!swcom::sameComString(_bstr_t(type, false), _bstr_t(u"Reference"))) continue;
    if (count++ < n) continue;
    const swPtrC<IDispatch> object = swcom::answerOf<IDispatch>(feature, &ISwFeature::GetReferencedComponent);
    return object ? swcom::queryAs<ISwComponent>(object.get()) : swPtrC<ISwComponent>();
  }
  return {};
}

// Follows the member path from the assembly down, one level for each index, and builds the name
// under which the component can be selected from the top document. An empty path or an index out
// of range leaves both results empty, and execute skips the group on an empty selection name.
void findMateComponent(ISwAssemblyDoc* assembly, memberPath reference, const mzComStringC& title,
                       swPtrC<ISwComponent>& component, mzComStringC& selectionName) {
  _variant_t level;
  (void)call(assembly, &ISwAssemblyDoc::GetComponents, VARIANT_TRUE, level.GetAddress());
  // The number of components on the current level, used to check the next index; it is renewed
  // from the component's children at the end of each round.
  int32_t count = static_cast<int32_t>(swcom::arrayObjects(level).size());
  swPtrC<ISwModelDoc> document = swcom::queryAs<ISwModelDoc>(assembly);
  mzComStringC currentTitle = title;
  selectionName = mzComStringC();
  component = swPtrC<ISwComponent>();
  while (reference.restLength() > 0) {
    // Path indices count from 1 and findComponentFeature from 0. An index below 1 or past the
    // level's components clears what the upper levels had already put into the results, so that no
    // caller takes a parent for the member.
    const int32_t k = reference.popIndex() - 1;
    if (k < 0 || k >= count) {
      selectionName = mzComStringC();
      component = swPtrC<ISwComponent>();
      return;
    }
    component = findComponentFeature(document.get(), k);
    BSTR name = nullptr;
    (void)call(component, &ISwComponent::GetName, &name);
    const mzComStringC own = textAnswer(name);
    const int32_t slash = own.lastIndexOf(mzComStringC("/"));
    // A nested component's own name carries its parents, so only the part from the last slash on
    // is appended. With title "top", a component "sub-1" gives "sub-1@top"; its child
    // "sub-1/pin-2", where the sub-assembly's file is sub.SLDASM, makes it "sub-1@top/pin-2@sub".
    selectionName = slash >= 0 ? selectionName + own.mid(slash) : own;
    selectionName = selectionName + mzComStringC("@") + currentTitle;
    BSTR path = nullptr;
    (void)call(component, &ISwComponent::GetPathName, &path);
    // The next level's name is qualified with this component's file name, not with the title of
    // the top document.
    currentTitle = fileStem(textAnswer(path));
    _variant_t children;
    (void)call(component, &ISwComponent::GetChildren, children.GetAddress());
    count = static_cast<int32_t>(swcom::arrayObjects(children).size());
    // The next index is looked up among the features of this component's own document, so
    // document, count and currentTitle have to move down together.
    document = swcom::answerOf<ISwModelDoc>(component, &ISwComponent::GetModelDoc);
  }
}

swPtrC<IDispatch> addMateByNames(ISwModelDoc* document, ISwAssemblyDoc* assembly, const mzComStringC& first,
                                 const mzComStringC& firstType, const mzComStringC& second,
                                 const mzComStringC& secondType, double value, double limit1, double limit2,
                                 int32_t code, int32_t option, bool flag) {
  // A negative distance is passed on as its magnitude with the flag off, whatever the caller asked
  // for. Values between minus the tolerance and 0 are left as they are and keep the caller's flag.
  if (value < -tolerance) {
    value = std::fabs(value);
    flag = false;
  }
  double lower = limit1, upper = limit2;
  orderLimits(value, lower, upper);
  const swPtrC<IDispatch> mate = addMate(document, assembly, first, firstType, second, secondType, code,
                                         option, flag, {value, upper, lower, 0, 0, 0, 0, 0});
  // The flag is also set on the finished mate, and only when one was made; a null result goes back
  // to the caller unchanged.
  if (mate)
    (void)call(swcom::queryAs<ISwMate>(mate.get()), &ISwMate::SetFlag, flag ? VARIANT_TRUE : VARIANT_FALSE);
  return mate;
}

swPtrC<IDispatch> addAngleMate(ISwModelDoc* document, ISwAssemblyDoc* assembly, const mzComStringC& first,
                               const mzComStringC& firstType, const mzComStringC& second,
                               const mzComStringC& secondType, double angle, double limit1, double limit2,
                               int32_t option, bool flag) {
  // Takes degrees. From 179.9999 on, the angle is replaced by its difference from 180, and the
  // magnitude is used below: 180 becomes 0 and 270 becomes 90 degrees. Opposite axes are thus
  // mated at angle 0, and the caller's tries of option and flag select the direction.
  if (angle >= 179.9999) angle = 180 - angle;
  const double radians = std::fabs(angle) * pi / 180;
  double lower = limit1, upper = limit2;
  if (lower > upper) std::swap(lower, upper);
  // The limits are compared while still in degrees. Equal ones take the converted angle, so 30,
  // 30, 30 sends 0.5236 three times; a range of 10 to 50 is converted by itself to 0.1745 and
  // 0.8727.
  if (lower == upper) {
    lower = upper = radians;
  } else {
    lower *= pi / 180;
    upper *= pi / 180;
  }
  return addMate(document, assembly, first, firstType, second, secondType, 6, option, flag,
                 {0, 0, 0, 0, 0, radians, upper, lower});
}

// Accepts a mate only if both components are solved and neither has moved from its placement
// before the group: the mates have to describe the placement, not change it. A rejected mate is
// removed and the assembly put back, so the caller can try another variant from the same start. A
// null mate is just a failure, with nothing to undo.
bool verifyMatePlacement(IDispatch* mate, ISwComponent* first, ISwComponent* second,
                         const matrixC4x4<double>& firstBefore, const matrixC4x4<double>& secondBefore,
                         swAssemblyC& wrapper, const transformListT& initial) {
  if (!mate) return false;
  const LONG firstState = solveState(first), secondState = solveState(second);
  const auto solved = [](LONG state) { return state == solvedState || state == alsoSolvedState; };
  if (solved(firstState) && solved(secondState) && allWithin(componentTransform(first), firstBefore) &&
      allWithin(componentTransform(second), secondBefore))
    return true;
  ISwModelDoc* document = wrapper.modelDoc.get();
  // The mate goes first, since it would still constrain the components while they are being moved
  // back; the rebuild then lets the assembly solve without it.
  deleteMateByName(document, mate);
  restoreComponentTransforms(wrapper, initial);
  rebuild(document);
  return false;
}

// Tries option 0 with both flags, then option 1 with both, and keeps the first mate that
// verifyMatePlacement accepts. Because each refused mate is undone there, at most one of the four
// stays.
bool addAxisAngleMate(const mzComStringC& first, const mzComStringC& second, double angle,
                      ISwComponent* firstComponent, ISwComponent* secondComponent,
                      const matrixC4x4<double>& firstBefore, const matrixC4x4<double>& secondBefore,
                      swAssemblyC& wrapper, const transformListT& initial) {
  ISwModelDoc* document = wrapper.modelDoc.get();
  const swPtrC<ISwAssemblyDoc> assembly = assemblyOf(document);
  const mzComStringC axis("AXIS");
  for (const int32_t option : {0, 1})
    for (const bool flag : {false, true}) {
      // Asked anew before each try: unless the second component is in this one state, no further
      // angle is added. The other state that verifyMatePlacement accepts ends the tries as well.
      if (solveState(secondComponent) != solvedState) return false;
      // Passing the angle as both limits makes them equal, so addAngleMate uses the converted
      // angle for all three values.
      const swPtrC<IDispatch> mate = addAngleMate(document, assembly.get(), first, axis, second, axis, angle,
                                                  angle, angle, option, flag);
      if (verifyMatePlacement(mate.get(), firstComponent, secondComponent, firstBefore, secondBefore, wrapper,
                              initial))
        return true;
    }
  return false;
}

// Deletion works on the selection, so the mate is selected by its qualified name first. The
// selection is cleared before and after, so that nothing else is deleted and nothing stays
// selected for the next step.
void deleteMateByName(ISwModelDoc* document, IDispatch* mate) {
  (void)call(document, &ISwModelDoc::ResetSelection);
  BSTR name = nullptr;
  (void)call(swcom::queryAs<ISwFeature>(mate), &ISwFeature::GetName, &name);
  const mzComStringC feature = textAnswer(name);
  BSTR title = nullptr;
  (void)call(document, &ISwModelDoc::GetTitle, &title);
  const mzComStringC titleText = textAnswer(title);
  const int32_t dot = titleText.lastIndexOf(mzComStringC("."));
  // The document title may carry a file extension, which is cut at the last dot: feature
  // "Distance1" in "clamp.SLDASM" is selected as "Distance1@clamp". A title without a dot is used
  // whole.
  const mzComStringC selection = feature + mzComStringC("@") + (dot >= 0 ? titleText.left(dot) : titleText);
  const swPtrC<ISwModelDocExtension> extension =
      swcom::answerOf<ISwModelDocExtension>(document, &ISwModelDoc::Extension);
  // A variant that holds a null object pointer, not an empty variant, stands for "no callout" in
  // the selection call.
  _variant_t noCallout(static_cast<IDispatch*>(nullptr));
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)call(extension, &ISwModelDocExtension::SelectByID2, bstr(selection).GetBSTR(),
             _bstr_t(u"MATE").GetBSTR(), 0.0, 0.0, 0.0, VARIANT_FALSE, 1L, noCallout, 0L, &selected);
  VARIANT_BOOL deleted = VARIANT_FALSE;
  (void)call(document, &ISwModelDoc::DeleteSelectionWithOption, 0L, &deleted);
  (void)call(document, &ISwModelDoc::ResetSelection);
}

void restoreComponentTransforms(swAssemblyC& wrapper, const transformListT& initial) {
  // The list is matched to the components by index, so it must have been recorded in the wrapper's
  // order; the shorter of the two ends the loop. Components still within tolerance are not written
  // to.
  for (uint32_t k = 0; k < wrapper.components.count() && k < initial.size(); ++k) {
    const swPtrC<ISwComponent> component = wrapperComponent(wrapper, k);
    if (transformsEqual(componentTransform(component.get()), initial[k])) continue;
    (void)call(component, &ISwComponent::PutTransform, matrixToSwTransformVariant(initial[k]));
  }
}

// Looks at the first three columns of all four rows, so the last column does not count. As in
// allWithin, a NaN makes the transforms unequal.
bool transformsEqual(const matrixC4x4<double>& a, const matrixC4x4<double>& b) {
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t col = 0; col < 3; ++col)
      if (!(std::fabs(a.at(row, col) - b.at(row, col)) <= tolerance)) return false;
  return true;
}

// Both vectors must have unit length, since the dot product is used directly as the cosine. Beyond
// 0.9999 the result snaps to 0 or 180, which also keeps a product rounded to just over 1 away from
// acos; angles under about 0.8 degrees therefore count as 0. A product of 0.5 gives 60.
double vectorAngleDegrees(const vectorC3d<double>& a, const vectorC3d<double>& b) {
  const double d = a.dot(b);
  if (std::fabs(d) > 0.9999) return d < -tolerance ? 180 : 0;
  return std::acos(d) * 180 / pi;
}

// Decides in execute between the two ways to build a group. A swivel or tilt whose value is about
// 0 does not count, so such a group is still built mate by mate.
bool hasSwivelOrTiltAngle(const mateList& group) {
  for (uint32_t k = 0; k < group.count(); ++k) {
    const m3dMateC& mate = group[k];
    if ((isClass(mate, "SWIVEL") || isClass(mate, "TILT")) && std::fabs(mate.getFreeOrValue()) > tolerance)
      return true;
  }
  return false;
}

}  // namespace swmates

namespace {

using swmates::transformListT;

// One side of a mate group: its connection point, the point's name, the component, its selection
// name and its transform when the group starts.
struct sideS {
  m3dConnPointC point;
  // Stays empty when the mate yields no valid connection point.
  mzComStringC name;
  swPtrC<ISwComponent> component;
  mzComStringC selection;
  // Read once A is fixed and B released but before the group's first mate; verifyMatePlacement
  // measures against it.
  matrixC4x4<double> before;
  // The entity name of the point's geometry: name + suffix + "@" + the selection name.
  mzComStringC entity(const char* suffix) const {
    // For a point "P1" on the component "screw-1@clamp", the suffix " XY" gives "P1
    // XY@screw-1@clamp".
    return name + mzComStringC(suffix) + mzComStringC("@") + selection;
  }
  mzComStringC sketchPoint() const { return mzComStringC("Point1@") + name + mzComStringC("@") + selection; }
};

// What the procedures of one group share.
struct groupS {
  // The pointers and references here are borrowed from execute, so the object must not outlive the
  // round of the loop that creates it.
  ISwModelDoc* document;
  ISwAssemblyDoc* assembly;
  swAssemblyC& wrapper;
  const transformListT& initial;
  const meta3dMateSolver& solver;
  sideS a, b;

  // On false the mate has already been removed and the components put back; the caller must not
  // use the mate again.
  bool verified(IDispatch* mate) {
    return swmates::verifyMatePlacement(mate, a.component.get(), b.component.get(), a.before, b.before,
                                        wrapper, initial);
  }
  // Must come directly before fixing or releasing a component, because those calls take no
  // argument and act on the selection.
  void selectComponent(const sideS& side) {
    selectByName(document, side.selection, mzComStringC("COMPONENT"), false);
  }

  // A distance between the XY planes, tried with the four (flag, option) pairs.
  void distanceMate(const mateList& group, uint32_t index) {
    const m3dMateC& mate = group[index];
    const bool free = mate.hasFreeValue();
    double lower = 0, upper = 0;
    const bool limited = mate.getLimits(lower, upper);
    // A free distance without limits constrains nothing, so no mate is made; a free one with
    // limits becomes a range.
    if (free && !limited) return;
    const double value = mate.getFreeOrValue();
    const bool nextFree = index + 1 < group.count() && group[index + 1].hasFreeValue();
    // A distance of about 0 without limits becomes code 0, the one rotationMate uses for
    // coincidence, but only if the next mate of the group is free. In all other cases it is code
    // 5, so 0 followed by a fixed rotation stays a distance of 0.
    const int32_t code = !limited && std::fabs(value) < tolerance && nextFree ? 0 : 5;
    // Without limits both are set to the value, which addMateByNames reads as "no range".
    if (!limited) lower = upper = value;
    const mzComStringC plane("PLANE");
    for (const auto& [flag, option] : {std::pair{true, 1}, {true, 0}, {false, 1}, {false, 0}}) {
      const swPtrC<IDispatch> made =
          swmates::addMateByNames(document, assembly, b.entity(" XY"), plane, a.entity(" XY"), plane, value,
                                  lower, upper, code, option, flag);
      if (verified(made.get())) return;
    }
  }

  // Coincident Z axes, then the angle between the YZ planes unless the rotation is free; eight
  // tries, after which B is fixed.
  void rotationMate(const m3dMateC& mate) {
    const bool free = mate.hasFreeValue();
    // The solver's comparison of the two points' axes picks the coincidence option to try first;
    // the other one follows. With a result of 1 the order is 1, 1, 0, 0, each with both angle
    // options and both flags.
    const int32_t n = solver.compareConnPointAxes(mate) == 1 ? 1 : 0, o = 1 - n;
    const double value = mate.getValue();
    // A missing limit falls back to the value. With neither given the two are equal, and
    // addAngleMate sends the plain angle; with only a maximum the range runs from the value to it.
    const double lower = mate.hasMinValue() ? mate.getMinValue() : value;
    const double upper = mate.hasMaxValue() ? mate.getMaxValue() : value;
    const mzComStringC axis("AXIS"), plane("PLANE");
    for (const auto& [coincidence, angleOption] : {std::pair{n, 1}, {n, 0}, {o, 1}, {o, 0}})
      for (const bool flag : {false, true}) {
        const swPtrC<IDispatch> axes = swmates::addMateByNames(
            document, assembly, b.entity(" Z"), axis, a.entity(" Z"), axis, 0, 0, 0, 0, coincidence, false);
        // The coincidence is judged by A's state alone. If it over-defines A, it is taken back and
        // the components are restored before the next variant, without trying an angle on top of
        // it.
        if (axes && solveState(a.component.get()) == overDefinedState) {
          swmates::deleteMateByName(document, axes.get());
          swmates::restoreComponentTransforms(wrapper, initial);
          rebuild(document);
          continue;
        }
        // With a free rotation the coincident axes are all that is wanted, so the first variant
        // that does not over-define A ends the search.
        if (free) return;
        const swPtrC<IDispatch> angle =
            swmates::addAngleMate(document, assembly, b.entity(" YZ"), plane, a.entity(" YZ"), plane, value,
                                  lower, upper, angleOption, flag);
        if (verified(angle.get())) return;
      }
    // B was released for this group. When no variant has held, it is fixed where it stands instead
    // of being left loose.
    selectComponent(b);
    (void)call(assembly, &ISwAssemblyDoc::FixComponent);
  }

  // The group placed as a whole: the distance when fixed, B's point on A's Z axis, the angles of
  // the X and Z axes and, unless a free distance, of the Y axes.
  void tiltedGroup(const mateList& group) {
    const m3dMateC* distance = nullptr;
    // Stops at the group's first distance mate; distance stays null if there is none, and then no
    // distance is built and the Y axes are mated too.
    for (uint32_t k = 0; k < group.count() && !distance; ++k)
      if (isClass(group[k], m3dMateTransZC::classKey)) distance = &group[k];
    const bool freeDistance = distance && distance->hasFreeValue();
    swPtrC<IDispatch> made;
    if (distance && !freeDistance) {
      const double value = distance->getValue();
      made = swmates::addMateByNames(document, assembly, b.sketchPoint(), mzComStringC("EXTSKETCHPOINT"),
                                     a.entity(" XY"), mzComStringC("PLANE"), value, value, value, 5, 0, true);
      // The distance mate is set to state 0 while the point is put on A's Z axis and to state 2
      // afterwards, so the two mates are not solved against each other as they are added. The two
      // switches belong together and must enclose that step.
      if (made) setFeatureState(made.get(), 0);
    }
    (void)swmates::addMateByNames(document, assembly, b.sketchPoint(), mzComStringC("EXTSKETCHPOINT"),
                                  a.entity(" Z"), mzComStringC("AXIS"), 0, 0, 0, 0, 0, true);
    if (made) setFeatureState(made.get(), 2);
    const matrixC4x4<double> pointB = b.point.getMatrix();
    // Carries A's point through A's placement and then through the inverse of B's, so that it is
    // expressed in B's own coordinates like pointB. Only then can rows of the two matrices be
    // compared: row 0 is the X axis, row 1 the Y axis and row 2 the Z axis.
    const matrixC4x4<double> t = matrixC4x4<double>::applyThen(
        matrixC4x4<double>::applyThen(a.point.getMatrix(), a.before), b.before.invertRigid());
    const auto axisAngle = [&](int32_t row, const char* suffix) {
      (void)swmates::addAxisAngleMate(
          b.entity(suffix), a.entity(suffix), swmates::vectorAngleDegrees(pointB.getRow(row), t.getRow(row)),
          a.component.get(), b.component.get(), a.before, b.before, wrapper, initial);
    };
    // Each angle is measured from the present placement, so the mates hold the components where
    // they are. An axis for which no variant verifies is left without a mate, and the next one is
    // still tried.
    axisAngle(0, " X");
    axisAngle(2, " Z");
    if (!freeDistance) axisAngle(1, " Y");
  }
};

}  // namespace

swMeta3dMatesC::swMeta3dMatesC() : metaComC(mzComStringC(m3dMatesC::classKey)) {}

void swMeta3dMatesC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta3dMatesC::execute", [&] {
    // data must be the swAssemblyC that buildAssembly passes, with its document open and its
    // components already inserted; the cast does not check this.
    auto& wrapper = *static_cast<swAssemblyC*>(data);
    ISwModelDoc* document = wrapper.modelDoc.get();
    const swPtrC<ISwAssemblyDoc> assembly = assemblyOf(document);
    // The placements of all components before any mate, in wrapper order. Each rejected mate in
    // each group goes back to this list, so it is taken once, ahead of the loop.
    transformListT initial;
    for (uint32_t k = 0; k < wrapper.components.count(); ++k)
      initial.push_back(componentTransform(wrapperComponent(wrapper, k).get()));
    BSTR titleAnswer = nullptr;
    (void)call(document, &ISwModelDoc::GetTitle, &titleAnswer);
    const mzComStringC title = textAnswer(titleAnswer);
    if (!content) return;
    // The node passed in is the content of the mates element, so the element itself is its parent.
    const m3dMatesC mates(metaops::parentOf(content), false);
    const meta3dMateSolver solver(mates);
    mateGroupList groups;
    solver.createMates(groups);
    for (uint32_t g = 0; g < groups.count(); ++g) {
      const mateList& group = groups[g];
      if (group.count() == 0) continue;
      const m3dMateC& first = group[0];
      reader.updateNodeClass(first.getThis());
      groupS state{document, assembly.get(), wrapper, initial, solver, {}, {}};
      (void)solver.resolveMate(first, state.a.point, state.b.point);
      memberPath references[2];
      // A group without two member references is skipped before any component is fixed or
      // released, so skipping leaves nothing to undo. The same holds for the check of the
      // selection names below.
      if (!first.getMemberNames(references[0], references[1])) continue;
      sideS* sides[2] = {&state.a, &state.b};
      for (int k = 0; k < 2; ++k) {
        sideS& side = *sides[k];
        if (side.point.isValidObj()) side.name = side.point.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
        swmates::findMateComponent(assembly.get(), references[k], title, side.component, side.selection);
      }
      if (state.a.selection.isEmpty() || state.b.selection.isEmpty()) continue;
      VARIANT_BOOL wasFixed = VARIANT_FALSE;
      (void)call(state.a.component, &ISwComponent::IsFixed, &wasFixed);
      // buildAssembly fixes every component beforehand, but one that was released as B in an
      // earlier group may come here as A. The state is remembered so that it can be given back at
      // the end.
      const bool fixedBefore = swcom::isTrue(wasFixed);
      if (!fixedBefore) {
        state.selectComponent(state.a);
        (void)call(assembly, &ISwAssemblyDoc::FixComponent);
      }
      // A is held and B is free during the group, so only B can give way to a mate between the
      // two.
      state.selectComponent(state.b);
      (void)call(assembly, &ISwAssemblyDoc::UnfixComponent);
      state.a.before = componentTransform(state.a.component.get());
      state.b.before = componentTransform(state.b.component.get());
      if (swmates::hasSwivelOrTiltAngle(group)) {
        state.tiltedGroup(group);
      } else {
        // Mates are handled in group order, since distanceMate looks at the one that follows.
        // Classes other than these two add nothing on this path.
        for (uint32_t k = 0; k < group.count(); ++k) {
          if (isClass(group[k], m3dMateTransZC::classKey)) state.distanceMate(group, k);
          if (isClass(group[k], m3dMateRotateZC::classKey)) state.rotationMate(group[k]);
        }
      }
      // Only an A that was free before is released again; otherwise it would stay fixed for the
      // groups that follow.
      if (!fixedBefore) {
        state.selectComponent(state.a);
        (void)call(assembly, &ISwAssemblyDoc::UnfixComponent);
      }
    }
  });
}
