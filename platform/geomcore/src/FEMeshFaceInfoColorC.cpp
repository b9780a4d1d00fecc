#include "geomcore/FEMeshFaceInfoColorC.h"

FEMeshFaceInfoColorC::FEMeshFaceInfoColorC(const PString& text) : text_(text) {}

PString FEMeshFaceInfoColorC::GetText() const { return text_; }
