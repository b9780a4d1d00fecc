// The components of the scene: the scene graph with its palettes, nodes, resources and
// modifiers, on the common base of component.h.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "component.h"
#include "u3d/IFXAuthorMesh.h"
#include "u3d/IFXCoreServices.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXModifier.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXResources.h"
#include "u3d/IFXSceneGraph.h"
#include "u3d/IFXShading.h"

namespace u3dcore {

// A component that goes into a scene graph.
template <class Interface>
class markerT : public componentT<Interface> {
 public:
  IFXRESULT SetSceneGraph(IFXSceneGraph* sceneGraph) override;
  void SetQualityFactorX(U32 quality, U32 mask) override {
    this->call("SetQualityFactorX", std::to_string(quality) + ", " + hexText(mask), [&](std::string&) {
      for (size_t channel = 0; channel < quality_.size(); ++channel) {
        if (mask & (1u << channel)) quality_[channel] = std::min(quality, IFXQUALITY_MAX);
      }
      return IFX_OK;
    });
  }
  const std::array<U32, 8>& quality() const { return quality_; }

 private:
  std::array<U32, 8> quality_{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
};

// ---- scene graph ----

struct paletteEntryS {
  IFXString name;
  IFXUnknown* object = nullptr;  // one reference held
  bool marked = false;
};

class paletteC final : public componentT<IFXPalette> {
 public:
  paletteC(IFXSceneGraph::EIFXPalette kind, uint64_t scene, IFXUnknown* defaultObject);
  ~paletteC() override;
  const char* className() const override { return "IFXPalette"; }

  IFXRESULT Add(const IFXString& name, U32* id) override;
  IFXRESULT SetResourcePtr(U32 id, IFXUnknown* object) override;
  IFXRESULT GetResourcePtr(U32 id, IFXREFIID interfaceId, void** object) override;
  IFXRESULT GetName(U32 id, IFXString* name) override;
  IFXRESULT First(U32* id) override;
  IFXRESULT Next(U32* id) override;

  IFXSceneGraph::EIFXPalette kind() const { return kind_; }
  const std::vector<paletteEntryS>& entries() const { return entries_; }
  void mark();
  // Whether an entry has the name, and a new entry of a name no entry has, holding the object
  // (a new one of the palette's kind and scene graph, whose reference it takes; null for none).
  bool find(const IFXString& name) const;
  void append(const IFXString& name, IFXUnknown* object);
  // The entry that holds the object; false when none does.
  bool idOf(const objectC* object, U32& id) const;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXPalette; }

 private:
  // The entry's name and object entered into the indexes (a name keeps its first entry).
  void index(size_t id);

  IFXSceneGraph::EIFXPalette kind_;
  std::vector<paletteEntryS> entries_;
  // The entry of each name, and the entry that holds each object: a large scene would otherwise
  // scan the palette on every Add and SetResourcePtr.
  std::unordered_map<std::wstring, size_t> byName_;
  std::unordered_map<const objectC*, size_t> byObject_;
};

// The palette kinds in the order of the dump, with their names.
struct paletteKindS {
  IFXSceneGraph::EIFXPalette kind;
  const char* name;
};
inline constexpr paletteKindS paletteKinds[] = {
    {IFXSceneGraph::MATERIAL, "material"}, {IFXSceneGraph::GENERATOR, "generator"},
    {IFXSceneGraph::SHADER, "shader"},     {IFXSceneGraph::TEXTURE, "texture"},
    {IFXSceneGraph::MOTION, "motion"},     {IFXSceneGraph::NODE, "node"},
    {IFXSceneGraph::VIEW, "view"},         {IFXSceneGraph::LIGHT, "light"}};
const char* paletteName(U32 kind);

class sceneGraphC final : public componentT<IFXSceneGraph> {
 public:
  explicit sceneGraphC(U32 profile);
  ~sceneGraphC() override;
  const char* className() const override { return "IFXSceneGraph"; }

  IFXRESULT GetPalette(EIFXPalette kind, IFXPalette** palette) override;
  IFXRESULT Mark() override;

