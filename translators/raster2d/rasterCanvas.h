// RasterCanvas: the state of one rendering of a 2D document onto a white picture. Building it
// creates the picture, sets its resolution and quality, measures the drawing and scales the
// document in place so that the drawing fills the picture with a margin of about one pixel; the
// transform then maps a point of the scaled document to pixel coordinates (y grows downwards,
// the drawing's box centred). The canvas keeps no reference to the document.
#pragma once

#include <Magick++.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/math/matrixC3x3.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "quilcore/PProgress.h"

// The inverse of matrix by Gauss-Jordan elimination on columns; elements below 1e-12 in magnitude
// are cleared after every column operation. Answers 1, or 0 (result untouched) for a singular
// matrix.
int32_t invert(const matrixC3x3<double>& matrix, matrixC3x3<double>& result);

class RasterCanvas {
 public:
  // Stroke lengths and widths, in pixels.
  static constexpr double dashLength = 12.0;
  static constexpr double gapLength = 6.0;
  static constexpr double dotLength = 2.0;
  static constexpr double centreLineWidth = 0.5;
  static constexpr double cosmeticSolidWidth = 0.2;
  static constexpr double solidWidth = 1.5;
  static constexpr double cosmeticDashedWidth = 0.2;
  static constexpr double dashedWidth = 0.2;

  // Width, height and resolution (pixels per inch) are truncated toward zero; a width or height
  // of 0 or below throws std::invalid_argument. A quality above 100 becomes 75 and a negative one
  // 0 (the picture's quality is unsigned). The picture keeps 8 bits per channel. The drawing is
  // measured as placed (each figure turned and moved by its insert point). When it is empty or a
  // single point, or the picture too small for a positive finite factor, the factor is 1 and the
  // drawing is centred.
  RasterCanvas(const m2dDocumentC& document, double width, double height, double resolution, int32_t quality);
  RasterCanvas(const RasterCanvas&) = delete;
  RasterCanvas& operator=(const RasterCanvas&) = delete;

  Magick::Image& image() const { return *image_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t dpi() const { return dpi_; }
  // The quality handed in, and the one the picture was given.
  int32_t quality() const { return quality_; }
  size_t magickQuality() const { return magickQuality_; }
  double scale() const { return scale_; }
  const matrixC3x3<double>& transform() const { return transform_; }
  // A point of the scaled document in pixels.
  Magick::Coordinate toPixel(const vectorC2d<double>& point) const;

  // The stroke of a shape attribute's line type and cosmetic flag, on the picture (for the shapes
  // that follow, in this and later figures) and, when drawables is given, as drawables appended
  // to that list; other types change nothing.
  void setStroke(int32_t lineType, bool cosmetic, std::list<Magick::Drawable>* drawables = nullptr) const;

  // The progress scope that every drawn figure advances by one step (borrowed); null: none.
  void setProgress(PProgress* progress) { progress_ = progress; }
  void figureDrawn() const;

 private:
  std::unique_ptr<Magick::Image> image_;
  int32_t width_;
  int32_t height_;
  int32_t dpi_;
  int32_t quality_;
  size_t magickQuality_ = 0;
  double scale_ = 1.0;
  matrixC3x3<double> transform_;
  PProgress* progress_ = nullptr;
};
