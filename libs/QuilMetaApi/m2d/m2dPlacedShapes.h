// The shapes of a figure as the CAD links draw them: one flat list of the kinds a link draws,
// every other shape converted into lines, arcs and circles, placed by the figure's insert point.
#pragma once

#include <initializer_list>

#include "QuilMetaApi/m2d/m2dDocument.h"

// A new list (owned by the view) of the figure's "FIGURITEMS": the elements named in kept copied,
// every other shape converted with the step 0.01 and the tolerance 0.00001; then every shape
// turned about the origin by the insert point's "ROTATION" (degrees) and moved by its position.
// The figure itself is not changed. Raises std::bad_alloc when memory runs out.
m2dFigurItemsC placedFigureShapes(const m2dFigureC& figure, std::initializer_list<const char*> kept);
