// The fixture format of mesh assemblies (FIXTURE.md), read through the tree store's interface.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/FEMeshPartC.h"
#include "geomcore/geomcoreFixture.h"
#include "treeApi.h"

namespace {

std::string decimal(size_t value) { return std::to_string(value); }

}  // namespace

// Builds the classes from a tree; a friend of the assembly and the part.
class geomcoreFixtureReaderC : treeWalkerC {
 public:
  explicit geomcoreFixtureReaderC(IMetaTreeApi& api) : treeWalkerC(api) {}

  // Builds the assembly from one GCASSEMBLY, its parts in the order of the text. No part at all is
  // accepted and gives an empty assembly. Failures leave as a treeRefusalS, which readTree turns
  // into a message.
  refHandle<FEMeshAssemblyC> read(metaTreePtrT top) {
    const std::vector<metaTreePtrT> tops = chain(top);
    if (tops.size() != 1)
      refuse("the text holds " + decimal(tops.size()) + " top-level nodes, not one GCASSEMBLY");
    if (keyOf(tops[0]) != "GCASSEMBLY")
      refuse("the top-level node is " + describe(tops[0]) + ", not GCASSEMBLY");
    refHandle<FEMeshAssemblyC> assembly(new FEMeshAssemblyC());
    const std::vector<metaTreePtrT> parts = children(tops[0]);
    for (size_t n = 0; n < parts.size(); ++n) {
      if (keyOf(parts[n]) == "EXPORT3D") {
        // Any number but zero sets the flag, and if the element is repeated the last one counts.
        assembly->validExport3D_ = numbers(parts[n], 1, "EXPORT3D")[0] != 0.0;
        continue;
      }
      if (keyOf(parts[n]) != "GCPART")
        refuse("child " + decimal(n) + " of GCASSEMBLY is " + describe(parts[n]) + ", not GCPART");
      // The part's number in messages is its position among all children, so a part that follows a
      // leading EXPORT3D is "part 1", not "part 0".
      assembly->AddMeshPart(readPart(parts[n], n));
    }
    return assembly;
  }

 private:
  // count finite numbers of the element, each checked by the given rule.
  std::vector<double> numbers(metaTreePtrT element, size_t count, const std::string& where) {
    const std::vector<metaTreePtrT> values = children(element);
    std::vector<double> result;
    for (metaTreePtrT value : values) {
      // The kind of each value is tested before the count, so a stray text is reported as such and
      // not as a wrong number of values.
      const int32_t kind = nodeClass(value);
      if (kind != metaNodeInteger && kind != metaNodeDouble)
        refuse(where + " holds " + describe(value) + ", not a number");
      double number = 0.0;
      if (api_.getNumber(value, &number) != 0) refuse("the tree store refused a walk");
      if (!std::isfinite(number)) refuse(where + " holds a number that is not finite");
      result.push_back(number);
    }
    // Callers index the result without a check of their own and rely on this exact count.
    if (result.size() != count)
      refuse(where + " holds " + decimal(result.size()) + " numbers, not " + decimal(count));
    return result;
  }

  // A colour of four finite numbers within the float range.
  PColorF color(metaTreePtrT element, const std::string& where) {
    const std::vector<double> rgba = numbers(element, 4, where);
    // A finite double such as 1e39 is still beyond the float range, and converting it would be
    // undefined.
    for (double channel : rgba)
      if (std::fabs(channel) > FLT_MAX) refuse(where + " holds a number out of the float range");
    return PColorF(static_cast<float>(rgba[0]), static_cast<float>(rgba[1]), static_cast<float>(rgba[2]),
                   static_cast<float>(rgba[3]));
  }

