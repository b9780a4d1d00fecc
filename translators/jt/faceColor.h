// The colour of a mesh triangle from the catalog's colour expression attached to it: variable
// blocks named R, G and B whose expressions are numbers. Used by the JT and the U3D export.
#pragma once

#include "geomcore/FETriMesh.h"
#include "quilcore/PColorF.h"
#include "quilcore/PString.h"

// The colour of a triangle without one: red, green and blue -1, alpha 0.
inline const PColorF noFaceColor(-1.0f, -1.0f, -1.0f, 0.0f);

// The triangle's colour: noFaceColor without an attribute object, otherwise that of its text.
PColorF parseFaceColor(const FETriMeshTriangleS& triangle);

// The colour of an attribute text. The text is cut into pieces at every "RCIPD{NAME"; a piece
// that holds a channel's marker ({\"R\"}, {\"G\"}, {\"B\"}) and the opener EXPR{\" sets that
// channel to the number between the first two value delimiters \" after its first "EXPR{" (up to
// a next "EXPR{"); a later piece overrides an earlier one. A text that is no number gives 0, one
// beyond the float range an infinite channel; a piece without a delimiter there leaves the
// channel as it was. Channels without a piece stay -1; alpha is 0. The numbers are not scaled.
PColorF parseFaceColorText(const PString& text);
