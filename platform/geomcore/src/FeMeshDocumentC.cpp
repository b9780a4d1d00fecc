/*
 * Keeps the name a mesh document is built with.
 */
#include "geomcore/FeMeshDocumentC.h"

FeMeshDocumentC::FeMeshDocumentC(const PString& name) : name_(name) {}

FeMeshDocumentC::~FeMeshDocumentC() = default;

PString FeMeshDocumentC::GetName() const { return name_; }
