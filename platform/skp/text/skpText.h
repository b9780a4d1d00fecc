// The readable file the SketchUp writer stand-in saves (extension skp), as a model in memory, its
// writer and its reader. The syntax is in platform/skp/README.md.
//
// The reader takes any input: a text that is no such file gives false and a message with line
// and column, never a crash; groups nest at most skpMaxGroupDepth deep.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace skptext {

struct vertexS {
  double x = 0, y = 0, z = 0;
  bool operator==(const vertexS&) const = default;
};

struct edgeS {
  uint8_t soft = 0, smooth = 0, hidden = 0;
  uint32_t tag = 0;
  bool operator==(const edgeS&) const = default;
};

struct materialS {
  std::string name;  // UTF-8
  int32_t red = 0, green = 0, blue = 0, transparency = 0;
};

// A triangle: its corners, edge k from corner k to corner k + 1 (the last back to 0), and the
// name of its front material ("" for none).
struct faceS {
  std::array<vertexS, 3> vertices;
  std::array<edgeS, 3> edges;
  std::string front;
};

struct groupS;

struct entitiesS {
  std::vector<faceS> faces;
  std::vector<std::unique_ptr<groupS>> groups;
};

struct groupS {
  std::string name;  // UTF-8
  entitiesS entities;
};

struct modelS {
  int32_t version = 0;
  std::vector<std::unique_ptr<materialS>> materials;
  entitiesS entities;

  // The material of that name (the first one), or null.
  const materialS* findMaterial(const std::string& name) const;
  // base when no material has that name, otherwise base followed by "#" and the lowest number
  // from 1 on that gives a name no material has.
  std::string freeMaterialName(const std::string& base) const;

 private:
  // Materials are only ever appended, and never renamed: the index takes in those appended since
  // the last look-up, and the lowest free number of a base only grows.
  mutable std::unordered_map<std::string, const materialS*> byName_;
  mutable size_t indexed_ = 0;
  mutable std::unordered_map<std::string, int32_t> nextNumber_;
};

// The file's text. Deterministic: the same model gives the same bytes.
std::string writeModel(const modelS& model);
// Appends the text to out.
void writeModel(const modelS& model, std::string& out);

// The model of a text; false with out empty and message "line L, column C: what" on bad input.
bool readModel(const std::string& text, modelS& out, std::string& message);
// The same for a file; a file that cannot be read gives "cannot read <path>".
bool readModelFile(const std::string& path, modelS& out, std::string& message);

}  // namespace skptext
