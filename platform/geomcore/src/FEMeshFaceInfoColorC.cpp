/*
 * Carries a face's text or colour; without a colour, GetColor answers a default PColorF.
 */
#include "geomcore/FEMeshFaceInfoColorC.h"

FEMeshFaceInfoColorC::FEMeshFaceInfoColorC(const PString& text) : text_(text) {}

FEMeshFaceInfoColorC::FEMeshFaceInfoColorC(const PColorF& color) : color_(color) {}

PString FEMeshFaceInfoColorC::GetText() const { return text_; }

PColorF FEMeshFaceInfoColorC::GetColor() const { return color_.value_or(PColorF()); }
