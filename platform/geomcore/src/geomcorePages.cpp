/*
 * Builds option pages as metatree text, parses that text and moves the items under a page supplied
 * by the caller, and turns an axis with an offset into two points along that axis.
 */
#include "geomcore/geomcorePages.h"

#include <string>
#include <string_view>

#include "treeApi.h"

namespace {

// Parses the items and moves them to the end of page.
bool appendItems(metaTreePtrT page, std::string_view items) {
  if (!page) return false;
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT root = nullptr;
  if (api.parseString(items, &root) != 0 || !root) return false;
  const treeChainC parsed(root);
  // True only when both the parse and the move return 0; the page itself must not be null.
  return api.moveChildren(page, root) == 0;
}

}  // namespace

bool geomcoreWriteThreadPage(metaTreePtrT page, int mode) {
  const std::string items =
      "PAGE( OPTITEMS( OPTITEM( ID(\"threadModus\") TYP(\"intsel\") DESC(\"Gewinde\") VAL(" +
      std::to_string(mode) + ") OPTCHOICES(0 1 2) ) ) )";
  return appendItems(page, items);
}

bool geomcoreWriteCutPage(metaTreePtrT page) {
  std::string items = "PAGE( OPTITEMS(";
  // Each round adds a switch, an axis choice and a shift, so the ids run useCut1, cutAxis1,
  // moveAxis1, then the same with 2.
  for (const char* n : {"1", "2"}) {
    items +=
        std::string(" OPTITEM( ID(\"useCut") + n + "\") TYP(\"bool\") DESC(\"Schnitt " + n + "\") VAL(0) )";
    items += std::string(" OPTITEM( ID(\"cutAxis") + n + "\") TYP(\"intsel\") DESC(\"Achse " + n +
             "\") VAL(2) OPTCHOICES(0 1 2) )";
    items += std::string(" OPTITEM( ID(\"moveAxis") + n + "\") TYP(\"dbl\") DESC(\"Versatz " + n +
             "\") VAL(0.0) )";
  }
  items += " ) )";
  return appendItems(page, items);
}

void geomcoreHyperplaneFromInput(int axis, double offset, Point3D& first, Point3D& second) {
  // Any other axis leaves both points as the caller had them.
  if (axis < 0 || axis > 2) return;
  first = Point3D();
  (axis == 0 ? first.x : axis == 1 ? first.y : first.z) = offset;
  // The points differ only along the axis: axis 1 with offset 5 gives y = 5 and y = 6.
  second = first;
  (axis == 0 ? second.x : axis == 1 ? second.y : second.z) = offset + 1.0;
}
