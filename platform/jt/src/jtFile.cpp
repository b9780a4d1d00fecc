/*
 * Turns a partition, or a record of one, into the lines of the text layout. JtPartition::save and
 * writeFile drive the same lineWriterC, so both give one syntax: a header, then a line per node
 * with its properties, transforms and, for a shape, its bindings and primitives. The writer
 * appends whatever it is told and does not check the order of the calls, so the callers have to
 * keep it. Text goes to the sink when the buffer is full and once more in finish, which therefore
 * has to come last.
 */
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "jt/JtVertexShape.h"
#include "jt/jtControl.h"
#include "src/jtFileText.h"
#include "src/jtState.h"

namespace jtFileText {

namespace {
// A threshold for handing text on, not a cap: the buffer may grow past it by a whole float array
// before the next check.
constexpr size_t kFlushSize = 1 << 20;
}

void lineWriterC::flushIfFull() {
  if (buffer_.size() >= kFlushSize) {
    if (ok_) ok_ = sink_(buffer_);
    // Cleared even after the sink has failed, so the rest of a long save is dropped instead of
    // piling up in memory.
    buffer_.clear();
  }
}

void lineWriterC::word(std::string_view text) {
  buffer_ += ' ';
  buffer_ += text;
}

void lineWriterC::floats(const float* values, size_t count) {
  char text[32];
  for (size_t i = 0; i < count; ++i) {
    const float v = values[i];
    buffer_ += ' ';
    // to_chars could add a sign or a payload to a NaN; the plain word keeps one spelling that
    // from_chars reads.
    if (std::isnan(v)) {
      buffer_ += "nan";
      continue;
    }
    // Without a precision, to_chars gives the shortest text that reads back to the same float,
    // whatever the locale; 32 characters are enough for it.
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, v);
    buffer_.append(text, end.ptr);
  }
  flushIfFull();
}

void lineWriterC::header() {
  buffer_ += jtControl::fileHeader;
  buffer_ += '\n';
}

void lineWriterC::node(const std::vector<int>& path, std::string_view kind) {
  // The root has an empty path and is written "/"; the path {0, 2} becomes "/0/2".
  if (path.empty()) buffer_ += '/';
  for (int position : path) {
    buffer_ += '/';
    buffer_ += std::to_string(position);
  }
  word(kind);
}

void lineWriterC::prop(std::string_view key, std::string_view value) {
  buffer_ += " prop";
  for (std::string_view text : {key, value}) {
    buffer_ += " \"";
    for (const char c : text) {
      if (c == '"' || c == '\\') {
        buffer_ += '\\';
        buffer_ += c;
      } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        buffer_ += escape;
      } else {
        buffer_ += c;
      }
    }
    buffer_ += '"';
  }
  flushIfFull();
}

void lineWriterC::attribute(std::string_view kind, const float* values, size_t count) {
  word(kind);
  floats(values, count);
}

void lineWriterC::bindings(int normal, int texture, int color) {
  buffer_ +=
      " bindings " + std::to_string(normal) + " " + std::to_string(texture) + " " + std::to_string(color);
}

void lineWriterC::primitiveCount(size_t count) { buffer_ += " primitives " + std::to_string(count); }

void lineWriterC::primitive(int vertexCount, const float* vertices, size_t normalCount, const float* normals,
                            size_t texCount, const float* texCoords, size_t colorCount, const float* colors) {
  buffer_ += " | ";
  buffer_ += std::to_string(vertexCount);
  buffer_ += " v";
  floats(vertices, 3 * static_cast<size_t>(vertexCount));
  // A marker appears only with its floats. The reader works out from the binding and the vertex
  // count whether to expect it.
  if (normalCount) {
    buffer_ += " n";
    floats(normals, 3 * normalCount);
  }
  if (texCount) {
    buffer_ += " t";
    floats(texCoords, 2 * texCount);
  }
  if (colorCount) {
    buffer_ += " c";
    floats(colors, 3 * colorCount);
  }
}

void lineWriterC::endLine() {
  buffer_ += '\n';
  flushIfFull();
}

// Nothing else hands over the last, partly filled buffer. Once the sink has failed, ok_ stays
// false, so this one result covers the whole writing.
bool lineWriterC::finish() {
  if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_);
  buffer_.clear();
  return ok_;
}

}  // namespace jtFileText