  // Reads a list whose elements all have the key given as item. The position in the result is the
  // number by which triangles refer to a point or normal.
  std::vector<std::array<double, 3>> vectors(metaTreePtrT list, const char* item, const std::string& where) {
    std::vector<std::array<double, 3>> result;
    const std::vector<metaTreePtrT> items = children(list);
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string at = where + ": " + item + " " + decimal(i);
      if (keyOf(items[i]) != item) refuse(at + " is " + describe(items[i]) + ", not " + item);
      const std::vector<double> xyz = numbers(items[i], 3, at);
      result.push_back({xyz[0], xyz[1], xyz[2]});
    }
    return result;
  }

  FEMeshPartC::triangleS triangle(metaTreePtrT node, size_t points, size_t normals, const std::string& at) {
    const std::vector<metaTreePtrT> values = children(node);
    if (values.size() != 6 && values.size() != 7)
      refuse(at + " holds " + decimal(values.size()) +
             " values, not six numbers and an optional colour text");
    FEMeshPartC::triangleS result;
    // The first three values are point numbers and the next three normal numbers, each checked
    // against the size of its own list.
    for (size_t k = 0; k < 6; ++k) {
      const bool isPoint = k < 3;
      if (nodeClass(values[k]) != metaNodeInteger)
        refuse(at + ": " + describe(values[k]) + " is no integer " + (isPoint ? "point" : "normal") +
               " number");
      double number = 0.0;
      if (api_.getNumber(values[k], &number) != 0) refuse("the tree store refused a walk");
      const size_t size = isPoint ? points : normals;
      // Compared as doubles before the conversion to int. With 8 points, 7 passes and 8 is
      // refused; with an empty list every number is refused.
      if (number < 0 || number >= static_cast<double>(size)) {
        const std::string what = isPoint ? "point" : "normal";
        refuse(at + ": " + what + " " + std::to_string(static_cast<long long>(number)) +
               " is out of range: " +
               (size ? "the part's " + what + "s are numbered 0 to " + decimal(size - 1)
                     : "the part has no " + what + "s"));
      }
      (isPoint ? result.points[k] : result.normals[k - 3]) = static_cast<int>(number);
    }
    // With six values neither branch runs and the face information stays as constructed.
    if (values.size() == 7 && keyOf(values[6]) == "COLOR") {
      result.info = FEMeshFaceInfoColorC(color(values[6], at + ": COLOR"));
    } else if (values.size() == 7) {
      std::string text;
      if (nodeClass(values[6]) != metaNodeString || api_.getStringText(values[6], &text) != 0)
        refuse(at + ": " + describe(values[6]) + " is no colour text");
      result.info = FEMeshFaceInfoColorC(colorText(text));
    }
    return result;
  }

  refHandle<FEMeshPartC> readPart(metaTreePtrT node, size_t n) {
    static constexpr std::array<std::string_view, 6> keys = {"NAME",   "COLOR",   "MATRIX",
                                                             "POINTS", "NORMALS", "TRIANGLES"};
    std::string where = "part " + decimal(n);
    // The slots follow the order of keys, whatever the order in the text; the fixed indexes below
    // rely on it.
    const std::vector<metaTreePtrT> slots =
        keyedChildren(node, {keys.begin(), keys.end()}, where, "is no element of a part");
    // All six elements are required, though the lists may be empty.
    for (size_t k = 0; k < keys.size(); ++k)
      if (!slots[k]) refuse(where + ": " + std::string(keys[k]) + " is missing");

    const std::vector<metaTreePtrT> name = children(slots[0]);
    std::string text;
    if (name.size() != 1 || nodeClass(name[0]) != metaNodeString || api_.getStringText(name[0], &text) != 0)
      refuse(where + ": NAME holds no single text");
    where += " (\"" + text + "\")";
    refHandle<FEMeshPartC> part(
        new FEMeshPartC(PString(QString::fromUtf8(text.data(), static_cast<int>(text.size())))));

    part->color_ = color(slots[1], where + ": COLOR");
    const std::vector<double> matrix = numbers(slots[2], 16, where + ": MATRIX");
    // Stored row by row: the number at position 7 goes to row 1, column 3.
    for (size_t i = 0; i < 16; ++i) part->matrix_[i / 4][i % 4] = matrix[i];

    // Points and normals have to be read before the triangles, whose numbers are checked against
    // the sizes of these two lists.
    part->points_ = vectors(slots[3], "P", where);
    part->normals_ = vectors(slots[4], "N", where);
    const std::vector<metaTreePtrT> triangles = children(slots[5]);
    part->triangles_.reserve(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
      const std::string at = where + ": T " + decimal(t);
      if (keyOf(triangles[t]) != "T") refuse(at + " is " + describe(triangles[t]) + ", not T");
      part->triangles_.push_back(triangle(triangles[t], part->points_.size(), part->normals_.size(), at));
    }
    return part;
  }

  // One shared copy of each distinct colour text of the assembly (the faces of a mesh share few).
  PString colorText(const std::string& text) {
    // The cache belongs to the reader, and readTree makes a new reader for each tree, so texts are
    // shared within one assembly and not between two.
    const auto found = colorTexts_.find(text);
    if (found != colorTexts_.end()) return found->second;
    const PString shared(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    colorTexts_.emplace(text, shared);
    return shared;
  }

  std::unordered_map<std::string, PString> colorTexts_;
};

namespace {

// Gives a null handle and sets the message when the tree is refused; otherwise the message is left
// alone.
refHandle<FEMeshAssemblyC> readTree(IMetaTreeApi& api, metaTreePtrT root, std::string& message) {
  // Lives until the function returns, so the tree is there for as long as the reader walks it.
  const treeChainC tree(root);
  try {
    return geomcoreFixtureReaderC(api).read(tree.get());
  } catch (const treeRefusalS& error) {
    message = error.message;
  }
  return refHandle<FEMeshAssemblyC>();
}

// Makes sure that a failed parse has some message even when the store supplies none.
std::string readError(IMetaTreeApi& api) {
  std::string message;
  if (api.getReadError(&message) != 0 || message.empty()) return "the tree store refused the text";
  return message;
}

}  // namespace

// The message is cleared first, so it is empty after a success and a text left from an earlier
// call cannot be mistaken for a failure.
refHandle<FEMeshAssemblyC> geomcoreReadFixtureText(std::string_view text, std::string& message) {
  message.clear();
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT root = nullptr;
  if (api.parseString(text, &root) != 0) {
    message = readError(api);
    return refHandle<FEMeshAssemblyC>();
  }
  return readTree(api, root, message);
}

refHandle<FEMeshAssemblyC> geomcoreReadFixtureFile(const char* path, std::string& message) {
  message.clear();
  const std::string shown = path ? path : "";
  IMetaTreeApi& api = geomcoreTreeApi();
  metaTreePtrT root = nullptr;
  // The null test comes first, so the store is never handed a null path; the same test below picks
  // the message.
  if (!path || api.readFile(path, &root) != 0) {
    message = shown + ": " + (path ? readError(api) : "no file named");
    return refHandle<FEMeshAssemblyC>();
  }
  refHandle<FEMeshAssemblyC> assembly = readTree(api, root, message);
  // A refusal message from readTree does not know the file, so the path is put in front here.
  if (assembly.isNull()) message = shown + ": " + message;
  return assembly;
}
