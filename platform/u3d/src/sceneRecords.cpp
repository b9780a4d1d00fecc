#include "sceneRecords.h"

#include <algorithm>

#include "components.h"

namespace u3dcore {
namespace {

// The UTF-8 name of entry id of the palette; false for an id beyond it.
bool entryName(const paletteC& palette, U32 id, std::string& name) {
  if (id >= palette.entries().size()) return false;
  return IFXSUCCESS(palette.entries()[id].name.ToUTF8(name));
}

u3dstream::matrixT matrixOf(const IFXMatrix4x4& m) {
  u3dstream::matrixT out;
  std::copy(std::begin(m.m), std::end(m.m), out.begin());
  return out;
}

class describerC {
 public:
  explicit describerC(const sceneGraphC& graph)
      : graph_(graph), nodes_(*graph.palette(IFXSceneGraph::NODE)) {}

  IFXRESULT describe(u3dstream::sceneFileS& records) {
    records.profile = graph_.profile();
    for (const auto& [entry, name] : marked(IFXSceneGraph::NODE)) {
      u3dstream::nodeRecordS node;
      node.name = name;
      if (const IFXRESULT result = describeNode(entry->object, node); IFXFAILURE(result)) return result;
      records.nodes.push_back(std::move(node));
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
      record.passes.emplace_back();
      if (!entryName(nodes_, view.rootNode, record.passes.back().root)) return IFX_E_INVALID_RANGE;
      records.views.push_back(std::move(record));
    }
    return failure_;
  }

 private:
  // The marked entries of the palette that hold an object, with their UTF-8 names.
  std::vector<std::pair<const paletteEntryS*, std::string>> marked(IFXSceneGraph::EIFXPalette kind) {
    std::vector<std::pair<const paletteEntryS*, std::string>> out;
    const auto& entries = graph_.palette(kind)->entries();
    for (size_t n = 1; n < entries.size(); ++n) {
      if (!entries[n].marked || !entries[n].object) continue;
      std::string name;
      if (IFXFAILURE(entries[n].name.ToUTF8(name))) failure_ = IFX_E_INVALID_RANGE;
      out.emplace_back(&entries[n], std::move(name));
    }
    return out;
  }

  static std::array<F32, 3> rgb(const IFXVector4& v) { return {v.r, v.g, v.b}; }

  // The name of the parent's entry in the node palette; false when it is in none.
  bool parentName(IFXNode* parent, std::string& name) const {
    const auto& entries = nodes_.entries();
    for (size_t n = 0; n < entries.size(); ++n) {
      if (entries[n].object && coreObject(entries[n].object) == coreObject(parent)) {
        return entryName(nodes_, static_cast<U32>(n), name);
      }
    }
    return false;
  }

  IFXRESULT describeNode(IFXUnknown* object, u3dstream::nodeRecordS& node) const {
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
      if (model->chain) {
        for (IFXModifier* modifier : model->chain->modifiers()) {
          auto* clod = dynamic_cast<clodModifierC*>(coreObject(modifier));
          if (!clod) return IFX_E_UNSUPPORTED;
          node.modifiers.push_back({clod->screenSpace ? 1u : 0u, 1.0f, clod->level});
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
      node.block = u3dstream::groupNodeBlock;
    }
    return IFX_OK;
  }

  const sceneGraphC& graph_;
  const paletteC& nodes_;
  IFXRESULT failure_ = IFX_OK;
};

}  // namespace

IFXRESULT describeMarkedScene(IFXCoreServices* coreServices, u3dstream::sceneFileS& records) {
  auto* services = dynamic_cast<coreServicesC*>(coreObject(coreServices));
  if (!services) return IFX_E_UNSUPPORTED;
  const sceneGraphC* graph = services->sceneGraph();
  if (!graph) return IFX_E_NOT_INITIALIZED;
  u3dstream::sceneFileS described;
  if (const IFXRESULT result = describerC(*graph).describe(described); IFXFAILURE(result)) return result;
  records = std::move(described);
  return IFX_OK;
}

}  // namespace u3dcore