  U32 profile() const { return profile_; }
  // The palette of a kind of paletteKinds (borrowed).
  paletteC* palette(EIFXPalette kind) const;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXSceneGraph; }

 private:
  U32 profile_;
  std::vector<paletteC*> palettes_;  // one reference each, in the order of paletteKinds
};

class coreServicesC final : public componentT<IFXCoreServices> {
 public:
  ~coreServicesC() override { IFXRELEASE(sceneGraph_); }
  const char* className() const override { return "IFXCoreServices"; }

  IFXRESULT Initialize(U32 profile) override;
  IFXRESULT GetSceneGraph(IFXREFIID interfaceId, void** sceneGraph) override;
  IFXRESULT GetProfile(U32* profile) override;

  sceneGraphC* sceneGraph() const { return sceneGraph_; }

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXCoreServices; }

 private:
  sceneGraphC* sceneGraph_ = nullptr;
};

// ---- nodes ----

struct instanceS {
  IFXNode* parent = nullptr;  // one reference held; null for instance 0 of a node without parents
  IFXMatrix4x4 matrix;
};

class nodeStateC;
nodeStateC* nodeState(IFXUnknown* unknown);

// What every node holds, whatever its kind.
class nodeStateC {
 public:
  virtual ~nodeStateC();
  const std::vector<instanceS>& instances() const { return instances_; }

 protected:
  IFXRESULT addParent(objectC& self, IFXNode* parent);
  IFXRESULT setMatrix(U32 instance, const IFXMatrix4x4* matrix);
  IFXRESULT getMatrix(U32 instance, IFXMatrix4x4* matrix) const;
  // Whether this node is node itself or one of its ancestors.
  bool isAtOrAbove(const nodeStateC* node) const;

  std::vector<instanceS> instances_{instanceS{}};
};

template <class Interface>
class nodeT : public markerT<Interface>, public nodeStateC {
 public:
  int paletteKind() const override { return IFXSceneGraph::NODE; }
  IFXRESULT AddParent(IFXNode* parent) override {
    return this->call("AddParent", parent ? "node" : "null",
                      [&](std::string&) { return addParent(*this, parent); });
  }
  U32 GetNumberOfParents() override {
    return instances_.front().parent ? static_cast<U32>(instances_.size()) : 0;
  }
  IFXRESULT SetMatrix(U32 instance, const IFXMatrix4x4* matrix) override;
  IFXRESULT GetMatrix(U32 instance, IFXMatrix4x4* matrix) override {
    return this->call("GetMatrix", std::to_string(instance),
                      [&](std::string&) { return getMatrix(instance, matrix); });
  }
};

// The world node and other group nodes.
class groupNodeC final : public nodeT<IFXNode> {
 public:
  const char* className() const override { return "IFXGroup"; }

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXNode; }
};

class viewNodeC final : public nodeT<IFXView> {
 public:
  const char* className() const override { return "IFXView"; }
  IFXRESULT SetViewResourceID(U32 id) override;
  IFXRESULT SetViewport(const IFXF32Rect& viewport) override;
  IFXRESULT SetProjection(F32 fieldOfView) override;
  IFXRESULT SetAttributes(U32 attributes) override;

  U32 resource = 0;
  U32 attributes = 0;
  F32 fieldOfView = 45.0f;
  F32 nearClip = 1.0f;
  F32 farClip = 10000.0f;
  IFXF32Rect viewport{0, 0, 640, 480};

 protected:
  bool answers(IFXREFIID id) const override { return among(id, {&IID_IFXNode, &IID_IFXView}); }
};

class lightNodeC final : public nodeT<IFXLight> {
 public:
  const char* className() const override { return "IFXLight"; }
  IFXRESULT SetLightResourceID(U32 id) override;

  U32 resource = 0;

 protected:
  bool answers(IFXREFIID id) const override { return among(id, {&IID_IFXNode, &IID_IFXLight}); }
};

class modifierChainC;

