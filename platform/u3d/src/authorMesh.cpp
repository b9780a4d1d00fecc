// The author CLOD mesh, the geometry compiler and the author CLOD resource it makes.
#include "components.h"

namespace u3dcore {
namespace {

// Spells out the counts as the argument text that Allocate and SetMeshDesc pass to call; a null
// description is passed as "null" instead.
std::string descText(const IFXAuthorMeshDesc& d) {
  return "faces " + std::to_string(d.NumFaces) + " positions " + std::to_string(d.NumPositions) +
         " normals " + std::to_string(d.NumNormals) + " diffuse " + std::to_string(d.NumDiffuseColors) +
         " specular " + std::to_string(d.NumSpecularColors) + " texcoords " + std::to_string(d.NumTexCoords) +
         " materials " + std::to_string(d.NumMaterials) + " base " + std::to_string(d.NumBaseVertices);
}

// Corners are zero-based, so with size 3 the face {0, 1, 2} passes and {0, 1, 3} does not. With
// size 0 no face passes, not even the default {0, 0, 0}.
bool within(const IFXAuthorFace& face, U32 size) { return face.a < size && face.b < size && face.c < size; }

// The operation names are built once here, so a caller setting thousands of elements does not
// build a string for each.
const std::string setPosition = "IFXAuthorCLODMesh::SetPosition";
const std::string setNormal = "IFXAuthorCLODMesh::SetNormal";
const std::string setTexCoord = "IFXAuthorCLODMesh::SetTexCoord";
const std::string setPositionFace = "IFXAuthorCLODMesh::SetPositionFace";
const std::string setNormalFace = "IFXAuthorCLODMesh::SetNormalFace";
const std::string setTexFaceLayers[IFX_MAX_TEXUNITS] = {
    "IFXAuthorCLODMesh::SetTexFace[0]", "IFXAuthorCLODMesh::SetTexFace[1]",
    "IFXAuthorCLODMesh::SetTexFace[2]", "IFXAuthorCLODMesh::SetTexFace[3]",
    "IFXAuthorCLODMesh::SetTexFace[4]", "IFXAuthorCLODMesh::SetTexFace[5]",
    "IFXAuthorCLODMesh::SetTexFace[6]", "IFXAuthorCLODMesh::SetTexFace[7]"};
const std::string setFaceMaterial = "IFXAuthorCLODMesh::SetFaceMaterial";
const std::string setMaterial = "IFXAuthorCLODMesh::SetMaterial";

}  // namespace

// ---- author mesh ----

IFXRESULT authorMeshC::Allocate(const IFXAuthorMeshDesc* d) {
  return call("Allocate", d ? descText(*d) : "null", [&](std::string&) -> IFXRESULT {
    if (!d) return IFX_E_INVALID_POINTER;
    // Lock hands out pointers into these vectors, and assigning to them could move their memory.
    if (locked) return IFX_E_ALREADY_ATTACHED;
    if (d->NumDiffuseColors || d->NumSpecularColors) return IFX_E_UNSUPPORTED;
    try {
      // Each assign replaces the earlier contents, so a second Allocate starts from zeroed
      // elements.
      positions.assign(d->NumPositions, {});
      normals.assign(d->NumNormals, {});
      texCoords.assign(d->NumTexCoords, {});
      // Every per-face array is sized by NumFaces, so one face index addresses the same face in
      // all of them.
      positionFaces.assign(d->NumFaces, {});
      normalFaces.assign(d->NumFaces, {});
      // Texture faces stay empty until SetTexFace or Lock first needs the layer; check reads an
      // empty layer as corners {0, 0, 0}.
      for (auto& layer : texFaces) layer.clear();
      faceMaterials.assign(d->NumFaces, 0);
      materials.assign(d->NumMaterials, {});
      diffuseColors.clear();
      diffuseFaces.clear();
    } catch (const std::bad_alloc&) {
      // Some vectors may already have the new size and others the old one. Clearing the flag makes
      // the setters, Lock, SetMeshDesc and check refuse the mesh until an Allocate succeeds.
      allocated = false;
      return IFX_E_OUT_OF_MEMORY;
    }
    allocated = true;
    // allocatedDesc_ keeps the upper limits for SetMeshDesc, while desc holds the counts in use.
    allocatedDesc_ = *d;
    desc = *d;
    return IFX_OK;
  });
}

// Changes only the counts in use; the arrays keep their size and contents. After allocating 100
// faces a caller may go down to 60 and back up to 100, but 101 answers IFX_E_INVALID_RANGE.
IFXRESULT authorMeshC::SetMeshDesc(const IFXAuthorMeshDesc* d) {
  return call("SetMeshDesc", d ? descText(*d) : "null", [&](std::string&) -> IFXRESULT {
    if (!d) return IFX_E_INVALID_POINTER;
    if (!allocated) return IFX_E_NOT_INITIALIZED;
    const IFXAuthorMeshDesc& a = allocatedDesc_;
    if (d->NumFaces > a.NumFaces || d->NumPositions > a.NumPositions || d->NumNormals > a.NumNormals ||
        d->NumDiffuseColors > a.NumDiffuseColors || d->NumSpecularColors > a.NumSpecularColors ||
        d->NumTexCoords > a.NumTexCoords || d->NumMaterials > a.NumMaterials ||
        d->NumBaseVertices > a.NumBaseVertices)
      return IFX_E_INVALID_RANGE;
    desc = *d;
    return IFX_OK;
  });
}

IFXRESULT authorMeshC::GetMeshDesc(IFXAuthorMeshDesc* d) {
  return call("GetMeshDesc", "", [&](std::string&) -> IFXRESULT {
    if (!d) return IFX_E_INVALID_POINTER;
    *d = desc;
    return IFX_OK;
  });
}

IFXRESULT authorMeshC::Lock(IFXAuthorMeshArrays* arrays) {
  return call("Lock", "", [&](std::string&) -> IFXRESULT {
    if (!arrays) return IFX_E_INVALID_POINTER;
    if (!allocated) return IFX_E_NOT_INITIALIZED;
    if (locked) return IFX_E_ALREADY_ATTACHED;
    *arrays = {positions.data(),     normals.data(),     texCoords.data(),
               positionFaces.data(), normalFaces.data(), {},
               faceMaterials.data(), materials.data()};
    // Without diffuse colours both pointers keep the values the assignment above gave them.
    if (!diffuseColors.empty()) {
      arrays->diffuseColors = diffuseColors.data();
      arrays->diffuseFaces = diffuseFaces.data();
    }
    for (size_t layer = 0; layer < texFaces.size(); ++layer) {
      // Brings a layer not used so far to the allocated face count, with corners {0, 0, 0}; a
      // layer already in use keeps its faces.
      texFaces[layer].resize(positionFaces.size());
      arrays->texFaces[layer] = texFaces[layer].data();
    }
    // Until Unlock, this bars Allocate, the element setters, a second Lock and, through check,
    // Compile, so the pointers handed out stay valid.
    locked = true;
    return IFX_OK;
  });
}

IFXRESULT authorMeshC::Unlock() {
  return call("Unlock", "", [&](std::string&) -> IFXRESULT {
    if (!locked) return IFX_E_NOT_INITIALIZED;
    locked = false;
    return IFX_OK;
  });
}

template <class T>
IFXRESULT authorMeshC::setElement(const std::string& operation, U32 index, U32 size, const T* value,
                                  T* target) {
  // The callers compute target before these tests, so it may be the data pointer of an empty
  // vector; it is written only after all of them pass. size is the count in use, not the allocated
  // one: after SetMeshDesc lowers 100 positions to 60, index 60 is refused.
  return journaledElement(operation, index, [&]() -> IFXRESULT {
    if (!value) return IFX_E_INVALID_POINTER;
    if (!allocated) return IFX_E_NOT_INITIALIZED;
    if (locked) return IFX_E_ALREADY_ATTACHED;
    if (index >= size) return IFX_E_INVALID_RANGE;
    target[index] = *value;
    return IFX_OK;
  });
}

IFXRESULT authorMeshC::SetPosition(U32 index, const IFXVector3* value) {
  return setElement(setPosition, index, desc.NumPositions, value, positions.data());
}

IFXRESULT authorMeshC::SetNormal(U32 index, const IFXVector3* value) {
  return setElement(setNormal, index, desc.NumNormals, value, normals.data());
}

IFXRESULT authorMeshC::SetTexCoord(U32 index, const IFXVector4* value) {
  return setElement(setTexCoord, index, desc.NumTexCoords, value, texCoords.data());
}

IFXRESULT authorMeshC::SetPositionFace(U32 face, const IFXAuthorFace* value) {
  return setElement(setPositionFace, face, desc.NumFaces, value, positionFaces.data());
}

IFXRESULT authorMeshC::SetNormalFace(U32 face, const IFXAuthorFace* value) {
  return setElement(setNormalFace, face, desc.NumFaces, value, normalFaces.data());
}

IFXRESULT authorMeshC::SetTexFace(U32 layer, U32 face, const IFXAuthorFace* value) {
  // Must come before the layer is used as an index, since both texFaces and the operation names
  // have an entry only for layers below IFX_MAX_TEXUNITS.
  if (layer >= IFX_MAX_TEXUNITS) {
    return call("SetTexFace", std::to_string(layer) + ", " + std::to_string(face),
                [](std::string&) { return IFX_E_INVALID_RANGE; });
  }
  std::vector<IFXAuthorFace>& faces = texFaces[layer];
  // Sizes the layer on first use to the allocated faces, not those in use, so a later SetMeshDesc
  // that raises the count stays within it. Setting face 5 of 10 leaves the other nine at {0, 0,
  // 0}.
  if (allocated && !locked && faces.size() < positionFaces.size()) faces.resize(positionFaces.size());
  return setElement(setTexFaceLayers[layer], face, desc.NumFaces, value, faces.data());
}

IFXRESULT authorMeshC::SetFaceMaterial(U32 face, U32 material) {
  // A face's material is a shading id of the file, which shapes the face's corners: it must name a record.
  if (allocated && material >= desc.NumMaterials)
    return journaledElement(setFaceMaterial, face, [] { return IFX_E_INVALID_RANGE; });
  // An unallocated mesh also gets here, and setElement answers IFX_E_NOT_INITIALIZED.
  return setElement(setFaceMaterial, face, desc.NumFaces, &material, faceMaterials.data());
}

IFXRESULT authorMeshC::SetMaterial(U32 index, const IFXAuthorMaterial* value) {
  // A null value skips this test and is answered by setElement. Too many layers takes precedence
  // over vertex colours, and both are refused before the allocation and lock state is looked at.
  if (value &&
      (value->NumTextureLayers > IFX_MAX_TEXUNITS || value->DiffuseColors || value->SpecularColors)) {
    return journaledElement(setMaterial, index, [&] {
      return value->NumTextureLayers > IFX_MAX_TEXUNITS ? IFX_E_INVALID_RANGE : IFX_E_UNSUPPORTED;
    });
  }
  return setElement(setMaterial, index, desc.NumMaterials, value, materials.data());
}

// Compile's test of the whole mesh. It repeats range tests of the setters because Lock lets a
// caller write the arrays directly and SetMeshDesc can lower a count after the elements were set.
IFXRESULT authorMeshC::check() const {
  if (locked) return IFX_E_ALREADY_ATTACHED;
  if (!allocated) return IFX_E_NOT_INITIALIZED;
  for (U32 f = 0; f < desc.NumFaces; ++f) {
    if (faceMaterials[f] >= desc.NumMaterials || !within(positionFaces[f], desc.NumPositions))
      return IFX_E_INVALID_RANGE;
    // Normals are optional: with NumNormals 0 the normal faces are not looked at.
    if (desc.NumNormals && !within(normalFaces[f], desc.NumNormals)) return IFX_E_INVALID_RANGE;
    const IFXAuthorMaterial& material = materials[faceMaterials[f]];
    for (U32 layer = 0; layer < material.NumTextureLayers; ++layer) {
      // A layer that was never filled counts as corner 0 throughout, so it passes as long as the
      // mesh has at least one texture coordinate.
      const IFXAuthorFace corners = texFaces[layer].empty() ? IFXAuthorFace{} : texFaces[layer][f];
      if (!within(corners, desc.NumTexCoords)) return IFX_E_INVALID_RANGE;
    }
  }
  return IFX_OK;
}

// ---- author CLOD resource ----

IFXRESULT authorResourceC::GetAuthorMesh(IFXAuthorCLODMesh** result) {
  return call("GetAuthorMesh", "", [&](std::string&) -> IFXRESULT {
    if (!result) return IFX_E_INVALID_POINTER;
    *result = mesh;
    // The caller receives its own reference to release; without a mesh *result is null.
    if (mesh) mesh->AddRef();
    return mesh ? IFX_OK : IFX_E_NOT_INITIALIZED;
  });
}

// ---- geometry compiler ----

IFXRESULT geometryCompilerC::SetSceneGraph(IFXSceneGraph* sceneGraph) {
  return call("SetSceneGraph", sceneGraph ? "scene graph" : "null",
              [&](std::string&) { return joinSceneGraph(*this, sceneGraph); });
}

IFXRESULT geometryCompilerC::Compile(const IFXString& name, IFXAuthorCLODMesh* mesh,
                                     IFXAuthorCLODResource** resource, void* progress,
                                     const IFXGeometryCompilerParams* params) {
  std::string arguments = quoted(name) + (mesh ? ", mesh" : ", null") + (progress ? ", progress" : ", 0");
  if (params) {
    // Walks the compression settings as an array, which relies on defaultQuality being the first
    // member and on every member being an IFXCompileSetting. Only settings that are set are
    // listed, by position from 1: the third with value 500 adds ", 3=500".
    const IFXCompileSetting* settings = &params->compression.defaultQuality;
    for (size_t n = 0; n < sizeof(IFXCompressionParams) / sizeof(IFXCompileSetting); ++n) {
      if (settings[n].set)
        arguments += ", " + std::to_string(n + 1) + "=" + std::to_string(settings[n].value);
    }
  }
  return call("Compile", arguments, [&](std::string&) -> IFXRESULT {
    if (!mesh || !resource || !params) return IFX_E_INVALID_POINTER;
    *resource = nullptr;
    if (progress) return IFX_E_UNSUPPORTED;
    if (scene == 0) return IFX_E_NOT_INITIALIZED;
    // The resource keeps an authorMeshC, so any other implementation of the interface is refused.
    auto* author = dynamic_cast<authorMeshC*>(coreObject(mesh));
    if (!author) return IFX_E_UNSUPPORTED;
    if (const IFXRESULT checked = author->check(); IFXFAILURE(checked)) return checked;
    const IFXCompileSetting& minimum = params->compression.minimumResolution;
    // A minimum resolution is accepted only when it equals the position count: a mesh of 500
    // positions takes 500 or no setting, and 250 is refused.
    if (minimum.set && minimum.value != author->desc.NumPositions) return IFX_E_UNSUPPORTED;
    auto* made = new authorResourceC;
    made->scene = scene;
    made->mesh = author;
    // The resource shares the mesh rather than copying it, so it holds its own reference, and
    // later changes to the mesh show through the resource.
    author->AddRef();
    made->name = name;
    made->params = *params;
    *resource = made;
    return IFX_OK;
  });
}

}  // namespace u3dcore
