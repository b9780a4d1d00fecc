#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "metaNodePool.h"
#include "metaNumberText.h"
#include "metaTextFormat.h"
#include "metaVariantSeam.h"

namespace metastore {

namespace {

bool isWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isWordChar(unsigned char c) { return isWordStart(c) || (c >= '0' && c <= '9') || c == '.'; }

bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == 0x7F; }

// Room for a number token: a double, its ".0" and the variant marks around it.
constexpr size_t kNumberRoom = kShortestDoubleRoom + 8;

// Room the quoted form of text takes: for short texts the bound of every byte as \u00XX, for
// long ones the exact size, so a long string does not ask for six times its size.
size_t quotedRoom(std::string_view text) {
  if (text.size() <= 256) return 6 * text.size() + 2;
  size_t size = text.size() + 2;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (needsEscape(c)) size += (c == '"' || c == '\\' || c == '\n' || c == '\t') ? 1 : 5;
  }
  return size;
}

char* putChars(char* p, const char* text, size_t size) {
  std::memcpy(p, text, size);
  return p + size;
}

char* putQuoted(char* p, std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  *p++ = '"';
  size_t run = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(text[k]);
    if (!needsEscape(c)) continue;
    p = putChars(p, text.data() + run, k - run);
    run = k + 1;
    *p++ = '\\';
    switch (c) {
      case '"':
        *p++ = '"';
        break;
      case '\\':
        *p++ = '\\';
        break;
      case '\n':
        *p++ = 'n';
        break;
      case '\t':
        *p++ = 't';
        break;
      default:
        p = putChars(p, "u00", 3);
        *p++ = hex[c >> 4];
        *p++ = hex[c & 15];
    }
  }
  p = putChars(p, text.data() + run, text.size() - run);
  *p++ = '"';
  return p;
}

char* putInt(char* p, int32_t value) {
  // Digits from the end of a local buffer; the magnitude as unsigned so INT32_MIN works too.
  char digits[12];
  char* d = digits + sizeof digits;
  uint32_t u = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    *--d = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (value < 0) *p++ = '-';
  size_t n = static_cast<size_t>(digits + sizeof digits - d);
  return putChars(p, d, n);
}

// A double always reads back as a double, never as an integer (metaDoubleToken). NaN and the
// infinities lie outside the fast path, so they are looked for after it.
char* putDouble(char* p, double value) {
  if (char* end = metaDoubleTokenIfFast(p, value)) return end;
  if (std::isnan(value)) return putChars(p, "#NAN", 4);
  if (std::isinf(value)) return value < 0 ? putChars(p, "#-INF", 5) : putChars(p, "#INF", 4);
  return metaDoubleTokenByToChars(p, value);
}

// What a node's token is written from: the node itself, and for a variant its value.
struct tokenS {
  const metaNodeS* node;
  std::string_view text;    // key or string text (a variant's text)
  metaVariantValueS value;  // of a variant
};

tokenS tokenOf(metaNodePoolC& pool, const metaNodeS& node) {
  tokenS t{&node, {}, {}};
  switch (node.cls) {
    case clsKey:
      t.text = pool.keyText(node.v.key);
      break;
    case clsString:
      t.text = metaNodePoolC::stringOf(node);
      break;
    case clsVariant:
      if (node.v.var) t.value = metaVariantSeam().describe(node.v.var);
      t.text = t.value.textValue;
      break;
    default:
      break;
  }
  return t;
}

// Room that putToken needs for the token.
size_t tokenRoom(const tokenS& t) {
  switch (t.node->cls) {
    case clsKey:
    case clsString:
    case clsVariant:
      return quotedRoom(t.text) + kNumberRoom;
    default:
      return kNumberRoom;
  }
}

