// The thread tables of the Inventor link: the sheet names of Inventor's thread table file that the
// user configured per thread standard (creation-option settings "THREADTBL_..."), the mapping of a
// neutral thread description onto (sheet names, designation, class), and the native threads built
// from it: thread features on the faces of a built extrusion or revolution, and the tap
// information of a threaded hole.
//
// One invThreadTablesC serves the threads of one feature or hole. Its Inventor objects are the
// caller's (borrowed). Log lines and trace scopes go to the log service with the source invthread.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/pageMem.h"
#include "inventor/invcomtools.h"

// The interfaces and members of Inventor's threads and faces that the thread builder calls, in a
// namespace of their own beside the link's table (invcomtools.h).
namespace invcomtools::threading {

inline constexpr IID IID_ThreadInfo{
    0x1470BE5E, 0xD0B2, 0x4177, {0xA4, 0x84, 0x35, 0x28, 0xD6, 0xB0, 0xFC, 0x37}};
inline constexpr IID IID_PartFeature{
    0xDA33F1A4, 0x7C3F, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
inline constexpr IID IID_Cylinder{
    0x5DF860A2, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
inline constexpr IID IID_Cone{0x5DF860A3, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};

namespace partFeatures {
// Of the component definition, and of its features.
inline constexpr DISPID features = 0x5000201;
inline constexpr DISPID threadFeatures = 0x5000410;
}  // namespace partFeatures

namespace threadFeatures {
// (internal, right-handed, sheet, designation, class) → thread information or none.
inline constexpr DISPID createStandardThreadInfo = 0x5007904;
// (internal, right-handed, sheet, designation) → tapered thread information or none.
inline constexpr DISPID createTaperedThreadInfo = 0x5007905;
// (face, start edge, information, reversed, full length, length, offset) → the thread feature.
inline constexpr DISPID add = 0x5007903;
}  // namespace threadFeatures

namespace holeFeatures {
// (right-handed, sheets, designation, class, deep, length) → tap information.
inline constexpr DISPID createTapInfo = 0x500660b;
}  // namespace holeFeatures

namespace feature {
inline constexpr DISPID faces = 0x5000306;
}  // namespace feature

namespace face {
inline constexpr DISPID surfaceType = 0x4002937;
inline constexpr DISPID geometry = 0x4002938;
inline constexpr DISPID edges = 0x4002932;
inline constexpr int32_t cylinderSurface = 5891;
inline constexpr int32_t coneSurface = 5893;
}  // namespace face

namespace cylinder {
inline constexpr DISPID radius = 0x4003805;
inline constexpr DISPID axis = 0x4003804;
}  // namespace cylinder

namespace cone {
inline constexpr DISPID axis = 0x4003934;
}  // namespace cone

namespace edge {
inline constexpr DISPID curveType = 0x4002c36;
inline constexpr DISPID pointOnEdge = 0x4002c3c;
// The circular curve types a thread starts at.
inline constexpr int32_t circleCurve = 5124;
inline constexpr int32_t arcCurve = 5128;
}  // namespace edge

namespace curveEvaluator {
inline constexpr DISPID getEndPoints = 0x4001f33;
}  // namespace curveEvaluator

namespace pointCoords {
inline constexpr DISPID x = 0x4000935;
inline constexpr DISPID y = 0x4000934;
inline constexpr DISPID z = 0x4000933;
}  // namespace pointCoords

namespace vectorCoords {
inline constexpr DISPID x = 0x4000b35;
inline constexpr DISPID y = 0x4000b34;
inline constexpr DISPID z = 0x4000b33;
}  // namespace vectorCoords

}  // namespace invcomtools::threading

// The face of a built feature that carries one thread: its face, the circular edge the thread
// starts at, another circular edge of the face and the axis of the face's cylinder or cone (each
// released with the record), the lengths and whether the thread is conic.
class threadFaceMatchC {
 public:
  invcomtools::dispPtrT face;
  invcomtools::dispPtrT startEdge;
  invcomtools::dispPtrT otherEdge;
  invcomtools::dispPtrT axis;
  // The distance between the feature-diameter points, and the annotation's thread length.
  double featureLength = 0;
  double threadLength = 0;
  // The distance between the start edge and the other edge along the axis.
  double faceLength = 0;
  int32_t conic = 0;
};

// The thread features a caller collects.
using invThreadFeatureListT = pageMemC<invcomtools::dispPtrT, 8>;

class invThreadTablesC {
 public:
  // Reads the sheet names from the settings once and keeps a copy of the settings for the custom
  // thread types.
  explicit invThreadTablesC(const mDocumentCreationOptionSettingsC& settings);
  ~invThreadTablesC();
  invThreadTablesC(const invThreadTablesC&) = delete;
  invThreadTablesC& operator=(const invThreadTablesC&) = delete;

  // One neutral thread onto Inventor's (sheet names, designation, class). The standard name is
  // upper-cased in place, the description may lose the standard's name and the pitch of a
  // thread-forming thread is rounded; only the match's conic flag is read. Outputs a branch does
  // not set keep what they held (the caller passes them empty). A unified thread whose pitch is
  // not a positive finite number gets no outputs and a log line naming it.
  void mapThreadDesignation(mzComStringC& standardName, mzComStringC& description, mzComStringC& threadType,
                            double& pitch, double diameter, int32_t& internal, mzComStringC& designation,
                            mzComStringC& threadClass, mzComStringC& sheetNames,
                            const threadFaceMatchC& match);

  // A thread feature for each annotation of the set whose face is found on the feature, appended
  // to the list; answers the list's count. Faces, edges and geometry that fail raise to the caller.
  int32_t createAnnotationThreads(const m3dAnnotationSetThreadC& threads, double& unitFactor,
                                  IDispatch* feature, IDispatch* partDocument, invThreadFeatureListT& out);
  // Finds the circular edge of a cylinder (radius half the feature diameter, within 0.01) or, for a
  // conic match, of a cone of the feature nearer to the point than the tolerance; each match
  // tightens the tolerance and is kept in the record with another circular edge of its face and the
  // face length. 1 when an edge matched, else 0.
  int32_t findThreadFace(IDispatch* feature, const double point[3], double& tolerance,
                         double& featureDiameter, threadFaceMatchC& match);
  // The thread feature of one annotation on the matched face; none when no sheet gives thread
  // information or the creation call fails.
  invcomtools::dispPtrT createNativeThread(invcomtools::dispPtrT& result, double& featureDiameter,
                                           double& threadDiameter, int32_t& internal, double& pitch,
                                           mzComStringC& standardName, mzComStringC& description,
                                           mzComStringC& threadType, int32_t& direction,
                                           threadFaceMatchC& match, IDispatch* threadFeatures);
  // Thread information (tapered when conic) of the first of the ";"-separated sheets that has the
  // designation; one failure message per sheet that has none.
  invcomtools::dispPtrT createStandardThreadInfo(invcomtools::dispPtrT& result,
                                                 const mzComStringC& designation,
                                                 const mzComStringC& threadClass, mzComStringC sheetNames,
                                                 VARIANT_BOOL internal, VARIANT_BOOL rightHanded,
                                                 int32_t& conic, IDispatch* threadFeatures);
  // The text before the first ";" of the list (the whole list when there is none); the list keeps
  // the rest.
  static mzComStringC takeNextTableName(mzComStringC& sheetNames);
  // The tap information of the set's first annotation, asked of the hole-feature collection; none
  // when the thread has no designation or class, or when the mapping or the call fails.
  invcomtools::dispPtrT createHoleTapInfo(invcomtools::dispPtrT& result, IDispatch* holeFeatures,
                                          double& unitFactor, const m3dAnnotationSetThreadC& threads);

  // Set by the last mapping when a custom thread type found its configured sheets.
  bool customTable() const { return customTable_; }
  // The sheet names read at construction.
  const mzComStringC& isoMetricSheets() const { return isoMetric_; }
  const mzComStringC& dinTaperSheets() const { return dinTaper_; }
  const mzComStringC& isoTaperSheets() const { return isoTaper_; }
  const mzComStringC& isoPipeSheets() const { return isoPipe_; }
  const mzComStringC& isoTrapezSheets() const { return isoTrapez_; }
  const mzComStringC& isoFormingSheets() const { return isoForming_; }
  const mzComStringC& ansiInchSheets() const { return ansiInch_; }
  const mzComStringC& conicNptSheets() const { return conicNpt_; }

  // The names the feature and hole builders call.
  int32_t createThreadFeatures(const m3dAnnotationSetThreadC& threads, double& unitFactor, IDispatch* feature,
                               IDispatch* partDocument, invThreadFeatureListT& out) {
    return createAnnotationThreads(threads, unitFactor, feature, partDocument, out);
  }
  invcomtools::dispPtrT createTapDescription(invcomtools::dispPtrT& result, IDispatch* holeFeatures,
                                             double& unitFactor, const m3dAnnotationSetThreadC& threads) {
    return createHoleTapInfo(result, holeFeatures, unitFactor, threads);
  }

 private:
  mzComStringC isoMetric_, dinTaper_, isoTaper_, isoPipe_, isoTrapez_, isoForming_, ansiInch_, conicNpt_;
  metaObjectC settings_;
  bool customTable_ = false;
  struct numberedSizeS {
    const char* decimal;
    const char* number;
  };
  static const numberedSizeS numberedSizes_[10];
};

// The name other builders use for the thread tables.
using invThreadSettingsC = invThreadTablesC;

// The text of a double as the automation converts it (up to 15 significant digits, no trailing
// zeros), with a decimal point.
mzComStringC threadNumberText(double value);

// The distance from the point to the edge (distancePointToEdge, invtools.h).
double edgeMidPointDistance(IDispatch* edge, const double point[3]);

// COM initialised on the calling thread (QuilCadWin::ensureThreadComInitialized).
bool ensureComInitialized();
