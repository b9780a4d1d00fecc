// The canonical text of a scene graph: its profile, then every palette in the order of the
// palette kinds, each entry with its id, name, mark and object (see README.md).
#include "components.h"

namespace u3dcore {
namespace {

// Shortens eight equal values to one: eight times 3 gives " quality 3", while a single differing
// value makes all eight appear. The text starts with a space so that it can be appended to an
// object's line.
std::string qualityText(const std::array<U32, 8>& quality) {
  std::string text = " quality";
  bool same = true;
  for (U32 q : quality) same = same && q == quality[0];
  for (size_t n = 0; n < (same ? 1 : quality.size()); ++n) text += " " + std::to_string(quality[n]);
  return text;
}

// An empty list gives "()", the values 4 and 7 give "(4 7)".
std::string numbersText(const std::vector<U32>& values) {
  std::string text = "(";
  for (size_t n = 0; n < values.size(); ++n) text += (n ? " " : "") + std::to_string(values[n]);
  return text + ")";
}

// The name of the parent in the node palette ("?" for a node that is in none).
std::string parentName(const paletteC& nodes, IFXNode* parent) {
  if (!parent) return "none";
  for (const paletteEntryS& entry : nodes.entries()) {
    // Both sides go through coreObject, because two interface pointers to one object need not be
    // equal.
    if (entry.object && coreObject(entry.object) == coreObject(parent)) return quoted(entry.name);
  }
  return "?";
}

// The object must be a node, since its state is used without a null test; dumpText checks this
// before the call.
void nodeLines(std::string& out, const paletteC& nodes, IFXUnknown* object) {
  const nodeStateC* node = nodeState(object);
  const auto& instances = node->instances();
  for (size_t n = 0; n < instances.size(); ++n) {
    out += "    instance " + std::to_string(n) + " parent " + parentName(nodes, instances[n].parent) +
           " matrix " + matrixText(instances[n].matrix) + "\n";
  }
  auto* model = dynamic_cast<modelNodeC*>(coreObject(object));
  // A model has no chain until GetModifierChain is first called, and then there is nothing more to
  // list.
  if (!model || !model->chain) return;
  const auto& modifiers = model->chain->modifiers();
  for (size_t n = 0; n < modifiers.size(); ++n) {
    // Modifiers are numbered from 1, as AddModifier counts them, while the instances above start
    // at 0, as setMatrix and getMatrix count them.
    out += "    modifier " + std::to_string(n + 1);
    if (auto* clod = dynamic_cast<clodModifierC*>(coreObject(modifiers[n]))) {
      out += " clod level " + floatText(clod->level) + " screenspace " + std::to_string(clod->screenSpace) +
             qualityText(clod->quality());
    } else if (auto* shading = dynamic_cast<shadingModifierC*>(coreObject(modifiers[n]))) {
      out += " shading shaders " + numbersText(shading->shaders) + qualityText(shading->quality());
    } else {
      // Other kinds of modifier show just their class name, so they still take their place in the
      // numbering.
      out += std::string(" ") + coreObject(modifiers[n])->className();
    }
    out += "\n";
  }
}

// Finds the concrete class by trying one cast after another and prints the fields of the first
// that fits. The object must belong to this core, as core is used without a null test at the end.
// A new class needs a branch here, or its fields stay out of the dump.
std::string objectText(IFXUnknown* object) {
  objectC* core = coreObject(object);
  if (auto* view = dynamic_cast<viewNodeC*>(core)) {
    return "view resource " + std::to_string(view->resource) + " attributes " + hexText(view->attributes) +
           " projection " + floatText(view->fieldOfView) + " clip " + floatText(view->nearClip) + " " +
           floatText(view->farClip) + " viewport " + floatText(view->viewport.m_X) + " " +
           floatText(view->viewport.m_Y) + " " + floatText(view->viewport.m_Width) + " " +
           floatText(view->viewport.m_Height) + qualityText(view->quality());
  }
  if (auto* light = dynamic_cast<lightNodeC*>(core)) {
    return "light resource " + std::to_string(light->resource) + qualityText(light->quality());
  }
  if (auto* model = dynamic_cast<modelNodeC*>(core)) {
    return "model resource " + std::to_string(model->resource) + qualityText(model->quality());
  }
  if (auto* group = dynamic_cast<groupNodeC*>(core)) return "group" + qualityText(group->quality());
  // View and light each occur as a node and as a resource. The word after the kind tells them
  // apart: "view resource" and "light resource" start a node, "view root" and "light type" a
  // resource.
  if (auto* view = dynamic_cast<viewResourceC*>(core)) {
    return "view root " + std::to_string(view->rootNode) + " " + std::to_string(view->rootInstance) +
           qualityText(view->quality());
  }
  if (auto* light = dynamic_cast<lightResourceC*>(core)) {
    return "light type " + std::to_string(light->type) + " attributes " + hexText(light->attributes) +
           " color " + vectorText(light->color) + " attenuation " + floatText(light->attenuation[0]) + " " +
           floatText(light->attenuation[1]) + " " + floatText(light->attenuation[2]) + " intensity " +
           floatText(light->intensity) + qualityText(light->quality());
  }
  if (auto* resource = dynamic_cast<authorResourceC*>(core)) {
    // The counts come from the mesh description, not from the arrays, so the resource must have
    // its mesh by now.
    const IFXAuthorMeshDesc& d = resource->mesh->desc;
    return "clod resource " + quoted(resource->name) + " faces " + std::to_string(d.NumFaces) +
           " positions " + std::to_string(d.NumPositions) + " normals " + std::to_string(d.NumNormals) +
           " texcoords " + std::to_string(d.NumTexCoords) + " materials " + std::to_string(d.NumMaterials) +
           qualityText(resource->quality());
  }
  if (auto* shader = dynamic_cast<litTextureShaderC*>(core)) {
    return "shader material " + std::to_string(shader->material) + " channels " + hexText(shader->channels) +
           " drawfaces " + std::to_string(shader->drawFaces) + " textures " +
           numbersText(std::vector<U32>(shader->textures.begin(), shader->textures.end())) +
           qualityText(shader->quality());
  }
  if (auto* texture = dynamic_cast<textureObjectC*>(core)) {
    std::string first = "none";
    // The first three bytes are packed with the first one highest: 0x12, 0x34, 0x56 become
    // 0x123456. With fewer than three bytes the text stays "none".
    if (texture->pixels.size() >= 3)
      first = hexText(U32{texture->pixels[0]} << 16 | U32{texture->pixels[1]} << 8 | texture->pixels[2]);
    return "texture " + quoted(texture->sourceName) + " " + std::to_string(texture->width) + " x " +
           std::to_string(texture->height) + " first pixel " + first + qualityText(texture->quality());
  }
  if (auto* material = dynamic_cast<materialResourceC*>(core)) {
    return "material ambient " + vectorText(material->ambient) + " diffuse " + vectorText(material->diffuse) +
           " specular " + vectorText(material->specular) + " emission " + vectorText(material->emission) +
           " opacity " + floatText(material->opacity) + " reflectivity " + floatText(material->reflectivity) +
           qualityText(material->quality());
  }
  return core->className();
}

}  // namespace

// Accepts a scene graph or the core services that hold one. known is false for other objects, for
// null and for core services without a graph yet, which tells these cases from a real dump.
std::string dumpText(IFXUnknown* object, bool& known) {
  objectC* core = coreObject(object);
  sceneGraphC* graph = dynamic_cast<sceneGraphC*>(core);
  if (auto* services = dynamic_cast<coreServicesC*>(core)) graph = services->sceneGraph();
  known = graph != nullptr;
  if (!graph) return "";
  std::string out = "scenegraph profile " + hexText(graph->profile()) + "\n";
  // Fetched once, because the parents of the nodes are named by their entries in this palette.
  const paletteC& nodes = *graph->palette(IFXSceneGraph::NODE);
  for (const paletteKindS& kind : paletteKinds) {
    out += std::string("palette ") + kind.name + "\n";
    // The graph makes one palette for each item of paletteKinds, so the lookup cannot give null in
    // this loop.
    const auto& entries = graph->palette(kind.kind)->entries();
    // Starts at 0, so the default entry is listed too, unlike in a walk with First and Next.
    for (size_t n = 0; n < entries.size(); ++n) {
      const paletteEntryS& entry = entries[n];
      out += "  " + std::to_string(n) + " " + quoted(entry.name) + (entry.marked ? " marked " : " ");
      // An entry that was added by name but never given an object is shown as empty.
      out += entry.object ? objectText(entry.object) : "empty";
      out += "\n";
      if (entry.object && nodeState(entry.object)) nodeLines(out, nodes, entry.object);
    }
  }
  return out;
}

}  // namespace u3dcore
