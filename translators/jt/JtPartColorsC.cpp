#include "translators/jt/JtPartColorsC.h"

#include <cmath>
#include <cstring>

#include "translators/jt/faceColor.h"

void JtPartColorsC::insert(const PColorF& color) {
  const uint32_t packed = color.getRGBAint();
  const auto found = positions_.constFind(packed);
  if (found != positions_.constEnd()) {
    colors_[found.value()] = color;
    return;
  }
  positions_.insert(packed, colors_.size());
  colors_.append(color);
}

namespace {
// The most texts (and text addresses) of a part whose colours are kept for the triangles after.
constexpr int kMaxRememberedTexts = 1 << 16;
}  // namespace

std::vector<PColorF> collectPartColors(JtPartColorsC& colors, const FETriMesh& mesh) {
  std::vector<PColorF> faceColors;
  faceColors.reserve(static_cast<size_t>(mesh.GetTriangleCount()));
  // The triangles of a part share few colour texts: each distinct text is parsed once. Texts
  // are found by their characters' address first (a text shared by several faces), then by
  // content; both stay valid while the mesh lives.
  QHash<const QChar*, PColorF> byAddress;
  QHash<QString, PColorF> byText;
  FETriMeshTriangleIteratorC triangles = mesh.GetTriangleIterator();
  while (const FETriMeshTriangleS* triangle = triangles.Next()) {
    PColorF color = noFaceColor;
    if (triangle->attribute) {
      const QString text = triangle->attribute->GetText().toQString();
      const auto known = byAddress.constFind(text.constData());
      if (known != byAddress.constEnd()) {
        color = known.value();
      } else {
        const auto found = byText.constFind(text);
        color = found != byText.constEnd() ? found.value() : parseFaceColorText(text);
        if (byText.size() < kMaxRememberedTexts) byText.insert(text, color);
        if (byAddress.size() < kMaxRememberedTexts) byAddress.insert(text.constData(), color);
      }
    }
    if (color != noFaceColor) colors.insert(color);
    faceColors.push_back(color);
  }
  return faceColors;
}

bool JtColorIndexC::keyOf(const PColorF& color, keyS& key) {
  float channels[4];
  color.GetRGBA(channels[0], channels[1], channels[2], channels[3]);
  for (size_t k = 0; k < 4; ++k) {
    if (std::isnan(channels[k])) return false;
    const float value = channels[k] == 0.0f ? 0.0f : channels[k];  // -0 equals 0
    std::memcpy(&key.bits[k], &value, sizeof value);
  }
  return true;
}

JtColorIndexC::JtColorIndexC(const QList<PColorF>& palette) : size_(palette.size()) {
  first_.reserve(palette.size());
  for (int position = 0; position < palette.size(); ++position) {
    keyS key;
    if (keyOf(palette[position], key) && !first_.contains(key)) first_.insert(key, position);
  }
}

int JtColorIndexC::indexOf(const PColorF& color) const {
  keyS key;
  if (!keyOf(color, key)) return size_;
  return first_.value(key, size_);
}
