/*
 * Turns a text into a chain of pool nodes in one forward pass, with a stack of frames instead of
 * recursion. read() checks the size and runs parse(), which picks a branch by the first byte of
 * each item and links each new node under the frame on top of the stack. Keys go through a cache
 * that counts their uses, and the counts must be settled with the pool before a failed tree is
 * freed. The first error is kept as a position and a literal; it makes read() free the chain,
 * build the message and answer 0.
 */
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "metaNodePool.h"
#include "metaNumberText.h"
#include "metaTextFormat.h"
#include "metaVariantSeam.h"
#include "textcodec/utf8.h"

namespace metastore {

namespace {

// Character classes of the grammar, one table lookup per byte.
enum : uint8_t { kDigit = 1, kWordStart = 2, kWordChar = 4, kSpace = 8 };

// Bytes not set here, among them everything from 0x80 up, have class 0 and so end a word or a
// number. A '.' may continue a word but not start one.
constexpr auto kClasses = [] {
  std::array<uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = kDigit | kWordChar;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kWordStart | kWordChar;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kWordStart | kWordChar;
  t['_'] = kWordStart | kWordChar;
  t['.'] = kWordChar;
  t[' '] = t['\n'] = t['\t'] = t['\r'] = kSpace;
  return t;
}();

// The parameter is unsigned because a plain char may be negative and would then index before the
// table.
inline bool isDigit(unsigned char c) { return kClasses[c] & kDigit; }
inline bool isWordStart(unsigned char c) { return kClasses[c] & kWordStart; }
inline bool isWordChar(unsigned char c) { return kClasses[c] & kWordChar; }
inline bool isSpace(unsigned char c) { return kClasses[c] & kSpace; }

// Eight digits at p as a number (SWAR: pairs, then quadruples, then the whole).
inline uint32_t eightDigits(const char* p) {
  // Needs eight readable digit bytes and a little-endian load, so that the first digit is in the
  // lowest byte. For "12345678" the second step leaves 12, 34, 56 and 78 in the even bytes; the
  // last one sums 12 * 1000000 + 56 * 100 + 34 * 10000 + 78 in the upper half, which the shift
  // brings down.
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  v -= 0x3030303030303030ull;
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<uint32_t>(v);
}

// The end of the run of digits at p: eight bytes at a time while they last.
inline const char* digitRunEnd(const char* p, const char* end) {
  while (end - p >= 8) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // A byte of the mask is 0 for a digit; carries only run upwards from a byte that is no
    // digit, so the lowest non-zero byte is the first byte that is no digit.
    uint64_t mask =
        ((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ^
        0x3333333333333333ull;
    // The position of the lowest set bit over eight is the byte's index: if the bytes start with
    // "12a", that is bit 16, so the run ends at p + 2.
    if (mask) return p + (std::countr_zero(mask) >> 3);
    p += 8;
  }
  while (p < end && isDigit(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The digits first..last (at most 19) as a number.
inline uint64_t digitsValue(const char* first, const char* last) {
  // Nineteen nines still fit in 64 bits, while twenty digits may not, so the callers check the
  // count first. Ten digits such as 1234567890 are taken as 12345678, then 9 and 0 singly.
  uint64_t v = 0;
  while (last - first >= 8) {
    v = v * 100000000 + eightDigits(first);
    first += 8;
  }
  while (first < last) v = v * 10 + static_cast<unsigned>(*first++ - '0');
  return v;
}

// Hash of a key text; the reader computes it while it scans a word.
inline uint64_t keyHashStep(uint64_t h, unsigned char c) { return (h << 5) + h + c; }
// Must stay equal to the hash parse() builds for a bare word, with the same start 5381: abc and
// #K"abc" are one key and have to meet in one cache entry.
inline uint64_t keyHash(std::string_view text) {
  uint64_t h = 5381;
  for (unsigned char c : text) h = keyHashStep(h, c);
  return h;
}

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four bytes are enough for any code point up to U+10FFFF, and parseString lets no lone surrogate
// get this far.
void appendUtf8(uint32_t cp, std::string& out) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(textcodec::utf8::encodeTo(bytes, cp) - bytes));
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. The shared
// decoder answers a length of 1 for every non-ASCII byte that does not start such a sequence.
bool isUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    const unsigned length = textcodec::utf8::decodeSequence(s, n, i).length;
    if (length == 1) return false;
    i += length;
  }
  return true;
}

// Key ids met during one read with their use counts; the pool is asked once per distinct key.
class keyCacheC {
 public:
  // The table size has to be a power of two, since a hash is turned into an index by masking with
  // size - 1; grow() keeps that by doubling.
  explicit keyCacheC(metaNodePoolC& pool) : pool_(pool), table_(64) {}

  // Linear probing from the hash's place; an entry with id 0 is free and ends the search. Answers
  // 0, with the entry still free, when the pool gives no id.
  uint32_t lookup(std::string_view text, uint64_t h) {
    size_t mask = table_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      entryS& e = table_[i];
      if (!e.id) {
        uint32_t id = pool_.internKey(text);
        if (!id) return 0;
        // The entry points at the pool's copy, not at the text passed in, which may view the
        // reader's scratch buffer and be overwritten by the next string with an escape. The pool's
        // text must therefore stay in place until the read ends.
        std::string_view stored = pool_.keyText(id);
        e = entryS{h, stored.data(), static_cast<uint32_t>(stored.size()), id, 1};
        // The table stays at most half full, so that each probe meets a free entry: the 33rd key
        // in 64 places doubles it. After grow() the reference e is no longer valid, hence the
        // return of the local id.
        if (++size_ * 2 > table_.size()) grow();
        return id;
      }
      if (e.hash == h && e.len == text.size() && sameBytes(e.text, text.data(), text.size())) {
        ++e.count;
        return e.id;
      }
    }
  }

  // Takes back one use counted by the last lookup of the text (its node was not made).
  void unuse(std::string_view text, uint64_t h) {
    size_t mask = table_.size() - 1;
    for (size_t i = h & mask; table_[i].id; i = (i + 1) & mask) {
      entryS& e = table_[i];
      if (e.hash == h && e.len == text.size() && sameBytes(e.text, text.data(), text.size())) {
        // May go down to 0 when the failed node was the key's first use; finish() then gives the
        // pool's own reference back.
        --e.count;
        return;
      }
    }
  }

  // Hands the counted references to the pool: the pool gave one with each key, so a key used
  // by no node gives that one back. Until then no reference is dropped, so no key in use can go.
  void finish() {
    for (entryS& e : table_) {
      // A key used three times adds 2 references to the one that came with internKey, a key used
      // once needs no call, and a count of 0 adds -1.
      if (e.id && e.count != 1) pool_.addKeyRefs(e.id, static_cast<int64_t>(e.count) - 1);
      e.id = 0;
    }
    size_ = 0;
  }

 private:
  // id 0 marks a free place. The hash is kept so that grow() need not read the texts again and
  // most unequal keys are told apart without comparing bytes.
  struct entryS {
    uint64_t hash = 0;
    const char* text = nullptr;
    uint32_t len = 0;
    uint32_t id = 0;
    uint64_t count = 0;
  };

  // Keys are short; a loop beats a call for them.
  static bool sameBytes(const char* a, const char* b, size_t n) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    for (size_t k = 0; k < n; ++k) {
      if (a[k] != b[k]) return false;
    }
    return true;
  }

