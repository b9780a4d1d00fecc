#include "raster2d/rasterCanvas.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "m2dwalk/m2dWalk.h"

namespace {

constexpr double kNegligible = 1e-12;

int32_t truncated(double value) { return static_cast<int32_t>(value); }

// Column k of both matrices plus factor times their column i, small results cleared.
void addColumn(matrixC3x3<double>& work, matrixC3x3<double>& result, int32_t k, int32_t i, double factor) {
  for (matrixC3x3<double>* m : {&work, &result}) {
    for (int32_t row = 0; row < 3; ++row) {
      double& element = (*m)[3 * row + k];
      element += factor * (*m)[3 * row + i];
      if (std::fabs(element) < kNegligible) element = 0.0;
    }
  }
}

}  // namespace

int32_t invert(const matrixC3x3<double>& matrix, matrixC3x3<double>& result) {
  matrixC3x3<double> work = matrix;
  matrixC3x3<double> inverse = matrixC3x3<double>::identity();
  for (int32_t i = 0; i < 3; ++i) {
    if (work[3 * i + i] == 0.0) {
      // Only a later column: an earlier one is a pivot column already, and adding it would undo
      // its elimination.
      int32_t donor = -1;
      for (int32_t k = i + 1; k < 3 && donor < 0; ++k) {
        if (work[3 * i + k] != 0.0) donor = k;
      }
      if (donor < 0) return 0;
      addColumn(work, inverse, i, donor, 1.0);
    }
    for (int32_t k = 0; k < 3; ++k) {
      if (k == i) continue;
      const double factor = -(work[3 * i + k] / work[3 * i + i]);
      if (std::fabs(factor) > kNegligible) addColumn(work, inverse, k, i, factor);
    }
  }
  for (int32_t i = 0; i < 3; ++i) {
    const double pivot = work[3 * i + i];
    if (pivot == 0.0 || !std::isfinite(pivot)) return 0;
  }
  for (int32_t i = 0; i < 3; ++i) {
    const double pivot = work[3 * i + i];
    if (pivot == 1.0) continue;
    for (matrixC3x3<double>* m : {&work, &inverse}) {
      for (int32_t row = 0; row < 3; ++row) {
        double& element = (*m)[3 * row + i];
        element *= 1.0 / pivot;
        if (std::fabs(element) < kNegligible) element = 0.0;
      }
    }
  }
  result = inverse;
  return 1;
}

RasterCanvas::RasterCanvas(const m2dDocumentC& document, double width, double height, double resolution,
                           int32_t quality)
    : width_(truncated(width)), height_(truncated(height)), dpi_(truncated(resolution)), quality_(quality) {
  if (width_ <= 0 || height_ <= 0)
    throw std::invalid_argument("the picture size " + std::to_string(width_) + " x " +
                                std::to_string(height_) + " pixels is not positive");
  image_ = std::make_unique<Magick::Image>(
      Magick::Geometry(static_cast<size_t>(width_), static_cast<size_t>(height_)), Magick::Color("white"));
  // What viewers and the other formats expect; the image library would store PNG and TIFF with
  // its own 16 bits per channel.
  image_->depth(8);
  image_->strokeAntiAlias(true);
  image_->resolutionUnits(MagickCore::PixelsPerInchResolution);
  image_->density(
      Magick::Geometry(static_cast<size_t>(std::max(dpi_, 0)), static_cast<size_t>(std::max(dpi_, 0))));
  magickQuality_ = quality_ > 100 ? 75 : static_cast<size_t>(std::max(quality_, 0));
  image_->quality(magickQuality_);

  vectorC2d<double> min{0.0, 0.0};
  vectorC2d<double> max{0.0, 0.0};
  // A drawing without figures answers 0 or leaves its corners crossed at (1e10, -1e10).
  if (!placedExtents(document, min, max) || !(min.x <= max.x && min.y <= max.y)) min = max = {0.0, 0.0};
  const double dx = std::fabs(max.x - min.x);
  const double dy = std::fabs(max.y - min.y);
  const double sx = (width_ - 2) / dx;
  const double sy = (height_ - 2) / dy;
  scale_ = std::isunordered(sx, sy) ? 1.0 : std::min(sx, sy);
  if (!(std::isfinite(scale_) && scale_ > 0.0)) scale_ = 1.0;
  document.scale(scale_);

  const double padX = std::trunc(width_ - scale_ * dx);
  const double padY = std::trunc(height_ - scale_ * dy);
  matrixC3x3<double> toOrigin = matrixC3x3<double>::identity();
  toOrigin[6] = scale_ * min.x - 0.5 * padX;
  toOrigin[7] = scale_ * max.y + 0.5 * padY;
  matrixC3x3<double> mirror = matrixC3x3<double>::identity();
  mirror[4] = -1.0;
  matrixC3x3<double> back;
  (void)invert(toOrigin, back);  // a translation is never singular
  transform_ = matrixC3x3<double>::applyThen(back, mirror);
}

Magick::Coordinate RasterCanvas::toPixel(const vectorC2d<double>& point) const {
  const vectorC2d<double> pixel = transform_.transformPoint(point);
  return Magick::Coordinate(pixel.x, pixel.y);
}

void RasterCanvas::figureDrawn() const {
  if (progress_) progress_->nextStep();
}

void RasterCanvas::setStroke(int32_t lineType, bool cosmetic, std::list<Magick::Drawable>* drawables) const {
  static constexpr double solid[] = {0.0};
  static constexpr double dashed[] = {dashLength, gapLength, 0.0};
  static constexpr double centreLine[] = {dashLength, gapLength, dotLength, gapLength, 0.0};
  Magick::Color colour;
  double strokeWidth = 0.0;
  const double* dashes = nullptr;
  switch (lineType) {
    case 0:
      colour = Magick::Color(cosmetic ? "blue" : "black");
      strokeWidth = cosmetic ? cosmeticSolidWidth : solidWidth;
      dashes = solid;
      break;
    case 1:
      colour = Magick::Color(cosmetic ? "blue" : "grey26");
      // Opaque on the opacity scale of this Magick++.
      if (!cosmetic) colour.alpha(0.0);
      strokeWidth = cosmetic ? cosmeticDashedWidth : dashedWidth;
      dashes = dashed;
      break;
    case 2:
      colour = Magick::Color("black");
      strokeWidth = centreLineWidth;
      dashes = centreLine;
      break;
    default:
      return;
  }
  image_->strokeColor(colour);
  image_->strokeWidth(strokeWidth);
  // A solid line as no pattern at all: the drawing context of a drawable list reads a picture's
  // pattern that starts with its terminating 0 past its end when a drawable sets another.
  image_->strokeDashArray(dashes[0] == 0.0 ? nullptr : dashes);
  if (!drawables) return;
  drawables->push_back(Magick::DrawableStrokeColor(colour));
  drawables->push_back(Magick::DrawableStrokeWidth(strokeWidth));
  drawables->push_back(Magick::DrawableDashArray(dashes));
}
