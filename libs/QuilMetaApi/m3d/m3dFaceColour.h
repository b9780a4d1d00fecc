// The colour a face annotation carries in its face identity ("FACD" of m3dAnnotationC): a
// neutral-model tree in text form whose root is a classification instance named
// "sys_faceattributecolor" (without regard to case) with double properties ("RCIPD") "r", "g" and
// "b" (names without regard to case), the components used as stored. The CAD links' face colours
// read it here.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"

struct m3dFaceColourS {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

// The number of double properties of such an instance, in list order: each one marks the colour
// as found, "r", "g" and "b" set their component, any other name changes none (a component
// without a property keeps its value). 0 for an instance of another name, one without double
// properties, or a text that holds no tree; properties of other classes are skipped. The trees
// the text holds are freed before the answer.
int32_t m3dReadFaceColour(const mzComStringC& faceId, m3dFaceColourS& colour);
