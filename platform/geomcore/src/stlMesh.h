// Triangle meshes of STL part files, read for the previews and drawn into them (CATALOG.md,
// "Previews").
#pragma once

#include <QImage>
#include <array>
#include <string>
#include <string_view>
#include <vector>

// One triangle: three corners of x, y, z.
using stlTriangleT = std::array<float, 9>;

// Reads an STL file's bytes, binary (80 bytes of header, a little-endian triangle count and 50
// bytes per triangle, exactly) or text ("solid ... endsolid"). False with a message naming the
// line or triangle when they are neither; the triangles are then left empty.
bool stlRead(std::string_view bytes, std::vector<stlTriangleT>& triangles, std::string& message);

// Draws the triangles into a white image of the image's size: seen from the front, the right and
// above, fitted into the picture, each triangle flat and shaded by its slope to the light.
void stlDraw(const std::vector<stlTriangleT>& triangles, QImage& image);
