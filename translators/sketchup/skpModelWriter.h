// The SketchUp model writer: one mesh document (a mesh part or a mesh assembly) becomes a model
// file of the SketchUp writer library "SkpWriter.dll", one group per mesh part, each holding the
// part's triangles with their edge flags and a front material of the part's colour.
//
// The mesh document is changed in place: the adjustment, the rotation and the members'
// placements transform its points, normals, boxes and member matrices. One thread at a time
// (the mesh document operations re-point shared prototypes).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "skp/SkpWriter.h"

// The file name of the writer library in its folder.
inline constexpr const wchar_t* skpWriterLibraryName = L"SkpWriter.dll";
// The name of the material every part's faces get (made unique by the library per part).
inline constexpr const wchar_t* skpFrontMaterialName = L"MyFrontMaterial";

// Writes document to outputLocation with the writer library in libraryFolder, loaded by its full
// path. Before writing, when adjust is set, the document is moved along y so that the y of its
// stored minimum point becomes 0; then, when an angle is not 0, it is rotated about the origin by
// angleZ about z, then angleY about y, then angleX about x (degrees). 1 when the model was
// written; 0 when the library cannot be loaded or has no GetSkpApplication, when one of its calls
// yields no object, and when the save fails; the failure of another call is logged and does not
// change the answer. The file is saved whole or not at all: a failed save leaves a file at
// outputLocation as it was, and saveFailure (when given) says why. The library stays loaded.
[[nodiscard]] int32_t writeSkpFile(const mzComStringC& libraryFolder, const mzComStringC& outputLocation,
                                   const mMeshDocC& document, double angleX, double angleY, double angleZ,
                                   bool adjust, mzComStringC* saveFailure = nullptr);

// Writes the part's triangles into entities, with a new material of the part's COLOR as front
// material (asked of the model of document). A patch whose first three point numbers do not all
// lie in 0 to n - 1 (n points) is skipped and logged. False when the model, its materials or the
// material cannot be had.
[[nodiscard]] bool addMeshPartFaces(
    const atlast::sketchup::SmartPtr<atlast::sketchup::ISketchUpDocument>& document, const mMeshPartC& part,
    const atlast::sketchup::SmartPtr<atlast::sketchup::ISketchUpEntityContainer>& entities);

// The rotation by c degrees about z, then b about y, then a about x, about the fixed axes through
// the origin, for row vectors.
matrixC4x4<double> skpRotationMatrix(double a, double b, double c);
// The translation by (0, -minimumY, 0).
matrixC4x4<double> skpAdjustMatrix(double minimumY);
