// Selections, feature element trees and features made from them (source tkfeat): selections of a
// model, an edge or a surface, the model of a component feature's tree, the section of a
// sketched feature, flat surfaces bounded by a sketch, datum points on a surface, the errors of a
// sketcher section, and the sweep solid placed from a user-defined feature between two sketches.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// The selection of the model (of an edge, a surface of the model) along the component path
// (null: none): 0, or -1 at the first failing call.
ProError SelectModel(ProAsmcomppath* componentPath, ProMdl model, ProSelection* pOutSelection);
ProError SelectEdge(ProAsmcomppath* componentPath, ProMdl model, ProEdge edge, ProSelection* pOutSelection);
ProError SelectSurface(ProAsmcomppath* componentPath, ProMdl model, ProSurface surface,
                       ProSelection* pOutSelection);
// The new model into element 612 of a component feature's tree, the value's type kept: 0, or -1 at
// the first failing call (a tree without 612).
ProError SetNewAsmcompMdlInFeatureTree(ProElement* asmCompFeatureTree, ProMdl newModel);
// The sketch feature's section (element 447, 458) into the feature's tree, then the feature
// redefined: the redefinition's status.
ProError CopySketchSectionToFeature(const ProFeature* sketch, ProFeature* feature);
// The value data of the feature's section (element 447, 458) into *value: the status of the path's
// release.
ProError GetFeatureSection(const ProFeature* feature, ProValueData* value);
// A flat surface bounded by the sketch feature: 0; the failing tree build's or creation's status;
// -1 when the new feature is incomplete.
ProError createFlatSurface(ProMdl model, ProModelitem* sketch, ProFeature* feature);
// A datum point "PNT0" on the surface (e1 and e2 are not read): 0 whatever the calls answered.
ProError createDatumPointOnSurface(ProMdl model, ProSelection surface, ProEdge e1, ProEdge e2,
                                   ProFeature* feature);
// The section's error messages as message entries of the log.
void ShowSectionErrors(ProWSecerror sec_errors);
// The sweep between two sketch features: flat surfaces of both, the UDF of the file placed on the
// references "sk1", "sk2", "baseface" and "topface", its last feature redefined, and one group
// "Sweep" of the flat surfaces and the UDF's features: 0, or -1 when a step from the placement on
// fails (what was made stays). The working directory is the file's folder while it runs.
int32_t createSweepSolid(ProMdl model, const mzComStringC& path, ProFeature* sk1In, ProFeature* sk2In);
