// The U3D importer: a U3D file back to a mesh assembly.
#include <vector>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/FEMeshFaceInfoColorC.h"
#include "geomcore/FEMeshPartC.h"
#include "translators/u3d/U3DImporter.h"
#include "translators/u3d/u3dSdkSteps.h"
#include "u3d/IFXCOM.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXLoadManager.h"
#include "u3d/IFXShading.h"

namespace {

using u3dsteps::sdkStepsC;
using u3dsteps::slot;

// The colour of a face whose material index has no material record.
const PColorF noMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
// The optimisation of every imported part: only points of equal coordinates become one.
constexpr double exactPoints = -1.0;

Point3D pointOf(const IFXVector3& p) { return Point3D(p.x, p.y, p.z); }

// Corner indices are unsigned, so the upper bound is the whole check: with size 4 the corners 0 to
// 3 pass, with size 0 no face does.
bool within(const IFXAuthorFace& face, U32 size) { return face.a < size && face.b < size && face.c < size; }

}  // namespace

U3DImporterC::~U3DImporterC() { releaseScene(); }

// The assembly returned is never null. A failure up to the palette walk leaves it empty, and only
// result_ tells that apart from a file without meshes.
refHandle<FEMeshAssemblyC> U3DImporterC::Import(const PString& path) {
  sdkStepsC steps(result_, "Import", __PRETTY_FUNCTION__);
  // References still held in the members go first, because the steps below write new pointers over
  // them.
  releaseScene();
  result_ = IFXCOMInitialize();
  // Kept apart because later steps overwrite result_: a start that succeeded must be paired with
  // IFXCOMUninitialize even when the import fails afterwards.
  const bool started = IFXSUCCESS(result_);
  IFXLoadManager* loadManager = nullptr;
  IFXReadBuffer* readBuffer = nullptr;
  IFXFile* file = nullptr;

  steps.quietCall(
      [&] { return IFXCreateComponent(CID_IFXLoadManager, IID_IFXLoadManager, slot(loadManager)); });
  u3dsteps::createCoreServices(steps, coreServices_, sceneGraph_);
  steps.quietCall(loadManager, [&](IFXLoadManager& manager) { return manager.Initialize(coreServices_); });
  steps.quietCall(
      [&] { return IFXCreateComponent(CID_IFXFileReadBuffer, IID_IFXReadBuffer, slot(readBuffer)); });
  // A second interface of the same buffer object: the file is opened through IFXFile and read
  // through IFXReadBuffer. Each holds its own reference and is released separately.
  steps.quietCall(readBuffer,
                  [&](IFXReadBuffer& buffer) { return buffer.QueryInterface(IID_IFXFile, slot(file)); });
  const IFXString source(path.toQString().toStdWString());
  steps.quietCall(file, [&](IFXFile& input) { return input.Open(source.Raw()); });
  steps.quietCall(loadManager,
                  [&](IFXLoadManager& manager) { return manager.Load(readBuffer, 1, IFXString(), 0, 0); });
  steps.call("pSceneGraph->GetPalette(IFXSceneGraph::NODE, &pNodePalette)", sceneGraph_,
             [&](IFXSceneGraph& graph) { return graph.GetPalette(IFXSceneGraph::NODE, &nodePalette_); });
  steps.call("pNodePalette->GetResourcePtr(0, IID_IFXNode, (void**)&pWorldNode)", nodePalette_,
             [&](IFXPalette& nodes) { return nodes.GetResourcePtr(0, IID_IFXNode, slot(worldNode_)); });
  steps.quietCall(sceneGraph_, [&](IFXSceneGraph& graph) {
    return graph.GetPalette(IFXSceneGraph::GENERATOR, &generatorPalette_);
  });
  U32 entryId = 0;
  // When an earlier step failed this one is skipped, entryId stays 0 and the walk below does not
  // start.
  steps.call("pGeneratorPalette->First(&resId)", generatorPalette_,
             [&](IFXPalette& generators) { return generators.First(&entryId); });

  refHandle<FEMeshAssemblyC> assembly(new FEMeshAssemblyC());
  if (generatorPalette_) {
    // The walk has its own result: an entry that is no author CLOD resource ends it, not the import.
    IFXRESULT walk = IFX_OK;
    while (entryId != 0 && IFXSUCCESS(walk)) {
      IFXAuthorCLODResource* resource = nullptr;
      walk = generatorPalette_->GetResourcePtr(entryId, IID_IFXAuthorCLODResource, slot(resource));
      // Called even when the fetch failed: it shares walk by reference, sees the negative result
      // and answers a null part without touching resource.
      const refHandle<FEMeshPartC> part = getMeshCloud(resource, walk);
      IFXRELEASE(resource);
      if (!part.isNull()) assembly->AddMeshPart(part);
      if (IFXSUCCESS(walk)) walk = generatorPalette_->Next(&entryId);
    }
  }

  // Close runs only while result_ is not negative, so its result cannot replace an earlier
  // failure.
  if (IFXSUCCESS(result_) && file) result_ = file->Close();
  IFXRELEASE(file);
  IFXRELEASE(readBuffer);
  IFXRELEASE(loadManager);
  // The scene's references have to be gone before IFXCOMUninitialize shuts the SDK down.
  releaseScene();
  if (started) IFXCOMUninitialize();
  steps.logStatus();
  return assembly;
}

