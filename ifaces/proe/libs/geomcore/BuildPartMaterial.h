// The material folders of the part builder's material lookup (BuildPartMaterial.cpp), for its
// callers' tests.
#pragma once

#include <vector>

#include "QuilCore/loader/mzComString.h"

// The folders a part's material file is looked for in, in this order: an empty entry (the name as
// it is), the CAD material folder ("pro_material_dir") when it exists, then the global option
// "MaterialDirectories" of "proeiface", section "Interface", split at every comma (each text before
// a comma as it stands, also an empty one; the text after the last comma when it is not empty).
std::vector<mzComStringC> ProEMaterialFolders();