  // Entries are placed anew by their stored hash under the wider mask. No equality test is needed,
  // because the old table holds each key once.
  void grow() {
    std::vector<entryS> old(table_.size() * 2);
    old.swap(table_);
    size_t mask = table_.size() - 1;
    for (entryS& e : old) {
      if (!e.id) continue;
      size_t i = e.hash & mask;
      while (table_[i].id) i = (i + 1) & mask;
      table_[i] = e;
    }
  }

  metaNodePoolC& pool_;
  std::vector<entryS> table_;
  size_t size_ = 0;
};

// Where the text starts: after a UTF-8 byte-order mark, which some editors put at the start of
// a file. It counts for no column.
const char* afterByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? text.data() + 3 : text.data();
}

class readerC {
 public:
  // Keeps views of the text and a reference to the limits, so both must outlive the reader.
  readerC(std::string_view text, const metaTextLimitsS& limits)
      : pool_(metaNodePoolC::instance()),
        limits_(limits),
        begin_(afterByteOrderMark(text)),
        p_(begin_),
        end_(text.data() + text.size()),
        keys_(pool_) {}

  // For one call per reader, since the position, the frames and the error are not reset.
  uint32_t read(std::string& message) {
    uint32_t root = 0;
    if (static_cast<size_t>(end_ - begin_) > limits_.maxTextBytes) {
      fail(begin_, "the text is larger than the reader accepts");
    } else {
      root = parse();
    }
    // Runs on success and failure alike, and before freeChain: the nodes of a failed tree were
    // counted as uses too, so their references must exist before the nodes are freed.
    keys_.finish();
    // Slots are fetched in batches; those from slotPos_ on never became nodes and go back to the
    // pool.
    pool_.giveBack(slots_.data() + slotPos_, slots_.size() - slotPos_);
    if (errorText_) {
      // The stack is empty when the size check failed before parse(). Otherwise the bottom frame
      // is still there, as only a successful parse() pops it, and its chain reaches all nodes made
      // so far.
      if (stack_.size()) freeChain(stack_.front().first);
      message = position(errorAt_) + errorText_;
      return 0;
    }
    pool_.bump();
    message.clear();
    return root;
  }

