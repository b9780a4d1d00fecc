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
#include "QuilMetaApi/pageMem.h"

class m3dAnnotationThreadSpecificationC;
class m3dAnnotationThreadSpecificationContainerC;

// Any annotation.
class m3dAnnotationC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dAnnotationC() = default;

  // "FACD": the annotation's attributes, a neutral-model tree written as text whose root is a
  // classification instance; empty and state 0 when missing.
  mzComStringC getFaceId(attrStateE& state) const;
};

// Annotation lists handed to callers, who own them; the views borrow the set's nodes.
using m3dAnnotationListT = pageMemC<m3dAnnotationC, 8>;

class m3dAnnotationFaceC : public m3dAnnotationC {
 public:
  using m3dAnnotationC::m3dAnnotationC;
  m3dAnnotationFaceC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONFACE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  // "POINT3D": a point on the annotated face or edge, or the annotated point.
  mObjPoint3dC getPoint3d() const;
  // Every value of "POINT3D" times factor; answers 1.
  int32_t scale(double factor) const override;
  // "POINT3D" (the origin unless it holds three values) mapped by matrix as a point; answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationEdgeC : public m3dAnnotationC {
 public:
  using m3dAnnotationC::m3dAnnotationC;
  m3dAnnotationEdgeC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONEDGE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  // "POINT3D": a point on the annotated face or edge, or the annotated point.
  mObjPoint3dC getPoint3d() const;
  // Every value of "POINT3D" times factor; answers 1.
  int32_t scale(double factor) const override;
  // "POINT3D" (the origin unless it holds three values) mapped by matrix as a point; answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationPointC : public m3dAnnotationC {
 public:
  using m3dAnnotationC::m3dAnnotationC;
  m3dAnnotationPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONPOINT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  // "POINT3D": a point on the annotated face or edge, or the annotated point.
  mObjPoint3dC getPoint3d() const;
  // Every value of "POINT3D" times factor; answers 1.
  int32_t scale(double factor) const override;
  // "POINT3D" (the origin unless it holds three values) mapped by matrix as a point; answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationThreadC : public m3dAnnotationC {
 public:
  using m3dAnnotationC::m3dAnnotationC;
  m3dAnnotationThreadC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONTHREAD"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  // "ANNOTATIONTHREADSPEC", and the thread record it holds (its first child).
  m3dAnnotationThreadSpecificationContainerC getThreadSpecificationContainer() const;
  m3dAnnotationThreadSpecificationC getThreadSpecification() const;
  // The thread record's own scale / transform; answer its result.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

// Any annotation set: a list of annotations.
class m3dAnnotationSetC : public metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>, public m3dGeomOpBaseC {
 public:
  m3dAnnotationSetC() = default;
  m3dAnnotationSetC(metaTreePtrT node, bool owns)
      : metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dAnnotationSetC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>(other, ownership),
        m3dGeomOpBaseC(other, ownership) {}
  m3dAnnotationSetC(const m3dAnnotationSetC& other)
      : metaObjectVirtualDataBaseC(other, -1),
        metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>(other, -1),
        m3dGeomOpBaseC(other, -1) {}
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

class m3dAnnotationSetFaceC : public m3dAnnotationSetC {
 public:
  using m3dAnnotationSetC::m3dAnnotationSetC;
  m3dAnnotationSetFaceC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETFACE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationSetEdgeC : public m3dAnnotationSetC {
 public:
  using m3dAnnotationSetC::m3dAnnotationSetC;
  m3dAnnotationSetEdgeC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETEDGE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationSetPointC : public m3dAnnotationSetC {
 public:
  using m3dAnnotationSetC::m3dAnnotationSetC;
  m3dAnnotationSetPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETPOINT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationSetThreadC : public m3dAnnotationSetC {
 public:
  using m3dAnnotationSetC::m3dAnnotationSetC;
  m3dAnnotationSetThreadC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETTHREAD"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationSetsC : public metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>,
                           public m3dGeomOpBaseC {
 public:
  m3dAnnotationSetsC() = default;
  m3dAnnotationSetsC(metaTreePtrT node, bool owns)
      : metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dAnnotationSetsC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>(other, ownership),
        m3dGeomOpBaseC(other, ownership) {}
  m3dAnnotationSetsC(const m3dAnnotationSetsC& other)
      : metaObjectVirtualDataBaseC(other, -1),
        metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>(other, -1),
        m3dGeomOpBaseC(other, -1) {}
  m3dAnnotationSetsC& operator=(const m3dAnnotationSetsC& other) {
    assign(other);
    return *this;
  }
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

  // The child set of that element name ("ANNOTATIONSETFACE", ...), created empty when missing.
  m3dAnnotationSetC getAnnotationSet(const mzComStringC& classKey) const;
  // Every child through its registered class; answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

// Holds the thread record of a thread annotation as its first child.
class m3dAnnotationThreadSpecificationContainerC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dAnnotationThreadSpecificationContainerC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONTHREADSPEC"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

  // The first child, whatever its name; a view without node when there is none.
  m3dAnnotationThreadSpecificationC getThreadSpecification() const;
  // The thread record's own scale / transform (not the registry's); answer its result.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dAnnotationThreadAxisDirectionC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadAxisDirectionC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTHAXISDIR"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadAxisStartPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadAxisStartPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTHAXISPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadDiameterStartPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadDiameterStartPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTHDIASTARTPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadDiameterEndPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadDiameterEndPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTHDIAENDPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadFeatureDiameterStartPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadFeatureDiameterStartPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOFTDIASTARTPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadFeatureDiameterEndPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadFeatureDiameterEndPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOFTDIAENDPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// Any thread record: four lengths and six points of the thread's axis and diameters.
// Lengths read 0 and state 0 when missing or not numbers; points read the zero vector unless they
// hold exactly three values. On a view without node getters answer the defaults and nothing is
// written.
class m3dAnnotationThreadSpecificationC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dAnnotationThreadSpecificationC() = default;

  // "THLEN", "THDIA", "THFEATDIA", "THPITCH".
  double getThreadLength(attrStateE& state) const;
  void setThreadLength(double value) const;
  double getThreadDiameter(attrStateE& state) const;
  void setThreadDiameter(double value) const;
  double getThreadFeatureDiameter(attrStateE& state) const;
  void setThreadFeatureDiameter(double value) const;
  double getThreadPitch(attrStateE& state) const;
  void setThreadPitch(double value) const;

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

class m3dAnnotationCylinderThreadSpecificationC : public m3dAnnotationThreadSpecificationC {
 public:
  using m3dAnnotationThreadSpecificationC::m3dAnnotationThreadSpecificationC;
  m3dAnnotationCylinderThreadSpecificationC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONCYLTHREADSPEC"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationConicThreadSpecificationC : public m3dAnnotationThreadSpecificationC {
 public:
  using m3dAnnotationThreadSpecificationC::m3dAnnotationThreadSpecificationC;
  m3dAnnotationConicThreadSpecificationC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONCONTHREADSPEC"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
