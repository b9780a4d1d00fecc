// A document of the geometry library's mesh side: what mesh parts have in common, their name.
// Shared through refHandle; its content does not change after it was made, so handles of it may
// be read on several threads at once.
#pragma once

#include "geomcore/geomcoreExport.h"
#include "quilcore/PString.h"
#include "quilcore/refHandle.h"

class QUILGEOMCORE_CLASS FeMeshDocumentC : public PRefCounted {
 public:
  // The document's name as the catalog gave it (any text, also empty).
  PString GetName() const;

 protected:
  QUILGEOMCORE_INTERNAL explicit FeMeshDocumentC(const PString& name);
  QUILGEOMCORE_INTERNAL ~FeMeshDocumentC() override;

 private:
  PString name_;
};