char* putToken(char* p, const tokenS& t) {
  const metaNodeS& node = *t.node;
  switch (node.cls) {
    case clsKey:
      if (metaIsBareWord(t.text)) return putChars(p, t.text.data(), t.text.size());
      return putQuoted(putChars(p, "#K", 2), t.text);
    case clsString:
      return putQuoted(p, t.text);
    case clsInt:
      return putInt(p, node.v.i);
    case clsDouble:
      return putDouble(p, node.v.d);
    case clsVariant:
      p = putChars(p, "#V(", 3);
      switch (t.value.kind) {
        case metaVariantValueS::integer:
          p = putInt(p, t.value.integerValue);
          break;
        case metaVariantValueS::real:
          p = putDouble(p, t.value.realValue);
          break;
        case metaVariantValueS::text:
          p = putQuoted(p, t.text);
          break;
        default:
          break;
      }
      *p++ = ')';
      return p;
    default:
      return putChars(p, "#E", 2);
  }
}

class writerC {
 public:
  writerC(bool pretty, metaTextSinkC& sink, std::string& message)
      : pool_(metaNodePoolC::instance()),
        pretty_(pretty),
        sink_(sink),
        message_(message),
        buf_(new char[kBufferSize]),
        pos_(buf_.get()),
        end_(buf_.get() + kBufferSize) {}

  bool writeChain(uint32_t start, bool single) {
    for (uint32_t top = start; top; top = single ? 0 : pool_.at(top).next) {
      if (top != start && !put(pretty_ ? '\n' : ' ')) return false;
      if (!(pretty_ ? writeTop(top) : writeTopOnOneLine(top))) return false;
    }
    if (pretty_ && !put('\n')) return false;
    return flush();
  }

 private:
  static constexpr size_t kBufferSize = size_t{1} << 17;
  static constexpr size_t kFlushAt = size_t{1} << 16;

  // Short bare keys by id (0, no key id, for an unused entry).
  struct shortKeyS {
    uint32_t id = 0;
    uint32_t len = 0;
    char text[kKeyTextPad];
  };
  static constexpr uint32_t kShortKeys = 64;

  // Room for size bytes at pos_; false when the sink failed.
  bool room(size_t size) { return static_cast<size_t>(end_ - pos_) >= size || makeRoom(size); }

  // Flushes all but the kept bytes (from keepAt_ while keeping_), which move to the front of the
  // buffer; a bigger buffer when the room is still too small.
  bool makeRoom(size_t size) {
    const size_t keep = keeping_ ? static_cast<size_t>(pos_ - buf_.get()) - keepAt_ : 0;
    pos_ -= keep;
    if (!flush()) return false;
    if (keep) std::memmove(buf_.get(), buf_.get() + keepAt_, keep);
    keepAt_ = 0;
    if (static_cast<size_t>(end_ - buf_.get()) - keep >= size) {
      pos_ = buf_.get() + keep;
      return true;
    }
    char* bigger = new (std::nothrow) char[keep + size];
    if (!bigger) {
      message_ = "out of memory";
      return false;
    }
    std::memcpy(bigger, buf_.get(), keep);
    buf_.reset(bigger);
    pos_ = buf_.get() + keep;
    end_ = buf_.get() + keep + size;
    return true;
  }

  bool put(char c) {
    if (!room(1)) return false;
    *pos_++ = c;
    return true;
  }

  // An element whose children have no children themselves is written on one line.
  bool leafOnly(uint32_t slot) const {
    for (uint32_t c = pool_.at(slot).first; c; c = pool_.at(c).next) {
      if (pool_.at(c).first) return false;
    }
    return true;
  }

  bool lineBreak(size_t depth) {
    if (!pretty_) return put(' ');
    if (!room(1 + depth * 2)) return false;
    *pos_++ = '\n';
    std::memset(pos_, ' ', depth * 2);
    pos_ += depth * 2;
    return true;
  }

