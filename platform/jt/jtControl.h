// The JT toolkit stand-in's own interface for tests and tools: the journal of its calls, the
// errors it reported, the count of live objects, and the files its partitions save: their
// records, the writer of their text and its reader.
//
// File layout (UTF-8, lines ending in "\n"):
//   JT toolkit stand-in Version 6.4
//   <path> <kind>[ prop "<key>" "<value>"]...[ <attribute kind> <numbers>]...[ bindings <n> <t> <c>]
//       [ primitives <count>[ | <vertices> v <floats>[ n <floats>][ t <floats>][ c <floats>]]...]
// one line per node in depth-first order, the partition first with the path "/", its children
// "/0", "/1", their children "/0/0", and so on (positions from 0). An attribute is
// "xform <16 floats>". A shape's line has its bindings and its primitives; each primitive gives
// its vertex count and the floats of its vertices and bound channels (3 per vertex, normal,
// colour, 2 per texture coordinate; a channel with no element is left out). Floats are the
// shortest text that reads back to the same float ("inf", "-inf", "nan" for the others); strings
// are in double quotes with \" and \\ escaped and control characters as \uXXXX.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jt/JtBase.h"

namespace jtControl {

// ---- journal and errors
// While on, every toolkit call is recorded as one line, "Class#id::operation(arguments) = result"
// ("JtGroup#4::appendChild(JtTriStripSet#7) = 1"); switching it on or off empties it.
void setJournal(bool on);
std::vector<std::string> takeJournal();
// The errors reported since the last take, oldest first.
std::vector<JtStdError> takeErrors();
// Objects of the toolkit alive now (the shared key atom among them).
int64_t liveObjects();

// ---- file records
struct primitiveRecordS {
  int vertexCount = 0;
  std::vector<float> vertices, normals, texCoords, colors;
  friend bool operator==(const primitiveRecordS&, const primitiveRecordS&) = default;
};

struct attributeRecordS {
  std::string kind;  // "xform"
  std::vector<float> values;
  friend bool operator==(const attributeRecordS&, const attributeRecordS&) = default;
};

struct nodeRecordS {
  std::vector<int> path;  // positions from the partition; empty for the partition
  std::string kind;
  std::vector<std::pair<std::string, std::string>> props;
  std::vector<attributeRecordS> attributes;
  std::optional<std::array<int, 3>> bindings;  // normal, texture, colour; shapes only
  std::vector<primitiveRecordS> primitives;
  friend bool operator==(const nodeRecordS&, const nodeRecordS&) = default;
};

struct fileRecordS {
  std::vector<nodeRecordS> nodes;
  // The value of the first property named key on the node at path, or nothing.
  std::optional<std::string> prop(const std::vector<int>& path, std::string_view key) const;
  // The node at path, or null.
  const nodeRecordS* node(const std::vector<int>& path) const;
};

// The first line of every file.
inline constexpr std::string_view fileHeader = "JT toolkit stand-in Version 6.4";

// The file text of the records.
std::string writeFile(const fileRecordS& file);
// Reads a file's text: the records, or nothing and message ("line 3, column 12: ..."). Any input
// is safe; lines, numbers and nesting are bounded by the input's length.
std::optional<fileRecordS> readFile(std::string_view text, std::string& message);
// The same for a file on disk; the message starts with the path.
std::optional<fileRecordS> readFilePath(const std::string& path, std::string& message);

}  // namespace jtControl
