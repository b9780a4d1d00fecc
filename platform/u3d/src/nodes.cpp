// Nodes, the modifier chain of a model node and the CLOD modifier.
#include <cmath>

#include "components.h"

namespace u3dcore {

// Null for a null pointer, for an object that is not of this core and for one that is not a node,
// so callers can use it as a type test.
nodeStateC* nodeState(IFXUnknown* unknown) { return dynamic_cast<nodeStateC*>(coreObject(unknown)); }

// ---- node state ----

nodeStateC::~nodeStateC() {
  for (instanceS& instance : instances_) IFXRELEASE(instance.parent);
}

// Walks from node up through the parents of all its instances and looks for this node. The walk
// ends because addParent never lets a cycle arise, and each parent has a node state because
// addParent refuses others.
bool nodeStateC::isAtOrAbove(const nodeStateC* node) const {
  if (this == node) return true;
  for (const instanceS& instance : node->instances_) {
    if (instance.parent && isAtOrAbove(nodeState(instance.parent))) return true;
  }
  return false;
}

IFXRESULT nodeStateC::addParent(objectC& self, IFXNode* parent) {
  if (!parent) return IFX_E_INVALID_POINTER;
  objectC* core = coreObject(parent);
  nodeStateC* parentState = nodeState(parent);
  if (!core || !parentState) return IFX_E_UNSUPPORTED;
  if (self.scene == 0 || core->scene == 0) return IFX_E_NOT_INITIALIZED;
  if (self.scene != core->scene) return IFX_E_SCENE_MISMATCH;
  // The parent may not be this node or lie below it: that would close a cycle.
  if (isAtOrAbove(parentState)) return IFX_E_INVALID_RANGE;
  // The child holds a reference on its parent, which the destructor gives back.
  parent->AddRef();
  // Instance 0 exists before there is a parent, so a matrix can be set on it early; the first
  // parent fills it and keeps that matrix. Further parents add instances with a default matrix.
  // Adding the same parent twice gives two instances.
  if (!instances_.front().parent) {
    instances_.front().parent = parent;
  } else {
    instances_.push_back({parent, IFXMatrix4x4{}});
  }
  return IFX_OK;
}

IFXRESULT nodeStateC::setMatrix(U32 instance, const IFXMatrix4x4* matrix) {
  if (!matrix) return IFX_E_INVALID_POINTER;
  if (instance >= instances_.size()) return IFX_E_INVALID_RANGE;
  instances_[instance].matrix = *matrix;
  return IFX_OK;
}

IFXRESULT nodeStateC::getMatrix(U32 instance, IFXMatrix4x4* matrix) const {
  if (!matrix) return IFX_E_INVALID_POINTER;
  if (instance >= instances_.size()) return IFX_E_INVALID_RANGE;
  *matrix = instances_[instance].matrix;
  return IFX_OK;
}

// ---- view node ----

IFXRESULT viewNodeC::SetViewResourceID(U32 id) {
  return call("SetViewResourceID", std::to_string(id), [&](std::string&) {
    resource = id;
    return IFX_OK;
  });
}

IFXRESULT viewNodeC::SetViewport(const IFXF32Rect& rect) {
  const std::string text = floatText(rect.m_X) + " " + floatText(rect.m_Y) + " " + floatText(rect.m_Width) +
                           " " + floatText(rect.m_Height);
  return call("SetViewport", text, [&](std::string&) {
    // Written as !(x > 0) instead of x <= 0 so that a NaN width or height is refused too.
    if (!(rect.m_Width > 0) || !(rect.m_Height > 0) || !std::isfinite(rect.m_X) || !std::isfinite(rect.m_Y)) {
      return IFX_E_INVALID_RANGE;
    }
    viewport = rect;
    return IFX_OK;
  });
}

IFXRESULT viewNodeC::SetProjection(F32 degrees) {
  return call("SetProjection", floatText(degrees), [&](std::string&) {
    // Both ends are excluded, and NaN fails the comparison as well.
    if (!(degrees > 0 && degrees < 180)) return IFX_E_INVALID_RANGE;
    fieldOfView = degrees;
    return IFX_OK;
  });
}

IFXRESULT viewNodeC::SetAttributes(U32 bits) {
  return call("SetAttributes", hexText(bits), [&](std::string&) {
    const U32 projections = bits & (ORTHOGRAPHIC | TWO_POINT | ONE_POINT);
    // x & (x - 1) clears the lowest set bit, so it is nonzero when more than one projection is
    // chosen: 0b110 & 0b101 gives 0b100 and is refused, 0b100 & 0b011 gives 0 and passes. No
    // projection bit at all also passes.
    if ((bits & ~(VIEWPORT_PERCENT | projections)) || (projections & (projections - 1))) {
      return IFX_E_INVALID_RANGE;
    }
    attributes = bits;
    return IFX_OK;
  });
}

// ---- light node ----

IFXRESULT lightNodeC::SetLightResourceID(U32 id) {
  return call("SetLightResourceID", std::to_string(id), [&](std::string&) {
    resource = id;
    return IFX_OK;
  });
}

// ---- model node ----

modelNodeC::~modelNodeC() {
  if (chain) {
    // A caller of GetModifierChain may keep the chain alive longer than the node, so the link back
    // to the node has to go before the node does.
    chain->detachNode();
    IFXRELEASE(chain);
  }
}

IFXRESULT modelNodeC::SetResourceIndex(U32 id) {
  return call("SetResourceIndex", std::to_string(id), [&](std::string&) {
    resource = id;
    return IFX_OK;
  });
}

IFXRESULT modelNodeC::GetModifierChain(IFXModifierChain** result) {
  return call("GetModifierChain", "", [&](std::string&) -> IFXRESULT {
    if (!result) return IFX_E_INVALID_POINTER;
    // Made on first request. The reference from new stays with the node until its destructor; the
    // AddRef below is the caller's.
    if (!chain) chain = new modifierChainC(this);
    chain->AddRef();
    *result = chain;
    return IFX_OK;
  });
}

// ---- modifier chain ----

modifierChainC::~modifierChainC() {
  for (IFXModifier*& modifier : modifiers_) {
    // Must come before the release, which may destroy the modifier. With the flag cleared, a
    // modifier that lives on can join another chain.
    dynamic_cast<modifierStateC*>(coreObject(modifier))->inChain = false;
    IFXRELEASE(modifier);
  }
}

IFXRESULT modifierChainC::AddModifier(IFXModifier& modifier, U32 index, BOOL validate) {
  const std::string position = index == END ? "end" : std::to_string(index);
  return call("AddModifier", position + ", " + std::to_string(validate), [&](std::string& out) -> IFXRESULT {
    objectC* core = coreObject(&modifier);
    auto* state = dynamic_cast<modifierStateC*>(core);
    if (!core || !state) return IFX_E_UNSUPPORTED;
    if (!node_) return IFX_E_NOT_INITIALIZED;
    if (state->inChain) return IFX_E_ALREADY_ATTACHED;
    // Positions count from 1, and one past the last appends. With 3 modifiers 1 to 4 are valid:
    // index 2 inserts at offset 1, index 4 at offset 3.
    if (index != END && (index == 0 || index > modifiers_.size() + 1)) return IFX_E_INVALID_RANGE;
    // Without validate the scenes are not compared, so a modifier that has joined no scene graph
    // is accepted.
    if (validate) {
      if (core->scene == 0 || node_->scene == 0) return IFX_E_NOT_INITIALIZED;
      if (core->scene != node_->scene) return IFX_E_SCENE_MISMATCH;
    }
    const size_t at = index == END ? modifiers_.size() : index - 1;
    modifier.AddRef();
    modifiers_.insert(modifiers_.begin() + static_cast<std::ptrdiff_t>(at), &modifier);
    state->inChain = true;
    out = "position " + std::to_string(at + 1);
    return IFX_OK;
  });
}

// ---- CLOD modifier ----

IFXRESULT clodModifierC::SetLevelOfDetail(F32 value) {
  return call("SetLevelOfDetail", floatText(value), [&](std::string&) {
    // 0 and 1 are both allowed; the negated form also refuses NaN.
    if (!(value >= 0 && value <= 1)) return IFX_E_INVALID_RANGE;
    level = value;
    return IFX_OK;
  });
}

IFXRESULT clodModifierC::SetScreenSpaceControl(BOOL automatic) {
  return call("SetScreenSpaceControl", std::to_string(automatic), [&](std::string&) {
    screenSpace = automatic != 0;
    return IFX_OK;
  });
}

}  // namespace u3dcore
