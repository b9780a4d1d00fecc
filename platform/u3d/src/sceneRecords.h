// The seam between the scene's components and the file coding: the marked objects of a scene
// graph as the plain records of u3dSceneFile.h. The write manager sees the scene through this
// alone.
#pragma once

#include "u3d/IFXCoreServices.h"
#include "u3d/stream/u3dSceneFile.h"

namespace u3dcore {

// The records of the scene graph of the core services: every marked entry (from id 1) that holds
// an object, palette by palette in the file's order and each in entry order; entries without
// object are left out. Answers IFX_E_NOT_INITIALIZED for core services without a scene graph,
// IFX_E_UNSUPPORTED for core services of someone else and for a view with a one- or two-point
// projection (the core keeps one projection value), IFX_E_INVALID_RANGE for a parent that is in
// no entry of the node palette or an id beyond its palette; records are left unchanged then.
IFXRESULT describeMarkedScene(IFXCoreServices* coreServices, u3dstream::sceneFileS& records);

}  // namespace u3dcore
