// The bit coder of block data: the known vectors byte for byte, round trips of every kind of
// value and context, and data cut short.
#include <gtest/gtest.h>

#include <bit>

#include "u3d/stream/u3dBitStream.h"
#include "u3dTestSupport.h"

namespace {

using namespace u3dstream;
using u3dtest::hex;

// One value written and read back: its kind, context (compressed kinds) and value.
struct opS {
  // The last three kinds go through a context; the others are written plain and leave the context
  // at 0.
  enum kindE { u8, u16, u32, u64, i16, i32, f32, f64, text, cu8, cu16, cu32 } kind;
  U32 context = 0;
  // The value's bit pattern, widened with zeros. Floats are compared by their bits, so a changed
  // sign of zero would count as a difference.
  U64 bits = 0;
  std::string utf8;
};

opS U8v(U8 v) { return {opS::u8, 0, v, {}}; }
opS U16v(U16 v) { return {opS::u16, 0, v, {}}; }
opS U32v(U32 v) { return {opS::u32, 0, v, {}}; }
opS U64v(U64 v) { return {opS::u64, 0, v, {}}; }
// The cast to the unsigned type of the same width stops sign extension: -2 is kept as 0xFFFE and
// not as 0xFFFFFFFFFFFFFFFE. read() casts in the same way, or negative values would never match.
opS I16v(I16 v) { return {opS::i16, 0, static_cast<U16>(v), {}}; }
opS I32v(I32 v) { return {opS::i32, 0, static_cast<U32>(v), {}}; }
opS F32v(F32 v) { return {opS::f32, 0, std::bit_cast<U32>(v), {}}; }
opS F64v(F64 v) { return {opS::f64, 0, std::bit_cast<U64>(v), {}}; }
opS Text(std::string v) { return {opS::text, 0, 0, std::move(v)}; }
opS C8(U32 context, U8 v) { return {opS::cu8, context, v, {}}; }
opS C16(U32 context, U16 v) { return {opS::cu16, context, v, {}}; }
opS C32(U32 context, U32 v) { return {opS::cu32, context, v, {}}; }

// The plain writers give no result to check, while strings and compressed values can be refused.
// ASSERT needs a function returning void and leaves only this one, so encode goes on with the next
// op although the test has failed.
void write(bitWriterC& w, const opS& op) {
  switch (op.kind) {
    case opS::u8:
      return w.writeU8(static_cast<U8>(op.bits));
    case opS::u16:
      return w.writeU16(static_cast<U16>(op.bits));
    case opS::u32:
      return w.writeU32(static_cast<U32>(op.bits));
    case opS::u64:
      return w.writeU64(op.bits);
    case opS::i16:
      return w.writeI16(static_cast<I16>(op.bits));
    case opS::i32:
      return w.writeI32(static_cast<I32>(op.bits));
    case opS::f32:
      return w.writeF32(std::bit_cast<F32>(static_cast<U32>(op.bits)));
    case opS::f64:
      return w.writeF64(std::bit_cast<F64>(op.bits));
    case opS::text:
      ASSERT_EQ(w.writeString(std::string_view(op.utf8)), IFX_OK);
      return;
    case opS::cu8:
      ASSERT_EQ(w.writeCompressedU8(op.context, static_cast<U8>(op.bits)), IFX_OK);
      return;
    case opS::cu16:
      ASSERT_EQ(w.writeCompressedU16(op.context, static_cast<U16>(op.bits)), IFX_OK);
      return;
    case opS::cu32:
      ASSERT_EQ(w.writeCompressedU32(op.context, static_cast<U32>(op.bits)), IFX_OK);
      return;
  }
}

// Reads the op back: its result, and whether the value equals the op's.
IFXRESULT read(bitReaderC& r, const opS& op, bool& same) {
  IFXRESULT result = IFX_OK;
  U64 bits = 0;
  std::string utf8;
  switch (op.kind) {
    case opS::u8: {
      U8 v = 0;
      result = r.readU8(v);
      bits = v;
      break;
    }
    case opS::u16: {
      U16 v = 0;
      result = r.readU16(v);
      bits = v;
      break;
    }
    case opS::u32: {
      U32 v = 0;
      result = r.readU32(v);
      bits = v;
      break;
    }
    case opS::u64: {
      U64 v = 0;
      result = r.readU64(v);
      bits = v;
      break;
    }
    case opS::i16: {
      I16 v = 0;
      result = r.readI16(v);
      bits = static_cast<U16>(v);
      break;
    }
    case opS::i32: {
      I32 v = 0;
      result = r.readI32(v);
      bits = static_cast<U32>(v);
      break;
    }
    case opS::f32: {
      F32 v = 0;
      result = r.readF32(v);
      bits = std::bit_cast<U32>(v);
      break;
    }
    case opS::f64: {
      F64 v = 0;
      result = r.readF64(v);
      bits = std::bit_cast<U64>(v);
      break;
    }
    case opS::text:
      result = r.readString(utf8);
      break;
    case opS::cu8: {
      U8 v = 0;
      result = r.readCompressedU8(op.context, v);
      bits = v;
      break;
    }
    case opS::cu16: {
      U16 v = 0;
      result = r.readCompressedU16(op.context, v);
      bits = v;
      break;
    }
    case opS::cu32: {
      U32 v = 0;
      result = r.readCompressedU32(op.context, v);
      bits = v;
      break;
    }
  }
  // One comparison serves every kind because the unused half stays at its default on both sides: a
  // text op has bits 0, and a number has an empty string. It means something only when the result
  // is a success, so decode looks at the result first.
  same = bits == op.bits && utf8 == op.utf8;
  return result;
}

std::vector<U8> encode(const std::vector<opS>& ops, bool compression = true) {
  bitWriterC writer(compression);
  for (const opS& op : ops) write(writer, op);
  return writer.finish();
}

// Reads every op back and ends the data: the first failure, else IFX_OK. With check set a value
// that reads back different is a test failure.
IFXRESULT decode(const std::vector<U8>& bytes, const std::vector<opS>& ops, bool compression = true,
                 bool check = true) {
  bitReaderC reader(bytes.data(), bytes.size(), compression);
  for (size_t n = 0; n < ops.size(); ++n) {
    bool same = false;
    const IFXRESULT result = read(reader, ops[n], same);
    if (IFXFAILURE(result)) return result;
    // A different value also ends the decoding with an error, so a caller expecting IFX_OK fails
    // as well as the failure added here.
    if (check && !same) {
      ADD_FAILURE() << "value " << n << " reads back different";
      return IFX_E_UNDEFINED;
    }
  }
  // Reading all ops is not enough for success: finish() also has to accept what follows the last
  // value, such as the closing U32 after compressed data.
  return reader.finish();
}

struct vectorCaseS {
  const char* name;
  std::vector<opS> ops;
  const char* bytes;
};

// Built on first use and shared by two tests. The first entry can be followed by hand: 0x3456
// gives 56 34, low byte first, and the string \"ab\" gives its length as a U16, 02 00, before its
// two characters.
const std::vector<vectorCaseS>& knownVectors() {
  static const std::vector<vectorCaseS> vectors = {
      {"plain values and a string",
       {U8v(0x12), U16v(0x3456), U32v(0x789ABCDE), F32v(1.0f), Text("ab")},
       "12 56 34 DE BC 9A 78 00 00 80 3F 02 00 61 62"},
      {"static range 3", {C32(0x403, 0), C32(0x403, 1), C32(0x403, 2)}, "F4 E6 03 00 00"},
      {"dynamic context with its escape",
       {C32(1, 0), C32(1, 0), C32(1, 0), C32(1, 5)},
       "00 00 00 00 FB FF 05 00 00 00 00 00 00"},
      {"static, plain, dynamic and plain mixed",
       {C32(0x408, 5), U8v(0xA5), C32(1, 7), U16v(0xBEEF)},
       "2D 3D 00 00 00 78 F7 05 00 00 00 00"},
      {"static range 1", {C32(0x401, 0), C32(0x401, 0)}, "00 00 00 00"},
      {"one base-mesh face",
       {C32(1, 0), C32(0x403, 0), C32(0x403, 0), C32(0x404, 0), C32(0x403, 1), C32(0x403, 1), C32(0x404, 1),
        C32(0x403, 2), C32(0x403, 2), C32(0x404, 2)},
       "00 00 00 00 C0 D1 5A 0B 00 00"},
  };
  return vectors;
}

TEST(u3dBitStream, WritesTheKnownVectorsByteForByteAndReadsThemBack) {
  for (const vectorCaseS& v : knownVectors()) {
    SCOPED_TRACE(v.name);
    // The bytes are compared as well as read back, because a mistake made alike in writer and
    // reader would survive a round trip alone.
    const std::vector<U8> bytes = encode(v.ops);
    EXPECT_EQ(hex(bytes), v.bytes);
    EXPECT_EQ(decode(bytes, v.ops), IFX_OK);
  }
}

struct roundTripS {
  const char* name;
  std::vector<opS> ops;
  bool compression = true;
};

std::vector<opS> pastTheHalving() {
  // 20000 values in one dynamic context: the total reaches 0x1FFF again and again, and values
  // whose counts were halved to 0 escape anew.
  std::vector<opS> ops;
  // Nine of ten values are 0 to 8 and gain high counts. Each tenth comes from 100 to 1096 and
  // returns only after 9970 steps: 109 is written at n = 9, 9979 and 19949. That is longer than
  // the 0x1FFF = 8191 at which the counts are halved, so such a value has dropped out before it
  // comes again.
  for (U32 n = 0; n < 20000; ++n) ops.push_back(C32(7, n % 10 == 9 ? 100 + n % 997 : n % 9));
  return ops;
}

TEST(u3dBitStream, ReadsBackEveryKindOfValueAndContextAsWritten) {
  // Many values in dynamic contexts are written twice in a row: the first is new to the context
  // and has to escape, the second is already known to it. The two take different paths through
  // writer and reader.
  const roundTripS cases[] = {
      {"every plain width",
       {U8v(0xFF), U16v(0xFFFF), U32v(0xFFFFFFFF), U64v(0x0123456789ABCDEFull), I16v(-2), I32v(-123456),
        F32v(-0.5f), F64v(3.141592653589793), Text(""), Text("Bolt \xC3\xA4 \xE6\xBC\xA2")}},
      {"every compressed width in dynamic contexts",
       {C8(2, 0xFF), C8(2, 0xFF), C16(3, 0x1234), C16(3, 0x1234), C32(4, 0x12345678), C32(4, 0x12345678)}},
      {"a dynamic context fed past the halving", pastTheHalving()},
      {"static range 1", {C32(0x401, 0), C32(0x401, 0), C32(0x401, 0)}},
      {"values at the top of their range",
       {C32(0x43FE, 0x3FFD), C32(0x43FE, 0), C32(0x3FF, 0xFFFFFFFF), C32(0x3FF, 0xFFFFFFFF), C16(9, 0xFFFE),
        C16(9, 0xFFFE), C16(9, 0xFFFD), C16(9, 0xFFFD), C8(10, 0xFF), C8(10, 0xFF)}},
      {"uncompressed values after compressed ones",
       {C32(1, 3), C32(0x405, 4), U32v(0xDEADBEEF), F64v(-1e300), Text("after"), C32(1, 3), U8v(0)}},
      {"byte context and contexts above the static ones go plain",
       {C32(0, 0x11223344), C16(0x43FF, 0x5566), C8(0xFFFFFFFF, 0x77)}},
      {"profile 0x4: every compressed value plain", {C32(1, 5), C32(0x403, 2), C16(2, 9), U8v(1)}, false},
  };
  for (const roundTripS& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<U8> bytes = encode(c.ops, c.compression);
    EXPECT_EQ(decode(bytes, c.ops, c.compression), IFX_OK);
  }
}

TEST(u3dBitStream, WritesPlainBytesWhereNothingIsCompressed) {
  // Context 0, contexts from 0x43FF up and a writer without compression give the plain values
  // and no closing U32.
  const std::vector<U8> plain = encode({U32v(0x11223344), U16v(0x5566), U8v(0x77)});
  // Pins the plain form itself, low byte first, so that the two comparisons below rest on known
  // bytes and not merely on two equal outputs.
  EXPECT_EQ(hex(plain), "44 33 22 11 66 55 77");
  EXPECT_EQ(encode({C32(0, 0x11223344), C16(0x43FF, 0x5566), C8(0xFFFFFFFF, 0x77)}), plain);
  // 0x5566 is far outside the range 3 of context 0x403. Without compression the context is
  // disregarded, so the value is accepted, where the compressing writer would refuse it.
  EXPECT_EQ(encode({C32(1, 0x11223344), C16(0x403, 0x5566), C8(5, 0x77)}, false), plain);
}

TEST(u3dBitStream, RefusesValuesNoContextCanHold) {
  bitWriterC writer;
  // Context 0x403 holds the values 0 to 2, so 3 is the first one refused.
  EXPECT_EQ(writer.writeCompressedU32(0x403, 3), IFX_E_INVALID_RANGE) << "outside the static range";
  EXPECT_EQ(writer.writeCompressedU32(0x400, 0), IFX_E_INVALID_RANGE) << "context 0x400 has no range";
  // 0x10000 bytes is one more than the U16 length in front of a string can express.
  EXPECT_EQ(writer.writeString(std::string(0x10000, 'x')), IFX_E_INVALID_RANGE);
  // 0xD800 is half of a surrogate pair; alone it is no character and has no UTF-8 form.
  EXPECT_EQ(writer.writeString(IFXString(std::wstring(1, static_cast<IFXCHAR>(0xD800)))),
            IFX_E_INVALID_RANGE);
  // Neither a string's length nor a closing U32 may be left behind by a refused call.
  EXPECT_TRUE(writer.finish().empty()) << "refused values write nothing";
}

TEST(u3dBitStream, DataCutShortReadsAsAFailure) {
  std::vector<std::vector<opS>> streams;
  for (const vectorCaseS& v : knownVectors()) streams.push_back(v.ops);
  // Adds a stream that switches between compressed and plain values and ends in a string, so that
  // cuts also fall inside its length and its text.
  streams.push_back({C32(1, 0), U32v(7), C32(1, 0), Text("name")});
  for (const std::vector<opS>& ops : streams) {
    const std::vector<U8> bytes = encode(ops);
    // Runs up to the full size, so the last round decodes no data at all.
    for (size_t cut = 1; cut <= bytes.size(); ++cut) {
      SCOPED_TRACE(hex(bytes) + " without its last " + std::to_string(cut) + " bytes");
      const std::vector<U8> shorter(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
      // What the reader decodes from the bytes left may differ; the data's end fails at the latest.
      const IFXRESULT result = decode(shorter, ops, true, false);
      EXPECT_TRUE(result == IFX_E_END_OF_DATA || result == IFX_E_INVALID_FILE) << result;
    }
  }
}

TEST(u3dBitStream, AStringThatIsNoUtf8AndAClosingValueOtherThan0AreDamage) {
  // The length 2 is right, but 0xC3 opens a two-byte UTF-8 sequence and 0x28 does not continue it.
  const std::vector<U8> badText = {0x02, 0x00, 0xC3, 0x28};
  bitReaderC text(badText.data(), badText.size());
  IFXString name;
  EXPECT_EQ(text.readString(name), IFX_E_INVALID_FILE);
  U8 more = 0;
  // All four bytes are used up by now, yet the answer is the earlier failure and not
  // IFX_E_END_OF_DATA.
  EXPECT_EQ(text.readU8(more), IFX_E_INVALID_FILE) << "a failure stays";

  std::vector<U8> closing = encode({C32(0x403, 1)});
  bitWriterC other;
  ASSERT_EQ(other.writeCompressedU32(0x403, 1), IFX_OK);
  // The reader below is not asked for this 5, so finish() meets it where the closing 0 should be.
  other.writeU32(5);
  closing = other.finish();
  bitReaderC reader(closing.data(), closing.size());
  // Starts at a value other than the expected 1, so that a read which leaves it untouched is
  // noticed.
  U32 value = 9;
  EXPECT_EQ(reader.readCompressedU32(0x403, value), IFX_OK);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(reader.finish(), IFX_E_INVALID_FILE);
}

}  // namespace