class modelNodeC final : public nodeT<IFXModel> {
 public:
  ~modelNodeC() override;
  const char* className() const override { return "IFXModel"; }
  IFXRESULT SetResourceIndex(U32 id) override;
  U32 GetResourceIndex() override { return resource; }
  IFXRESULT GetModifierChain(IFXModifierChain** chain) override;

  U32 resource = 0;
  modifierChainC* chain = nullptr;  // one reference held, made on first request

 protected:
  bool answers(IFXREFIID id) const override { return among(id, {&IID_IFXNode, &IID_IFXModel}); }
};

// ---- modifiers ----

class modifierStateC {
 public:
  virtual ~modifierStateC() = default;
  bool inChain = false;
};

class clodModifierC final : public markerT<IFXCLODModifier>, public modifierStateC {
 public:
  const char* className() const override { return "IFXCLODModifier"; }
  IFXRESULT SetLevelOfDetail(F32 level) override;
  IFXRESULT SetScreenSpaceControl(BOOL automatic) override;

  F32 level = 1.0f;
  bool screenSpace = true;

 protected:
  bool answers(IFXREFIID id) const override { return among(id, {&IID_IFXModifier, &IID_IFXCLODModifier}); }
};

// A shader list: shader palette ids, its size set by Allocate.
class shaderListC final : public componentT<IFXShaderList> {
 public:
  const char* className() const override { return "IFXShaderList"; }
  IFXRESULT Allocate(U32 count, U32 grow) override;
  IFXRESULT SetShader(U32 index, U32 shaderId) override;
  U32 GetNumShaders() override { return static_cast<U32>(shaders.size()); }

  std::vector<U32> shaders;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXShaderList; }
};

class shadingModifierC final : public markerT<IFXShadingModifier>, public modifierStateC {
 public:
  const char* className() const override { return "IFXShadingModifier"; }
  IFXRESULT SetElementShaderList(U32 element, IFXShaderList* list, BOOL copy) override;

  std::vector<U32> shaders;  // element 0's list: shader palette ids
  bool listSet = false;

 protected:
  bool answers(IFXREFIID id) const override { return among(id, {&IID_IFXModifier, &IID_IFXShadingModifier}); }
};

class modifierChainC final : public componentT<IFXModifierChain> {
 public:
  explicit modifierChainC(modelNodeC* node) : node_(node) {}
  ~modifierChainC() override;
  const char* className() const override { return "IFXModifierChain"; }
  IFXRESULT AddModifier(IFXModifier& modifier, U32 index, BOOL validate) override;
  U32 GetModifierCount() override { return static_cast<U32>(modifiers_.size() + 1); }

  void detachNode() { node_ = nullptr; }
  const std::vector<IFXModifier*>& modifiers() const { return modifiers_; }

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXModifierChain; }

 private:
  modelNodeC* node_;                     // not held: the node holds the chain
  std::vector<IFXModifier*> modifiers_;  // one reference each; position n + 1 of the chain
};

// ---- resources ----

class viewResourceC final : public markerT<IFXViewResource> {
 public:
  const char* className() const override { return "IFXViewResource"; }
  int paletteKind() const override { return IFXSceneGraph::VIEW; }
  IFXRESULT SetRootNode(U32 nodeId, U32 instance) override;

  U32 rootNode = 0;
  U32 rootInstance = 0;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXViewResource; }
};

class lightResourceC final : public markerT<IFXLightResource> {
 public:
  const char* className() const override { return "IFXLightResource"; }
  int paletteKind() const override { return IFXSceneGraph::LIGHT; }
  IFXRESULT SetType(U8 type) override;
  IFXRESULT SetAttributes(U32 attributes) override;
  IFXRESULT SetAttenuation(const F32* factors) override;
  IFXRESULT SetColor(const IFXVector4& color) override;
  IFXRESULT SetIntensity(F32 intensity) override;

  U8 type = AMBIENT;
  U32 attributes = ENABLED;
  F32 attenuation[3] = {1, 0, 0};
  IFXVector4 color{0.75f, 0.75f, 0.75f, 1};
  F32 intensity = 1;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXLightResource; }
};

