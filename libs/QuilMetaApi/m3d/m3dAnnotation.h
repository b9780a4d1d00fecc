// Annotations of faces, edges, points and threads, their sets ("ANNOTATIONSET...") and the set
// container ("ANNOTATIONSETS"), and the thread records of thread annotations. A plain
// annotation or set view scales and transforms through the prototype of its element name; the
// keyed kinds do the work. Getters reach their element through getSafeAttr: reading a missing
// element adds it, empty. Points and lengths are in part coordinates and document units.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class m3dAnnotationThreadSpecificationC;
class m3dAnnotationThreadSpecificationContainerC;

// Any annotation.
class m3dAnnotationC : public metaViewT<m3dAnnotationC, m3dGeomOpBaseC> {
 public:
  using metaViewT::metaViewT;

  // "FACD": the annotation's attributes, a neutral-model tree written as text whose root is a
  // classification instance; empty and state 0 when missing.
  mzComStringC getFaceId(attrStateE& state) const;
};

// Annotation lists handed to callers, who own them; the views borrow the set's nodes.
using m3dAnnotationListT = pageMemC<m3dAnnotationC, 8>;

class m3dAnnotationFaceC : public metaViewT<m3dAnnotationFaceC, m3dAnnotationC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONFACE";
  using metaViewT::metaViewT;
  // "POINT3D": a point on the annotated face or edge, or the annotated point.
  mObjPoint3dC getPoint3d() const;
  // Every value of "POINT3D" times factor; answers 1.
  int32_t scale(double factor) const override;
  // "POINT3D" (the origin unless it holds three values) mapped by matrix as a point; answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationEdgeC : public metaViewT<m3dAnnotationEdgeC, m3dAnnotationC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONEDGE";
  using metaViewT::metaViewT;
  // "POINT3D": a point on the annotated face or edge, or the annotated point.
  mObjPoint3dC getPoint3d() const;
  // Every value of "POINT3D" times factor; answers 1.
  int32_t scale(double factor) const override;
  // "POINT3D" (the origin unless it holds three values) mapped by matrix as a point; answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationPointC : public metaViewT<m3dAnnotationPointC, m3dAnnotationC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONPOINT";
  using metaViewT::metaViewT;
  // "POINT3D": a point on the annotated face or edge, or the annotated point.
  mObjPoint3dC getPoint3d() const;
  // Every value of "POINT3D" times factor; answers 1.
  int32_t scale(double factor) const override;
  // "POINT3D" (the origin unless it holds three values) mapped by matrix as a point; answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationThreadC : public metaViewT<m3dAnnotationThreadC, m3dAnnotationC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONTHREAD";
  using metaViewT::metaViewT;
  // "ANNOTATIONTHREADSPEC", and the thread record it holds (its first child).
  m3dAnnotationThreadSpecificationContainerC getThreadSpecificationContainer() const;
  m3dAnnotationThreadSpecificationC getThreadSpecification() const;
  // The thread record's own scale / transform; answer its result.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

// Any annotation set: a list of annotations.
class m3dAnnotationSetC
    : public metaViewT<m3dAnnotationSetC, metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>,
                       m3dGeomOpBaseC> {
 public:
  using metaViewT::metaViewT;
  m3dAnnotationSetC() = default;
  m3dAnnotationSetC(const m3dAnnotationSetC& other)
      : metaObjectVirtualDataBaseC(other, -1), metaViewT(other, -1) {}
  // Views other's node by the view assignment rule, once for both bases.
  m3dAnnotationSetC& operator=(const m3dAnnotationSetC& other) {
    assign(other);
    return *this;
  }

  // The index-th child (0-based, any element name); a view without node and found false past the
  // end. The number of annotations is countItems.
  m3dAnnotationC getAnnotation(int32_t index, bool& found) const { return getItem(index, found); }

  // The annotations, in set order, whose "FACD" is a classification instance named "ECLASSREF"
  // with the string properties "CLASSNAME", "CLASSID" and "INSTID" equal to className and the
  // record's class and instance id (exact texts). A "FACD" that is empty, longer than
  // kMaxClassRefText characters or does not read counts as no match and leaves nothing in the
  // store. The parsed references of a set are kept per thread while the store's change stamp
  // stays, so repeated queries parse each "FACD" once; any edit of any tree is seen by the next
  // query. Reads "FACD" of every annotation, creating missing ones. Empty when memory runs out.
  m3dAnnotationListT findAnnotationsByClassRef(const mzComStringC& className,
                                               const mDocClassifyIdInfoC& record) const;
  static constexpr int32_t kMaxClassRefText = 65536;
};

class m3dAnnotationSetFaceC : public metaViewT<m3dAnnotationSetFaceC, m3dAnnotationSetC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONSETFACE";
  using metaViewT::metaViewT;
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationSetEdgeC : public metaViewT<m3dAnnotationSetEdgeC, m3dAnnotationSetC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONSETEDGE";
  using metaViewT::metaViewT;
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationSetPointC : public metaViewT<m3dAnnotationSetPointC, m3dAnnotationSetC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONSETPOINT";
  using metaViewT::metaViewT;
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationSetThreadC : public metaViewT<m3dAnnotationSetThreadC, m3dAnnotationSetC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONSETTHREAD";
  using metaViewT::metaViewT;
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationSetsC
    : public metaViewT<m3dAnnotationSetsC, metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>,
                       m3dGeomOpBaseC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONSETS";
  using metaViewT::metaViewT;
  m3dAnnotationSetsC() = default;
  m3dAnnotationSetsC(const m3dAnnotationSetsC& other)
      : metaObjectVirtualDataBaseC(other, -1), metaViewT(other, -1) {}
  m3dAnnotationSetsC& operator=(const m3dAnnotationSetsC& other) {
    assign(other);
    return *this;
  }

  // The child set of that element name ("ANNOTATIONSETFACE", ...), created empty when missing.
  m3dAnnotationSetC getAnnotationSet(const mzComStringC& classKey) const;
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

