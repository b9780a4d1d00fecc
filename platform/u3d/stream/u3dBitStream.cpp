/*
 * Writes and reads a bit stream through an arithmetic coder with a 16-bit interval. Plain values
 * pass through the same coder as bytes of equal probability, while compressed ones use either a
 * fixed range or a histogram that adapts to the symbols seen in its context. The reader repeats
 * each interval step and each histogram update of the writer, so both sides must make the same
 * calls in the same order, with equal contexts and widths. Symbol 0 is an escape that announces a
 * value written in full. After compressed values, finish() on each side handles a closing zero
 * word.
 */
#include "u3dBitStream.h"

#include <bit>
#include <cstring>

namespace u3dstream {

// ---- dynamic histogram ----

// Counts of the symbols 0 (the escape) to 0xFFFE of one dynamic context, with a Fenwick tree
// for the cumulative counts. Symbols of 0xFFFF and above are never counted. The tables cover the
// symbols counted so far, in a power of two that grows as larger symbols come.
class histogramC {
 public:
  static constexpr U32 symbols = 0xFFFF;
  // Keeps the total small against the interval, which is more than 0x4000 wide once its underflow
  // is removed, so even a symbol counted once gets a share that is not empty.
  static constexpr U32 halvingTotal = 0x1FFF;

  // Counting the escape at once means the total is never 0 and a first, unseen symbol can be
  // coded.
  histogramC() { count(0); }

  U32 total() const { return total_; }
  U32 frequency(U32 symbol) const { return symbol < counts_.size() ? counts_[symbol] : 0; }
  // Sum of the counts of the symbols below symbol.
  U32 cumulative(U32 symbol) const {
    U32 sum = 0;
    // i & (0u - i) is the lowest set bit of i. cumulative(6) adds tree_[6], which holds symbols 4
    // and 5, and tree_[4], which holds 0 to 3.
    for (U32 i = std::min<U32>(symbol, static_cast<U32>(counts_.size())); i > 0; i -= i & (0u - i)) {
      sum += tree_[i];
    }
    return sum;
  }
  // The symbol s with cumulative(s) <= target < cumulative(s) + frequency(s); target < total.
  U32 find(U32 target) const {
    U32 position = 0;
    // Goes down the tree by halving steps, which needs a table size that is a power of two. With
    // symbol 0 counted once and symbol 3 twice, target 1 moves to position 2 (target 0 left), then
    // to 3, and answers 3.
    for (U32 step = static_cast<U32>(counts_.size()); step > 0; step >>= 1) {
      const U32 next = position + step;
      if (next <= counts_.size() && tree_[next] <= target) {
        position = next;
        target -= tree_[next];
      }
    }
    return position;
  }
  // Counts the symbol once, after halving every count when the total has reached 0x1FFF.
  void count(U32 symbol) {
    if (symbol >= symbols) return;
    // Comes before the increment, so the total never exceeds 0x1FFF.
    if (total_ >= halvingTotal) rebuild(counts_.size(), true);
    // Symbol 100 asks for 128 entries. The tree has to be rebuilt with the table, as its new upper
    // nodes must hold the old counts.
    if (symbol >= counts_.size()) rebuild(std::bit_ceil(symbol + 1), false);
    ++counts_[symbol];
    ++total_;
    for (size_t i = symbol + 1; i < tree_.size(); i += i & (0 - i)) ++tree_[i];
  }

 private:
  // The tables for size symbols (a power of two), with every count halved (the escape's plus 1).
  void rebuild(size_t size, bool halve) {
    counts_.resize(std::max<size_t>(size, 64), 0);
    tree_.assign(counts_.size() + 1, 0);
    total_ = 0;
    for (size_t s = 0; s < counts_.size(); ++s) {
      // The escape must never fall to 0, or unseen symbols could not be coded. Others may: a count
      // of 5 becomes 2, a count of 1 becomes 0, and that symbol needs the escape again.
      if (halve) counts_[s] = static_cast<U16>(counts_[s] / 2 + (s == 0 ? 1 : 0));
      total_ += counts_[s];
      tree_[s + 1] += counts_[s];
      // Each node passes its finished sum to its parent once, which builds the tree in a single
      // pass; index 5, for instance, adds to 6.
      const size_t parent = (s + 1) + ((s + 1) & (0 - (s + 1)));
      if (parent < tree_.size()) tree_[parent] += tree_[s + 1];
    }
  }

