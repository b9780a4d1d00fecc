// Nodes of the scene: a node has parents, each with the matrix of that instance of the node.
#pragma once

#include "IFXMarker.h"
#include "IFXMatrix4x4.h"

class IFXModifierChain;

class IFXNode : public IFXMarker {
 public:
  // Adds a parent of the same scene graph (not held beyond the parent's life in its palette).
  // The first parent takes instance 0, each further one a new instance with the identity
  // matrix. The node itself, or a node below it, answers IFX_E_INVALID_RANGE.
  virtual IFXRESULT AddParent(IFXNode* parent) = 0;
  virtual U32 GetNumberOfParents() = 0;
  // The matrix of an instance: one per parent, instance 0 also for a node without parents.
  virtual IFXRESULT SetMatrix(U32 instance, const IFXMatrix4x4* matrix) = 0;
  virtual IFXRESULT GetMatrix(U32 instance, IFXMatrix4x4* matrix) = 0;

 protected:
  ~IFXNode() = default;
};

// A camera.
class IFXView : public IFXNode {
 public:
  // View node attributes: 0 is a three-point perspective with the viewport in pixels.
  static constexpr U32 VIEWPORT_PERCENT = 0x1;
  static constexpr U32 ORTHOGRAPHIC = 0x2;
  static constexpr U32 TWO_POINT = 0x4;
  static constexpr U32 ONE_POINT = 0x8;

  // Id of the view resource in the view palette.
  virtual IFXRESULT SetViewResourceID(U32 id) = 0;
  // Width and height above 0.
  virtual IFXRESULT SetViewport(const IFXF32Rect& viewport) = 0;
  // Field of view in degrees, above 0 and below 180 (three-point perspective).
  virtual IFXRESULT SetProjection(F32 fieldOfView) = 0;
  // The attribute bits above.
  virtual IFXRESULT SetAttributes(U32 attributes) = 0;

 protected:
  ~IFXView() = default;
};

// A light.
class IFXLight : public IFXNode {
 public:
  // Id of the light resource in the light palette.
  virtual IFXRESULT SetLightResourceID(U32 id) = 0;

 protected:
  ~IFXLight() = default;
};

// A model: its resource (an entry of the generator palette) and its chain of modifiers.
class IFXModel : public IFXNode {
 public:
  virtual IFXRESULT SetResourceIndex(U32 id) = 0;
  virtual U32 GetResourceIndex() = 0;
  // The node's modifier chain (one reference the caller releases): position 0 is the node.
  virtual IFXRESULT GetModifierChain(IFXModifierChain** chain) = 0;

 protected:
  ~IFXModel() = default;
};