  bool token(const metaNodeS& node) {
    const metaTextLimitsS& limits = metaTextLimits();
    if (node.cls == clsInt || node.cls == clsDouble) {
      // The common cases first: no text to look at, a bounded room.
      if (!room(kNumberRoom)) return false;
      pos_ = node.cls == clsInt ? putInt(pos_, node.v.i) : putDouble(pos_, node.v.d);
      return true;
    }
    if (node.cls == clsKey) {
      // A bare key of up to kKeyTextPad bytes from the writer's own copy: one look-up instead of
      // the pool's page, entry and text.
      shortKeyS& cached = shortKeys_[node.v.key % kShortKeys];
      if (cached.id == node.v.key || cacheShortKey(node.v.key, cached)) {
        if (!room(kKeyTextPad)) return false;
        std::memcpy(pos_, cached.text, kKeyTextPad);
        pos_ += cached.len;
        return true;
      }
      const metaKeyEntryS& key = pool_.keyEntry(node.v.key);
      if (key.bare && key.len <= limits.maxKeyBytes) {
        // A short key is copied in one fixed piece, from the pad behind the text.
        if (!room(key.len + kKeyTextPad)) return false;
        if (key.len <= kKeyTextPad) {
          std::memcpy(pos_, key.text, kKeyTextPad);
        } else {
          std::memcpy(pos_, key.text, key.len);
        }
        pos_ += key.len;
        return true;
      }
    }
    tokenS t = tokenOf(pool_, node);
    if (node.cls == clsKey && t.text.size() > limits.maxKeyBytes) {
      message_ = "a key text is longer than the reader accepts";
      return false;
    }
    if (node.cls == clsString && t.text.size() > limits.maxStringBytes) {
      message_ = "a string is longer than the reader accepts";
      return false;
    }
    if (!room(tokenRoom(t))) return false;
    pos_ = putToken(pos_, t);
    return true;
  }

  // The children of an element whose children have none, on one line: (a b c).
  bool writeLeaves(uint32_t first) {
    if (!put('(')) return false;
    for (uint32_t c = first;;) {
      const metaNodeS& node = pool_.at(c);
      if (!token(node)) return false;
      c = node.next;
      if (!c) break;
      if (!put(' ')) return false;
    }
    return put(')');
  }

  // Pre-order over the subtree of top. Elements whose children have no children are written with
  // those children at once (writeLeaves); depth counts the elements with grandchildren that are
  // open around the current node, each of them written with its children on lines of their own
  // (one line and spaces with the write option 0).
  bool writeTop(uint32_t top) {
    const uint32_t maxDepth = metaTextLimits().maxDepth;
    size_t depth = 0;
    uint32_t x = top;
    for (;;) {
      if (!token(pool_.at(x))) return false;
      if (uint32_t first = pool_.at(x).first) {
        if (depth >= maxDepth) {
          message_ = "the tree is nested deeper than the reader accepts";
          return false;
        }
        if (!leafOnly(x)) {
          ++depth;
          if (!put('(') || !lineBreak(depth)) return false;
          x = first;
          continue;
        }
        if (!writeLeaves(first)) return false;
      }
      if (static_cast<size_t>(pos_ - buf_.get()) >= kFlushAt && !flush()) return false;
      // x is written with its subtree: on to its next sibling, closing the elements that end.
      for (;;) {
        if (!depth) return true;
        if (uint32_t next = pool_.at(x).next) {
          if (!lineBreak(depth)) return false;
          x = next;
          break;
        }
        --depth;
        if (!lineBreak(depth) || !put(')')) return false;
        x = pool_.at(x).parent;
      }
    }
  }