 private:
  // One open element: the slot of its key (0 for the top level), its first and last child so far,
  // and the place of its '(' for the error message.
  struct frameS {
    uint32_t parent;
    uint32_t first;
    uint32_t last;
    const char* open;
  };

  // Only the first error counts. The text is kept as a pointer, so it must be a literal; the false
  // result lets callers fail and return in one statement.
  bool fail(const char* at, const char* text) {
    if (!errorText_) {
      errorAt_ = at;
      errorText_ = text;
    }
    return false;
  }

  // Lines are counted here, on failure only, so that the pass over the text need not track them.
  // UTF-8 continuation bytes add no column: in a line that starts with a two-byte letter, a space
  // and x, the x is in column 3.
  std::string position(const char* at) const {
    size_t line = 1;
    const char* lineStart = begin_;
    for (const char* q = begin_; q < at; ++q) {
      if (*q == '\n') {
        ++line;
        lineStart = q + 1;
      }
    }
    size_t column = 1;
    for (const char* q = lineStart; q < at; ++q) {
      if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  }

  void freeChain(uint32_t x) {
    while (x) {
      // The link is read first, because the slot may not be used once it is freed.
      uint32_t next = pool_.at(x).next;
      pool_.freeSubtree(x);
      x = next;
    }
  }

  // A fresh slot linked as the last child of the open element (or of the top-level chain).
  uint32_t newNode(uint8_t cls, const char* at) {
    if (++nodes_ > limits_.maxNodes) return fail(at, "the text holds more nodes than the reader accepts"), 0;
    if (slotPos_ == slots_.size()) {
      slots_.clear();
      slotPos_ = 0;
      if (!pool_.allocate(4096, slots_)) {
        // A failed allocation may have delivered some slots, which are returned before the error
        // is reported.
        pool_.giveBack(slots_.data(), slots_.size());
        slots_.clear();
        return fail(at, "the node store is full"), 0;
      }
    }
    uint32_t slot = slots_[slotPos_++];
    metaNodeS& node = pool_.at(slot);
    frameS& f = stack_.back();
    node.parent = f.parent;
    node.first = 0;
    node.next = 0;
    node.inlineLen = 0;
    node.flags = 0;
    // The value starts as zero and the caller fills it in afterwards; the node is already linked
    // by then, so a later failure frees it with the tree.
    node.v.d = 0;
    node.cls = cls;
    if (f.last) {
      pool_.at(f.last).next = slot;
      node.prev = f.last;
    } else {
      // The first child is its own prev for now; closeFrame() makes it point to the last child.
      // The parent's link is set at once, so that children of a still open element can be reached
      // when a read fails.
      f.first = slot;
      node.prev = slot;
      if (f.parent) pool_.at(f.parent).first = slot;
    }
    f.last = slot;
    return slot;
  }

  void closeFrame() {
    frameS& f = stack_.back();
    // An element without children, as in a(), has no first child to update.
    if (f.first) pool_.at(f.first).prev = f.last;
    stack_.pop_back();
  }

  // A comment runs from ';' to the line end; the line feed itself is taken as white space in the
  // next turn.
  bool skipSpace() {
    while (p_ < end_) {
      unsigned char c = static_cast<unsigned char>(*p_);
      if (isSpace(c)) {
        ++p_;
      } else if (c == ';') {
        while (p_ < end_ && *p_ != '\n') ++p_;
      } else {
        break;
      }
    }
    return true;
  }

  // After a node: white space, a comment, ')' or the end.
  bool delimiter() {
    // Looks without consuming: a ')' is left to parse(), which closes the frame. This is where
    // 12abc is refused, as the number ends before the a.
    if (p_ == end_) return true;
    unsigned char c = static_cast<unsigned char>(*p_);
    if (isSpace(c) || c == ')' || c == ';') return true;
    if (c == '(') return fail(p_, "'(' may only follow a key");
    return fail(p_, "expected white space or ')' after a node");
  }

  // A quoted string at p_; text views the input or the scratch buffer.
  bool parseString(std::string_view& text) {
    // run marks the start of the bytes not yet copied. Without an escape the result views the
    // input directly; otherwise each stretch between escapes is appended to scratch_, and the view
    // lasts only until the next string with an escape.
    const char* open = p_++;
    const char* run = p_;
    bool escaped = false;
    for (;;) {
      while (p_ < end_) {
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++p_;
      }
      if (p_ == end_) return fail(open, "the string is not closed");
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c < 0x20) return fail(p_, "control character in a string (write it as an escape)");
      if (c == '"') {
        if (escaped) {
          scratch_.append(run, p_);
          text = scratch_;
        } else {
          text = std::string_view(run, static_cast<size_t>(p_ - run));
        }
        ++p_;
        if (text.size() > limits_.maxStringBytes)
          return fail(open, "the string is longer than the reader accepts");
        return true;
      }
      if (!escaped) {
        scratch_.clear();
        escaped = true;
      }
      scratch_.append(run, p_);
      // Checked at each escape as well as at the closing quote, so a long string with many escapes
      // stops early instead of filling memory.
      if (scratch_.size() > limits_.maxStringBytes)
        return fail(open, "the string is longer than the reader accepts");
      const char* esc = p_++;
      if (p_ == end_) return fail(open, "the string is not closed");
      switch (*p_++) {
        case '"':
          scratch_.push_back('"');
          break;
        case '\\':
          scratch_.push_back('\\');
          break;
        case 'n':
          scratch_.push_back('\n');
          break;
        case 't':
          scratch_.push_back('\t');
          break;
        case 'u': {
          int32_t unit = hex4();
          if (unit < 0) return fail(esc, "\\u needs four hex digits");
          uint32_t cp = static_cast<uint32_t>(unit);
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(esc, "\\u escape of a lone low surrogate");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
              return fail(esc, "\\u escape of a lone high surrogate");
            p_ += 2;
            int32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) return fail(esc, "\\u escape of a lone high surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
          }
          appendUtf8(cp, scratch_);
          break;
        }
        default:
          return fail(esc, "unknown escape in a string");
      }
      run = p_;
    }
  }

  // Moves p_ only when all four digits are good; -1 otherwise, including when fewer than four
  // bytes are left.
  int32_t hex4() {
    if (end_ - p_ < 4) return -1;
    int32_t value = 0;
    for (int k = 0; k < 4; ++k) {
      int h = hexValue(static_cast<unsigned char>(p_[k]));
      if (h < 0) return -1;
      value = value * 16 + h;
    }
    p_ += 4;
    return value;
  }

  // A number at p_ into value; integer tells its kind. An integer and a double of up to 19
  // digits with a small exponent are converted here (the double as one exact operation,
  // metaFastDecimal); the rest goes to std::from_chars.
  bool parseNumber(bool& integer, int32_t& i, double& d) {
    const char* start = p_;
    bool negative = *p_ == '-';
    if (negative) ++p_;
    const char* whole = p_;
    const char* wholeEnd = p_ = digitRunEnd(p_, end_);
    if (whole == wholeEnd) return fail(start, "expected a digit");
    const char* fraction = p_;
    const char* fractionEnd = p_;
    int64_t scale = 0;  // the written exponent
    integer = true;
    if (p_ < end_ && *p_ == '.') {
      fraction = ++p_;
      fractionEnd = p_ = digitRunEnd(p_, end_);
      if (fraction == fractionEnd) return fail(p_, "expected a digit after '.'");
      integer = false;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      bool down = p_ < end_ && *p_ == '-';
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !isDigit(static_cast<unsigned char>(*p_)))
        return fail(p_, "expected a digit in the exponent");
      int64_t exponent = 0;
      while (p_ < end_ && isDigit(static_cast<unsigned char>(*p_))) {
        // Capped far beyond any digit count a text can have, so the number's order stays exact.
        if (exponent < (int64_t{1} << 50)) exponent = exponent * 10 + (*p_ - '0');
        ++p_;
      }
      scale = down ? -exponent : exponent;
      integer = false;
    }
    if (integer) {
      while (wholeEnd - whole > 1 && *whole == '0') ++whole;
      // With leading zeros gone, more than ten digits cannot fit in 32 bits. Up to ten fit easily
      // in 64, where the sign is applied before the range test, so that -2147483648 passes.
      if (wholeEnd - whole > 10) return fail(start, "integer out of the 32-bit range");
      int64_t value = static_cast<int64_t>(digitsValue(whole, wholeEnd));
      if (negative) value = -value;
      if (value < INT32_MIN || value > INT32_MAX) return fail(start, "integer out of the 32-bit range");
      i = static_cast<int32_t>(value);
      return true;
    }
    ptrdiff_t wholeDigits = wholeEnd - whole;
    ptrdiff_t fractionDigits = fractionEnd - fraction;
    // Point and exponent are folded into one integer and one power of ten: 12.5e3 gives mantissa
    // 125 and scale 3 - 1 = 2, so 125 * 100 = 12500. Up to 19 digits the mantissa cannot overflow.
    if (wholeDigits + fractionDigits <= 19) {
      uint64_t mantissa = digitsValue(whole, wholeEnd);
      for (ptrdiff_t k = fractionDigits; k >= 8; k -= 8) mantissa *= 100000000;
      for (ptrdiff_t k = fractionDigits % 8; k > 0; --k) mantissa *= 10;
      mantissa += digitsValue(fraction, fractionEnd);
      const int64_t mantissaScale = scale - fractionDigits;
      if (mantissaScale >= -22 && mantissaScale <= 22 &&
          metaFastDecimal(mantissa, static_cast<int>(mantissaScale), d)) {
        if (negative) d = -d;
        return true;
      }
    }
    // Reads again from the start, sign included. An out-of-range result does not tell too small
    // from too large, so the decimal order decides: 1e-400 has order -400 and becomes zero, 1e400
    // is an error.
    auto res = std::from_chars(start, p_, d, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range && res.ptr == p_ &&
        decimalOrder(whole, wholeEnd, fraction, fractionEnd, scale) < 0) {
      // Too small for a double: the nearest one is zero (the smallest subnormal reads normally).
      d = negative ? -0.0 : 0.0;
      return true;
    }
    if (res.ec != std::errc() || res.ptr != p_) return fail(start, "number out of the double range");
    return true;
  }

  // The power of ten of the first non-zero digit of whole.fraction times 10^exponent (digits
  // that are all zero give 0; such a number never leaves the range).
  static int64_t decimalOrder(const char* whole, const char* wholeEnd, const char* fraction,
                              const char* fractionEnd, int64_t exponent) {
    // For 123.4 the 1 gives order 2; for 0.05 the 5 is the second fraction digit and gives -2.
    for (const char* q = whole; q < wholeEnd; ++q) {
      if (*q != '0') return (wholeEnd - q - 1) + exponent;
    }
    for (const char* q = fraction; q < fractionEnd; ++q) {
      if (*q != '0') return -(q - fraction + 1) + exponent;
    }
    return 0;
  }

  // Matches whole words only, so #E does not match the start of #EX; p_ moves only on a match.
  bool word(const char* text) {
    size_t n = std::strlen(text);
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, text, n) != 0) return false;
    if (static_cast<size_t>(end_ - p_) > n && isWordChar(static_cast<unsigned char>(p_[n]))) return false;
    p_ += n;
    return true;
  }

  bool doubleNode(double value, const char* at) {
    uint32_t slot = newNode(clsDouble, at);
    if (!slot) return false;
    pool_.at(slot).v.d = value;
    return true;
  }

  // The key is looked up before its node is made, so a failed newNode() has to take that use back
  // or finish() would count a node that does not exist.
  bool keyNode(std::string_view text, uint64_t hash, const char* at, uint32_t& slot) {
    if (text.size() > limits_.maxKeyBytes) return fail(at, "the key is longer than the reader accepts");
    uint32_t id = keys_.lookup(text, hash);
    if (!id) return fail(at, "the key table is full");
    slot = newNode(clsKey, at);
    if (!slot) {
      keys_.unuse(text, hash);
      return false;
    }
    pool_.at(slot).v.key = id;
    return true;
  }

  bool variantValue(const char* at) {
    const char* open = p_;
    p_ += 3;  // "#V("
    skipSpace();
    metaVariantValueS value;
    if (p_ < end_ && *p_ != ')') {
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        const char* quote = p_;
        std::string_view text;
        if (!parseString(text)) return false;
        // The variant service keeps text as Unicode; other bytes would not come back.
        if (!isUtf8(text)) return fail(quote, "a variant's text is not UTF-8");
        value.kind = metaVariantValueS::text;
        value.textValue.assign(text);
      } else if (c == '-' || isDigit(c)) {
        bool integer;
        if (!parseNumber(integer, value.integerValue, value.realValue)) return false;
        value.kind = integer ? metaVariantValueS::integer : metaVariantValueS::real;
      } else if (word("#NAN") || word("#INF") || word("#-INF")) {
        value.kind = metaVariantValueS::real;
        // p_ is just past the word, so the last letter tells #NAN from the infinities, and the
        // fourth character from the end is '-' in #-INF but '#' in #INF.
        char sign = p_[-4];
        value.realValue = p_[-1] == 'N' ? std::numeric_limits<double>::quiet_NaN()
                                        : (sign == '-' ? -1 : 1) * std::numeric_limits<double>::infinity();
      } else {
        return fail(p_, "a variant holds a number or a string");
      }
      skipSpace();
    }
    if (p_ == end_) return fail(open, "'#V(' is not closed");
    if (*p_ != ')') return fail(p_, "expected ')' after the variant's value");
    ++p_;
    metaVariantT variant = metaVariantSeam().create(value);
    if (!variant) return fail(at, "the variant could not be created");
    uint32_t slot = newNode(clsVariant, at);
    if (!slot) {
      // Until a node holds the variant it belongs to this method, which must release it itself.
      metaVariantSeam().release(variant);
      return false;
    }
    pool_.at(slot).v.var = variant;
    return true;
  }

  // A node starting with '#'; key tells that it may take children.
  bool marked(bool& key) {
    const char* at = p_;
    key = false;
    if (end_ - p_ >= 3 && p_[1] == 'K' && p_[2] == '"') {
      // Leaves p_ on the quote, where parseString expects it. The hash is taken from the unescaped
      // text, so different spellings of a key are the same key.
      p_ += 2;
      std::string_view text;
      if (!parseString(text)) return false;
      uint32_t slot;
      key = true;
      return keyNode(text, keyHash(text), at, slot);
    }
    if (end_ - p_ >= 3 && p_[1] == 'V' && p_[2] == '(') return variantValue(at);
    if (word("#E")) return newNode(clsEmpty, at) != 0;
    if (word("#NAN")) return doubleNode(std::numeric_limits<double>::quiet_NaN(), at);
    if (word("#INF")) return doubleNode(std::numeric_limits<double>::infinity(), at);
    if (word("#-INF")) return doubleNode(-std::numeric_limits<double>::infinity(), at);
    return fail(at, "unknown marked form (known: #E, #V(...), #K\"...\", #INF, #-INF, #NAN)");
  }

  // Answers the first top-level slot, or 0 after fail() has recorded why.
  uint32_t parse() {
    stack_.reserve(64);
    // The bottom frame stands for the top level and has parent 0, so the stack is always one
    // larger than the number of open parentheses.
    stack_.push_back({0, 0, 0, nullptr});
    for (;;) {
      skipSpace();
      if (p_ == end_) break;
      const char* at = p_;
      unsigned char c = static_cast<unsigned char>(*p_);
      bool key = false;
      if (c == ')') {
        if (stack_.size() == 1) return fail(at, "')' without an open '('"), 0;
        closeFrame();
        ++p_;
        // A closed element needs a delimiter like any other node: a(b)c and a(b)(c) are both
        // refused.
        if (!delimiter()) return 0;
        continue;
      }
      if (isWordStart(c)) {
        const char* start = p_;
        uint64_t hash = 5381;
        while (p_ < end_ && isWordChar(static_cast<unsigned char>(*p_)))
          hash = keyHashStep(hash, static_cast<unsigned char>(*p_++));
        uint32_t slot;
        if (!keyNode(std::string_view(start, static_cast<size_t>(p_ - start)), hash, at, slot)) return 0;
        key = true;
      } else if (c == '"') {
        std::string_view text;
        if (!parseString(text)) return 0;
        uint32_t slot = newNode(clsString, at);
        if (!slot) return 0;
        metaNodeS& node = pool_.at(slot);
        // The text may view scratch_, so it is handed over before another string is parsed.
        if (!pool_.setString(node, text)) return fail(at, "out of memory"), 0;
      } else if (c == '-' || isDigit(c)) {
        bool integer;
        int32_t i = 0;
        double d = 0;
        if (!parseNumber(integer, i, d)) return 0;
        uint32_t slot = newNode(integer ? clsInt : clsDouble, at);
        if (!slot) return 0;
        if (integer) {
          pool_.at(slot).v.i = i;
        } else {
          pool_.at(slot).v.d = d;
        }
      } else if (c == '#') {
        if (!marked(key)) return 0;
      } else if (c == '(') {
        return fail(at, "'(' may only follow a key"), 0;
      } else {
        return fail(at, "unexpected character"), 0;
      }
      // The '(' must touch its key: in "a (b)" the a is a finished node, and the '(' then fails as
      // one that follows no key.
      if (key && p_ < end_ && *p_ == '(') {
        // As the bottom frame is counted, exactly maxDepth nested parentheses are accepted.
        if (stack_.size() > limits_.maxDepth)
          return fail(p_, "the text is nested deeper than the reader accepts"), 0;
        // The last node of the current frame is the key just made, and it becomes the parent of
        // what follows.
        stack_.push_back({stack_.back().last, 0, 0, p_});
        ++p_;
        continue;
      }
      if (!delimiter()) return 0;
    }
    if (stack_.size() > 1) return fail(stack_.back().open, "'(' is not closed"), 0;
    if (!stack_.front().first) return fail(p_, "the text holds no node"), 0;
    // Read before closeFrame(), which pops the frame that holds it.
    uint32_t root = stack_.front().first;
    closeFrame();
    return root;
  }

  // The order of declaration matters: members are initialised in it, and p_ copies begin_ while
  // keys_ takes pool_.
  metaNodePoolC& pool_;
  const metaTextLimitsS& limits_;
  const char* begin_;
  const char* p_;
  const char* end_;
  keyCacheC keys_;
  std::vector<frameS> stack_;
  std::vector<uint32_t> slots_;
  size_t slotPos_ = 0;
  uint64_t nodes_ = 0;
  std::string scratch_;
  const char* errorAt_ = nullptr;
  const char* errorText_ = nullptr;
};

}  // namespace

uint32_t metaReadText(std::string_view text, const metaTextLimitsS& limits, std::string& message) {
  readerC reader(text, limits);
  return reader.read(message);
}

}  // namespace metastore