  // 16 bits suffice because the total stays at or below 0x1FFF.
  std::vector<U16> counts_;
  // Indexed from 1: the count of symbol s enters at tree_[s + 1], and tree_[0] is unused.
  std::vector<U32> tree_;
  U32 total_ = 0;
};

contextSetC::contextSetC() : dynamic_(lastDynamicContext + 1) {}
// Defined here because deleting the histograms needs histogramC to be complete.
contextSetC::~contextSetC() = default;

// Creates the histogram on first use. The context indexes the table directly and must not exceed
// lastDynamicContext, which kindOf() ensures for the callers.
histogramC& contextSetC::dynamic(U32 context) {
  auto& slot = dynamic_[context];
  if (!slot) slot = std::make_unique<histogramC>();
  return *slot;
}

namespace {

// The coder sends a symbol's top bit first, while emit() fills bytes from the lowest bit.
// Reversing makes the two cancel out: on a full interval 0x01 is coded as 0x80 and lands in the
// stream as 0x01 again.
U8 reversed(U8 value) {
  U8 out = 0;
  for (int n = 0; n < 8; ++n) out = static_cast<U8>(out | (((value >> n) & 1) << (7 - n)));
  return out;
}

enum class contextKindE { plain, dynamic, fixed, invalid };

contextKindE kindOf(U32 context, bool compression) {
  if (!compression || context == byteContext || context > lastStaticContext) return contextKindE::plain;
  if (context <= lastDynamicContext) return contextKindE::dynamic;
  // The range of a fixed context is its distance from the base, so the base itself would have no
  // values; base + 5 codes 0 to 4.
  if (context == staticContextBase) return contextKindE::invalid;
  return contextKindE::fixed;
}

// The interval's new bounds for a symbol (cumulative, frequency) of the total.
void narrow(coderStateS& state, U32 cumulative, U32 frequency, U32 total) {
  const U64 width = state.high - state.low + 1;
  // high is set first because both bounds are computed from the old low. With low 0, high 0xFFFF
  // and symbol (1, 1) of 4, the new interval is 0x4000 to 0x7FFF; the next symbol starts right
  // above it.
  state.high = static_cast<U32>(state.low + width * (cumulative + frequency) / total - 1);
  state.low = static_cast<U32>(state.low + width * cumulative / total);
}

// Removes the underflow of the interval (bit 14 set in low, clear in high), counting it.
void removeUnderflow(coderStateS& state) {
  // Relies on the top bits already differing. 0x4000 to 0xBFFF becomes 0 to 0xFFFF with one
  // pending bit, which keeps the interval from shrinking around its middle.
  while ((state.low & 0x4000) && !(state.high & 0x4000)) {
    state.low = (state.low << 1) & 0x7FFF;
    state.high = ((state.high << 1) & 0x7FFF) | 0x8001;
    ++state.pending;
  }
}

// Drops the settled top bit and fills low with 0 and high with 1, so the interval keeps its
// inclusive upper end.
void shiftOut(coderStateS& state) {
  state.low = (state.low << 1) & 0xFFFF;
  state.high = ((state.high << 1) & 0xFFFF) | 1;
}

}  // namespace

// ---- writer ----

bitWriterC::bitWriterC(bool compression) : compression_(compression) {}
bitWriterC::~bitWriterC() = default;

void bitWriterC::emit(unsigned bit) {
  if (bits_ % 8 == 0) bytes_.push_back(0);
  if (bit) bytes_.back() = static_cast<U8>(bytes_.back() | (1u << (bits_ % 8)));
  ++bits_;
}

void bitWriterC::encode(U32 cumulative, U32 frequency, U32 total) {
  narrow(state_, cumulative, frequency, total);
  // Equal top bits can no longer change and are sent.
  while ((state_.low & 0x8000) == (state_.high & 0x8000)) {
    const unsigned bit = (state_.low >> 15) & 1;
    emit(bit);
    // Pending bits are the opposite of the bit that settles them: two pending and a 0 give 0, 1,
    // 1.
    for (; state_.pending > 0; --state_.pending) emit(!bit);
    shiftOut(state_);
  }
  removeUnderflow(state_);
}

void bitWriterC::writeU8(U8 value) { encode(reversed(value), 1, 256); }

// Low byte first: 0x1234 is written as 0x34, 0x12.
void bitWriterC::writeU16(U16 value) {
  writeU8(static_cast<U8>(value));
  writeU8(static_cast<U8>(value >> 8));
}

void bitWriterC::writeU32(U32 value) {
  writeU16(static_cast<U16>(value));
  writeU16(static_cast<U16>(value >> 16));
}

void bitWriterC::writeU64(U64 value) {
  writeU32(static_cast<U32>(value));
  writeU32(static_cast<U32>(value >> 32));
}

void bitWriterC::writeF32(F32 value) { writeU32(std::bit_cast<U32>(value)); }
void bitWriterC::writeF64(F64 value) { writeU64(std::bit_cast<U64>(value)); }

IFXRESULT bitWriterC::writeString(std::string_view utf8) {
  // The length prefix has 16 bits and counts bytes, not characters; a longer text is refused
  // before anything is written.
  if (utf8.size() > 0xFFFF) return IFX_E_INVALID_RANGE;
  writeU16(static_cast<U16>(utf8.size()));
  for (const char c : utf8) writeU8(static_cast<U8>(c));
  return IFX_OK;
}

IFXRESULT bitWriterC::writeString(const IFXString& text) {
  std::string utf8;
  const IFXRESULT result = text.ToUTF8(utf8);
  return IFXFAILURE(result) ? result : writeString(utf8);
}

void bitWriterC::writeWidth(U32 value, unsigned width) {
  if (width == 8) {
    writeU8(static_cast<U8>(value));
  } else if (width == 16) {
    writeU16(static_cast<U16>(value));
  } else {
    writeU32(value);
  }
}

IFXRESULT bitWriterC::writeCompressed(U32 context, U32 value, unsigned width) {
  switch (kindOf(context, compression_)) {
    case contextKindE::invalid:
      return IFX_E_INVALID_RANGE;
    case contextKindE::plain:
      writeWidth(value, width);
      return IFX_OK;
    case contextKindE::fixed:
      if (value >= context - staticContextBase) return IFX_E_INVALID_RANGE;
      compressed_ = true;
      encode(value, 1, context - staticContextBase);
      return IFX_OK;
    case contextKindE::dynamic:
      break;
  }
  compressed_ = true;
  histogramC& histogram = contexts_.dynamic(context);
  // Shifted by one because 0 is the escape, and held in 64 bits so that 0xFFFFFFFF does not wrap
  // around to it.
  const U64 symbol = U64{value} + 1;
  const U32 frequency = symbol < histogramC::symbols ? histogram.frequency(static_cast<U32>(symbol)) : 0;
  if (frequency > 0) {
    encode(histogram.cumulative(static_cast<U32>(symbol)), frequency, histogram.total());
    // Counted only after coding, since the reader can update its histogram only once it knows the
    // symbol.
    histogram.count(static_cast<U32>(symbol));
    return IFX_OK;
  }
  // A first value 7 is sent as the escape followed by 7 in full; symbol 8 is then counted, so the
  // next 7 is coded directly, with frequency 1 of a total of 3.
  encode(0, histogram.frequency(0), histogram.total());
  histogram.count(0);
  writeWidth(value, width);
  if (symbol < histogramC::symbols) histogram.count(static_cast<U32>(symbol));
  return IFX_OK;
}

std::vector<U8> bitWriterC::finish() {
  // The zero word pushes out bits that the interval still holds back; the reader expects it. A
  // stream with plain values alone gets none. The bytes are moved out, so the writer is done after
  // this.
  if (compressed_) writeU32(0);
  compressed_ = false;
  return std::move(bytes_);
}

// ---- reader ----

bitReaderC::bitReaderC(const U8* data, size_t size, bool compression)
    : data_(data), size_(data ? size : 0), compression_(compression) {}
bitReaderC::~bitReaderC() = default;

unsigned bitReaderC::bit(size_t index) const {
  // Bits past the end read as 0, as code() looks 16 bits ahead even near the end; advance()
  // decides whether the data really ran out.
  if (index >= size_ * 8) return 0;
  return (data_[index / 8] >> (index % 8)) & 1;
}

U32 bitReaderC::code() const {
  U32 value = bit(position_);
  // Pending bits follow the top bit in the stream but are already gone from the interval, so they
  // are skipped: with two pending, the other 15 bits start at position_ + 3.
  const size_t rest = position_ + 1 + state_.pending;
  for (size_t n = 0; n < 15; ++n) value = (value << 1) | bit(rest + n);
  return value;
}

IFXRESULT bitReaderC::target(U32 total, U32& value) const {
  const U32 at = code();
  if (at < state_.low || at > state_.high) return IFX_E_INVALID_FILE;
  const U64 width = state_.high - state_.low + 1;
  // Undoes narrow(): on a full interval with total 4, code 0x3FFF gives 0 and 0x4000 gives 1.
  value = static_cast<U32>((U64{total} * (at - state_.low + 1) - 1) / width);
  return value < total ? IFX_OK : IFX_E_INVALID_FILE;
}

IFXRESULT bitReaderC::advance(U32 cumulative, U32 frequency, U32 total) {
  narrow(state_, cumulative, frequency, total);
  size_t taken = 0;
  while ((state_.low & 0x8000) == (state_.high & 0x8000)) {
    shiftOut(state_);
    ++taken;
  }
  if (taken > 0) {
    // The first shift settles the pending bits as well, so they are consumed with it: one shift
    // with two pending moves on by 3. Without a shift they stay pending.
    taken += state_.pending;
    state_.pending = 0;
  }
  removeUnderflow(state_);
  position_ += taken;
  return position_ > size_ * 8 ? fail(IFX_E_END_OF_DATA) : IFX_OK;
}

IFXRESULT bitReaderC::readByte(U8& value) {
  if (IFXFAILURE(failure_)) return failure_;
  U32 at = 0;
  if (const IFXRESULT result = target(256, at); IFXFAILURE(result)) return fail(result);
  // Each byte value has frequency 1, so the target is the symbol itself.
  if (const IFXRESULT result = advance(at, 1, 256); IFXFAILURE(result)) return result;
  value = reversed(static_cast<U8>(at));
  return IFX_OK;
}

IFXRESULT bitReaderC::readU8(U8& value) { return readByte(value); }

IFXRESULT bitReaderC::readU16(U16& value) {
  U8 low = 0, high = 0;
  if (const IFXRESULT result = readByte(low); IFXFAILURE(result)) return result;
  if (const IFXRESULT result = readByte(high); IFXFAILURE(result)) return result;
  value = static_cast<U16>(low | (high << 8));
  return IFX_OK;
}

IFXRESULT bitReaderC::readU32(U32& value) {
  U16 low = 0, high = 0;
  if (const IFXRESULT result = readU16(low); IFXFAILURE(result)) return result;
  if (const IFXRESULT result = readU16(high); IFXFAILURE(result)) return result;
  value = low | (U32{high} << 16);
  return IFX_OK;
}

IFXRESULT bitReaderC::readU64(U64& value) {
  U32 low = 0, high = 0;
  if (const IFXRESULT result = readU32(low); IFXFAILURE(result)) return result;
  if (const IFXRESULT result = readU32(high); IFXFAILURE(result)) return result;
  value = low | (U64{high} << 32);
  return IFX_OK;
}

IFXRESULT bitReaderC::readI16(I16& value) {
  U16 bits = 0;
  const IFXRESULT result = readU16(bits);
  value = static_cast<I16>(bits);
  return result;
}

IFXRESULT bitReaderC::readI32(I32& value) {
  U32 bits = 0;
  const IFXRESULT result = readU32(bits);
  value = static_cast<I32>(bits);
  return result;
}

IFXRESULT bitReaderC::readF32(F32& value) {
  U32 bits = 0;
  const IFXRESULT result = readU32(bits);
  value = std::bit_cast<F32>(bits);
  return result;
}

IFXRESULT bitReaderC::readF64(F64& value) {
  U64 bits = 0;
  const IFXRESULT result = readU64(bits);
  value = std::bit_cast<F64>(bits);
  return result;
}

IFXRESULT bitReaderC::readString(std::string& utf8) {
  // Cleared first and filled from a local at the end, so a failed read leaves the text empty.
  utf8.clear();
  U16 length = 0;
  if (const IFXRESULT result = readU16(length); IFXFAILURE(result)) return result;
  // A length beyond the bits left cannot be met: fail before reading (and holding) it.
  if (U64{length} * 8 > size_ * 8 - std::min(position_, size_ * 8)) return fail(IFX_E_END_OF_DATA);
  std::string text(length, '\0');
  for (char& c : text) {
    U8 byte = 0;
    if (const IFXRESULT result = readByte(byte); IFXFAILURE(result)) return result;
    c = static_cast<char>(byte);
  }
  utf8 = std::move(text);
  return IFX_OK;
}

IFXRESULT bitReaderC::readString(IFXString& text) {
  std::string utf8;
  if (const IFXRESULT result = readString(utf8); IFXFAILURE(result)) return result;
  if (IFXFAILURE(text.AssignUTF8(utf8))) return fail(IFX_E_INVALID_FILE);
  return IFX_OK;
}

IFXRESULT bitReaderC::readWidth(U32& value, unsigned width) {
  if (width == 8) {
    U8 byte = 0;
    const IFXRESULT result = readU8(byte);
    value = byte;
    return result;
  }
  if (width == 16) {
    U16 half = 0;
    const IFXRESULT result = readU16(half);
    value = half;
    return result;
  }
  return readU32(value);
}

IFXRESULT bitReaderC::readCompressed(U32 context, U32& value, unsigned width) {
  if (IFXFAILURE(failure_)) return failure_;
  switch (kindOf(context, compression_)) {
    case contextKindE::invalid:
      return fail(IFX_E_INVALID_RANGE);
    case contextKindE::plain:
      return readWidth(value, width);
    case contextKindE::fixed: {
      compressed_ = true;
      const U32 range = context - staticContextBase;
      U32 at = 0;
      if (const IFXRESULT result = target(range, at); IFXFAILURE(result)) return fail(result);
      if (const IFXRESULT result = advance(at, 1, range); IFXFAILURE(result)) return result;
      value = at;
      return IFX_OK;
    }
    case contextKindE::dynamic:
      break;
  }
  compressed_ = true;
  histogramC& histogram = contexts_.dynamic(context);
  U32 at = 0;
  if (const IFXRESULT result = target(histogram.total(), at); IFXFAILURE(result)) return fail(result);
  const U32 symbol = histogram.find(at);
  const IFXRESULT moved =
      advance(histogram.cumulative(symbol), histogram.frequency(symbol), histogram.total());
  if (IFXFAILURE(moved)) return moved;
  // Must mirror the writer's counting step by step; a single difference would shift every later
  // symbol of this context.
  histogram.count(symbol);
  if (symbol != 0) {
    value = symbol - 1;
    return IFX_OK;
  }
  if (const IFXRESULT result = readWidth(value, width); IFXFAILURE(result)) return result;
  // The value after an escape is counted too, so its next occurrence needs no escape.
  if (U64{value} + 1 < histogramC::symbols) histogram.count(value + 1);
  return IFX_OK;
}

IFXRESULT bitReaderC::finish() {
  if (IFXFAILURE(failure_) || !compressed_) return failure_;
  // Cleared before reading, so a second call does not look for another closing word.
  compressed_ = false;
  U32 closing = 0;
  if (const IFXRESULT result = readU32(closing); IFXFAILURE(result)) return result;
  return closing == 0 ? IFX_OK : fail(IFX_E_INVALID_FILE);
}

IFXRESULT bitReaderC::readCompressedU8(U32 context, U8& value) {
  U32 wide = 0;
  const IFXRESULT result = readCompressed(context, wide, 8);
  value = static_cast<U8>(wide);
  // A histogram does not know the width: if a context has counted 300 from a 16-bit value, that
  // symbol can turn up here and does not fit.
  return IFXSUCCESS(result) && wide > 0xFF ? fail(IFX_E_INVALID_FILE) : result;
}

IFXRESULT bitReaderC::readCompressedU16(U32 context, U16& value) {
  U32 wide = 0;
  const IFXRESULT result = readCompressed(context, wide, 16);
  value = static_cast<U16>(wide);
  return IFXSUCCESS(result) && wide > 0xFFFF ? fail(IFX_E_INVALID_FILE) : result;
}

IFXRESULT bitReaderC::readCompressedU32(U32 context, U32& value) {
  return readCompressed(context, value, 32);
}

}  // namespace u3dstream
