// Chamfers and drafts on the edges or side faces of a feature, with the angle in degrees and the
// direction vector; the new feature in output. Source tkDraft.
#pragma once

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

ProError CreateChamferFeature2(ProMdl model, double chamferAngle, const ProVector direction,
                               const ProFeature* input, ProFeature* output);
ProError CreateChamferFeature(ProMdl model, double chamferAngle, const ProVector direction,
                              const ProFeature* input, ProFeature* output);
ProError CreateNegativeChamferFeature(ProMdl model, double chamferAngle, const ProVector direction,
                                      const ProFeature* input, ProFeature* output);
// basePlaneFace: the draft's base plane surface.
ProError CreateDraftFeature2(ProMdl model, ProSurface basePlaneFace, double chamferAngle,
                             const ProVector direction, const ProFeature* input, ProFeature* output);
