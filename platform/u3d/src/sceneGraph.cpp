// The scene graph, its palettes and the core services that make it.
#include <algorithm>

#include "components.h"

namespace u3dcore {

// Casts across from an interface to the common base of this core's objects. An object implemented
// elsewhere gives null, which callers turn into IFX_E_UNSUPPORTED.
objectC* coreObject(IFXUnknown* unknown) { return unknown ? dynamic_cast<objectC*>(unknown) : nullptr; }

const char* paletteName(U32 kind) {
  for (const paletteKindS& known : paletteKinds) {
    if (known.kind == kind) return known.name;
  }
  // Needed because GetPalette builds its argument text before it has checked the kind.
  return "unknown";
}

IFXRESULT joinSceneGraph(objectC& component, IFXSceneGraph* sceneGraph) {
  if (!sceneGraph) return IFX_E_INVALID_POINTER;
  auto* graph = dynamic_cast<sceneGraphC*>(coreObject(sceneGraph));
  if (!graph) return IFX_E_UNSUPPORTED;
  // A scene of 0 means not joined yet. Joining the same graph again is harmless, but a component
  // of scene 5 cannot move to scene 6. Only the number is kept, so the component holds no
  // reference on the graph.
  if (component.scene != 0 && component.scene != graph->scene) return IFX_E_ALREADY_INITIALIZED;
  component.scene = graph->scene;
  return IFX_OK;
}

// ---- palette ----

paletteC::paletteC(IFXSceneGraph::EIFXPalette kind, uint64_t sceneSerial, IFXUnknown* defaultObject)
    : kind_(kind) {
  scene = sceneSerial;
  // Entry 0 is the default entry. The palette takes over the reference on defaultObject, which may
  // be null.
  entries_.push_back({IFXString(), defaultObject, false});
  index(0);
}

// Must run once for each new entry, or lookups miss it. emplace leaves a name that is already
// known at its first id, while the object map takes the latest one.
void paletteC::index(size_t id) {
  const paletteEntryS& entry = entries_[id];
  (void)byName_.emplace(entry.name.Text(), id);
  if (const objectC* core = coreObject(entry.object)) byObject_[core] = id;
}

paletteC::~paletteC() {
  for (paletteEntryS& entry : entries_) IFXRELEASE(entry.object);
}

IFXRESULT paletteC::Add(const IFXString& name, U32* id) {
  return call("Add", std::string(paletteName(kind_)) + ", " + quoted(name),
              [&](std::string& out) -> IFXRESULT {
                if (!id) return IFX_E_INVALID_POINTER;
                // A known name is no error: the caller gets the existing id with a warning code,
                // and no entry is made.
                if (const auto known = byName_.find(name.Text()); known != byName_.end()) {
                  *id = static_cast<U32>(known->second);
                  out = "id " + std::to_string(known->second);
                  return IFX_W_ALREADY_EXISTS;
                }
                // A name must be one that a file can hold: UTF-8 of at most 65535 bytes.
                std::string utf8;
                if (IFXFAILURE(name.ToUTF8(utf8)) || utf8.size() > 0xFFFF) return IFX_E_INVALID_RANGE;
                // Ids are U32 and the new id equals the old entry count, so the count has to stay
                // within that range.
                if (entries_.size() >= 0xFFFFFFFFu) return IFX_E_OUT_OF_MEMORY;
                // The object stays null until SetResourcePtr; until then GetResourcePtr answers
                // IFX_E_PALETTE_NULL_RESOURCE_POINTER.
                entries_.push_back({name, nullptr, false});
                index(entries_.size() - 1);
                *id = static_cast<U32>(entries_.size() - 1);
                out = "id " + std::to_string(*id);
                return IFX_OK;
              });
}

bool paletteC::find(const IFXString& name) const { return byName_.count(name.Text()) != 0; }

bool paletteC::idOf(const objectC* object, U32& id) const {
  const auto holder = object ? byObject_.find(object) : byObject_.end();
  if (holder == byObject_.end()) return false;
  id = static_cast<U32>(holder->second);
  return true;
}

// Takes over the caller's reference on object, which may be null. The name is not checked here, so
// the caller has to look with find first, as addScene does.
void paletteC::append(const IFXString& name, IFXUnknown* object) {
  entries_.push_back({name, object, false});
  index(entries_.size() - 1);
}

IFXRESULT paletteC::SetResourcePtr(U32 id, IFXUnknown* object) {
  return call("SetResourcePtr", std::string(paletteName(kind_)) + ", " + std::to_string(id),
              [&](std::string&) -> IFXRESULT {
                // Entry 0 keeps its default object and cannot be replaced.
                if (id == 0 || id >= entries_.size()) return IFX_E_INVALID_RANGE;
                if (!object) return IFX_E_INVALID_POINTER;
                objectC* core = coreObject(object);
                if (!core || core->paletteKind() != static_cast<int>(kind_)) return IFX_E_UNSUPPORTED;
                if (core->scene == 0) return IFX_E_NOT_INITIALIZED;
                if (core->scene != scene) return IFX_E_SCENE_MISMATCH;
                // An object sits in at most one entry of the palette. Setting it again under its
                // own id is allowed.
                if (const auto holder = byObject_.find(core);
                    holder != byObject_.end() && holder->second != id)
                  return IFX_E_ALREADY_ATTACHED;
                IFXUnknown* held = core->unknown();
                // The new reference is taken before the old one is released, so setting the object
                // that the entry already holds cannot destroy it in between.
                held->AddRef();
                // The old key is found through the old object, so this has to precede the release.
                // If old and new are the same object, the assignment below puts the key back.
                if (const objectC* before = coreObject(entries_[id].object)) byObject_.erase(before);
                IFXRELEASE(entries_[id].object);
                entries_[id].object = held;
                byObject_[core] = id;
                return IFX_OK;
              });
}

IFXRESULT paletteC::GetResourcePtr(U32 id, IFXREFIID interfaceId, void** object) {
  return call(
      "GetResourcePtr",
      std::string(paletteName(kind_)) + ", " + std::to_string(id) + ", " + identifierName(interfaceId),
      [&](std::string&) -> IFXRESULT {
        if (!object) return IFX_E_INVALID_POINTER;
        *object = nullptr;
        if (id >= entries_.size()) return IFX_E_INVALID_RANGE;
        if (!entries_[id].object) return IFX_E_PALETTE_NULL_RESOURCE_POINTER;
        // query hands out a reference of its own, which the caller must release.
        return coreObject(entries_[id].object)->query(interfaceId, object);
      });
}

IFXRESULT paletteC::GetName(U32 id, IFXString* name) {
  return call("GetName", std::string(paletteName(kind_)) + ", " + std::to_string(id), [&](std::string&) {
    if (!name) return IFX_E_INVALID_POINTER;
    if (id >= entries_.size()) return IFX_E_INVALID_RANGE;
    *name = entries_[id].name;
    return IFX_OK;
  });
}

// Entry 0 is skipped. An id of 0 means that there is nothing to visit, and comes with the warning
// code.
IFXRESULT paletteC::First(U32* id) {
  return call("First", paletteName(kind_), [&](std::string& out) {
    if (!id) return IFX_E_INVALID_POINTER;
    *id = entries_.size() > 1 ? 1 : 0;
    out = "id " + std::to_string(*id);
    return *id ? IFX_OK : IFX_W_END_OF_PALETTE;
  });
}

IFXRESULT paletteC::Next(U32* id) {
  return call("Next", std::string(paletteName(kind_)) + ", " + (id ? std::to_string(*id) : "null"),
              [&](std::string& out) {
                if (!id) return IFX_E_INVALID_POINTER;
                // Checked first, so the addition below cannot overflow. With entries 0, 1 and 2
                // the walk goes 1, 2, then 0 with IFX_W_END_OF_PALETTE.
                if (*id >= entries_.size()) return IFX_E_INVALID_RANGE;
                *id = *id + 1 < entries_.size() ? *id + 1 : 0;
                out = "id " + std::to_string(*id);
                return *id ? IFX_OK : IFX_W_END_OF_PALETTE;
              });
}

void paletteC::mark() {
  // The default entry stays unmarked, and so do entries added after this call.
  for (size_t n = 1; n < entries_.size(); ++n) entries_[n].marked = true;
}

// ---- scene graph ----

namespace {

// The default object of entry 0 of a palette (one reference), null where the kind has none.
IFXUnknown* defaultObject(IFXSceneGraph::EIFXPalette kind, uint64_t scene) {
  objectC* object = nullptr;
  switch (kind) {
    case IFXSceneGraph::NODE:
      object = new groupNodeC;
      break;
    case IFXSceneGraph::VIEW:
      object = new viewResourceC;
      break;
    case IFXSceneGraph::LIGHT:
      object = new lightResourceC;
      break;
    case IFXSceneGraph::MATERIAL:
      object = new materialResourceC;
      break;
    default:
      return nullptr;
  }
  // The default object joins the scene directly, because the graph is still under construction.
  object->scene = scene;
  return object->unknown();
}

}  // namespace

sceneGraphC::sceneGraphC(U32 profile) : profile_(profile) {
  // The serial must be set before the palettes are made, since they and their default objects take
  // it over.
  scene = newSceneSerial();
  for (const paletteKindS& kind : paletteKinds) {
    // palettes_ keeps the order of paletteKinds; palette() relies on it by using one index for
    // both.
    palettes_.push_back(new paletteC(kind.kind, scene, defaultObject(kind.kind, scene)));
  }
}

sceneGraphC::~sceneGraphC() {
  for (paletteC*& palette : palettes_) IFXRELEASE(palette);
}

// Returns a borrowed pointer without a new reference, unlike GetPalette, and null for an unknown
// kind.
paletteC* sceneGraphC::palette(EIFXPalette kind) const {
  for (size_t n = 0; n < std::size(paletteKinds); ++n) {
    if (paletteKinds[n].kind == kind) return palettes_[n];
  }
  return nullptr;
}

IFXRESULT sceneGraphC::GetPalette(EIFXPalette kind, IFXPalette** result) {
  return call("GetPalette", paletteName(kind), [&](std::string&) -> IFXRESULT {
    if (!result) return IFX_E_INVALID_POINTER;
    *result = nullptr;
    paletteC* found = palette(kind);
    if (!found) return IFX_E_INVALID_RANGE;
    found->AddRef();
    *result = found;
    return IFX_OK;
  });
}

IFXRESULT sceneGraphC::Mark() {
  return call("Mark", "", [&](std::string&) {
    for (paletteC* palette : palettes_) palette->mark();
    return IFX_OK;
  });
}

// ---- core services ----

IFXRESULT coreServicesC::Initialize(U32 profile) {
  return call("Initialize", hexText(profile), [&](std::string&) -> IFXRESULT {
    // The graph is made once and stays. A refused profile leaves none behind, so Initialize can be
    // called again.
    if (sceneGraph_) return IFX_E_ALREADY_INITIALIZED;
    constexpr U32 known = IFXPROFILE_EXTENSIBLE | IFXPROFILE_NOCOMPRESSION | IFXPROFILE_UNITSSCALE;
    if (profile & ~known) return IFX_E_INVALID_RANGE;
    sceneGraph_ = new sceneGraphC(profile);
    return IFX_OK;
  });
}

IFXRESULT coreServicesC::GetSceneGraph(IFXREFIID interfaceId, void** sceneGraph) {
  return call("GetSceneGraph", identifierName(interfaceId), [&](std::string&) -> IFXRESULT {
    if (!sceneGraph) return IFX_E_INVALID_POINTER;
    *sceneGraph = nullptr;
    if (!sceneGraph_) return IFX_E_NOT_INITIALIZED;
    return sceneGraph_->query(interfaceId, sceneGraph);
  });
}

IFXRESULT coreServicesC::GetProfile(U32* profile) {
  return call("GetProfile", "", [&](std::string& out) -> IFXRESULT {
    if (!profile) return IFX_E_INVALID_POINTER;
    if (!sceneGraph_) return IFX_E_NOT_INITIALIZED;
    *profile = sceneGraph_->profile();
    out = "profile " + hexText(*profile);
    return IFX_OK;
  });
}

}  // namespace u3dcore
