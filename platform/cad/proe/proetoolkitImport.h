// Import features: a file of the session's working directory in an exchange format, taken into a
// solid as one feature (TOOLKIT.md, "Import features").
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// The interface types the import reads: 3 IGES, 4 STEP, 11 SAT.
typedef int ProIntfType;
// The file an import reads: its interface type and its name in the working directory.
typedef struct {
  ProIntfType type;
  ProPath file;
} ProIntfDataSource;
typedef struct proImportfeatAttrS* ProImportfeatAttr;

// The stand-in's import feature: its type, and the elements of its tree that hold the interface
// type (int), the file name (wide text) and the file's size in bytes (int).
enum {
  PRO_FEAT_IMPORT = 1106,
  PRO_E_IMPORT_INTF_TYPE = 90001,
  PRO_E_IMPORT_FILE_NAME = 90002,
  PRO_E_IMPORT_FILE_SIZE = 90003,
};

ProError ProIntfDataSourceInit(ProIntfType type, const char16_t* file, ProIntfDataSource* p_source);
ProError ProImportfeatCreate(ProSolid solid, ProIntfDataSource* source, ProCsys csys,
                             ProImportfeatAttr* attributes, ProFeature* p_feature);
ProError ProImportfeatWithProfileCreate(ProSolid solid, ProIntfDataSource* source, ProCsys csys,
                                        ProImportfeatAttr* attributes, ProBoolean use_profile,
                                        ProFeature* p_feature);
}