class materialResourceC final : public markerT<IFXMaterialResource> {
 public:
  const char* className() const override { return "IFXMaterialResource"; }
  int paletteKind() const override { return IFXSceneGraph::MATERIAL; }
  IFXRESULT SetAmbient(const IFXVector4& color) override { return setColor("SetAmbient", ambient, color); }
  IFXRESULT SetDiffuse(const IFXVector4& color) override { return setColor("SetDiffuse", diffuse, color); }
  IFXRESULT SetSpecular(const IFXVector4& color) override { return setColor("SetSpecular", specular, color); }
  IFXRESULT SetEmission(const IFXVector4& color) override { return setColor("SetEmission", emission, color); }
  IFXRESULT SetOpacity(F32 value) override { return setValue("SetOpacity", opacity, value); }
  IFXRESULT SetReflectivity(F32 value) override { return setValue("SetReflectivity", reflectivity, value); }

  IFXVector4 ambient{0.25f, 0.25f, 0.25f, 1};
  IFXVector4 diffuse{0.75f, 0.75f, 0.75f, 1};
  IFXVector4 specular{0, 0, 0, 1};
  IFXVector4 emission{0, 0, 0, 1};
  F32 opacity = 1;
  F32 reflectivity = 0;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXMaterialResource; }

 private:
  IFXRESULT setColor(const char* operation, IFXVector4& target, const IFXVector4& color);
  IFXRESULT setValue(const char* operation, F32& target, F32 value);
};

class litTextureShaderC final : public markerT<IFXShaderLitTexture> {
 public:
  static constexpr U32 layers = 8;
  const char* className() const override { return "IFXShaderLitTexture"; }
  int paletteKind() const override { return IFXSceneGraph::SHADER; }
  IFXRESULT SetMaterialID(U32 id) override;
  IFXRESULT SetChannels(U32 value) override;
  IFXRESULT SetDrawFaces(U32 mode) override;
  IFXRESULT SetTextureID(U32 layer, U32 id) override;

  U32 material = 0;
  U32 channels = 0;
  U32 drawFaces = 1;
  std::array<U32, layers> textures{};

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXShaderLitTexture; }
};

class textureObjectC final : public markerT<IFXTextureObject> {
 public:
  const char* className() const override { return "IFXTextureObject"; }
  int paletteKind() const override { return IFXSceneGraph::TEXTURE; }
  IFXRESULT SetRawImage(const STextureSourceInfo* source, const void* image) override;
  IFXRESULT GetRawImage(STextureSourceInfo* source, const U8** image) override;

  IFXString sourceName;  // the source description's name
  U32 height = 0, width = 0;
  std::vector<U8> pixels;  // RGB, rows from the top; empty until an image is set

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXTextureObject; }
};

// ---- author meshes ----

class authorMeshC final : public componentT<IFXAuthorCLODMesh> {
 public:
  const char* className() const override { return "IFXAuthorCLODMesh"; }
  IFXRESULT Allocate(const IFXAuthorMeshDesc* desc) override;
  IFXRESULT SetMeshDesc(const IFXAuthorMeshDesc* desc) override;
  IFXRESULT GetMeshDesc(IFXAuthorMeshDesc* desc) override;
  IFXRESULT Lock(IFXAuthorMeshArrays* arrays) override;
  IFXRESULT Unlock() override;
  IFXRESULT SetPosition(U32 index, const IFXVector3* position) override;
  IFXRESULT SetNormal(U32 index, const IFXVector3* normal) override;
  IFXRESULT SetTexCoord(U32 index, const IFXVector4* texCoord) override;
  IFXRESULT SetPositionFace(U32 face, const IFXAuthorFace* corners) override;
  IFXRESULT SetNormalFace(U32 face, const IFXAuthorFace* corners) override;
  IFXRESULT SetTexFace(U32 layer, U32 face, const IFXAuthorFace* corners) override;
  IFXRESULT SetFaceMaterial(U32 face, U32 material) override;
  IFXRESULT SetMaterial(U32 index, const IFXAuthorMaterial* material) override;

