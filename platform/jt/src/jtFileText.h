// The writer of the file layout (jtControl.h) that the partition's save and writeFile share: it
// appends the text of lines to a buffer and hands full buffers to a sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace jtFileText {

class lineWriterC {
 public:
  // sink gets the text in pieces, in order; it answers false to stop the writing.
  explicit lineWriterC(std::function<bool(std::string_view)> sink) : sink_(std::move(sink)) {}

  void header();
  // Starts a node's line.
  void node(const std::vector<int>& path, std::string_view kind);
  void prop(std::string_view key, std::string_view value);
  void attribute(std::string_view kind, const float* values, size_t count);
  void bindings(int normal, int texture, int color);
  void primitiveCount(size_t count);
  // One primitive; a channel with no float is left out.
  void primitive(int vertexCount, const float* vertices, size_t normalCount, const float* normals,
                 size_t texCount, const float* texCoords, size_t colorCount, const float* colors);
  void endLine();
  // Hands the rest to the sink; false when the sink stopped the writing at any point.
  bool finish();

 private:
  void word(std::string_view text);
  void floats(const float* values, size_t count);
  void flushIfFull();

  std::function<bool(std::string_view)> sink_;
  std::string buffer_;
  bool ok_ = true;
};

}  // namespace jtFileText