// Holds the thread record of a thread annotation as its first child.
class m3dAnnotationThreadSpecificationContainerC
    : public metaViewT<m3dAnnotationThreadSpecificationContainerC, m3dGeomOpBaseC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONTHREADSPEC";
  using metaViewT::metaViewT;

  // The first child, whatever its name; a view without node when there is none.
  m3dAnnotationThreadSpecificationC getThreadSpecification() const;
  // The thread record's own scale / transform (not the registry's); answer its result.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationThreadAxisDirectionC
    : public metaViewT<m3dAnnotationThreadAxisDirectionC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "ANNOTHAXISDIR";
  using metaViewT::metaViewT;
};

class m3dAnnotationThreadAxisStartPointC
    : public metaViewT<m3dAnnotationThreadAxisStartPointC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "ANNOTHAXISPNT";
  using metaViewT::metaViewT;
};

class m3dAnnotationThreadDiameterStartPointC
    : public metaViewT<m3dAnnotationThreadDiameterStartPointC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "ANNOTHDIASTARTPNT";
  using metaViewT::metaViewT;
};

class m3dAnnotationThreadDiameterEndPointC
    : public metaViewT<m3dAnnotationThreadDiameterEndPointC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "ANNOTHDIAENDPNT";
  using metaViewT::metaViewT;
};

class m3dAnnotationThreadFeatureDiameterStartPointC
    : public metaViewT<m3dAnnotationThreadFeatureDiameterStartPointC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "ANNOFTDIASTARTPNT";
  using metaViewT::metaViewT;
};

class m3dAnnotationThreadFeatureDiameterEndPointC
    : public metaViewT<m3dAnnotationThreadFeatureDiameterEndPointC, metaObjPoint3dC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "ANNOFTDIAENDPNT";
  using metaViewT::metaViewT;
};

// Any thread record: four lengths and six points of the thread's axis and diameters.
// Lengths read 0 and state 0 when missing or not numbers; points read the zero vector unless they
// hold exactly three values. On a view without node getters answer the defaults and nothing is
// written.
class m3dAnnotationThreadSpecificationC
    : public metaViewT<m3dAnnotationThreadSpecificationC, m3dGeomOpBaseC> {
 public:
  using metaViewT::metaViewT;

  // "THLEN", "THDIA", "THFEATDIA", "THPITCH".
  double getThreadLength(attrStateE& state) const;
  void setThreadLength(double value) const;
  double getThreadDiameter(attrStateE& state) const;
  void setThreadDiameter(double value) const;
  double getThreadFeatureDiameter(attrStateE& state) const;
  void setThreadFeatureDiameter(double value) const;
  double getThreadPitch(attrStateE& state) const;
  void setThreadPitch(double value) const;
  // "THDIR": 0 a right-hand thread, any other value a left-hand one. "THDESC": the thread's
  // description text. "DESIGNUNITBASE" of this record: the unit its values are given in.
  int32_t getThreadDir(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getDescription(attrStateE& state = ATTRVALUEREF) const;
  double getDesignUnitBase(attrStateE& state = ATTRVALUEREF) const;
  // An inner thread (in a hole): "THDIA" greater than "THFEATDIA".
  bool isInnerThread() const;

  // The point elements, each as its own class.
  m3dAnnotationThreadAxisDirectionC getAxisDirectionObj() const;
  m3dAnnotationThreadAxisStartPointC getAxisStartPointObj() const;
  m3dAnnotationThreadDiameterStartPointC getDiameterStartPointObj() const;
  m3dAnnotationThreadDiameterEndPointC getDiameterEndPointObj() const;
  m3dAnnotationThreadFeatureDiameterStartPointC getFeatureDiameterStartPointObj() const;
  m3dAnnotationThreadFeatureDiameterEndPointC getFeatureDiameterEndPointObj() const;

  // The points' three coordinates, read and written through the element classes above.
  vectorC3d<double> getAxisDirection() const;
  void setAxisDirection(double x, double y, double z) const;
  vectorC3d<double> getAxisStartPoint() const;
  void setAxisStartPoint(double x, double y, double z) const;
  vectorC3d<double> getDiameterStartPoint() const;
  void setDiameterStartPoint(double x, double y, double z) const;
  vectorC3d<double> getDiameterEndPoint() const;
  void setDiameterEndPoint(double x, double y, double z) const;
  vectorC3d<double> getFeatureDiameterStartPoint() const;
  void setFeatureDiameterStartPoint(double x, double y, double z) const;
  vectorC3d<double> getFeatureDiameterEndPoint() const;
  void setFeatureDiameterEndPoint(double x, double y, double z) const;

  // The four lengths and the five points other than the axis direction times factor, written
  // back (missing ones as 0); the axis direction is kept. Answers 1.
  int32_t scale(double factor) const override;
  // The axis start point and the four diameter points mapped by matrix as points; the axis
  // direction becomes the image of start + direction minus the new start, so its length follows
  // the scaling inside matrix (not normalised). Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationCylinderThreadSpecificationC
    : public metaViewT<m3dAnnotationCylinderThreadSpecificationC, m3dAnnotationThreadSpecificationC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONCYLTHREADSPEC";
  using metaViewT::metaViewT;
};

class m3dAnnotationConicThreadSpecificationC
    : public metaViewT<m3dAnnotationConicThreadSpecificationC, m3dAnnotationThreadSpecificationC> {
 public:
  static constexpr const char* classKey = "ANNOTATIONCONTHREADSPEC";
  using metaViewT::metaViewT;
};
