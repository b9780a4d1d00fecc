// The smallest part of the toolkit's feature layer: the handle and record types the toolkit
// layer's operations take (selections, geometry, sections, element trees, parameters, patterns,
// surface properties), the feature type query, and a control that makes a feature of a given type
// in a model for tests in process. Features made here live in session only (the model file does
// not carry them). Part of the library proetoolkit; TOOLKIT.md lists the calls.
#pragma once

#include <cstdint>

#include "cad/proe/proetoolkit.h"

extern "C" {

// The item type of a feature record (ProFeature::type).
enum { PRO_FEATURE = 3 };

// Feature types (ProFeatureTypeGet); a feature made through the control carries any type.
typedef int ProFeattype;

// Opaque handles of the session.
typedef struct proSelectionS* ProSelection;
typedef struct proSurfaceS* ProSurface;
typedef struct proCsysS* ProCsys;
typedef struct proAxisS* ProAxis;
typedef struct proSectionS* ProSection;
typedef struct proElementS* ProElement;

// A component of an assembly is its component feature; a group and a pattern are named by their
// leading feature's record.
typedef ProFeature ProAsmcomp;
typedef ProFeature ProGroup;
typedef ProFeature ProPattern;

// A parameter: its owner item and its name.
typedef struct {
  ProModelitem owner;
  ProName id;
} ProParameter;

// The display properties of a model's surfaces: factors from 0 to 1, the highlight colour as red,
// green and blue from 0 to 1.
typedef struct {
  double ambient;
  double diffuse;
  double highlite;
  double shininess;
  double highlight_color[3];
  double reflection;
  double transparency;
} ProSurfaceProperties;

// The type of the feature; a record that names no feature of a live model -2.
ProError ProFeatureTypeGet(const ProFeature* feature, ProFeattype* p_type);

struct proeFeatureControlS {
  // Makes a feature of the type in the model (the next id of the model, from 1) and fills the
  // record; a null, erased or unknown model or a null record -2.
  ProError (*addFeature)(ProMdl model, ProFeattype type, ProFeature* p_feature);
};

// The feature control table; never null.
const proeFeatureControlS* quilProeFeatureControl();
}
