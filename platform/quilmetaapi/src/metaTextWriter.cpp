#include <charconv>
#include <cmath>
#include <vector>

#include "metaNodePool.h"
#include "metaTextFormat.h"
#include "metaVariantSeam.h"

namespace metastore {

namespace {

bool isWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isWordChar(unsigned char c) { return isWordStart(c) || (c >= '0' && c <= '9') || c == '.'; }

bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == 0x7F; }

void appendQuoted(std::string_view text, std::string& out) {
  static const char hex[] = "0123456789ABCDEF";
  out.push_back('"');
  size_t run = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(text[k]);
    if (!needsEscape(c)) continue;
    out.append(text.data() + run, k - run);
    run = k + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\t': out.append("\\t"); break;
      default: {
        char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        out.append(esc, 6);
      }
    }
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

void appendInt(int32_t value, std::string& out) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void appendDouble(double value, std::string& out) {
  if (std::isnan(value)) {
    out.append("#NAN");
    return;
  }
  if (std::isinf(value)) {
    out.append(value < 0 ? "#-INF" : "#INF");
    return;
  }
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  bool marked = false;
  for (char* p = buf; p != res.ptr; ++p) {
    if (*p == '.' || *p == 'e') {
      marked = true;
      break;
    }
  }
  out.append(buf, res.ptr);
  // A double always reads back as a double, never as an integer.
  if (!marked) out.append(".0");
}

void appendKey(std::string_view text, std::string& out) {
  if (metaIsBareWord(text)) {
    out.append(text);
  } else {
    out.append("#K");
    appendQuoted(text, out);
  }
}

void appendVariant(metaVariantT variant, std::string& out) {
  metaVariantValueS value = variant ? metaVariantSeam().describe(variant) : metaVariantValueS{};
  out.append("#V(");
  switch (value.kind) {
    case metaVariantValueS::integer: appendInt(value.integerValue, out); break;
    case metaVariantValueS::real: appendDouble(value.realValue, out); break;
    case metaVariantValueS::text: appendQuoted(value.textValue, out); break;
    default: break;
  }
  out.push_back(')');
}

class writerC {
 public:
  writerC(bool pretty, metaTextSinkC& sink, std::string& message)
      : pool_(metaNodePoolC::instance()), pretty_(pretty), sink_(sink), message_(message) {
    buf_.reserve(kFlush + 4096);
  }

  bool writeChain(uint32_t start, bool single) {
    for (uint32_t top = start; top; top = single ? 0 : pool_.at(top).next) {
      if (top != start) buf_.push_back(pretty_ ? '\n' : ' ');
      if (!writeTop(top)) return false;
    }
    if (pretty_) buf_.push_back('\n');
    return flush();
  }

 private:
  static constexpr size_t kFlush = 1 << 16;

  // An element whose children have no children themselves is written on one line.
  bool leafOnly(uint32_t slot) const {
    for (uint32_t c = pool_.at(slot).first; c; c = pool_.at(c).next) {
      if (pool_.at(c).first) return false;
    }
    return true;
  }

  void lineBreak(size_t depth) {
    if (!pretty_) {
      buf_.push_back(' ');
      return;
    }
    buf_.push_back('\n');
    buf_.append(depth * 2, ' ');
  }

  bool token(uint32_t slot) {
    const metaNodeS& node = pool_.at(slot);
    const metaTextLimitsS& limits = metaTextLimits();
    if (node.cls == clsKey && pool_.keyText(node.v.key).size() > limits.maxKeyBytes) {
      message_ = "a key text is longer than the reader accepts";
      return false;
    }
    if (node.cls == clsString && node.len > limits.maxStringBytes) {
      message_ = "a string is longer than the reader accepts";
      return false;
    }
    metaAppendToken(slot, buf_);
    return true;
  }

  bool writeTop(uint32_t top) {
    const uint32_t maxDepth = metaTextLimits().maxDepth;
    open_.clear();
    uint32_t x = top;
    for (;;) {
      if (!token(x)) return false;
      if (buf_.size() >= kFlush && !flush()) return false;
      uint32_t first = pool_.at(x).first;
      if (first) {
        if (open_.size() >= maxDepth) {
          message_ = "the tree is nested deeper than the reader accepts";
          return false;
        }
        bool lo = leafOnly(x);
        open_.push_back(lo);
        buf_.push_back('(');
        if (!lo) lineBreak(open_.size());
        x = first;
        continue;
      }
      for (;;) {
        if (open_.empty()) return true;
        uint32_t next = pool_.at(x).next;
        if (next) {
          if (open_.back()) {
            buf_.push_back(' ');
          } else {
            lineBreak(open_.size());
          }
          x = next;
          break;
        }
        bool lo = open_.back();
        open_.pop_back();
        if (!lo) lineBreak(open_.size());
        buf_.push_back(')');
        x = pool_.at(x).parent;
      }
    }
  }

  bool flush() {
    if (buf_.empty()) return true;
    bool ok = sink_.put(buf_.data(), buf_.size());
    buf_.clear();
    if (!ok && message_.empty()) message_ = "the text could not be stored";
    return ok;
  }

  metaNodePoolC& pool_;
  bool pretty_;
  metaTextSinkC& sink_;
  std::string& message_;
  std::string buf_;
  std::vector<bool> open_;  // per open element: written on one line
};

}  // namespace

bool metaIsBareWord(std::string_view text) {
  if (text.empty() || !isWordStart(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    if (!isWordChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

void metaAppendToken(uint32_t slot, std::string& out) {
  metaNodePoolC& pool = metaNodePoolC::instance();
  const metaNodeS& node = pool.at(slot);
  switch (node.cls) {
    case clsKey: appendKey(pool.keyText(node.v.key), out); break;
    case clsString: appendQuoted(metaNodePoolC::stringOf(node), out); break;
    case clsInt: appendInt(node.v.i, out); break;
    case clsDouble: appendDouble(node.v.d, out); break;
    case clsVariant: appendVariant(node.v.var, out); break;
    default: out.append("#E"); break;
  }
}

bool metaWriteTree(uint32_t slot, bool single, bool pretty, metaTextSinkC& sink, std::string& message) {
  message.clear();
  writerC writer(pretty, sink, message);
  return writer.writeChain(slot, single);
}

}  // namespace metastore
