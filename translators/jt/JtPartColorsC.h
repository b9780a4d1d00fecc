// The palette of one mesh part's triangle colours, alive while the part is written: colours by
// their packed RGBA value (PColorF::getRGBAint), a later colour of the same packed value
// replacing the earlier one in its place. It iterates in the order the packed values first
// came.
#pragma once

#include <QHash>
#include <QList>

#include <cstdint>
#include <vector>

#include "geomcore/FEMeshPartC.h"
#include "geomcore/FETriMesh.h"
#include "quilcore/PColorF.h"
#include "quilcore/refHandle.h"

class JtPartColorsC {
 public:
  explicit JtPartColorsC(refHandle<FEMeshPartC> part) : part_(std::move(part)) {}

  const refHandle<FEMeshPartC>& part() const { return part_; }
  // Stores color under its packed value.
  void insert(const PColorF& color);
  // The palette's colours in its iteration order.
  const QList<PColorF>& colors() const { return colors_; }
  int size() const { return colors_.size(); }

 private:
  refHandle<FEMeshPartC> part_;
  QHash<uint32_t, int> positions_;  // packed value -> position in colors_
  QList<PColorF> colors_;
};

// Collects the palette of a part from its renumbered triangle mesh: every triangle's colour
// (parseFaceColor) that is not noFaceColor. Answers every triangle's colour in the mesh's order,
// so that the part is written without parsing its triangles again.
std::vector<PColorF> collectPartColors(JtPartColorsC& colors, const FETriMesh& mesh);

// The position of the first palette colour equal to a colour (PColorF comparison), found through
// a hash from the colour's exact value; the palette's size when none is equal (the part's own
// colour comes last).
class JtColorIndexC {
 public:
  explicit JtColorIndexC(const QList<PColorF>& palette);
  int indexOf(const PColorF& color) const;

 private:
  struct keyS {
    uint32_t bits[4];
    friend bool operator==(const keyS& a, const keyS& b) {
      return a.bits[0] == b.bits[0] && a.bits[1] == b.bits[1] && a.bits[2] == b.bits[2] &&
             a.bits[3] == b.bits[3];
    }
    friend uint qHash(const keyS& k, uint seed = 0) { return ::qHashBits(k.bits, sizeof k.bits, seed); }
  };
  // The key of a colour; false for one with a NaN channel, which equals no colour.
  static bool keyOf(const PColorF& color, keyS& key);

  QHash<keyS, int> first_;
  int size_;
};
