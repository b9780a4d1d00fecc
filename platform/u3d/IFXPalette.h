// A palette of the scene graph: named entries numbered by id, each holding one object.
//
// Entry 0 is the default object named "" (the world node in the node palette); new names are
// numbered from 1 in the order they are added. Names are unique within a palette.
#pragma once

#include "IFXString.h"
#include "IFXUnknown.h"

class IFXPalette : public IFXUnknown {
 public:
  // Adds a new entry (without object) named name and answers its id in *id; a name that is
  // taken answers IFX_W_ALREADY_EXISTS with the id of its entry.
  virtual IFXRESULT Add(const IFXString& name, U32* id) = 0;
  // Puts the object into the entry (one reference kept; an object held before is released).
  // The object must belong to the palette's scene graph and be of the palette's kind.
  virtual IFXRESULT SetResourcePtr(U32 id, IFXUnknown* object) = 0;
  // Fills *object with the entry's object as the interface (one reference the caller releases).
  // An id beyond the entries answers IFX_E_INVALID_RANGE, an entry without object
  // IFX_E_PALETTE_NULL_RESOURCE_POINTER.
  virtual IFXRESULT GetResourcePtr(U32 id, IFXREFIID interfaceId, void** object) = 0;
  // The name of the entry.
  virtual IFXRESULT GetName(U32 id, IFXString* name) = 0;
  // The first entry after the default one (*id 0 and IFX_W_END_OF_PALETTE when there is none).
  virtual IFXRESULT First(U32* id) = 0;
  // The entry after *id (*id 0 and IFX_W_END_OF_PALETTE after the last).
  virtual IFXRESULT Next(U32* id) = 0;

 protected:
  ~IFXPalette() = default;
};
