// Model parameters and the hidden per-model data (external data: classes of slots, by name).
// Source tkParameters.
#pragma once

#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// Stores the value in the slot key of the external-data class clazzName of the model: a text, a
// part description (its tree as text) or a 4 x 4 matrix (128 bytes). 0, or -1 (an existing slot
// included).
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const mzComStringC& value);
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const m3dPartC& value);
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const matrixC4x4<double>& value);
// Every attribute of the list as an external parameter; the first failure gives -1.
ProError AddExternalParameterList(ProMdl model, const mExtAttrListC& list);
// The attributes as model parameters; changes 1 when one changed a parameter, else 0.
ProError AddParameters(ProMdl model, const mExtAttrListC& parameters, int32_t& changes);
// The slot read back: a part description attached to outValue, or 128 bytes into the matrix.
// 0, or -1 with outValue unchanged.
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               m3dDocumentC& outValue);
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               matrixC4x4<double>& outValue);

// Sets the item's parameter of the name to the value, creating it when missing; outChanged true
// when it was created or changed. outParameter, when given, receives the parameter. The name as a
// toolkit name buffer or as a text.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, double value,
                                   ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   double value, ProParameter* outParameter, bool& outChanged);
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged);
