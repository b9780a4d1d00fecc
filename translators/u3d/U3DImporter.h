// The U3D importer of u3dout: reads a U3D file through the U3D SDK and rebuilds one mesh part per
// model resource (author CLOD resource) of the file's generator palette, from the resource's
// author mesh: its triangles in the mesh's own coordinates (no placement) and one colour per face,
// taken from the first pixel of the texture whose texture palette id is the face material's
// material id, or from the diffuse colour of the face's first corner in a mesh with diffuse
// colours. Names, nodes, normals (each part computes its own), texture coordinates and shaders of
// the file are not taken over. One importer serves one import, on one thread.
//
// Its SDK steps follow the exporter's convention (u3dSdkSteps.h): each runs only while the result
// code is not negative and stores its result there; a failing step with a call text is reported
// as "call <text> failed with <result>". Nothing is thrown.
#pragma once

#include "quilcore/PColorF.h"
#include "quilcore/PString.h"
#include "quilcore/refHandle.h"
#include "u3d/IFXAuthorMesh.h"
#include "u3d/IFXCoreServices.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXPalette.h"
#include "u3d/IFXSceneGraph.h"

class FEMeshAssemblyC;
class FEMeshPartC;

class U3DImporterC {
 public:
  U3DImporterC() = default;
  ~U3DImporterC();
  U3DImporterC(const U3DImporterC&) = delete;
  U3DImporterC& operator=(const U3DImporterC&) = delete;

  // One import: starts the SDK, loads the file at path into a new scene graph, builds a part of
  // each author CLOD resource that the walk of the generator palette reaches (the walk ends at
  // the first entry that is none, or whose mesh cannot be taken), releases every SDK object and
  // the SDK. Answers a new assembly, without parts when the file could not be read; result()
  // tells why.
  refHandle<FEMeshAssemblyC> Import(const PString& path);
  // The part of the resource's author mesh, built when result is not negative on entry: empty
  // when result is negative then, when the mesh cannot be taken (result takes the failure) or
  // when it has no faces.
  refHandle<FEMeshPartC> getMeshCloud(IFXAuthorCLODResource* resource, IFXRESULT& result);

  // The result code after Import: negative when a step failed (the SDK start, opening or loading
  // the file, a palette, a colour lookup).
  IFXRESULT result() const { return result_; }

 private:
  // The colour of the texture of the texture palette id: its first pixel's bytes over 255, alpha
  // 0; the default colour for a texture without image, and for every lookup once the result code
  // is negative. The lookup's steps store their results in the result code.
  PColorF textureColor(U32 textureId);
  // Releases the scene's references that the importer holds.
  void releaseScene();

  IFXRESULT result_ = IFX_OK;
  IFXCoreServices* coreServices_ = nullptr;
  IFXNode* worldNode_ = nullptr;
  IFXSceneGraph* sceneGraph_ = nullptr;
  IFXPalette* nodePalette_ = nullptr;
  IFXPalette* generatorPalette_ = nullptr;
};
