// The prototypes of the overridable 3D classes, created by one initialiser while the library
// loads and destroyed in the reverse order at unload (the first to go frees its registry, so a
// later lookup finds nothing). A class listed in two registries has one prototype in each.
//
// Another module's class that derives from a 3D class takes over a node name by registering its
// own prototype under that name with a higher level; at an equal or lower level the entry here
// stays. Tests that override a prototype install a copy of the registry for the test's duration
// (see the tests' registry overlay), so the library's registry is kept.
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dCustomDim.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/m3d/m3dToolDocument.h"
#include "QuilMetaApi/metaClassRegistry.h"

namespace {

template <class C>
using holderT = metaPrototypeHolderT<C>;

// Members are constructed in declaration order and destroyed in the reverse order.
struct m3dPrototypesS {
  // Geometric registry.
  holderT<m3dAsmC> asmGeom{metaRegistry3dObjects, 5};
  holderT<m3dMemberC> member{metaRegistry3dObjects, 5};
  holderT<m3dToolDocumentC> toolDoc{metaRegistry3dObjects, 5};
  holderT<m3dToolDocumentsC> toolDocs{metaRegistry3dObjects, 4};
  holderT<m3dPartC> partGeom{metaRegistry3dObjects, 5};
  holderT<m3dPartItemsC> items{metaRegistry3dObjects, 6};
  holderT<m3dFeatBaseC> baseGeom{metaRegistry3dObjects, 6};
  holderT<m3dFeatCutC> cutGeom{metaRegistry3dObjects, 6};
  holderT<m3dPlaneC> plane{metaRegistry3dObjects, 5};
  holderT<m3dFeatPatternC> patternGeom{metaRegistry3dObjects, 5};
  holderT<m3dFeatPatternSketchC> patternSketch{metaRegistry3dObjects, 5};
  holderT<m3dFeatPatternBaseFeatC> patternBaseFeat{metaRegistry3dObjects, 4};
  holderT<m3dFeatDrillingC> drillingGeom{metaRegistry3dObjects, 5};
  holderT<m3dSketchC> sketchGeom{metaRegistry3dObjects, 5};
  holderT<m3dCosSketchC> cosSketch{metaRegistry3dObjects, 5};
  holderT<m3dCosmeticDrawsC> cosDraws{metaRegistry3dObjects, 4};
  holderT<m3dSketchOnC> sketchOn{metaRegistry3dObjects, 4};
  holderT<m3dConnPointC> connPoint{metaRegistry3dObjects, 4};
  holderT<m3dConnectionsC> connections{metaRegistry3dObjects, 4};
  holderT<m3dBoundingBoxC> boundingBox{metaRegistry3dObjects, 4};
  holderT<m3dMatesC> mates{metaRegistry3dObjects, 5};
  holderT<m3dMateTransZC> mateTransZ{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationSetsC> annotationSets{metaRegistry3dObjects, 4};
  holderT<m3dAnnotationSetFaceC> setFace{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationSetEdgeC> setEdge{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationSetPointC> setPoint{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationSetThreadC> setThread{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationFaceC> face{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationEdgeC> edge{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationPointC> point{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationThreadC> thread{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationThreadSpecificationContainerC> threadSpec{metaRegistry3dObjects, 4};
  holderT<m3dAnnotationCylinderThreadSpecificationC> cylThread{metaRegistry3dObjects, 5};
  holderT<m3dAnnotationConicThreadSpecificationC> conThread{metaRegistry3dObjects, 5};
  // Document registry.
  holderT<m3dAsmC> asmDoc{metaRegistry3dDocuments, 5};
  holderT<m3dPartC> partDoc{metaRegistry3dDocuments, 5};
  // Feature registry.
  holderT<m3dFeatBaseC> baseFeat{metaRegistry3dFeatures, 6};
  holderT<m3dFeatCutC> cutFeat{metaRegistry3dFeatures, 6};
  holderT<m3dFeatPatternC> patternFeat{metaRegistry3dFeatures, 5};
  holderT<m3dSketchC> sketchFeat{metaRegistry3dFeatures, 5};
  holderT<m3dFeatDrillingC> drillingFeat{metaRegistry3dFeatures, 5};
  // Custom dimension registry.
  holderT<m3dCustomDimVerticalC> vertical{metaRegistry3dCustomDims, 4};
  holderT<m3dCustomDimHorizontalC> horizontal{metaRegistry3dCustomDims, 4};
  holderT<m3dCustomDimParallelC> parallel{metaRegistry3dCustomDims, 4};
  // 2D shape registry.
  holderT<m3dCenterLineC> centerLine{metaRegistry2dShapes, 5};
};

m3dPrototypesS m3dPrototypes;

}  // namespace
