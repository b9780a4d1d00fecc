/*
 * Turns the marked objects of a scene graph into plain records that refer to each other by name
 * instead of by palette id. describeMarkedScene gets the graph from the core services and hands it
 * to a describerC, which walks one palette after another and appends a record for each marked
 * object. Ids kept in shaders, views and nodes go through entryName, so an id that leads to no
 * name stops the run. Meshes take a separate path through describeMesh, which also derives the
 * quantisation factors from the compile settings. The result reaches the caller only when every
 * step has succeeded.
 */
#include "sceneRecords.h"

#include <algorithm>
#include <cmath>

#include "components.h"

namespace u3dcore {
namespace {

// The UTF-8 name of entry id of the palette; false for an id beyond it.
bool entryName(const paletteC& palette, U32 id, std::string& name) {
  // Only the upper bound is tested: id 0, which marked() skips, still resolves to the name of
  // entry 0.
  if (id >= palette.entries().size()) return false;
  // A name that cannot be converted also gives false, so callers answer IFX_E_INVALID_RANGE for it
  // just as for an id beyond the palette.
  return IFXSUCCESS(palette.entries()[id].name.ToUTF8(name));
}

// Copies the elements in their stored order, without transposing; out needs room for as many as
// m.m has.
u3dstream::matrixT matrixOf(const IFXMatrix4x4& m) {
  u3dstream::matrixT out;
  std::copy(std::begin(m.m), std::end(m.m), out.begin());
  return out;
}

// The quality of a channel: its own setting, else the default quality, else the best; at most 1000.
U32 qualityOf(const IFXCompileSetting& own, const IFXCompileSetting& fallback) {
  // An unset own setting hands over to the default as a whole. With own unset and a default of
  // 1200 the answer is 1000; with both unset it is 1000 as well.
  const IFXCompileSetting& setting = own.set ? own : fallback;
  return setting.set ? std::min(setting.value, IFXQUALITY_MAX) : IFXQUALITY_MAX;
}

// The quantisation factor of a quality: base^(quality + offset) below 1000, best at 1000.
double quantisation(U32 quality, double base, double offset, double best) {
  // The best value lies off the curve: for positions, quality 999 gives about 129,600, while 1000
  // jumps to 262144.
  return quality < IFXQUALITY_MAX ? std::pow(base, quality + offset) : best;
}

// The largest distance of a position from the centre of their box; 1 when that is 0.
double radiusOf(const std::vector<IFXVector3>& positions, U32 count) {
  // The box below starts from positions[0], so an empty mesh has to leave first.
  if (count == 0) return 1;
  IFXVector3 low = positions[0], high = positions[0];
  for (U32 n = 1; n < count; ++n) {
    const IFXVector3& p = positions[n];
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  // Widening to double before the addition keeps two large floats from overflowing their sum.
  const double cx = (double{low.x} + high.x) / 2, cy = (double{low.y} + high.y) / 2,
               cz = (double{low.z} + high.z) / 2;
  double radius = 0;
  for (U32 n = 0; n < count; ++n) {
    const IFXVector3& p = positions[n];
    // For (0,0,0) and (6,8,0) the centre is (3,4,0) and the radius 5. std::max keeps the old
    // radius when the distance is NaN.
    radius = std::max(radius, std::hypot(p.x - cx, p.y - cy, p.z - cz));
  }
  // The radius becomes a scale factor in describeMesh, so a single point (radius 0) or an infinite
  // coordinate must not pass through.
  return radius > 0 && std::isfinite(radius) ? radius : 1;
}

// The record of a compiled mesh: every position in the base mesh; quality factors from the
// compile's settings with the inverses of their quantisation.
IFXRESULT describeMesh(const authorResourceC& resource, u3dstream::clodMeshRecordS& record) {
  const authorMeshC& mesh = *resource.mesh;
  // The counts in desc drive the loop and the spans below, and first(n) is undefined for n beyond
  // the vector, so the mesh is checked before anything reads them.
  if (const IFXRESULT checked = mesh.check(); IFXFAILURE(checked)) return checked;
  const IFXAuthorMeshDesc& d = mesh.desc;
  const IFXCompressionParams& c = resource.params.compression;
  // 0x1 marks a mesh that has no normals.
  record.attributes = d.NumNormals ? 0 : 0x1;
  for (U32 n = 0; n < d.NumMaterials; ++n) {
    const IFXAuthorMaterial& material = mesh.materials[n];
    u3dstream::shadingRecordS shading;
    // Only the first NumTextureLayers dimensions are taken; the rest of the array has no layer
    // behind it.
    shading.texCoordDimensions.assign(material.TexCoordDimensions,
                                      material.TexCoordDimensions + material.NumTextureLayers);
    shading.originalShadingId = material.OriginalMaterialID;
    record.shadings.push_back(std::move(shading));
  }
  record.minimumResolution = record.maximumResolution = d.NumPositions;
  record.positionQuality = qualityOf(c.positionQuality, c.defaultQuality);
  record.normalQuality = qualityOf(c.normalQuality, c.defaultQuality);
  record.texCoordQuality = qualityOf(c.texCoordQuality, c.defaultQuality);
  const double radius = radiusOf(mesh.positions, d.NumPositions);
  // Scaled by the radius, so the step grows with the mesh: radius 5 at quality 1000 gives 5 /
  // 262144, about 0.000019. The other inverses do not depend on the size of the mesh.
  record.positionInverse =
      static_cast<F32>(radius / quantisation(record.positionQuality, 1.0076537604, 545, 262144));
  record.normalInverse = static_cast<F32>(1 / quantisation(record.normalQuality, 1.0048638204, 857, 16384));
  record.texCoordInverse =
      static_cast<F32>(1 / quantisation(record.texCoordQuality, 1.0048638204, 857, 16384));
  // The two colour qualities serve only to derive their inverses; unlike the three above they get
  // no field of their own here.
  record.diffuseInverse = static_cast<F32>(
      1 / quantisation(qualityOf(c.diffuseQuality, c.defaultQuality), 1.0022294515, 1741, 16384));
  record.specularInverse = static_cast<F32>(
      1 / quantisation(qualityOf(c.specularQuality, c.defaultQuality), 1.0022294515, 1741, 16384));
  // The spans view the mesh's own vectors, cut to the counts of desc; no geometry is copied at
  // this point.
  record.positions = std::span(mesh.positions).first(d.NumPositions);
  record.normals = std::span(mesh.normals).first(d.NumNormals);
  record.texCoords = std::span(mesh.texCoords).first(d.NumTexCoords);
  record.faceShadings = std::span(mesh.faceMaterials).first(d.NumFaces);
  record.positionFaces = std::span(mesh.positionFaces).first(d.NumFaces);
  record.normalFaces = std::span(mesh.normalFaces).first(d.NumFaces);
  // An empty layer is skipped but keeps its index, so layer 2 stays at texFaces[2] even when layer
  // 1 has no faces.
  for (size_t layer = 0; layer < mesh.texFaces.size(); ++layer) {
    if (!mesh.texFaces[layer].empty())
      record.texFaces[layer] = std::span(mesh.texFaces[layer]).first(d.NumFaces);
  }
  return IFX_OK;
}

// Describes one graph for one run. It holds references, so the graph must outlive it, and failure_
// is never reset, so a second describe() on the same object would report an old failure again.
class describerC {
 public:
  explicit describerC(const sceneGraphC& graph)
      : graph_(graph), nodes_(*graph.palette(IFXSceneGraph::NODE)) {}

  // Appends to records as it goes and may stop halfway, leaving them partly filled; the caller
  // therefore passes a scratch object.
  IFXRESULT describe(u3dstream::sceneFileS& records) {
    records.profile = graph_.profile();
    for (const auto& [entry, name] : marked(IFXSceneGraph::NODE)) {
      u3dstream::nodeRecordS node;
      node.name = name;
      if (const IFXRESULT result = describeNode(entry->object, node); IFXFAILURE(result)) return result;
      records.nodes.push_back(std::move(node));
    }
    for (const auto& [entry, name] : marked(IFXSceneGraph::GENERATOR)) {
      u3dstream::clodMeshRecordS mesh;
      mesh.name = name;
      // A cast to a reference throws std::bad_cast on a mismatch, so the objects of a palette must
      // be of the class expected for its kind. The same holds for the palettes below.
      const auto& resource = dynamic_cast<const authorResourceC&>(*coreObject(entry->object));
      if (const IFXRESULT result = describeMesh(resource, mesh); IFXFAILURE(result)) return result;
      records.meshes.push_back(std::move(mesh));
    }
    for (const auto& [entry, name] : marked(IFXSceneGraph::TEXTURE)) {
      const auto& texture = dynamic_cast<const textureObjectC&>(*coreObject(entry->object));
      // Pixels are empty until SetRawImage has succeeded once, and there is nothing to write for
      // such a texture.
      if (texture.pixels.empty()) return IFX_E_NOT_INITIALIZED;
      records.textures.push_back({name, texture.height, texture.width, std::span(texture.pixels)});
    }
    for (const auto& [entry, name] : marked(IFXSceneGraph::SHADER)) {
      const auto& shader = dynamic_cast<const litTextureShaderC&>(*coreObject(entry->object));
      u3dstream::shaderRecordS record;
      record.name = name;
      record.channels = shader.channels;
      if (!entryName(*graph_.palette(IFXSceneGraph::MATERIAL), shader.material, record.material))
        return IFX_E_INVALID_RANGE;
      for (U32 layer = 0; layer < litTextureShaderC::layers; ++layer) {
        // Only layers with their channel bit set get a name, packed without gaps: channels 0b101
        // gives the names of textures 0 and 2. The copied channels value is what tells which layer
        // each name belongs to.
        if (!(shader.channels & (1u << layer))) continue;
        std::string texture;
        if (!entryName(*graph_.palette(IFXSceneGraph::TEXTURE), shader.textures[layer], texture))
          return IFX_E_INVALID_RANGE;
        record.textures.push_back(std::move(texture));
      }
      records.shaders.push_back(std::move(record));
    }
    for (const auto& [entry, name] : marked(IFXSceneGraph::MATERIAL)) {
      const auto& material = dynamic_cast<const materialResourceC&>(*coreObject(entry->object));
      u3dstream::materialRecordS record;
      record.name = name;
      record.ambient = rgb(material.ambient);
      record.diffuse = rgb(material.diffuse);
      record.specular = rgb(material.specular);
      record.emissive = rgb(material.emission);
      record.reflectivity = material.reflectivity;
      record.opacity = material.opacity;
      records.materials.push_back(std::move(record));
    }
    for (const auto& [entry, name] : marked(IFXSceneGraph::LIGHT)) {
      const auto& light = dynamic_cast<const lightResourceC&>(*coreObject(entry->object));
      u3dstream::lightRecordS record;
      record.name = name;
      record.attributes = light.attributes;
      record.type = light.type;
      record.color = rgb(light.color);
      std::copy(std::begin(light.attenuation), std::end(light.attenuation), record.attenuation.begin());
      record.intensity = light.intensity;
      records.lights.push_back(std::move(record));
    }
    for (const auto& [entry, name] : marked(IFXSceneGraph::VIEW)) {
      const auto& view = dynamic_cast<const viewResourceC&>(*coreObject(entry->object));
      u3dstream::viewResourceRecordS record;
      record.name = name;
      // Each view gets exactly one pass, whose root is the name of the view's root node.
      record.passes.emplace_back();
      if (!entryName(nodes_, view.rootNode, record.passes.back().root)) return IFX_E_INVALID_RANGE;
      records.views.push_back(std::move(record));
    }
    // Reports a name that marked() could not convert; the loops themselves carry on past it.
    return failure_;
  }

 private:
  // The marked entries of the palette that hold an object, with their UTF-8 names.
  std::vector<std::pair<const paletteEntryS*, std::string>> marked(IFXSceneGraph::EIFXPalette kind) {
    std::vector<std::pair<const paletteEntryS*, std::string>> out;
    const auto& entries = graph_.palette(kind)->entries();
    // Starts at 1 because entry 0 is not described.
    for (size_t n = 1; n < entries.size(); ++n) {
      if (!entries[n].marked || !entries[n].object) continue;
      std::string name;
      // The return value is the list, so the failure is noted in failure_ and surfaces at the end
      // of describe().
      if (IFXFAILURE(entries[n].name.ToUTF8(name))) failure_ = IFX_E_INVALID_RANGE;
      out.emplace_back(&entries[n], std::move(name));
    }
    return out;
  }

  // Drops the fourth component of the vector.
  static std::array<F32, 3> rgb(const IFXVector4& v) { return {v.r, v.g, v.b}; }

  // The name of the parent's entry in the node palette; false when it is in none.
  bool parentName(IFXNode* parent, std::string& name) const {
    U32 id = 0;
    // No mark is tested here, so a parent is named whether or not it is marked itself.
    return nodes_.idOf(coreObject(parent), id) && entryName(nodes_, id, name);
  }

  IFXRESULT describeNode(IFXUnknown* object, u3dstream::nodeRecordS& node) const {
    // Each instance with a parent yields one record with its own matrix, so a node under two
    // parents gets two.
    for (const instanceS& instance : nodeState(object)->instances()) {
      if (!instance.parent) continue;  // instance 0 of a node without parents
      u3dstream::parentRecordS parent;
      if (!parentName(instance.parent, parent.name)) return IFX_E_INVALID_RANGE;
      parent.matrix = matrixOf(instance.matrix);
      node.parents.push_back(std::move(parent));
    }
    objectC* core = coreObject(object);
    if (auto* model = dynamic_cast<modelNodeC*>(core)) {
      node.block = u3dstream::modelNodeBlock;
      if (!entryName(*graph_.palette(IFXSceneGraph::GENERATOR), model->resource, node.resource))
        return IFX_E_INVALID_RANGE;
      // A model without a chain is valid and simply gets no modifiers.
      if (model->chain) {
        for (IFXModifier* modifier : model->chain->modifiers()) {
          u3dstream::modifierRecordS record;
          if (auto* clod = dynamic_cast<clodModifierC*>(coreObject(modifier))) {
            // The block keeps the record's default here; only the shading branch sets it.
            record.clod = {clod->screenSpace ? 1u : 0u, 1.0f, clod->level};
          } else if (auto* shading = dynamic_cast<shadingModifierC*>(coreObject(modifier))) {
            // One list per shading id k, naming shader k of element 0's list.
            record.block = u3dstream::shadingModifierBlock;
            // Shaders {4, 7} become two lists of one name each, so the position in the vector is
            // the shading id and must be kept.
            for (U32 shader : shading->shaders) {
              std::string shaderName;
              if (!entryName(*graph_.palette(IFXSceneGraph::SHADER), shader, shaderName))
                return IFX_E_INVALID_RANGE;
              record.shading.shaderLists.push_back({std::move(shaderName)});
            }
          } else {
            // An unknown modifier fails the whole description rather than dropping out of the
            // chain unnoticed.
            return IFX_E_UNSUPPORTED;
          }
          node.modifiers.push_back(std::move(record));
        }
      }
    } else if (auto* light = dynamic_cast<lightNodeC*>(core)) {
      node.block = u3dstream::lightNodeBlock;
      if (!entryName(*graph_.palette(IFXSceneGraph::LIGHT), light->resource, node.resource))
        return IFX_E_INVALID_RANGE;
    } else if (auto* view = dynamic_cast<viewNodeC*>(core)) {
      node.block = u3dstream::viewNodeBlock;
      if (!entryName(*graph_.palette(IFXSceneGraph::VIEW), view->resource, node.resource))
        return IFX_E_INVALID_RANGE;
      if (view->attributes & (IFXView::ONE_POINT | IFXView::TWO_POINT)) return IFX_E_UNSUPPORTED;
      node.viewAttributes = view->attributes;
      node.nearClip = view->nearClip;
      node.farClip = view->farClip;
      node.projection = {view->fieldOfView};
      node.viewport = {view->viewport.m_Width, view->viewport.m_Height, view->viewport.m_X,
                       view->viewport.m_Y};
    } else {
      // A node that is neither model, light nor view is written as a group, with its parents
      // alone.
      node.block = u3dstream::groupNodeBlock;
    }
    return IFX_OK;
  }

  const sceneGraphC& graph_;
  const paletteC& nodes_;
  // Set by marked() and returned by describe() once all palettes are done.
  IFXRESULT failure_ = IFX_OK;
};

}  // namespace

IFXRESULT describeMarkedScene(IFXCoreServices* coreServices, u3dstream::sceneFileS& records) {
  auto* services = dynamic_cast<coreServicesC*>(coreObject(coreServices));
  if (!services) return IFX_E_UNSUPPORTED;
  const sceneGraphC* graph = services->sceneGraph();
  if (!graph) return IFX_E_NOT_INITIALIZED;
  // Filled apart from the caller's records, because describe() can fail after it has already
  // appended some.
  u3dstream::sceneFileS described;
  if (const IFXRESULT result = describerC(*graph).describe(described); IFXFAILURE(result)) return result;
  records = std::move(described);
  return IFX_OK;
}

}  // namespace u3dcore