// Turns one author mesh into one part, a triangle per usable face. Failure is left in the caller's
// result; a null part means a failed step or a mesh without faces, and Import adds neither.
refHandle<FEMeshPartC> U3DImporterC::getMeshCloud(IFXAuthorCLODResource* resource, IFXRESULT& result) {
  sdkStepsC steps(result, "getMeshCloud", __PRETTY_FUNCTION__);
  if (!steps.ok()) return refHandle<FEMeshPartC>();
  IFXAuthorCLODMesh* mesh = nullptr;
  steps.quietCall(
      [&] { return IFXCreateComponent(CID_IFXAuthorCLODMesh, IID_IFXAuthorCLODMesh, slot(mesh)); });
  // The resource hands out its own mesh in place of the one made here, which goes first.
  IFXRELEASE(mesh);
  steps.call("pAuthorClodResource->GetAuthorMesh(pAuthorClodMesh)", resource,
             [&](IFXAuthorCLODResource& clod) { return clod.GetAuthorMesh(&mesh); });
  IFXAuthorMeshDesc desc;
  steps.quietCall(mesh, [&](IFXAuthorCLODMesh& author) { return author.GetMeshDesc(&desc); });
  IFXAuthorMeshArrays arrays;
  steps.quietCall(mesh, [&](IFXAuthorCLODMesh& author) { return author.Lock(&arrays); });
  if (!steps.ok() || desc.NumFaces == 0) {
    // Lock was the last step, so a good result here means that the arrays are locked and must be
    // unlocked before the early return.
    if (steps.ok()) mesh->Unlock();
    IFXRELEASE(mesh);
    return refHandle<FEMeshPartC>();
  }

  // Every read of the arrays below lies between the lock and the unlock.
  std::vector<PColorF> colors;
  colors.reserve(desc.NumMaterials);
  // Entry j belongs to material index j of this mesh, with OriginalMaterialID used as the texture
  // palette id. Each texture is read once per material instead of once per face.
  for (U32 j = 0; j < desc.NumMaterials; ++j)
    colors.push_back(textureColor(arrays.materials[j].OriginalMaterialID));
  const bool diffuse = desc.NumDiffuseColors > 0 && arrays.diffuseColors && arrays.diffuseFaces;

  refHandle<FEMeshPartC> part(new FEMeshPartC());
  for (U32 f = 0; f < desc.NumFaces; ++f) {
    const IFXAuthorFace corners = arrays.positionFaces[f];
    // A corner beyond the positions cannot be placed; the SDK's meshes have none.
    if (!within(corners, desc.NumPositions)) continue;
    const U32 material = arrays.faceMaterials[f];
    // With 2 materials, index 1 takes colors[1] and index 2 takes noMaterialColor; the diffuse
    // test below has the same bound, so it leaves index 2 alone.
    PColorF color = material < colors.size() ? colors[material] : noMaterialColor;
    // A face of a material with diffuse colours takes the colour of its first corner.
    if (diffuse && material < desc.NumMaterials && arrays.materials[material].DiffuseColors &&
        arrays.diffuseFaces[f].a < desc.NumDiffuseColors) {
      const IFXVector4& rgba = arrays.diffuseColors[arrays.diffuseFaces[f].a];
      color = PColorF(rgba.r, rgba.g, rgba.b, rgba.a);
    }
    part->AddTriangle(pointOf(arrays.positions[corners.a]), pointOf(arrays.positions[corners.b]),
                      pointOf(arrays.positions[corners.c]));
    if (FEMeshFaceC* face = part->GetCurrentFace()) {
      face->SetInfo(FEMeshFaceInfoColorC(color));
      part->FinishFace();
    }
  }
  mesh->Unlock();
  IFXRELEASE(mesh);
  // Each triangle brought three points of its own. Merging comes first so that the normals are
  // computed on the final points.
  part->Optimize(exactPoints);
  part->CalcNormals();
  return part;
}

// The first pixel stands for the whole texture, which suits the solid-colour textures that the
// exporter writes. Without a readable image the answer is a default PColorF.
PColorF U3DImporterC::textureColor(U32 textureId) {
  sdkStepsC steps(result_, nullptr, __PRETTY_FUNCTION__);
  IFXPalette* textures = nullptr;
  IFXTextureObject* texture = nullptr;
  STextureSourceInfo source;
  const U8* image = nullptr;
  steps.quietCall(sceneGraph_,
                  [&](IFXSceneGraph& graph) { return graph.GetPalette(IFXSceneGraph::TEXTURE, &textures); });
  steps.quietCall(textures, [&](IFXPalette& palette) {
    return palette.GetResourcePtr(textureId, IID_IFXTextureObject, slot(texture));
  });
  steps.quietCall(texture, [&](IFXTextureObject& object) { return object.GetRawImage(&source, &image); });
  PColorF color;
  // Three bytes are needed for one pixel: 255, 51, 0 become 1.0, 0.2, 0.0. The fourth component is
  // always 0. The pixel is read before the texture that handed out the image is released.
  if (steps.ok() && image && source.m_size >= 3)
    color = PColorF(image[0] / 255.0f, image[1] / 255.0f, image[2] / 255.0f, 0.0f);
  IFXRELEASE(texture);
  IFXRELEASE(textures);
  return color;
}

// Goes from the nodes and palettes up to the scene graph and the core services. IFXRELEASE skips
// null pointers and clears the ones it releases, so Import can call this at both ends and the
// destructor once more.
void U3DImporterC::releaseScene() {
  IFXRELEASE(worldNode_);
  IFXRELEASE(nodePalette_);
  IFXRELEASE(generatorPalette_);
  IFXRELEASE(sceneGraph_);
  IFXRELEASE(coreServices_);
}
