// Authoring a mesh and compiling it into a model resource: the author CLOD mesh holds a mesh's
// arrays (positions, normals, texture coordinates, their faces, the face materials and the
// material records); the geometry compiler turns it into an author CLOD resource, the object of a
// generator palette entry that a model node shows.
#pragma once

#include "IFXMarker.h"
#include "IFXMatrix4x4.h"
#include "IFXString.h"

// The sizes of an author mesh's arrays.
struct IFXAuthorMeshDesc {
  U32 NumFaces = 0;
  U32 NumPositions = 0;
  U32 NumNormals = 0;
  U32 NumDiffuseColors = 0;   // Allocate takes 0 only; a loaded mesh has its file's
  U32 NumSpecularColors = 0;  // the stand-in takes 0 only
  U32 NumTexCoords = 0;
  U32 NumMaterials = 0;
  U32 NumBaseVertices = 0;
};

inline constexpr U32 IFX_MAX_TEXUNITS = 8;

// A material record of an author mesh: what the faces of the material carry per corner. Its
// original material id names the material in the file (the shading's original shading id).
struct IFXAuthorMaterial {
  U32 NumTextureLayers = 0;  // 0 to IFX_MAX_TEXUNITS: the texture face layers 0 on
  U32 TexCoordDimensions[IFX_MAX_TEXUNITS] = {};
  U32 OriginalMaterialID = 0;
  BOOL DiffuseColors = 0;   // the stand-in takes 0 only
  BOOL SpecularColors = 0;  // the stand-in takes 0 only
  BOOL Normals = 1;
};

// The arrays of a locked author mesh, in the sizes of its current description (texture faces:
// one array per layer).
struct IFXAuthorMeshArrays {
  IFXVector3* positions = nullptr;
  IFXVector3* normals = nullptr;
  IFXVector4* texCoords = nullptr;
  IFXAuthorFace* positionFaces = nullptr;
  IFXAuthorFace* normalFaces = nullptr;
  IFXAuthorFace* texFaces[IFX_MAX_TEXUNITS] = {};
  U32* faceMaterials = nullptr;
  IFXAuthorMaterial* materials = nullptr;
  // The diffuse colours (red, green, blue, alpha) and, per face, its corners' diffuse colours;
  // null without diffuse colours. A face of a material record without diffuse colours reads as
  // corners 0.
  IFXVector4* diffuseColors = nullptr;
  IFXAuthorFace* diffuseFaces = nullptr;
};

class IFXAuthorCLODMesh : public IFXUnknown {
 public:
  // Makes the arrays for the sizes of desc (every element 0, the material records as
  // IFXAuthorMaterial gives them) and makes desc the current description. Diffuse or specular
  // colours answer IFX_E_UNSUPPORTED.
  virtual IFXRESULT Allocate(const IFXAuthorMeshDesc* desc) = 0;
  // The current description: sizes at most the allocated ones (IFX_E_INVALID_RANGE).
  virtual IFXRESULT SetMeshDesc(const IFXAuthorMeshDesc* desc) = 0;
  virtual IFXRESULT GetMeshDesc(IFXAuthorMeshDesc* desc) = 0;

  // Hands out the arrays for direct reading and writing until Unlock; the setters and the
  // compiler refuse a locked mesh (IFX_E_ALREADY_ATTACHED).
  virtual IFXRESULT Lock(IFXAuthorMeshArrays* arrays) = 0;
  virtual IFXRESULT Unlock() = 0;

  // One element each; an index beyond the current description answers IFX_E_INVALID_RANGE.
  virtual IFXRESULT SetPosition(U32 index, const IFXVector3* position) = 0;
  virtual IFXRESULT SetNormal(U32 index, const IFXVector3* normal) = 0;
  // u, v and two more values.
  virtual IFXRESULT SetTexCoord(U32 index, const IFXVector4* texCoord) = 0;
  virtual IFXRESULT SetPositionFace(U32 face, const IFXAuthorFace* corners) = 0;
  virtual IFXRESULT SetNormalFace(U32 face, const IFXAuthorFace* corners) = 0;
  // The texture coordinates of the face's corners on a texture layer (0 to IFX_MAX_TEXUNITS - 1).
  virtual IFXRESULT SetTexFace(U32 layer, U32 face, const IFXAuthorFace* corners) = 0;
  // The material record of the face.
  virtual IFXRESULT SetFaceMaterial(U32 face, U32 material) = 0;
  virtual IFXRESULT SetMaterial(U32 index, const IFXAuthorMaterial* material) = 0;

 protected:
  ~IFXAuthorCLODMesh() = default;
};

// A compile setting: whether it is set, and its value.
struct IFXCompileSetting {
  BOOL set = 0;
  U32 value = 0;
};

// The compression settings of a compile, in this order.
struct IFXCompressionParams {
  IFXCompileSetting defaultQuality;  // quality 0 to 1000 of every channel not set on its own
  IFXCompileSetting positionQuality;
  IFXCompileSetting normalQuality;
  IFXCompileSetting texCoordQuality;
  IFXCompileSetting diffuseQuality;
  IFXCompileSetting specularQuality;
  // Positions of the base mesh; the stand-in keeps every position there, so it takes only the
  // position count (unset means that).
  IFXCompileSetting minimumResolution;
};

struct IFXGeometryCompilerParams {
  IFXCompressionParams compression;
};

// A compiled mesh: the object of a generator palette entry.
class IFXAuthorCLODResource : public IFXMarker {
 public:
  // The author mesh it was compiled from (one reference the caller releases).
  virtual IFXRESULT GetAuthorMesh(IFXAuthorCLODMesh** mesh) = 0;

 protected:
  ~IFXAuthorCLODResource() = default;
};

class IFXGeometryCompiler : public IFXUnknown {
 public:
  // The scene graph the resources it makes belong to.
  virtual IFXRESULT SetSceneGraph(IFXSceneGraph* sceneGraph) = 0;
  // Compiles the unlocked mesh into a new resource (*resource, one reference the caller
  // releases) that keeps the mesh, the name and the settings of params. progress: the caller's
  // progress callback; the stand-in reports none and takes null. A face whose corners lie beyond
  // the arrays or whose material is no record answers IFX_E_INVALID_RANGE.
  virtual IFXRESULT Compile(const IFXString& name, IFXAuthorCLODMesh* mesh, IFXAuthorCLODResource** resource,
                            void* progress, const IFXGeometryCompilerParams* params) = 0;

 protected:
  ~IFXGeometryCompiler() = default;
};
