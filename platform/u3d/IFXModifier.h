// Modifiers and the modifier chain of a node.
#pragma once

#include "IFXMarker.h"

class IFXModifier : public IFXMarker {
 protected:
  ~IFXModifier() = default;
};

// Continuous level of detail of a model's mesh.
class IFXCLODModifier : public IFXModifier {
 public:
  // Level of detail from 0 to 1.
  virtual IFXRESULT SetLevelOfDetail(F32 level) = 0;
  // Automatic (screen-space) control of the level on or off.
  virtual IFXRESULT SetScreenSpaceControl(BOOL automatic) = 0;

 protected:
  ~IFXCLODModifier() = default;
};

class IFXModifierChain : public IFXUnknown {
 public:
  static constexpr U32 END = 0xFFFFFFFF;
  // Puts the modifier (one reference kept) at position index (1 to the count of modifiers + 1)
  // or, with END, after the last. A modifier is in one chain at most. With validate set the
  // modifier must belong to the scene graph of the chain's node.
  virtual IFXRESULT AddModifier(IFXModifier& modifier, U32 index = END, BOOL validate = 1) = 0;
  // Positions in the chain: the node and its modifiers.
  virtual U32 GetModifierCount() = 0;

 protected:
  ~IFXModifierChain() = default;
};
