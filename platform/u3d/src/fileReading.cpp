/*
 * Turns the bytes of a read buffer into generator and texture entries of a scene graph, and
 * supplies a read buffer that takes such bytes from a regular file. Load copies the whole buffer
 * into memory, has it parsed into plain records and only then lets addScene build objects, so a
 * failed read or parse leaves the graph as it was. The load manager needs Initialize before Load,
 * and its core services must already have their scene graph. The file buffer needs Open before
 * GetTotalSize or Read, and can be opened again after Close.
 */
#include "fileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "components.h"
#include "u3d/stream/u3dSceneRead.h"

namespace u3dcore {
namespace {

IFXString nameOf(const std::string& utf8) {
  IFXString name;
  name.AssignUTF8(utf8);  // the reader took the name as UTF-8
  return name;
}

// Moves the record's arrays into a new mesh that passes to the caller, so loaded is spent
// afterwards. The counts are taken before the moves, because a moved-from vector no longer tells
// its old size.
authorMeshC* meshOf(u3dstream::loadedMeshS& loaded) {
  auto* mesh = new authorMeshC;
  IFXAuthorMeshDesc desc;
  desc.NumFaces = static_cast<U32>(loaded.positionFaces.size());
  desc.NumPositions = static_cast<U32>(loaded.positions.size());
  desc.NumNormals = static_cast<U32>(loaded.normals.size());
  desc.NumDiffuseColors = static_cast<U32>(loaded.diffuseColors.size());
  desc.NumTexCoords = static_cast<U32>(loaded.texCoords.size());
  desc.NumMaterials = static_cast<U32>(loaded.shadings.size());
  desc.NumBaseVertices = desc.NumPositions;
  mesh->positions = std::move(loaded.positions);
  mesh->normals = std::move(loaded.normals);
  mesh->diffuseColors = std::move(loaded.diffuseColors);
  mesh->diffuseFaces = std::move(loaded.diffuseFaces);
  // Without diffuse colours no colour faces are kept; with them there is one per face. For 12
  // faces and 0 colours the list shrinks to 0; for 12 faces and 5 colours it becomes 12, filled up
  // with default faces if the record had fewer.
  mesh->diffuseFaces.resize(mesh->diffuseColors.empty() ? 0 : desc.NumFaces);
  mesh->texCoords = std::move(loaded.texCoords);
  mesh->positionFaces = std::move(loaded.positionFaces);
  mesh->normalFaces = std::move(loaded.normalFaces);
  // Brought to one entry per face even when the record has no normals.
  mesh->normalFaces.resize(desc.NumFaces);
  mesh->texFaces = std::move(loaded.texFaces);
  mesh->faceMaterials = std::move(loaded.faceShadings);
  for (const u3dstream::shadingRecordS& shading : loaded.shadings) {
    IFXAuthorMaterial material;
    material.NumTextureLayers = static_cast<U32>(shading.texCoordDimensions.size());
    for (size_t layer = 0; layer < shading.texCoordDimensions.size(); ++layer)
      material.TexCoordDimensions[layer] = shading.texCoordDimensions[layer];
    material.OriginalMaterialID = shading.originalShadingId;
    // Bit 0 of the shading attributes turns on diffuse colours and bit 1 specular ones: 0x3 sets
    // both, 0x2 only the specular flag.
    material.DiffuseColors = (shading.attributes & 0x1) ? 1 : 0;
    material.SpecularColors = (shading.attributes & 0x2) ? 1 : 0;
    // This flag is inverted and comes from the mesh, not the shading: a set bit 0 means no
    // normals, and all materials of one mesh get the same value.
    material.Normals = (loaded.attributes & 0x1) ? 0 : 1;
    mesh->materials.push_back(material);
  }
  mesh->adopt(desc);
  return mesh;
}

// Adds the file's objects to the scene graph: the generators and textures in file order, by name.
// Names taken in the scene graph already answer IFX_E_ALREADY_ATTACHED before anything is added.
IFXRESULT addScene(sceneGraphC& graph, u3dstream::loadedSceneS& scene) {
  paletteC& generators = *graph.palette(IFXSceneGraph::GENERATOR);
  paletteC& textures = *graph.palette(IFXSceneGraph::TEXTURE);
  // Both palettes are checked in full before the first append, because nothing here takes an entry
  // back out.
  for (const u3dstream::loadedMeshS& mesh : scene.generators) {
    if (generators.find(nameOf(mesh.name))) return IFX_E_ALREADY_ATTACHED;
  }
  for (const u3dstream::loadedTextureS& texture : scene.textures) {
    if (textures.find(nameOf(texture.name))) return IFX_E_ALREADY_ATTACHED;
  }
  for (u3dstream::loadedMeshS& loaded : scene.generators) {
    // A point or line set is an entry without author CLOD resource.
    authorResourceC* resource = nullptr;
    if (loaded.clod) {
      resource = new authorResourceC;
      resource->scene = graph.scene;
      resource->name = nameOf(loaded.name);
      resource->mesh = meshOf(loaded);
    }
    // append takes over the reference that came with new, so there is no release here.
    generators.append(nameOf(loaded.name), resource);
  }
  for (u3dstream::loadedTextureS& loaded : scene.textures) {
    auto* texture = new textureObjectC;
    texture->scene = graph.scene;
    // A texture without pixels keeps the name and size it was constructed with, but still gets its
    // palette entry.
    if (!loaded.pixels.empty()) {
      texture->sourceName = nameOf(loaded.name);
      texture->height = loaded.height;
      texture->width = loaded.width;
      texture->pixels = std::move(loaded.pixels);
    }
    textures.append(nameOf(loaded.name), texture);
  }
  return IFX_OK;
}

}  // namespace

// ---- load manager ----

IFXRESULT loadManagerC::Initialize(IFXCoreServices* coreServices) {
  return call("Initialize", coreServices ? "core services" : "null",
              [&](std::string&) { return holdCoreServices(coreServices, services_); });
}

IFXRESULT loadManagerC::Load(IFXReadBuffer* buffer, BOOL loadAll, const IFXString& scope, U32 collisionPolicy,
                             U32 options) {
  const std::string arguments = std::string(buffer ? "buffer" : "null") + ", " + std::to_string(loadAll) +
                                ", " + quoted(scope) + ", " + std::to_string(collisionPolicy) + ", " +
                                std::to_string(options);
  return call("Load", arguments, [&](std::string& out) -> IFXRESULT {
    if (!buffer) return IFX_E_INVALID_POINTER;
    if (!services_) return IFX_E_NOT_INITIALIZED;
    // One form of load is accepted: everything, with an empty scope, policy 0 and no options.
    // Other requests are refused before the buffer is asked for anything.
    if (loadAll != 1 || !scope.IsEmpty() || collisionPolicy != 0 || options != 0) return IFX_E_UNSUPPORTED;
    auto* services = dynamic_cast<coreServicesC*>(coreObject(services_));
    if (!services || !services->sceneGraph()) return IFX_E_NOT_INITIALIZED;
    U64 size = 0;
    if (const IFXRESULT sized = buffer->GetTotalSize(&size); IFXFAILURE(sized)) return sized;
    // A resize beyond the vector's max_size throws std::length_error, which the catch below does
    // not take, so such sizes are turned away first.
    if (size > SIZE_MAX / 2) return IFX_E_OUT_OF_MEMORY;
    std::vector<U8> bytes;
    try {
      bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      return IFX_E_OUT_OF_MEMORY;
    }
    for (U64 done = 0; done < size;) {
      // Read takes a U32 size while the total is a U64, so the bytes are fetched in parts of at
      // most 16777216. A buffer of 40000000 bytes takes three reads: two full ones and one of
      // 6445568.
      const U32 part = static_cast<U32>(std::min<U64>(size - done, 1u << 24));
      if (const IFXRESULT read = buffer->Read(bytes.data() + done, done, part); IFXFAILURE(read)) return read;
      done += part;
    }
    u3dstream::loadedSceneS scene;
    std::string message;
    if (const IFXRESULT result = u3dstream::readSceneFile(bytes.data(), bytes.size(), scene, message);
        IFXFAILURE(result)) {
      out = message;
      return result;
    }
    if (const IFXRESULT added = addScene(*services->sceneGraph(), scene); IFXFAILURE(added)) return added;
    // addScene moved the contents out of the records but left both lists at their length, so these
    // counts still hold.
    out = "generators " + std::to_string(scene.generators.size()) + " textures " +
          std::to_string(scene.textures.size());
    return IFX_OK;
  });
}

// ---- file read buffer ----

fileReadBufferC::~fileReadBufferC() {
  if (file_ >= 0) ::close(file_);
}

IFXRESULT fileReadBufferC::query(IFXREFIID id, void** object) {
  // answers() covers only the read buffer interface, so IFXFile is handled here. The cast matters:
  // the IFXFile base is a separate subobject, and its pointer may differ from this.
  if (!(id == IID_IFXFile)) return componentT<IFXReadBuffer>::query(id, object);
  if (!object) return IFX_E_INVALID_POINTER;
  AddRef();
  *object = static_cast<IFXFile*>(this);
  return IFX_OK;
}

IFXRESULT fileReadBufferC::Open(const IFXCHAR* path) {
  const IFXString name(path);
  return call("Open", path ? quoted(name) : "null", [&](std::string&) -> IFXRESULT {
    if (!path) return IFX_E_INVALID_POINTER;
    if (file_ >= 0) return IFX_E_ALREADY_INITIALIZED;
    std::string utf8;
    if (name.IsEmpty() || IFXFAILURE(name.ToUTF8(utf8))) return IFX_E_CANNOT_OPEN_FILE;
    // Without blocking: a FIFO without writer must not hang the reader.
    const int file = ::open(utf8.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return IFX_E_CANNOT_OPEN_FILE;
    struct stat status {};
    // The check is made on the open descriptor rather than the path, so what was checked is also
    // what gets read. A directory can be opened read-only and is refused here.
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(file);
      return IFX_E_CANNOT_OPEN_FILE;
    }
    file_ = file;
    size_ = static_cast<U64>(status.st_size);
    return IFX_OK;
  });
}

IFXRESULT fileReadBufferC::GetTotalSize(U64* size) {
  return call("GetTotalSize", "", [&](std::string& out) -> IFXRESULT {
    if (!size) return IFX_E_INVALID_POINTER;
    if (file_ < 0) return IFX_E_NOT_INITIALIZED;
    *size = size_;
    out = std::to_string(size_);
    return IFX_OK;
  });
}

IFXRESULT fileReadBufferC::Read(U8* bytes, U64 position, U32 size) {
  return call("Read", std::to_string(position) + ", " + std::to_string(size), [&](std::string&) -> IFXRESULT {
    if (!bytes && size) return IFX_E_INVALID_POINTER;
    if (file_ < 0) return IFX_E_NOT_INITIALIZED;
    for (U32 done = 0; done < size;) {
      // pread takes an explicit position and leaves the file offset alone, so reads may come in
      // any order. It may deliver fewer bytes than asked for, hence the loop.
      const ssize_t got = ::pread(file_, bytes + done, size - done, static_cast<off_t>(position + done));
      if (got < 0 && errno == EINTR) continue;
      // 0 means the file ended before the request was filled, for example because it shrank after
      // Open. Other read errors get the same result.
      if (got <= 0) return IFX_E_END_OF_DATA;
      done += static_cast<U32>(got);
    }
    return IFX_OK;
  });
}

IFXRESULT fileReadBufferC::Close() {
  return call("Close", "", [&](std::string&) -> IFXRESULT {
    if (file_ < 0) return IFX_E_NOT_INITIALIZED;
    ::close(file_);
    file_ = -1;
    return IFX_OK;
  });
}

}  // namespace u3dcore
