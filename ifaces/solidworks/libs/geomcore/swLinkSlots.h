// The slots of the SolidWorks interfaces that the link calls: one row per (interface, slot,
// method), each method checked against the interface header when the row is compiled. A test
// checks every row against the stand-in's slot table (platform/cad/solidworks/swSlotTable.h);
// rows are added with the calls that need them.
#pragma once

#include <cstdint>

#include "swInterfaces.h"

namespace swcom {

struct linkSlotS {
  IID interfaceId;
  const char* interfaceName;
  int32_t slot;
  const char* method;
};

// A row of the interface's method (which must exist).
template <class I, class M>
constexpr linkSlotS linkSlot(const char* interfaceName, int32_t slot, const char* method, M I::*) {
  return {I::iid, interfaceName, slot, method};
}
#define SW_LINK_SLOT(interface, slot, method) \
  ::swcom::linkSlot<interface>(#interface, slot, #method, &interface::method)

inline constexpr linkSlotS linkSlots[] = {
    // The feature walk, names and specific objects.
    SW_LINK_SLOT(ISwModelDoc, 280, FirstFeature),
    SW_LINK_SLOT(ISwFeature, 7, GetName),
    SW_LINK_SLOT(ISwFeature, 11, GetNextFeature),
    SW_LINK_SLOT(ISwFeature, 13, GetTypeName),
    SW_LINK_SLOT(ISwFeature, 14, GetSpecificFeature),
    SW_LINK_SLOT(ISwFeature, 30, SetName),
    // Reference planes: the plane through three points, its parameters, selection by name and the
    // parameterless operations after a selection (167 after a remembered plane or an axis, 168
    // after a new plane).
    SW_LINK_SLOT(ISwModelDoc, 171, CreatePlaneThroughThreePoints),
    SW_LINK_SLOT(ISwRefPlane, 7, GetPlaneParameters),
    SW_LINK_SLOT(ISwModelDoc, 799, SelectByName),
    SW_LINK_SLOT(ISwModelDoc, 167, DocumentCall167),
    SW_LINK_SLOT(ISwModelDoc, 168, DocumentCall168),
    // A feature made at a selected plane: the feature-creation object and its feature folder from
    // the selection.
    SW_LINK_SLOT(ISwModelDoc, 796, FeatureManager),
    SW_LINK_SLOT(ISwFeatureManager, 54, InsertFeatureTreeFolder2),
    // The feature tree's items.
    SW_LINK_SLOT(ISwModelDoc, 801, GetFeatureTreeRootItem),
    SW_LINK_SLOT(ISwTreeItem, 7, GetFirstChild),
    SW_LINK_SLOT(ISwTreeItem, 8, GetNext),
    SW_LINK_SLOT(ISwTreeItem, 9, Object),
    // The build settings guard.
    SW_LINK_SLOT(ISwApplication, 52, GetUserPreferenceToggle),
    SW_LINK_SLOT(ISwApplication, 53, SetUserPreferenceToggle),
    SW_LINK_SLOT(ISwApplication, 59, GetUserPreferenceIntegerValue),
    SW_LINK_SLOT(ISwApplication, 60, SetUserPreferenceIntegerValue),
    SW_LINK_SLOT(ISwModelDoc, 234, GetDocumentFlagB),
    SW_LINK_SLOT(ISwModelDoc, 235, SetDocumentFlagB),
    SW_LINK_SLOT(ISwModelDoc, 236, GetDocumentFlagA),
    SW_LINK_SLOT(ISwModelDoc, 237, SetDocumentFlagA),
    SW_LINK_SLOT(ISwModelDoc, 240, DocumentCall240),
    SW_LINK_SLOT(ISwModelDoc, 389, DocumentCall389),
    SW_LINK_SLOT(ISwModelDoc, 390, DocumentCall390),
    SW_LINK_SLOT(ISwModelDoc, 10, ActiveView),
    SW_LINK_SLOT(ISwModelView, 92, SetViewFlag),
    SW_LINK_SLOT(ISwFeatureManager, 28, SetCreationFlag),
    // Open documents, the files of components, opening and showing a document.
    SW_LINK_SLOT(ISwApplication, 94, GetFirstDocument),
    SW_LINK_SLOT(ISwModelDoc, 472, GetNext),
    SW_LINK_SLOT(ISwModelDoc, 91, GetPathName),
    SW_LINK_SLOT(ISwComponent, 30, GetModelDoc),
    SW_LINK_SLOT(ISwComponent, 44, GetPathName),
    SW_LINK_SLOT(ISwApplication, 176, OpenDocument),
    SW_LINK_SLOT(ISwModelDoc, 331, ShowNamedView),
    SW_LINK_SLOT(ISwModelDoc, 560, ViewZoomToFit),
    // Math objects: the utility (by role), a transform's parts, a vector's values, and the making
    // of vectors and transforms.
    SW_LINK_SLOT(ISwApplication, 178, GetMathUtility),
    SW_LINK_SLOT(ISwMathTransform, 13, GetData),
    SW_LINK_SLOT(ISwMathVector, 9, ArrayData),
    SW_LINK_SLOT(ISwMathUtility, 13, CreateVector),
    SW_LINK_SLOT(ISwMathUtility, 15, CreateTransform),
    // Faces by surface type, the planar face at a point and the edges through a point: the bodies,
    // their faces and edges, the surfaces' tests and parameters, the face names, a feature's faces.
    SW_LINK_SLOT(ISwPartDoc, 105, GetBodies2),
    SW_LINK_SLOT(ISwPartDoc, 142, GetBodies),
    SW_LINK_SLOT(ISwPartDoc, 144, SetEntityName),
    SW_LINK_SLOT(ISwModelDoc, 92, GetType),
    SW_LINK_SLOT(ISwBody, 7, GetFirstFace),
    SW_LINK_SLOT(ISwBody, 9, GetFaceCount),
    SW_LINK_SLOT(ISwBody, 133, GetEdges),
    SW_LINK_SLOT(ISwFace, 7, GetNormal),
    SW_LINK_SLOT(ISwFace, 17, GetNextFace),
    SW_LINK_SLOT(ISwFace, 19, GetSurface),
    SW_LINK_SLOT(ISwFace, 22, GetEdges),
    SW_LINK_SLOT(ISwSurface, 7, GetPlaneParams),
    SW_LINK_SLOT(ISwSurface, 12, IsPlane),
    SW_LINK_SLOT(ISwSurface, 13, IsCylinder),
    SW_LINK_SLOT(ISwSurface, 48, EvaluateAtPoint),
    SW_LINK_SLOT(ISwSurface, 49, IsBlend),
    SW_LINK_SLOT(ISwSurface, 50, IsCone),
    SW_LINK_SLOT(ISwSurface, 51, IsForeign),
    SW_LINK_SLOT(ISwSurface, 52, IsOffset),
    SW_LINK_SLOT(ISwSurface, 53, IsRevolved),
    SW_LINK_SLOT(ISwSurface, 54, IsSphere),
    SW_LINK_SLOT(ISwSurface, 55, IsSwept),
    SW_LINK_SLOT(ISwSurface, 56, IsTorus),
    SW_LINK_SLOT(ISwEdge, 24, GetClosestPointOn),
    SW_LINK_SLOT(ISwFeature, 31, GetFaces),
    // Custom properties, summary information and the active configuration.
    SW_LINK_SLOT(ISwModelDoc, 320, GetActiveConfiguration),
    SW_LINK_SLOT(ISwConfiguration, 9, GetName),
    SW_LINK_SLOT(ISwModelDoc, 474, AddCustomProperty),
    SW_LINK_SLOT(ISwModelDoc, 475, GetCustomPropertyValue),
    SW_LINK_SLOT(ISwModelDoc, 476, SetCustomPropertyValue),
    SW_LINK_SLOT(ISwModelDoc, 479, GetCustomPropertyNames),
    SW_LINK_SLOT(ISwModelDoc, 805, GetSummaryInfo),
    SW_LINK_SLOT(ISwModelDoc, 806, SetSummaryInfo),
    // Attribute instances: sub-features, instances, parameters and definitions.
    SW_LINK_SLOT(ISwFeature, 27, GetFirstSubFeature),
    SW_LINK_SLOT(ISwFeature, 29, GetNextSubFeature),
    SW_LINK_SLOT(ISwModelDoc, 92, GetType),
    SW_LINK_SLOT(ISwAttribute, 7, GetName),
    SW_LINK_SLOT(ISwAttribute, 8, GetParameter),
    SW_LINK_SLOT(ISwParameter, 7, GetStringValue),
    SW_LINK_SLOT(ISwAttributeDef, 7, CreateInstance),
    // Components: children, suppression, configuration, names, parent; document titles.
    SW_LINK_SLOT(ISwModelDoc, 90, GetTitle),
    SW_LINK_SLOT(ISwConfiguration, 7, GetRootComponent),
    SW_LINK_SLOT(ISwComponent, 7, GetChildren),
    SW_LINK_SLOT(ISwComponent, 9, GetChildrenCount),
    SW_LINK_SLOT(ISwComponent, 34, IsSuppressed),
    SW_LINK_SLOT(ISwComponent, 38, SetReferencedConfiguration),
    SW_LINK_SLOT(ISwComponent, 41, SetSuppression),
    SW_LINK_SLOT(ISwComponent, 69, GetName2),
    SW_LINK_SLOT(ISwComponent, 83, GetParent),
    // Configurations of levels of detail and the rebuilds.
    SW_LINK_SLOT(ISwModelDoc, 804, ConfigurationManager),
    SW_LINK_SLOT(ISwConfigurationManager, 7, AddConfiguration),
    SW_LINK_SLOT(ISwFeature, 32, SetSuppressionInConfiguration),
    SW_LINK_SLOT(ISwModelDoc, 807, ShowConfiguration),
    SW_LINK_SLOT(ISwModelDoc, 800, EditRebuild3),
    SW_LINK_SLOT(ISwModelDoc, 808, DocumentRebuild),
    SW_LINK_SLOT(ISwModelDoc, 809, DocumentIntegerCall),
    // Sketch drawing and the definition pass: the active sketch, its transform array, status,
    // segments and points, the drawing calls, a segment's construction flag, the completion and
    // definition calls, and the relation object's additions, relations of a kind and removals.
    SW_LINK_SLOT(ISwModelDoc, 132, EditSketch),
    SW_LINK_SLOT(ISwModelDoc, 543, GetActiveSketch2),
    SW_LINK_SLOT(ISwModelDoc, 75, CreateArcThroughPoints),
    SW_LINK_SLOT(ISwModelDoc, 541, CreateSketchLine),
    SW_LINK_SLOT(ISwModelDoc, 550, CreateSketchCircle),
    SW_LINK_SLOT(ISwSketch, 7, GetModelToSketchTransformArray),
    SW_LINK_SLOT(ISwSketch, 42, GetSketchPoints),
    SW_LINK_SLOT(ISwSketch, 47, SketchCall47),
    SW_LINK_SLOT(ISwSketch, 78, RelationManager),
    SW_LINK_SLOT(ISwSketch, 79, CompletionCall),
    SW_LINK_SLOT(ISwSketch, 80, DefinitionCall),
    SW_LINK_SLOT(ISwSketch, 81, GetSketchSegments),
    SW_LINK_SLOT(ISwSketchSegment, 7, SetConstructionGeometry),
    SW_LINK_SLOT(ISwSketchRelationManager, 10, AddRelation),
    SW_LINK_SLOT(ISwSketchRelationManager, 11, GetRelationsOfKind),
    SW_LINK_SLOT(ISwSketchRelationManager, 12, DeleteRelation),
    // The native check-in: preferences, documents by path, units, previews, configurations and
    // their parameters, display dimensions, custom properties and summary fields.
    SW_LINK_SLOT(ISwApplication, 190, ActivateDocument),
    SW_LINK_SLOT(ISwApplication, 191, CloseDocument),
    SW_LINK_SLOT(ISwApplication, 192, ActiveDoc),
    SW_LINK_SLOT(ISwModelDoc, 320, GetActiveConfiguration),
    SW_LINK_SLOT(ISwModelDoc, 798, Extension),
    SW_LINK_SLOT(ISwModelDoc, 850, GetLengthUnits),
    SW_LINK_SLOT(ISwModelDoc, 851, GetAngleUnits),
    SW_LINK_SLOT(ISwModelDoc, 852, SaveBitmap),
    SW_LINK_SLOT(ISwModelDoc, 853, SaveCopyAs),
    SW_LINK_SLOT(ISwModelDoc, 854, GetConfigurationCount),
    SW_LINK_SLOT(ISwModelDoc, 855, GetConfigurationNames),
    SW_LINK_SLOT(ISwModelDoc, 811, ConfigurationParamSource),
    SW_LINK_SLOT(ISwModelDoc, 859, GetDocumentPreferenceInteger),
    SW_LINK_SLOT(ISwModelDocExtension, 150, CustomPropertyManager),
    SW_LINK_SLOT(ISwConfiguration, 7, GetRootComponent),
    SW_LINK_SLOT(ISwComponent, 7, GetChildren),
    SW_LINK_SLOT(ISwFeature, 27, GetFirstSubFeature),
    SW_LINK_SLOT(ISwFeature, 29, GetNextSubFeature),
    SW_LINK_SLOT(ISwFeature, 60, GetFirstDisplayDimension),
    SW_LINK_SLOT(ISwFeature, 61, GetNextDisplayDimension),
    SW_LINK_SLOT(ISwDisplayDimension, 7, GetDimension),
    SW_LINK_SLOT(ISwDimension, 7, GetFullName),
    SW_LINK_SLOT(ISwDimension, 8, GetSystemValue),
    SW_LINK_SLOT(ISwDimension, 9, GetDimensionType),
    SW_LINK_SLOT(ISwConfigurationParamSource, 7, GetConfigurationParams),
    SW_LINK_SLOT(ISwCustomPropertyManager, 7, GetAll),
    // Extrusions, revolutions, holes and cosmetic threads; the feature-tree reader's definition
    // data, counts and segment enumeration.
    SW_LINK_SLOT(ISwModelDoc, 796, FeatureManager),
    SW_LINK_SLOT(ISwModelDoc, 900, FeatureExtrusionBase),
    SW_LINK_SLOT(ISwModelDoc, 901, InsertionFlag),
    SW_LINK_SLOT(ISwModelDoc, 902, AfterInsertion),
    SW_LINK_SLOT(ISwModelDoc, 802, ClearSelection2),
    SW_LINK_SLOT(ISwModelDoc, 803, SelectByRay),
    SW_LINK_SLOT(ISwFeatureManager, 960, FeatureExtrusion),
    SW_LINK_SLOT(ISwFeatureManager, 961, FeatureCut),
    SW_LINK_SLOT(ISwFeatureManager, 962, FeatureRevolve),
    SW_LINK_SLOT(ISwFeatureManager, 963, FeatureRevolveCut),
    SW_LINK_SLOT(ISwFeatureManager, 964, HoleWizard),
    SW_LINK_SLOT(ISwFeatureManager, 965, InsertCosmeticThread),
    SW_LINK_SLOT(ISwEntity, 7, SelectEntity),
    SW_LINK_SLOT(ISwFeature, 31, GetFaces),
    SW_LINK_SLOT(ISwFeature, 960, GetExtrusionData),
    SW_LINK_SLOT(ISwFeature, 961, GetRevolutionData),
    SW_LINK_SLOT(ISwFeature, 962, GetFaceCount),
    SW_LINK_SLOT(ISwFace, 22, GetEdges),
    SW_LINK_SLOT(ISwFace, 960, GetEdgeCount),
    SW_LINK_SLOT(ISwEdge, 7, GetCurve),
    SW_LINK_SLOT(ISwCurve, 46, Evaluate),
    SW_LINK_SLOT(ISwCurve, 50, GetEndParams),
    SW_LINK_SLOT(ISwSketch, 7, GetModelToSketchTransformArray),
    SW_LINK_SLOT(ISwSketch, 960, EnumSketchSegments),
    SW_LINK_SLOT(ISwSketchSegmentEnum, 7, NextSegment),
    SW_LINK_SLOT(ISwSketchSegment, 960, GetSegmentType),
    SW_LINK_SLOT(ISwSketchSegment, 961, IsConstructionGeometry),
    SW_LINK_SLOT(ISwSketchSegment, 962, GetStartPoint),
    SW_LINK_SLOT(ISwSketchSegment, 963, GetEndPoint),
    SW_LINK_SLOT(ISwSketchSegment, 964, GetCenterPoint),
    SW_LINK_SLOT(ISwSketchSegment, 965, GetArcDirection),
    // Placement geometry, searches through components, selections and plane mates.
    SW_LINK_SLOT(ISwSurface, 8, GetCylinderParams),
    SW_LINK_SLOT(ISwFace, 29, GetSenseReversed),
    SW_LINK_SLOT(ISwFace, 53, GetClosestPointOn),
    SW_LINK_SLOT(ISwFace, 66, GetTwoPoints),
    SW_LINK_SLOT(ISwEdge, 7, GetCurve),
    SW_LINK_SLOT(ISwEdge, 37, GetTwoAdjacentFaces),
    SW_LINK_SLOT(ISwCurve, 8, GetCircleParams),
    SW_LINK_SLOT(ISwCurve, 10, IsCircle),
    SW_LINK_SLOT(ISwCurve, 46, Evaluate),
    SW_LINK_SLOT(ISwCurve, 50, GetEndParams),
    SW_LINK_SLOT(ISwModelDoc, 7, SelectionManager),
    SW_LINK_SLOT(ISwModelDoc, 802, ClearSelection2),
    SW_LINK_SLOT(ISwModelDoc, 950, SelectByRay2),
    SW_LINK_SLOT(ISwModelDoc, 951, DeleteSelection),
    SW_LINK_SLOT(ISwModelDoc, 952, DeleteFollowUpCall),
    SW_LINK_SLOT(ISwModelDocExtension, 12, SelectByID2),
    SW_LINK_SLOT(ISwComponent, 10, GetTransform),
    SW_LINK_SLOT(ISwComponent, 89, GetBodies2),
    SW_LINK_SLOT(ISwComponent, 1000, SetTransform),
    SW_LINK_SLOT(ISwSelectionManager, 7, GetSelectedObjectCount),
    SW_LINK_SLOT(ISwSelectionManager, 8, GetSelectedObjectType),
    SW_LINK_SLOT(ISwSelectionManager, 9, GetSelectedObject),
    SW_LINK_SLOT(ISwSelectionManager, 11, GetSelectionPoint),
    SW_LINK_SLOT(ISwSelectionManager, 16, GetSelectedObjectsComponent),
    SW_LINK_SLOT(ISwAssemblyDoc, 1000, AddMate),
    SW_LINK_SLOT(ISwAssemblyDoc, 1001, AddComponents),
    SW_LINK_SLOT(ISwMateReference, 7, GetReferenceEntity),
    SW_LINK_SLOT(ISwReferenceEntity, 7, GetRefParameters),
    SW_LINK_SLOT(ISwVertex, 7, GetEdges),
    SW_LINK_SLOT(ISwVertex, 8, GetPoint),
    // The 2D build: the active drawing, its sheet and the sketch entities drawn on it.
    SW_LINK_SLOT(ISwApplication, 7, GetActiveDocument),
    SW_LINK_SLOT(ISwModelDoc, 555, CreateEllipse),
    SW_LINK_SLOT(ISwModelDoc, 557, CreateEllipticalArc),
    SW_LINK_SLOT(ISwDrawingDoc, 25, DrawingFinish),
    SW_LINK_SLOT(ISwDrawingDoc, 77, GetCurrentSheet),
    SW_LINK_SLOT(ISwSheet, 26, GetSheetObject),
    SW_LINK_SLOT(ISwSheet, 40, GetSize),
    SW_LINK_SLOT(ISwSheetObject, 8, SetSheetFlag),
};

}  // namespace swcom
