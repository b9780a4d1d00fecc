// The node builders of the generator's 3D table that derive from ProE3dBuilderC: each has a
// constructor without arguments that gives the base its node class name, and execute. The child-
// list builders (BuildItems.cpp, BuildDrilling.cpp) hand every child of their node to the reader;
// the part builder (BuildPart.cpp, BuildPartMaterial.cpp) builds a part; the pattern builder and
// the plane handler are declared at the end; the other builders' execute still ends with "<class>
// not built".
#pragma once

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "proe/ProE3dBuilder.h"

class m3dPartC;
class ProEBuiltFeatureC;
class ProEPartDataC;

// "ITEMS": the part's features. "HISTORY": the ordinary features that model a drilling. Both hand
// each child of the node, in document order, to the reader's exeNode with the same data (also a
// null one) and forceClass 0; a child without builder is skipped by the reader, and the first
// child whose builder fails ends the walk with its exception.
class ProE3dItemsBuilderC : public ProE3dBuilderC {
 public:
  ProE3dItemsBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

class ProE3dDrillingHistoryBuilderC : public ProE3dBuilderC {
 public:
  ProE3dDrillingHistoryBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// "DRILLING".
class ProE3dDrillingBuilderC : public ProE3dBuilderC {
 public:
  ProE3dDrillingBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// "ASSEMBLY".
class ProE3dAssemblyBuilderC : public ProE3dBuilderC {
 public:
  ProE3dAssemblyBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// "BASE".
class ProE3dProtrusionBuilderC : public ProE3dBuilderC {
 public:
  ProE3dProtrusionBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// "CUT".
class ProE3dCutProtrusionBuilderC : public ProE3dBuilderC {
 public:
  ProE3dCutProtrusionBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// "FOEFEAT".
class ProE3dForeignFileBuilderC : public ProE3dBuilderC {
 public:
  ProE3dForeignFileBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// "PART": finds, opens or makes the part's model, raises the document events (a false answer ends
// the build with "PartBuilder: Stop in <event>") and runs the part's features, annotation sets and
// connection points with the part's build data; a "FileName" that is no plain file name ends the
// build with "PartBuilder: Invalid File Name: " and the name. It is handed the part's first child,
// as the reader hands every handler, and views the part as that child's parent.
class ProE3dPartBuilderC : public ProE3dBuilderC {
 public:
  ProE3dPartBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;

  // The material and the colour of the built part (BuildPartMaterial.cpp); failures become
  // messages of the build (LogError) and the part build goes on.
  // The creation option "MaterialFile" looked up in an empty folder, the CAD material folder and
  // the configured "MaterialDirectories" (the name, then with "mtl", then "mat"), read and assigned;
  // then the classification's mass properties: -1 after a reported failure, else 0.
  static int32_t ConvertMaterialProperties(metaReaderC& reader, m3dPartC& part, ProEPartDataC& partData);
  // The part's "RGBCOLOR" with the creation options' lighting factors as the surface properties of
  // the model: 0, -1 after a reported failure, -23 when the part has no colour.
  static int32_t ConvertColorProperties(metaReaderC& reader, m3dPartC& part, ProEPartDataC& partData);
  // Erases from the session every section model of the after-list whose name is in none of the
  // before-list (in after-list order), when the counts differ; nothing when they are equal. 0.
  static int32_t RemoveTemporarySketches(int countBefore, int countAfter, ProMdl* sketchesBefore,
                                         ProMdl* sketchesAfter);
};

// "FEATPATTERN": copies the built base feature, with the features made for it, to the points of
// the pattern sketch (BuildPattern.cpp): a pattern of its coordinate system over one placement per
// point and a reference pattern of its group "Item", moved to the end of the model. A failing
// group, pattern or a base feature without a built record ends the build with "Error during
// coordinate pattern creation.".
class ProE3dPatternBuilderC : public ProE3dBuilderC {
 public:
  ProE3dPatternBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;

#if QUIL_WILDFIRE_VERSION >= 5
  // Table-free patterns of a built feature (one with sub-features), on datum references made at
  // the pattern sketch's placement baseTransform and moved in front of its first sub-feature; the
  // sub-features and the feature grouped as "Item". Linear: coordinate systems at offset along
  // direction1 and direction2 and a plane normal to each; rotational: a coordinate system at
  // center, its YZ and XZ planes and their axis (radius is not used). 0 when the pattern exists,
  // else the status of the first failing step (what was made stays); -2 for a null argument or a
  // feature without sub-features.
  static int32_t CreateLinearPattern(ProEPartDataC* partData, const matrixC4x4<double>& baseTransform,
                                     const vectorC2dDbl& offset, const vectorC2dDbl& direction1,
                                     const vectorC2dDbl& direction2, double stepping1, double stepping2,
                                     int32_t count1, int32_t count2, ProEBuiltFeatureC* basePatternFeature);
  static int32_t CreateRotationalPattern(ProEPartDataC* partData, const matrixC4x4<double>& baseTransform,
                                         const vectorC2dDbl& center, double radius, double angularPatternStep,
                                         int32_t angularPatternCount, double orthogonalPatternStep,
                                         int32_t orthogonalPatternCount,
                                         ProEBuiltFeatureC* basePatternFeature);
#endif
};

// "PLANE": takes the part's datum plane items and builds nothing (BuildPlane.cpp).
class ProE3dPlaneBuilderC : public ProE3dBuilderC {
 public:
  ProE3dPlaneBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};