  // Whether the mesh can be compiled and written: unlocked, allocated, every corner within its
  // array (texture corners on the layers of the face's material) and every face material a
  // record. IFX_OK, IFX_E_ALREADY_ATTACHED (locked), IFX_E_NOT_INITIALIZED or IFX_E_INVALID_RANGE.
  IFXRESULT check() const;
  // Takes the arrays filled in directly (by a loaded file) as allocated in the sizes of desc.
  void adopt(const IFXAuthorMeshDesc& sizes) {
    allocated = true;
    allocatedDesc_ = sizes;
    desc = sizes;
  }

  bool allocated = false;
  bool locked = false;
  IFXAuthorMeshDesc desc;
  std::vector<IFXVector3> positions, normals;
  std::vector<IFXVector4> texCoords;
  std::vector<IFXAuthorFace> positionFaces, normalFaces;
  // Only a loaded mesh has them (Allocate takes none): the colours and each face's corners.
  std::vector<IFXVector4> diffuseColors;
  std::vector<IFXAuthorFace> diffuseFaces;
  // Per layer; a layer without a face set is empty and reads as all corners 0.
  std::array<std::vector<IFXAuthorFace>, IFX_MAX_TEXUNITS> texFaces;
  std::vector<U32> faceMaterials;
  std::vector<IFXAuthorMaterial> materials;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXAuthorCLODMesh; }

 private:
  // A setter of element index of an array of the current size.
  template <class T>
  IFXRESULT setElement(const std::string& operation, U32 index, U32 size, const T* value, T* target);
  IFXAuthorMeshDesc allocatedDesc_;
};

class authorResourceC final : public markerT<IFXAuthorCLODResource> {
 public:
  ~authorResourceC() override { IFXRELEASE(mesh); }
  const char* className() const override { return "IFXAuthorCLODResource"; }
  int paletteKind() const override { return IFXSceneGraph::GENERATOR; }
  IFXRESULT GetAuthorMesh(IFXAuthorCLODMesh** result) override;

  authorMeshC* mesh = nullptr;  // one reference held
  IFXString name;
  IFXGeometryCompilerParams params;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXAuthorCLODResource; }
};

class geometryCompilerC final : public componentT<IFXGeometryCompiler> {
 public:
  const char* className() const override { return "IFXGeometryCompiler"; }
  IFXRESULT SetSceneGraph(IFXSceneGraph* sceneGraph) override;
  IFXRESULT Compile(const IFXString& name, IFXAuthorCLODMesh* mesh, IFXAuthorCLODResource** resource,
                    void* progress, const IFXGeometryCompilerParams* params) override;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXGeometryCompiler; }
};

std::string vectorText(const IFXVector4& v);
std::string matrixText(const IFXMatrix4x4& m);

// Ties the component to the scene graph: IFX_E_INVALID_POINTER for null, IFX_E_UNSUPPORTED for
// someone else's, IFX_E_ALREADY_INITIALIZED for another scene graph than the one it has.
IFXRESULT joinSceneGraph(objectC& component, IFXSceneGraph* sceneGraph);

// ---- template members that need the classes above ----

template <class Interface>
IFXRESULT markerT<Interface>::SetSceneGraph(IFXSceneGraph* sceneGraph) {
  return this->call("SetSceneGraph", sceneGraph ? "scene graph" : "null",
                    [&](std::string&) { return joinSceneGraph(*this, sceneGraph); });
}

template <class Interface>
IFXRESULT nodeT<Interface>::SetMatrix(U32 instance, const IFXMatrix4x4* matrix) {
  return this->call("SetMatrix", std::to_string(instance) + (matrix ? ", " + matrixText(*matrix) : ", null"),
                    [&](std::string&) { return setMatrix(instance, matrix); });
}

// The canonical text of the scene graph of the object (core services or scene graph); known is
// false for any other object.
std::string dumpText(IFXUnknown* object, bool& known);

// Creates a component of the class as the interface.
IFXRESULT createComponent(IFXREFCID classId, IFXREFIID interfaceId, void** component);

}  // namespace u3dcore
