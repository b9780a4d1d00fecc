// Reader and writer of the neutral-model text format (FORMAT.md): one pass over the text or the
// tree, no allocation per character, numbers through std::from_chars and std::to_chars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace metastore {

// Bounds of what the reader accepts; the writer refuses trees it could not read back.
struct metaTextLimitsS {
  size_t maxTextBytes = size_t{2} << 30;
  uint32_t maxDepth = 1000;
  size_t maxStringBytes = size_t{64} << 20;
  size_t maxKeyBytes = 64 << 10;
  uint64_t maxNodes = uint64_t{1} << 26;
};

inline const metaTextLimitsS& metaTextLimits() {
  static const metaTextLimitsS limits;
  return limits;
}

// Reads text into a new top-level chain; the first node's slot, or 0 with message set to
// "line L, column C: what".
uint32_t metaReadText(std::string_view text, const metaTextLimitsS& limits, std::string& message);

// Receives written text in pieces.
class metaTextSinkC {
 public:
  virtual ~metaTextSinkC() = default;
  // false stops the writer.
  virtual bool put(const char* data, size_t size) = 0;
};

// Writes the node (single) or its chain from it; pretty: one element per line and a final line
// end. false when the tree is deeper or holds longer texts than the reader accepts, or the sink
// failed; message says which.
bool metaWriteTree(uint32_t slot, bool single, bool pretty, metaTextSinkC& sink, std::string& message);

// The token of one node, as the writer writes it, appended to out.
void metaAppendToken(uint32_t slot, std::string& out);

// True when the text is written as a bare word.
bool metaIsBareWord(std::string_view text);

}  // namespace metastore
