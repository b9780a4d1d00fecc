// The slot table of the SolidWorks stand-in: every (interface, slot, method) it serves through
// the interfaces of swInterfaces.h, role-only methods marked (their slots follow their interface's
// highest named one). X(interface, slot, method, roleOnly) once per row; the stand-in registers
// its members from it, its tests call each row's slot.
#pragma once

// Expands a caller's macro X over the rows, so one list can yield registrations, checks or other
// code per slot without the copies drifting apart. Rows come with no separator, so X brings its
// own semicolon or comma, and it gets interface and method as bare tokens it can paste or
// stringize. An interface's rows are not all adjacent or in slot order, and GetName occurs under
// two interfaces, so a row is identified by interface plus slot. No slot is below 7, since
// IDispatch fills 0 to 6. A named ISwModelDoc method above 798 would displace role-only 799 and
// 800. Each row but the last needs its backslash, and a // comment inside would swallow the rows
// after it.
#define SW_SLOT_TABLE(X)                                      \
  X(ISwApplication, 52, GetUserPreferenceToggle, false)       \
  X(ISwApplication, 53, SetUserPreferenceToggle, false)       \
  X(ISwApplication, 59, GetUserPreferenceIntegerValue, false) \
  X(ISwApplication, 60, SetUserPreferenceIntegerValue, false) \
  X(ISwApplication, 94, GetFirstDocument, false)              \
  X(ISwApplication, 176, OpenDocument, false)                 \
  X(ISwApplication, 177, ExitApp, true)                       \
  X(ISwModelDoc, 7, SelectionManager, false)                  \
  X(ISwModelDoc, 10, ActiveView, false)                       \
  X(ISwModelDoc, 90, GetTitle, false)                         \
  X(ISwModelDoc, 91, GetPathName, false)                      \
  X(ISwModelDoc, 92, GetType, false)                          \
  X(ISwModelDoc, 171, CreatePlaneThroughThreePoints, false)   \
  X(ISwModelDoc, 234, GetDocumentFlagB, false)                \
  X(ISwModelDoc, 235, SetDocumentFlagB, false)                \
  X(ISwModelDoc, 236, GetDocumentFlagA, false)                \
  X(ISwModelDoc, 237, SetDocumentFlagA, false)                \
  X(ISwModelDoc, 240, DocumentCall240, false)                 \
  X(ISwModelDoc, 280, FirstFeature, false)                    \
  X(ISwModelDoc, 320, GetActiveConfiguration, false)          \
  X(ISwModelDoc, 331, ShowNamedView, false)                   \
  X(ISwModelDoc, 389, DocumentCall389, false)                 \
  X(ISwModelDoc, 390, DocumentCall390, false)                 \
  X(ISwModelDoc, 472, GetNext, false)                         \
  X(ISwModelDoc, 560, ViewZoomToFit, false)                   \
  X(ISwModelDoc, 752, ClearSelection, false)                  \
  X(ISwModelDoc, 796, FeatureManager, false)                  \
  X(ISwModelDoc, 798, Extension, false)                       \
  X(ISwModelDoc, 799, SelectByName, true)                     \
  X(ISwModelDoc, 800, EditRebuild3, true)                     \
  X(ISwModelView, 92, SetViewFlag, false)                     \
  X(ISwFeatureManager, 28, SetCreationFlag, false)            \
  X(ISwSelectionManager, 7, GetSelectedObjectCount, false)    \
  X(ISwSelectionManager, 9, GetSelectedObject, false)         \
  X(ISwConfiguration, 9, GetName, false)                      \
  X(ISwFeature, 7, GetName, false)                            \
  X(ISwFeature, 11, GetNextFeature, false)                    \
  X(ISwFeature, 13, GetTypeName, false)                       \
  X(ISwFeature, 14, GetSpecificFeature, false)                \
  X(ISwFeature, 27, GetFirstSubFeature, false)                \
  X(ISwFeature, 29, GetNextSubFeature, false)                 \
  X(ISwFeature, 30, SetName, true)                            \
  X(ISwRefPlane, 7, GetPlaneParameters, true)                 \
  X(ISwModelDocExtension, 12, SelectByID2, false)             \
  X(ISwModelDocExtension, 118, CreateMeasure, false)          \
  X(ISwMeasure, 7, Calculate, false)                          \
  X(ISwMeasure, 8, GetDistance, false)                        \
  X(ISwModelDoc, 132, EditSketch, false)                      \
  X(ISwModelDoc, 543, GetActiveSketch2, false)                \
  X(ISwSketch, 42, GetSketchPoints, false)                    \
  X(ISwSketch, 47, SketchCall47, false)                       \
  X(ISwSketchPoint, 7, GetX, false)                           \
  X(ISwSketchPoint, 8, GetY, false)                           \
  X(ISwSketchPoint, 9, GetZ, false)                           \
  X(ISwSketchPoint, 22, SetCoords, false)                     \
  X(ISwModelDoc, 410, DocumentCall410, false)                 \
  X(ISwModelDoc, 655, DocumentCall655, false)                 \
  X(ISwConfiguration, 7, GetRootComponent, false)             \
  X(ISwSketch, 63, ModelToSketchTransform, false)             \
  X(ISwSketch, 78, RelationManager, false)                    \
  X(ISwMathTransform, 9, ArrayData, false)                    \
  X(ISwSketchRelationManager, 10, AddRelation, false)         \
  X(ISwPartDoc, 105, GetBodies2, false)                       \
  X(ISwAssemblyDoc, 33, EditAssembly, false)                  \
  X(ISwBody, 7, GetFirstFace, false)                          \
  X(ISwBody, 9, GetFaceCount, false)                          \
  X(ISwFace, 7, GetNormal, false)                             \
  X(ISwFace, 17, GetNextFace, false)                          \
  X(ISwComponent, 7, GetChildren, false)                      \
  X(ISwComponent, 30, GetModelDoc, false)                     \
  X(ISwComponent, 44, GetPathName, false)                     \
  X(ISwComponent, 84, FirstFeature, false)                    \
  X(ISwModelDoc, 474, AddCustomProperty, false)               \
  X(ISwModelDoc, 475, GetCustomPropertyValue, false)          \
  X(ISwModelDoc, 476, SetCustomPropertyValue, false)          \
  X(ISwModelDoc, 479, GetCustomPropertyNames, false)          \
  X(ISwModelDoc, 167, DocumentCall167, false)                 \
  X(ISwModelDoc, 168, DocumentCall168, false)