namespace {

// ---- the save of a partition

void writeNode(jtFileText::lineWriterC& out, const JtNode& node, std::vector<int>& path) {
  out.node(path, node.kind());
  for (const auto& [key, value] : node.props()) out.prop(key->value().str(), value->value().str());
  for (const JtAttribute* attribute : node.attributes()) {
    if (const auto* xform = dynamic_cast<const JtXform*>(attribute))
      out.attribute(xform->kind(), xform->matrix().data(), 16);
  }
  if (const auto* shape = dynamic_cast<const JtVertexShape*>(&node)) {
    // The bindings go before the primitives because the reader needs them to know how many floats
    // each primitive holds.
    out.bindings(shape->normalBinding(), shape->textureBinding(), shape->colorBinding());
    out.primitiveCount(shape->primitives().size());
    // These pointers walk through the shape's flat arrays. For a strip of 4 vertices with
    // PerVertex normals and a PerPrim colour, v and n move on by 12 floats, c by 3 and t not at
    // all.
    const float* v = shape->vertices().data();
    const float* n = shape->normals().data();
    const float* t = shape->texCoords().data();
    const float* c = shape->colors().data();
    for (const JtVertexShape::primitiveS& p : shape->primitives()) {
      out.primitive(p.vertexCount, v, static_cast<size_t>(p.normalCount), n,
                    static_cast<size_t>(p.texCoordCount), t, static_cast<size_t>(p.colorCount), c);
      v += 3 * p.vertexCount;
      n += 3 * p.normalCount;
      t += 2 * p.texCoordCount;
      c += 3 * p.colorCount;
    }
  }
  out.endLine();
  if (const auto* group = dynamic_cast<const JtGroup*>(&node)) {
    int position = 0;
    for (const JtNode* child : group->children()) {
      // One path vector serves the whole recursion, so each push needs its pop. Writing a node
      // before its children, numbered from 0, gives the depth-first order the reader insists on.
      path.push_back(position++);
      writeNode(out, *child, path);
      path.pop_back();
    }
  }
}

}  // namespace

bool JtPartition::save(const JtString& folder, const JtString& fileName) {
  // Joined without a separator, so the folder has to end in one.
  const std::string target = folder.str() + fileName.str();
  std::string problem;
  // Tested before fopen, whose mode "wb" would empty an existing file.
  if (!open_) {
    problem = "the partition is not open";
  } else if (FILE* file = std::fopen(target.c_str(), "wb")) {
    jtFileText::lineWriterC out([file](std::string_view text) {
      return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    });
    out.header();
    std::vector<int> path;
    writeNode(out, *this, path);
    // finish still writes to the file, so it runs before fclose. The two results are taken
    // separately so that the file is closed even after a failed write; fclose can itself fail when
    // it flushes the last bytes.
    const bool written = out.finish();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
      problem = "\"" + target + "\" could not be written whole";
      // A partly written file is removed so that it is not taken for a complete one.
      std::remove(target.c_str());
    }
  } else {
    problem = "\"" + target + "\" cannot be written: " + std::strerror(errno);
  }
  const bool ok = problem.empty();
  if (!ok)
    JtStdError::report(open_ ? JtStdError::IoFailure : JtStdError::NotOpen,
                       journalName() + "::save: " + problem);
  if (jtState::journalOn())
    jtState::journal(journalName() + "::save(\"" + folder.str() + "\", \"" + fileName.str() +
                     "\") = " + (ok ? "1" : "0"));
  return ok;
}

// ---- records

namespace jtControl {

// Searches the nodes in file order. The pointer goes into the nodes vector and is no longer valid
// once that vector reallocates.
const nodeRecordS* fileRecordS::node(const std::vector<int>& path) const {
  for (const nodeRecordS& n : nodes)
    if (n.path == path) return &n;
  return nullptr;
}

// With a repeated key the first value wins; a missing node and a missing key both give nullopt.
std::optional<std::string> fileRecordS::prop(const std::vector<int>& path, std::string_view key) const {
  if (const nodeRecordS* n = node(path))
    for (const auto& [k, v] : n->props)
      if (k == key) return v;
  return std::nullopt;
}

std::string writeFile(const fileRecordS& file) {
  std::string text;
  jtFileText::lineWriterC out([&text](std::string_view piece) {
    text += piece;
    return true;
  });
  // The sink above never refuses text, so the result of finish needs no check here.
  out.header();
  for (const nodeRecordS& n : file.nodes) {
    out.node(n.path, n.kind);
    for (const auto& [k, v] : n.props) out.prop(k, v);
    for (const attributeRecordS& a : n.attributes) out.attribute(a.kind, a.values.data(), a.values.size());
    if (n.bindings) {
      out.bindings((*n.bindings)[0], (*n.bindings)[1], (*n.bindings)[2]);
      out.primitiveCount(n.primitives.size());
      // Counts come from the float vectors: 6 normal floats make 2 normals. They have to fit the
      // bindings for the text to read back.
      for (const primitiveRecordS& p : n.primitives)
        out.primitive(p.vertexCount, p.vertices.data(), p.normals.size() / 3, p.normals.data(),
                      p.texCoords.size() / 2, p.texCoords.data(), p.colors.size() / 3, p.colors.data());
    }
    out.endLine();
  }
  out.finish();
  return text;
}

}  // namespace jtControl
