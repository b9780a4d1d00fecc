// The thread tables and native threads of the Inventor link (invthread.h).
#include "inventor/invthread.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "QuilCadWin/comInitializer.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/metaObjValue.h"
#include "invArrayPlace.h"
#include "inventor/invtools.h"
#include "win32/oleauto.h"

namespace ids = invcomtools;
namespace tids = invcomtools::threading;
using ids::dispPtrT;

namespace {

_variant_t textValue(const mzComStringC& text) { return _variant_t(text.toBSTR()); }

// The sheet names of a setting, empty when it is missing.
mzComStringC settingValue(const mDocumentCreationOptionSettingsC& settings, const mzComStringC& key) {
  // A missing settings object, a missing setting and an empty value all come out as the same empty
  // text, which the constructor answers with its fallback.
  if (!settings.isValidObj()) return mzComStringC();
  const mDocumentCreationOptionSettingC setting = settings.getSetting(key, 0);
  return setting.isValidObj() ? setting.getVal() : mzComStringC();
}

// A child element of the annotation read as its kind; missing reads as empty or 0.
mzComStringC annotationText(const m3dAnnotationC& annotation, const char* name) {
  return metaObjStrC(annotation.getSafeAttr(mzComStringC(name)), false)
      .get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}
double annotationNumber(const m3dAnnotationC& annotation, const char* name) {
  return metaObjDoubleC(annotation.getSafeAttr(mzComStringC(name)), false)
      .get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

// Zero, negative values, infinities and NaN all fail, so a value that passes can be used as a
// divisor.
bool positiveFinite(double value) { return std::isfinite(value) && value > 0; }

// An edge split into arcs counts as well as a full circle; createNativeThread tells the two apart
// later by the edge's end points.
bool circular(int32_t curveType) {
  return curveType == tids::edge::circleCurve || curveType == tids::edge::arcCurve;
}

void readPoint(IDispatch* point, double out[3]) {
  out[0] = QuilCadWin::getDouble(point, tids::pointCoords::x);
  out[1] = QuilCadWin::getDouble(point, tids::pointCoords::y);
  out[2] = QuilCadWin::getDouble(point, tids::pointCoords::z);
}
// Points and vectors have their own member ids, so a vector must not be read with readPoint.
void readVector(IDispatch* vector, double out[3]) {
  out[0] = QuilCadWin::getDouble(vector, tids::vectorCoords::x);
  out[1] = QuilCadWin::getDouble(vector, tids::vectorCoords::y);
  out[2] = QuilCadWin::getDouble(vector, tids::vectorCoords::z);
}

// The values of one thread annotation the builders use.
struct threadValuesS {
  // Held as copies because mapThreadDesignation rewrites the texts it is given.
  mzComStringC standardName, description, threadType;
  // Lengths and diameters stay in the annotation's own unit; callers multiply by ratio() the
  // values they need in the unit of their factor.
  double unitBase = 0, pitch = 0, threadLength = 0, threadDiameter = 0, featureDiameter = 0;
  // 0 means a right-handed thread; any other value is treated as left-handed.
  int32_t direction = 0;
  vectorC3d<double> diameterStart, diameterEnd, featureStart, featureEnd, axis;

  explicit threadValuesS(const m3dAnnotationC& annotation) {
    // The names, the type and the unit are children of the annotation itself, while the measures
    // and points below come from its thread specification.
    standardName = annotationText(annotation, "THSTDNAME");
    description = annotationText(annotation, "THDESC");
    threadType = annotationText(annotation, "THTYPE");
    unitBase = annotationNumber(annotation, "DESIGNUNITBASE");
    const m3dAnnotationThreadSpecificationC threadRecord =
        m3dAnnotationThreadC(annotation.getThis(), false).getThreadSpecification();
    pitch = threadRecord.getThreadPitch(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    threadLength = threadRecord.getThreadLength(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    threadDiameter = threadRecord.getThreadDiameter(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    featureDiameter = threadRecord.getThreadFeatureDiameter(metaObjectVirtualDataBaseC::ATTRVALUEREF);
    direction = threadRecord.getThreadDir();
    // Two lines are kept: the diameter line tells cylinder from cone, and the feature line gives
    // the length and the two places where the face is sought.
    diameterStart = threadRecord.getDiameterStartPoint();
    diameterEnd = threadRecord.getDiameterEndPoint();
    featureStart = threadRecord.getFeatureDiameterStartPoint();
    featureEnd = threadRecord.getFeatureDiameterEndPoint();
    axis = threadRecord.getAxisDirection();
  }
  // The diameter line not parallel to the axis. Both directions are normalised, so an axis
  // direction scaled by a transformation still tells a cylinder from a cone; a diameter line or
  // axis of no length is not conic.
  int32_t conic() const {
    // For a line (0, 0, 10) and an axis (0, 0, 2) the lengths multiply to 20 and the dot product
    // is 20, so the quotient 1 means a cylinder. A line tilted by 1.8 degrees gives about 0.9995
    // and counts as conic; the limit lies near 0.08 degrees.
    const vectorC3d<double> line = diameterEnd - diameterStart;
    const double lengths = line.length() * axis.length();
    // The negated test also catches NaN and keeps the division below from running on zero.
    if (!(lengths > 0)) return 0;
    return std::fabs(line.dot(axis) / lengths) <= 0.999999 ? 1 : 0;
  }
  // A plain distance, so it is never negative and does not tell which end comes first.
  double featureLength() const { return (featureEnd - featureStart).length(); }
  // The ratio of the caller's unit factor to the annotation's unit, or 0 with a log line naming
  // the thread when it is no positive finite number.
  double ratio(double unitFactor) const {
    // With a factor of 0.1 and a unit base of 1 the ratio is 0.1, and a pitch of 1.5 becomes 0.15.
    const double value = unitFactor / unitBase;
    // Both values are tested because two negative ones would divide to a positive ratio. A base of
    // 0 gives an infinite or NaN quotient, which fails here too.
    if (positiveFinite(unitBase) && positiveFinite(value)) return value;
    mzLogMessage(mzComStringC("Thread ") + standardName + " " + description + " skipped: DESIGNUNITBASE " +
                 threadNumberText(unitBase) + " gives no unit");
    // No valid ratio can be 0, so the callers take it as the sign to leave this thread out.
    return 0;
  }
};

mzComStringC failureMessage(const mzComStringC& sheet, const mzComStringC& designation,
                            const mzComStringC& threadClass, bool custom) {
  // The text tells the user which row to add to the sheet. A custom sheet's row has class "A"; for
  // the standard sheets the class is named and the row's position matters as well.
  mzComStringC message("thread failed (not supported). To support it: In Thread.xls (Inventor) in sheet \"");
  message += sheet;
  message +=
      "\" add 1 row that defines the new thread-type, where the column <Thread Designation> is set to \"";
  message += designation;
  if (custom) {
    message += "\" and the column <Class> is set to \"A\".";
  } else {
    message += "\" and the column <Class> is set to \"";
    message += threadClass;
    message += "\". The row has to be inserted at the correct position.";
  }
  return message;
}

// Every occurrence of the text removed.
void removeAll(mzComStringC& text, const char* what) { text.replace(mzComStringC(what), mzComStringC()); }

}  // namespace

// The system conversion writes a number without trailing zeros and with the user's decimal sign,
// so 10.0 becomes "10" and 1.5 may come out as "1,5". The comma is turned into a point because
// designations are compared as text. A failed conversion gives an empty text.
mzComStringC threadNumberText(double value) {
  _variant_t number(value), text;
  if (FAILED(VariantChangeType(&text, &number, 0, VT_BSTR))) return mzComStringC();
  mzComStringC out = QuilCadWin::text(static_cast<_bstr_t>(text));
  out.replace(mzComStringC(","), mzComStringC("."));
  return out;
}

double edgeMidPointDistance(IDispatch* edge, const double point[3]) {
  return distancePointToEdge(edge, point);
}

bool ensureComInitialized() { return QuilCadWin::ensureThreadComInitialized(); }

// ---- the tables ----

const invThreadTablesC::numberedSizeS invThreadTablesC::numberedSizes_[10] = {
    {"0.06", "0"},  {"0.073", "1"}, {"0.086", "2"}, {"0.099", "3"}, {"0.112", "4"},
    {"0.125", "5"}, {"0.138", "6"}, {"0.164", "8"}, {"0.19", "10"}, {"0.216", "12"},
};

invThreadTablesC::invThreadTablesC(const mDocumentCreationOptionSettingsC& settings) {
  // The settings are duplicated and the copy is owned, since mapThreadDesignation looks up custom
  // sheets long after the caller's settings may be gone.
  if (settings.getThis()) settings_ = metaObjectC(metaObjectC(settings.getThis(), false).dup(1, 0), true);
  const auto read = [&settings](const char* key, const char* fallback) {
    const mzComStringC value = settingValue(settings, mzComStringC(key));
    return value.isEmpty() ? mzComStringC(fallback) : value;
  };
  // Only the taper tables have a sheet name to fall back on. For the others a missing setting
  // leaves the name empty, and createStandardThreadInfo then finds no sheet to try.
  isoMetric_ = read("THREADTBL_ISO_METRIC", "");
  dinTaper_ = read("THREADTBL_DIN_TAPER", "DIN Taper");
  isoTaper_ = read("THREADTBL_ISO_TAPER", "ISO Taper");
  isoPipe_ = read("THREADTBL_ISO_PIPE", "");
  isoTrapez_ = read("THREADTBL_ISO_TRAPEZ", "");
  isoForming_ = read("THREADTBL_ISO_FORMING", "");
  ansiInch_ = read("THREADTBL_ANSI_INCH", "");
  conicNpt_ = read("THREADTBL_CONIC_NPT", "NPT");
}

invThreadTablesC::~invThreadTablesC() = default;

void invThreadTablesC::mapThreadDesignation(mzComStringC& standardName, mzComStringC& description,
                                            mzComStringC& threadType, double& pitch, double diameter,
                                            int32_t& internal, mzComStringC& designation,
                                            mzComStringC& threadClass, mzComStringC& sheetNames,
                                            const threadFaceMatchC& match) {
  mzLogMessage(mzComStringC("STD Name:") + standardName);
  mzLogMessage(mzComStringC("DSC Name:") + description);
  // Cleared on each call, as the flag would otherwise carry over from the previous thread into the
  // failure text of createStandardThreadInfo.
  customTable_ = false;
  // Changes the caller's text in place; name refers to the same text, so "Tr" and "TR" take the
  // same branch below.
  standardName.toUpper();
  // Taken before the branches edit the description: "M10" gives no pitch, "M10x1.5" does. Only a
  // small "x" counts.
  const bool noPitchGiven = !description.contains(mzComStringC("x"));
  const mzComStringC& name = standardName;

  if (name == "M") {
    // A conic metric thread is looked up in the taper table; the designation is the description in
    // either case.
    sheetNames = match.conic ? dinTaper_ : isoMetric_;
    designation = description;
    threadClass = internal ? "6H" : "6g";
  } else if (name == "G") {
    sheetNames = isoPipe_;
    // Built from the measures and not from the description: diameter 26.441 and pitch 2.309 give
    // "G26.441x2.309".
    designation = mzComStringC("G") + threadNumberText(diameter) + "x" + threadNumberText(pitch);
    threadClass = internal ? " " : "A";
  } else if (name == "TR") {
    sheetNames = isoTrapez_;
    // The first two characters are replaced whatever their case, so "Tr20x4" becomes "TR20x4".
    designation = mzComStringC("TR") + description.mid(2);
    threadClass = internal ? "7H" : "7e";
  } else if (name == "R") {
    sheetNames = isoTaper_;
    designation = description;
    // "R1/2" becomes "R 1/2", while "R 1/2" stays as it is. This branch sets no class: the tapered
    // call does not need one, but createHoleTapInfo gives up without it.
    if (description.length() < 2 || description.at(1) != mzComCharC(u' '))
      designation.replace(mzComStringC("R"), mzComStringC("R "));
  } else if (name == "ST") {
    sheetNames = isoForming_;
    designation = description;
    // "ST 3,5" becomes "ST3.5", and the pitch is appended further down after its rounding.
    designation.replace(mzComStringC(","), mzComStringC("."));
    removeAll(designation, " ");
    threadClass = "6g";
    // A multiple of 0.1, halves away from zero.
    pitch = std::round(pitch / 0.1) * 0.1;
  } else if (name == "UNS") {
    sheetNames = ansiInch_;
    // The leading "UNS" is cut off and put at the end: "UNS 1/4-24" becomes "1/4-24 UNS".
    designation = description.mid(3);
    removeAll(designation, " ");
    designation += " UNS";
    threadClass = "2A";
  } else if (name == "NPT") {
    sheetNames = conicNpt_;
    // "NPT 1/2" leaves "1/2" as both description and designation. As with "R", the class stays
    // unset.
    removeAll(description, "NPT");
    description = description.trimmed();
    designation = description;
  } else if (name == "UNC" || name == "UNF" || name == "UNEF") {
    removeAll(description, name.toStdString().c_str());
    description = description.trimmed();
    // The size is worked on in a copy so that the description keeps the digits it was given.
    mzComStringC size = description;
    // Trailing zeros belong to decimal sizes only; a point left last goes with them.
    if (size.contains(mzComStringC("."))) {
      while (size.endsWith('0')) size = size.left(size.length() - 1);
      // "1.00" first loses its zeros and then the point, leaving "1"; "0.190" becomes "0.19". A
      // size of "10" has no point and keeps its zero.
      if (size.endsWith('.')) size = size.left(size.length() - 1);
    }
    // Asked again because the trimming may have removed the point. The table is compared as text,
    // so only the trimmed form matches: "0.19" becomes "10", and a size not listed stays decimal.
    if (size.contains(mzComStringC(".")))
      for (const numberedSizeS& entry : numberedSizes_)
        if (size == entry.decimal) {
          size = entry.number;
          break;
        }
    // The designation counts threads per inch, the reciprocal of the pitch: 0.05 gives 20.
    const double perInch = 1.0 / pitch;
    // A pitch of 0 would give an infinite count. In that case sheet, designation and class stay
    // unset, so no thread comes of it.
    if (!positiveFinite(pitch) || !positiveFinite(perInch)) {
      mzLogMessage(mzComStringC("No thread designation for ") + standardName + " " + description +
                   ": pitch " + threadNumberText(pitch) + " gives no threads per inch");
    } else {
      const double lower = std::floor(perInch), upper = std::ceil(perInch);
      // The nearest whole number, with a tie going down: a pitch of 0.0417 gives 23.98 and so 24,
      // while a count of exactly 11.5 would give 11.
      const double chosen = (upper - perInch) < (perInch - lower) ? upper : lower;
      char count[400];
      std::snprintf(count, sizeof count, "%.0f", chosen);
      sheetNames = ansiInch_;
      // Size "10" with a count of 24 gives "10-24 UNC".
      designation = size + "-" + count + " " + standardName;
      threadClass = internal ? "2B" : "2A";
    }
  } else if (!name.isEmpty()) {
    // A standard not known above finds its sheet through a setting named after the thread type. A
    // type "A/B  C" leads to the key "THREADTBL_A_B_C".
    mzComStringC key = mzComStringC("THREADTBL_") + threadType;
    key.replace(mzComStringC("/"), mzComStringC(" "));
    // Repeated until the length no longer shrinks, because one pass turns four spaces into two.
    // The start value -1 differs from any length and lets the first pass run.
    for (int32_t before = -1; before != key.length();) {
      before = key.length();
      key.replace(mzComStringC("  "), mzComStringC(" "));
    }
    key.replace(mzComStringC(" "), mzComStringC("_"));
    designation = standardName + threadNumberText(diameter) + "x" + threadNumberText(pitch);
    threadClass = "A";
    sheetNames = settingValue(mDocumentCreationOptionSettingsC(settings_.getThis(), false), key);
    // Without a sheet the user is told which setting and row to add. The empty sheet name then
    // keeps createStandardThreadInfo from trying anything.
    if (sheetNames.isEmpty()) {
      mzComStringC message("Thread Type: <");
      message += threadType;
      message += "> not supported by Inventor (Thread.xls) ! To support it: Add the line \"";
      message += key;
      message +=
          "=<custom xls-sheet name>\" to \"inviface.cfg\" and add a new sheet named <custom xls-sheet name> "
          "to your \"Thread.xls\" (Inventor). ";
      message +=
          "In this sheet add 1 row that defines the new thread-type, where the column <Thread Designation> "
          "is set to \"";
      message += designation;
      message += "\" and the column <Class> is set to \"A\".";
      mzLogMessage(message);
      mzLogException();
    } else {
      customTable_ = true;
    }
  }

  // "M10" with pitch 1.5 becomes "M10x1.5". This runs after the branches so that an "ST" thread
  // gets its rounded pitch.
  if ((name == "M" || name == "TR" || name == "ST") && noPitchGiven)
    designation += mzComStringC("x") + threadNumberText(pitch);

  mzLogMessage(mzComStringC("Out Table  Name:") + sheetNames);
  mzLogMessage(mzComStringC("Out Thread Name:") + designation);
  mzLogMessage(mzComStringC("Out ThreadDescription:") + description);
}

// ---- native threads ----

int32_t invThreadTablesC::createAnnotationThreads(const m3dAnnotationSetThreadC& threads, double& unitFactor,
                                                  IDispatch* feature, IDispatch* partDocument,
                                                  invThreadFeatureListT& out) {
  // The thread collection is reached from the document through its definition and features, once
  // for all annotations.
  const dispPtrT definition = ids::getObject(partDocument, ids::document::componentDefinition);
  const dispPtrT features = ids::getObject(definition.get(), tids::partFeatures::features);
  const dispPtrT threadFeatures = ids::getObject(features.get(), tids::partFeatures::threadFeatures);
  for (int32_t k = 0; k < threads.countItems(); ++k) {
    bool found = false;
    const m3dAnnotationC annotation = threads.getAnnotation(k, found);
    // An annotation that cannot be had, has no usable unit or matches no face is skipped, and the
    // others are still built.
    if (!found) continue;
    threadValuesS thread(annotation);
    const double ratio = thread.ratio(unitFactor);
    if (ratio == 0) continue;
    double pitch = thread.pitch * ratio;
    // The search radius around each end point is the difference of the diameters plus a tenth: 10
    // and 8.5 give 1.65. Equal diameters give 0, and then no edge can match, as the distance must
    // be smaller.
    double tolerance = std::fabs(thread.threadDiameter - thread.featureDiameter) * 1.1;
    threadFaceMatchC match;
    match.threadLength = thread.threadLength;
    match.featureLength = thread.featureLength();
    // A hole is cut smaller than its thread, so a feature diameter of 8.5 under a thread of 10
    // means an internal thread.
    int32_t internal = thread.featureDiameter < thread.threadDiameter ? 1 : 0;
    int32_t direction = thread.direction;
    match.conic = thread.conic();
    double featureDiameter = thread.featureDiameter, threadDiameter = thread.threadDiameter;
    const double start[3] = {thread.featureStart.x, thread.featureStart.y, thread.featureStart.z};
    const double end[3] = {thread.featureEnd.x, thread.featureEnd.y, thread.featureEnd.z};
    // Both searches share the tolerance and the match, so whichever runs later replaces the
    // other's face only with an edge that is nearer still. One hit is enough.
    const int32_t matched = findThreadFace(feature, start, tolerance, featureDiameter, match) +
                            findThreadFace(feature, end, tolerance, featureDiameter, match);
    if (matched == 0) continue;
    // The pitch was scaled above; with these two all the numbers that go into the designation
    // carry the same factor.
    featureDiameter *= ratio;
    threadDiameter *= ratio;
    dispPtrT made;
    (void)createNativeThread(made, featureDiameter, threadDiameter, internal, pitch, thread.standardName,
                             thread.description, thread.threadType, direction, match, threadFeatures.get());
    // Only threads Inventor really made are listed; a refused one leaves nothing behind.
    if (made) (void)out.add(ids::asInterface(made.get(), tids::IID_PartFeature));
  }
  // Counts the whole list, including entries the caller had in it before the call.
  return static_cast<int32_t>(out.count());
}

int32_t invThreadTablesC::findThreadFace(IDispatch* feature, const double point[3], double& tolerance,
                                         double& featureDiameter, threadFaceMatchC& match) {
  bool matched = false;
  const dispPtrT faces = ids::getObject(feature, tids::feature::faces);
  const int32_t faceCount = ids::collection::countOf(faces.get());
  for (int32_t f = 1; f <= faceCount; ++f) {
    const dispPtrT face = ids::collection::itemOf(faces.get(), f);
    const int32_t type = ids::getLong(face.get(), tids::face::surfaceType);
    // Threads sit only on cylinders and cones, and the next test demands the kind the annotation's
    // diameter line spoke for.
    if (type != tids::face::cylinderSurface && type != tids::face::coneSurface) continue;
    if ((type == tids::face::coneSurface) != (match.conic != 0)) continue;
    const dispPtrT geometry = ids::dispatchOf(
        ids::callById(face.get(), tids::face::geometry, DISPATCH_PROPERTYGET, {ids::integer(type)}));
    dispPtrT axis;
    if (type == tids::face::cylinderSurface) {
      const dispPtrT cylinder = ids::asInterface(geometry.get(), tids::IID_Cylinder);
      const double radius = QuilCadWin::getDouble(cylinder.get(), tids::cylinder::radius);
      // A feature diameter of 8.5 asks for a radius within 0.01 of 4.25. Cones have no single
      // radius, so they are chosen by their edges alone.
      if (!(std::fabs(radius - featureDiameter * 0.5) <= 0.01)) continue;
      axis = ids::getObject(cylinder.get(), tids::cylinder::axis);
    } else {
      const dispPtrT cone = ids::asInterface(geometry.get(), tids::IID_Cone);
      axis = ids::getObject(cone.get(), tids::cone::axis);
    }
    const dispPtrT edges = ids::getObject(face.get(), tids::face::edges);
    const int32_t edgeCount = ids::collection::countOf(edges.get());
    for (int32_t e = 1; e <= edgeCount; ++e) {
      const dispPtrT edge = ids::collection::itemOf(edges.get(), e);
      if (!circular(ids::getLong(edge.get(), tids::edge::curveType))) continue;
      const double distance = edgeMidPointDistance(edge.get(), point);
      // The tolerance holds the best distance so far. The search goes on over every face, and only
      // a strictly nearer edge replaces the match, so the first of two equal ones stays.
      if (!(distance < tolerance)) continue;
      match.face = face;
      match.startEdge = edge;
      match.axis = axis;
      // Written to the caller's variable, which carries the limit over into the second search.
      tolerance = distance;
      matched = true;
      // The other edge belongs to this face: one kept from an earlier face would measure across
      // faces.
      match.otherEdge.reset();
      // The last other circular edge of the face is kept. A face with just one leaves otherEdge
      // empty, and createNativeThread then works with the feature length alone.
      for (int32_t o = 1; o <= edgeCount; ++o) {
        if (o == e) continue;
        dispPtrT other = ids::collection::itemOf(edges.get(), o);
        if (circular(ids::getLong(other.get(), tids::edge::curveType))) match.otherEdge = std::move(other);
      }
    }
  }
  // Not measured without a match in this search, so that a face length found by the other search
  // is kept.
  if (matched && match.startEdge && match.otherEdge) {
    double from[3], to[3], axis[3];
    readPoint(ids::getObject(match.startEdge.get(), tids::edge::pointOnEdge).get(), from);
    readPoint(ids::getObject(match.otherEdge.get(), tids::edge::pointOnEdge).get(), to);
    readVector(match.axis.get(), axis);
    // Projecting onto the axis removes the position around the circle: from (5, 0, 0) to (-5, 0,
    // 20) along (0, 0, 1) gives 20. The axis must have unit length for this.
    match.faceLength =
        std::fabs((to[0] - from[0]) * axis[0] + (to[1] - from[1]) * axis[1] + (to[2] - from[2]) * axis[2]);
  }
  return matched ? 1 : 0;
}

// The thread is handed back both in result and as the return value. It is empty when no sheet
// accepts the designation or Inventor refuses the feature; neither case raises.
dispPtrT invThreadTablesC::createNativeThread(dispPtrT& result, double& featureDiameter,
                                              double& threadDiameter, int32_t& internal, double& pitch,
                                              mzComStringC& standardName, mzComStringC& description,
                                              mzComStringC& threadType, int32_t& direction,
                                              threadFaceMatchC& match, IDispatch* threadFeatures) {
  const mzComTraceScopeC scope("createNativeThread");
  result.reset();
  mzLogMessage(mzComStringC("STD Name:") + standardName);
  mzLogMessage(mzComStringC("ThreadDescription:") + description);
  mzLogMessage(mzComStringC("Is Conic:") + mzComStringC::number(match.conic));
  mzComStringC designation, threadClass, sheetNames;
  // Must come before createStandardThreadInfo, which takes the texts written here and reads the
  // custom-table flag set on the way. Internal threads are named by the thread diameter, external
  // ones by the feature diameter.
  mapThreadDesignation(standardName, description, threadType, pitch,
                       internal ? threadDiameter : featureDiameter, internal, designation, threadClass,
                       sheetNames, match);
  dispPtrT information;
  (void)createStandardThreadInfo(information, designation, threadClass, sheetNames,
                                 internal ? VARIANT_TRUE : VARIANT_FALSE,
                                 direction == 0 ? VARIANT_TRUE : VARIANT_FALSE, match.conic, threadFeatures);
  if (!information) return result;

  // The default starts at the nearest edge with no offset and runs for the feature length; it
  // stands when the face has no second circular edge or that edge is not closed.
  IDispatch* edge = match.startEdge.get();
  bool fullLength = false;
  double length = match.featureLength, offset = 0;
  if (match.otherEdge) {
    // A thread of 25 on a face of 20 covers it all, so Inventor is asked for the full length.
    if (match.faceLength <= match.threadLength) {
      fullLength = true;
    } else {
      // The end points tell a full circle from an arc: on a circle they coincide, here within 1e-6
      // in each coordinate.
      const dispPtrT evaluator = ids::getObject(match.otherEdge.get(), ids::edge::evaluator);
      invarrays::arrayPlaceC first(VT_R8), last(VT_R8);
      (void)ids::callById(evaluator.get(), tids::curveEvaluator::getEndPoints, DISPATCH_METHOD,
                          {first.reference(), last.reference()});
      bool closed = true;
      for (LONG c = 0; c < 3; ++c) closed = closed && std::fabs(first.number(c) - last.number(c)) <= 1e-6;
      if (closed) {
        edge = match.otherEdge.get();
        // The thread is measured from the other edge instead. With a face of 30, a feature length
        // of 20 and a thread of 15 it starts 10 in from that edge and runs for 15.
        offset = match.faceLength - match.featureLength;
        length = match.threadLength;
      }
    }
  }
  // A refused thread must not end the part build, so the error becomes an empty result and the
  // caller goes on with the next annotation.
  try {
    result = ids::dispatchOf(
        ids::callById(threadFeatures, tids::threadFeatures::add, DISPATCH_METHOD,
                      {_variant_t(match.face.get()), _variant_t(edge), _variant_t(information.get()),
                       ids::vbool(false), ids::vbool(fullLength), _variant_t(length), _variant_t(offset)}));
  } catch (const _com_error&) {
    result.reset();
  }
  return result;
}

dispPtrT invThreadTablesC::createStandardThreadInfo(dispPtrT& result, const mzComStringC& designation,
                                                    const mzComStringC& threadClass, mzComStringC sheetNames,
                                                    VARIANT_BOOL internal, VARIANT_BOOL rightHanded,
                                                    int32_t& conic, IDispatch* threadFeatures) {
  const mzComTraceScopeC scope("createStandardThreadInfo");
  result.reset();
  mzLogMessage(mzComStringC("Table Names:") + sheetNames);
  // The sheets are tried in the order listed and the first to know the designation wins. The list
  // is a copy, so using it up leaves the caller's text alone.
  while (!sheetNames.isEmpty()) {
    const mzComStringC sheet = takeNextTableName(sheetNames);
    mzLogMessage("Create Thread feature");
    mzLogMessage(mzComStringC(" Table Name: ") + sheet);
    mzLogMessage(mzComStringC(" Thread Name: ") + designation);
    mzLogMessage(mzComStringC(" Thread Class: ") + threadClass);
    // Built before the try because both ways of failing, an empty answer and an error, log the
    // same text.
    const mzComStringC failure = failureMessage(sheet, designation, threadClass, customTable_);
    try {
      dispPtrT information;
      // The tapered call takes no thread class, which is why the conic branches of
      // mapThreadDesignation may leave it empty.
      if (!conic) {
        mzLogMessage("normal");
        information = ids::dispatchOf(
            ids::callById(threadFeatures, tids::threadFeatures::createStandardThreadInfo, DISPATCH_METHOD,
                          {ids::vbool(internal != VARIANT_FALSE), ids::vbool(rightHanded != VARIANT_FALSE),
                           textValue(sheet), textValue(designation), textValue(threadClass)}));
      } else {
        mzLogMessage("conic");
        information = ids::dispatchOf(
            ids::callById(threadFeatures, tids::threadFeatures::createTaperedThreadInfo, DISPATCH_METHOD,
                          {ids::vbool(internal != VARIANT_FALSE), ids::vbool(rightHanded != VARIANT_FALSE),
                           textValue(sheet), textValue(designation)}));
      }
      if (information) {
        result = ids::asInterface(information.get(), tids::IID_ThreadInfo);
        return result;
      }
      mzLogMessage(failure);
      mzLogException();
    } catch (const _com_error&) {
      // An unknown designation in one sheet is expected, so it is only logged and the loop moves
      // on to the next sheet.
      mzLogMessage(failure);
      mzLogException();
    }
  }
  return result;
}

mzComStringC invThreadTablesC::takeNextTableName(mzComStringC& sheetNames) {
  // "A;B" returns "A" and leaves "B". "A;" leaves an empty text, which ends the caller's loop,
  // while ";B" gives an empty name first.
  const int32_t separator = sheetNames.indexOf(mzComStringC(";"));
  if (separator < 0) {
    // Copied before the list is cleared, as the name would otherwise be lost with it.
    const mzComStringC name = sheetNames;
    sheetNames.clear();
    return name;
  }
  const mzComStringC name = sheetNames.left(separator);
  sheetNames = sheetNames.mid(separator + 1);
  return name;
}

dispPtrT invThreadTablesC::createHoleTapInfo(dispPtrT& result, IDispatch* holeFeatures, double& unitFactor,
                                             const m3dAnnotationSetThreadC& threads) {
  result.reset();
  bool found = false;
  // A hole has one tap, so only the first annotation is used; without one the result stays empty.
  const m3dAnnotationC annotation = threads.getAnnotation(0, found);
  if (!found) return result;
  threadValuesS thread(annotation);
  const double ratio = thread.ratio(unitFactor);
  if (ratio == 0) return result;
  double pitch = thread.pitch * ratio;
  // A negative thread length is the mark for a thread over the hole's full depth.
  const bool deep = thread.threadLength < 0;
  const bool rightHanded = thread.direction == 0;
  threadFaceMatchC match;
  match.conic = thread.conic();
  // A tapped hole is internal by nature, so the diameters are not compared here as they are in
  // createAnnotationThreads.
  int32_t internal = 1;
  try {
    mzComStringC designation, threadClass, sheetNames;
    mapThreadDesignation(thread.standardName, thread.description, thread.threadType, pitch,
                         thread.threadDiameter, internal, designation, threadClass, sheetNames, match);
    // Pipe threads "R" and "NPT" set no class, and a unified thread without a usable pitch sets
    // neither text; such holes get no tap information.
    if (designation.isEmpty() || threadClass.isEmpty()) return result;
    result = ids::dispatchOf(
        ids::callById(holeFeatures, tids::holeFeatures::createTapInfo, DISPATCH_METHOD,
                      {ids::vbool(rightHanded), textValue(sheetNames), textValue(designation),
                       textValue(threadClass), ids::vbool(deep), _variant_t(thread.threadLength)}));
  } catch (const _com_error&) {
    // A refusal by Inventor ends as an empty result, the same answer as for a thread without a
    // designation, so the caller has one case to handle.
    result.reset();
  }
  return result;
}