  // The one-line form without looking ahead: an element is written as one whose children have no
  // children, "KEY(a b)", until a child with children of its own shows that it is "KEY( a B(c) )";
  // then the space after its "(" is put in. Until that is settled the element's text from its "("
  // stays in the buffer (keeping_); once that text grows long, the rest of its children are
  // looked at to settle it, so the buffer stays small.
  bool writeTopOnOneLine(uint32_t top) {
    enum openS : uint8_t { undecided, leavesOnly, withGrandchildren };
    const uint32_t maxDepth = metaTextLimits().maxDepth;
    size_t depth = 0;
    openS innermost = withGrandchildren;  // of the innermost open element
    uint32_t x = top;
    const metaNodeS* node = &pool_.at(x);
    for (;;) {
      if (depth) {
        // A run of numbers followed by a sibling, the common content of an element whose
        // children have none: each written with the space after it, as long as the buffer holds
        // them without the steps below (settling the kept text, flushing).
        const char* const runEnd =
            std::min(end_, buf_.get() + (keeping_ ? keepAt_ + kFlushAt : kFlushAt)) - (kNumberRoom + 1);
        while (isNumber(*node) && node->next && pos_ <= runEnd) {
          pos_ = node->cls == clsInt ? putInt(pos_, node->v.i) : putDouble(pos_, node->v.d);
          *pos_++ = ' ';
          x = node->next;
          node = &pool_.at(x);
        }
      }
      if (!token(*node)) return false;
      if (const uint32_t first = node->first) {
        if (depth >= maxDepth) {
          message_ = "the tree is nested deeper than the reader accepts";
          return false;
        }
        if (innermost == undecided && !putSpaceAtKept()) return false;
        if (!put('(')) return false;
        ++depth;
        innermost = undecided;
        keeping_ = true;
        keepAt_ = static_cast<size_t>(pos_ - buf_.get());
        node = &pool_.at(first);
        x = first;
        continue;
      }
      if (innermost == undecided && pos_ > buf_.get() + keepAt_ + kFlushAt) {
        // Settled by the children still to come.
        bool grandchildren = false;
        for (uint32_t c = node->next; c && !grandchildren; c = pool_.at(c).next) {
          grandchildren = pool_.at(c).first != 0;
        }
        if (grandchildren && !putSpaceAtKept()) return false;
        innermost = grandchildren ? withGrandchildren : leavesOnly;
        keeping_ = false;
      }
      if (!keeping_ && static_cast<size_t>(pos_ - buf_.get()) >= kFlushAt && !flush()) return false;
      // x is written with its subtree: on to its next sibling, closing the elements that end.
      for (;;) {
        if (!depth) return true;
        if (const uint32_t next = node->next) {
          if (!put(' ')) return false;
          node = &pool_.at(next);
          x = next;
          break;
        }
        if (innermost == withGrandchildren && !put(' ')) return false;
        if (!put(')')) return false;
        keeping_ = false;
        --depth;
        // The element around it has a child with children: this one.
        innermost = withGrandchildren;
        const uint32_t parent = node->parent;
        node = &pool_.at(parent);
        x = parent;
      }
    }
  }

  // The key in cached when it is bare and at most kKeyTextPad bytes long. A key a node of the
  // tree uses keeps its id while the tree is written (the tree does not change meanwhile).
  bool cacheShortKey(uint32_t id, shortKeyS& cached) {
    const metaKeyEntryS& key = pool_.keyEntry(id);
    if (!key.bare || key.len > kKeyTextPad) return false;
    std::memcpy(cached.text, key.text, kKeyTextPad);
    cached.len = key.len;
    cached.id = id;
    return true;
  }

  // An integer or double without children.
  static bool isNumber(const metaNodeS& node) {
    return (node.cls == clsInt || node.cls == clsDouble) && !node.first;
  }

  // The space after the "(" of the innermost element, whose text from there is kept.
  bool putSpaceAtKept() {
    if (!room(1)) return false;
    char* at = buf_.get() + keepAt_;
    std::memmove(at + 1, at, static_cast<size_t>(pos_ - at));
    *at = ' ';
    ++pos_;
    keeping_ = false;
    return true;
  }

  bool flush() {
    size_t size = static_cast<size_t>(pos_ - buf_.get());
    pos_ = buf_.get();
    if (!size) return true;
    bool ok = sink_.put(buf_.get(), size);
    if (!ok && message_.empty()) message_ = "the text could not be stored";
    return ok;
  }

  metaNodePoolC& pool_;
  bool pretty_;
  metaTextSinkC& sink_;
  std::string& message_;
  std::unique_ptr<char[]> buf_;
  char* pos_;
  char* end_;
  bool keeping_ = false;  // the bytes from keepAt_ on stay in the buffer when it is flushed
  size_t keepAt_ = 0;
  shortKeyS shortKeys_[kShortKeys];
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
  tokenS t = tokenOf(pool, pool.at(slot));
  size_t old = out.size();
  out.resize(old + tokenRoom(t));
  char* end = putToken(out.data() + old, t);
  out.resize(static_cast<size_t>(end - out.data()));
}

bool metaWriteTree(uint32_t slot, bool single, bool pretty, metaTextSinkC& sink, std::string& message) {
  message.clear();
  writerC writer(pretty, sink, message);
  return writer.writeChain(slot, single);
}

}  // namespace metastore
