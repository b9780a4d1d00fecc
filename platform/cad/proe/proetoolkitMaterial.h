// Materials of parts and the surface appearance of parts and faces (TOOLKIT.md, "Materials and
// surface appearance"). Included by proetoolkit.h.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// The item type of a part's material items (ProModelitemByNameInit, ProModelitemNameGet,
// ProModelitemMdlGet).
enum { PRO_RP_MATERIAL = 17001 };

// A material of a part by its name.
typedef struct {
  ProName matl_name;
  ProSolid part;
} ProMaterial;

// Reads the material file <name>.mtl (else <name>.mat) of the session's working directory into
// the part as its material of that name (replacing the properties of one the part has already).
ProError ProMaterialfileRead(ProSolid part, const char16_t* name);
// The part's material of the record's name becomes its current material.
ProError ProMaterialCurrentSet(const ProMaterial* material);
ProError ProMaterialCurrentGet(ProSolid part, ProMaterial* p_material);

// The entities that carry surface appearance: the whole model (id -1) and one of its faces (by
// its surface id).
enum { PRO_SURFPROPS_FACE = 2, PRO_SURFPROPS_MODEL = 69 };
// The appearance of the entity; flags are not read.
ProError prodb_get_surface_props(ProMdl model, int entity_type, int entity_id, int flags,
                                 ProSurfaceProperties* p_properties);
ProError prodb_set_surface_props(ProMdl model, int entity_type, int entity_id, int flags,
                                 const ProSurfaceProperties* properties);
}
