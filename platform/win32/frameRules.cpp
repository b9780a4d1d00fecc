#include "frameRules.h"

#include <atomic>
#include <cstddef>
#include <cstring>

// The unwinder's own search for the call frame information of an address (libgcc).
struct dwarfEhBasesS {
  void* tbase;
  void* dbase;
  void* func;  // the start of the code the information describes
};
extern "C" const void* _Unwind_Find_FDE(void* pc, dwarfEhBasesS* bases);

namespace win32 {
namespace {

constexpr unsigned stackRegister = 7, framePointerRegister = 6, returnRegister = 16;

// A reader of the call frame information's encodings; any malformed or unsupported form ends it.
class CfiReaderC {
 public:
  CfiReaderC(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ >= end_; }
  const uint8_t* position() const { return at_; }
  uint8_t byte() {
    if (!ok_ || at_ >= end_) return fail(), 0;
    return *at_++;
  }
  uint64_t fixed(unsigned bytes) {
    uint64_t value = 0;
    if (!ok_ || static_cast<size_t>(end_ - at_) < bytes) return fail(), 0;
    std::memcpy(&value, at_, bytes);  // little-endian
    at_ += bytes;
    return value;
  }
  uint64_t uleb() {
    uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
      const uint8_t b = byte();
      if (!ok_ || shift > 63) return fail(), 0;
      value |= uint64_t{b & 0x7fu} << shift;
      if (!(b & 0x80)) return value;
    }
  }
  int64_t sleb() {
    int64_t value = 0;
    unsigned shift = 0;
    for (;; shift += 7) {
      const uint8_t b = byte();
      if (!ok_ || shift > 63) return fail(), 0;
      value |= static_cast<int64_t>(uint64_t{b & 0x7fu} << shift);
      if (!(b & 0x80)) {
        if (shift + 7 < 64 && (b & 0x40)) value |= -(int64_t{1} << (shift + 7));
        return value;
      }
    }
  }
  // Skips a pointer of the encoding (only its size matters here).
  void skipEncoded(uint8_t encoding) {
    if (encoding == 0xff) return;                  // omitted
    if ((encoding & 0x70) == 0x50) return fail();  // aligned
    switch (encoding & 0x0f) {
      case 0x00:
      case 0x04:
      case 0x0c:
        at_ += 8;
        break;
      case 0x02:
      case 0x0a:
        at_ += 2;
        break;
      case 0x03:
      case 0x0b:
        at_ += 4;
        break;
      case 0x01:
        uleb();
        break;
      case 0x09:
        sleb();
        break;
      default:
        return fail();
    }
    if (at_ > end_) fail();
  }
  void skip(uint64_t bytes) {
    if (bytes > static_cast<uint64_t>(end_ - at_)) return fail();
    at_ += bytes;
  }
  void fail() { ok_ = false; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  bool ok_ = true;
};

// The rules of the registers the frame rules need, as the program of a CIE and an FDE leaves them.
struct CfiRowS {
  enum : uint8_t { unchanged = 0, savedAt = 1, undefined = 2, other = 3 };
  unsigned frameRegister = 0;
  int64_t frameOffset = 0;
  bool frameByExpression = false;
  uint8_t how[2] = {unchanged, unchanged};  // frame pointer, return address
  int64_t offset[2] = {0, 0};
};

int trackedSlot(uint64_t reg) { return reg == framePointerRegister ? 0 : reg == returnRegister ? 1 : -1; }

struct CfiProgramS {
  uint64_t codeAlign = 1;
  int64_t dataAlign = 1;
  uint8_t fdeEncoding = 0;
};

// Runs a call frame program as the unwinder does, while the location of the row is before target
// (a return address: the row that holds the call). False for forms it does not read. As the
// unwinder: a restored register and an undefined one other than the return address count as
// unchanged.
bool runCfiProgram(CfiReaderC in, const CfiProgramS& cie, uintptr_t& location, uintptr_t target,
                   CfiRowS& row) {
  constexpr int maxRemembered = 8;
  CfiRowS remembered[maxRemembered];
  int depth = 0;
  auto setRule = [&row](uint64_t reg, uint8_t how, int64_t offset) {
    const int slot = trackedSlot(reg);
    if (slot < 0) return;
    row.how[slot] = how;
    row.offset[slot] = offset;
  };
  while (in.ok() && !in.atEnd() && location < target) {
    const uint8_t op = in.byte();
    const uint8_t low = op & 0x3f;
    switch (op & 0xc0) {
      case 0x40:
        location += low * cie.codeAlign;
        continue;
      case 0x80:
        setRule(low, CfiRowS::savedAt, static_cast<int64_t>(in.uleb()) * cie.dataAlign);
        continue;
      case 0xc0:
        setRule(low, CfiRowS::unchanged, 0);
        continue;
    }
    switch (op) {
      case 0x00:  // nop
        break;
      case 0x02:
        location += in.fixed(1) * cie.codeAlign;
        break;
      case 0x03:
        location += in.fixed(2) * cie.codeAlign;
        break;
      case 0x04:
        location += in.fixed(4) * cie.codeAlign;
        break;
      case 0x05: {  // offset_extended
        const uint64_t reg = in.uleb();
        setRule(reg, CfiRowS::savedAt, static_cast<int64_t>(in.uleb()) * cie.dataAlign);
        break;
      }
      case 0x06:  // restore_extended
      case 0x08:  // same_value
        setRule(in.uleb(), CfiRowS::unchanged, 0);
        break;
      case 0x07: {  // undefined
        const uint64_t reg = in.uleb();
        setRule(reg, reg == returnRegister ? CfiRowS::undefined : CfiRowS::unchanged, 0);
        break;
      }
      case 0x09: {  // register
        const uint64_t reg = in.uleb();
        in.uleb();
        setRule(reg, CfiRowS::other, 0);
        break;
      }
      case 0x0a:  // remember_state
        if (depth == maxRemembered) return false;
        remembered[depth++] = row;
        break;
      case 0x0b:  // restore_state
        if (depth == 0) return false;
        row = remembered[--depth];
        break;
      case 0x0c:  // def_cfa
        row.frameRegister = static_cast<unsigned>(in.uleb());
        row.frameOffset = static_cast<int64_t>(in.uleb());
        row.frameByExpression = false;
        break;
      case 0x0d:  // def_cfa_register
        row.frameRegister = static_cast<unsigned>(in.uleb());
        row.frameByExpression = false;
        break;
      case 0x0e:  // def_cfa_offset
        row.frameOffset = static_cast<int64_t>(in.uleb());
        break;
      case 0x0f:  // def_cfa_expression
        in.skip(in.uleb());
        row.frameByExpression = true;
        break;
      case 0x10:    // expression
      case 0x16: {  // val_expression
        const uint64_t reg = in.uleb();
        in.skip(in.uleb());
        setRule(reg, CfiRowS::other, 0);
        break;
      }
      case 0x11: {  // offset_extended_sf
        const uint64_t reg = in.uleb();
        setRule(reg, CfiRowS::savedAt, in.sleb() * cie.dataAlign);
        break;
      }
      case 0x12:  // def_cfa_sf
        row.frameRegister = static_cast<unsigned>(in.uleb());
        row.frameOffset = in.sleb() * cie.dataAlign;
        row.frameByExpression = false;
        break;
      case 0x13:  // def_cfa_offset_sf
        row.frameOffset = in.sleb() * cie.dataAlign;
        break;
      case 0x14:    // val_offset
      case 0x15: {  // val_offset_sf
        const uint64_t reg = in.uleb();
        if (op == 0x14)
          in.uleb();
        else
          in.sleb();
        setRule(reg, CfiRowS::other, 0);
        break;
      }
      case 0x2e:  // GNU_args_size
        in.uleb();
        break;
      case 0x2f: {  // GNU_negative_offset_extended
        const uint64_t reg = in.uleb();
        setRule(reg, CfiRowS::savedAt, -static_cast<int64_t>(in.uleb()) * cie.dataAlign);
        break;
      }
      default:  // set_loc and the forms of other machines
        return false;
    }
  }
  return in.ok();
}

// The rule of the frame that returns to address (its call frame information at address - 1).
bool readFrameRule(uintptr_t address, FrameRuleS& rule) {
  dwarfEhBasesS bases{};
  const auto* fde =
      static_cast<const uint8_t*>(_Unwind_Find_FDE(reinterpret_cast<void*>(address - 1), &bases));
  if (!fde) return false;
  // The FDE: length, the distance back to its CIE, the code range, augmentation, the program.
  uint32_t fdeLength = 0;
  std::memcpy(&fdeLength, fde, 4);
  if (fdeLength == 0 || fdeLength == 0xffffffffu) return false;
  const uint8_t* fdeEnd = fde + 4 + fdeLength;
  uint32_t cieDistance = 0;
  std::memcpy(&cieDistance, fde + 4, 4);
  const uint8_t* cie = fde + 4 - cieDistance;
  uint32_t cieLength = 0;
  std::memcpy(&cieLength, cie, 4);
  if (cieLength == 0 || cieLength == 0xffffffffu) return false;
  CfiReaderC in(cie + 8, cie + 4 + cieLength);
  const uint8_t version = in.byte();
  if (version != 1 && version != 3) return false;
  const char* augmentation = reinterpret_cast<const char*>(in.position());
  const size_t augmentationLength =
      strnlen(augmentation, static_cast<size_t>(cie + 4 + cieLength - in.position()));
  in.skip(augmentationLength + 1);
  if (augmentation[0] != 0 && augmentation[0] != 'z') return false;
  CfiProgramS program;
  program.codeAlign = in.uleb();
  program.dataAlign = in.sleb();
  const uint64_t returnColumn = version == 1 ? in.byte() : in.uleb();
  if (returnColumn != returnRegister) return false;
  if (augmentation[0] == 'z') {
    const uint64_t length = in.uleb();
    CfiReaderC data(in.position(), in.position() + length);
    for (const char* a = augmentation + 1; *a; ++a) {
      if (*a == 'R') {
        program.fdeEncoding = data.byte();
      } else if (*a == 'P') {
        data.skipEncoded(data.byte());
      } else if (*a == 'L') {
        data.byte();
      } else {
        return false;  // 'S' (signal frames) and others
      }
    }
    if (!data.ok()) return false;
    in.skip(length);
  }
  if (!in.ok()) return false;
  // The CIE's program, then the FDE's, each row up to the one that holds address - 1.
  auto location = reinterpret_cast<uintptr_t>(bases.func);
  CfiRowS row;
  if (!runCfiProgram(in, program, location, address, row)) return false;
  CfiReaderC body(fde + 8, fdeEnd);
  body.skipEncoded(program.fdeEncoding);         // the start of the range
  body.skipEncoded(program.fdeEncoding & 0x0f);  // its length
  if (augmentation[0] == 'z') body.skip(body.uleb());
  if (!body.ok() || !runCfiProgram(body, program, location, address, row)) return false;
  if (row.frameByExpression ||
      (row.frameRegister != stackRegister && row.frameRegister != framePointerRegister))
    return false;
  // The unwinder takes an unsaved return address from the frame before, which no compiler asks for.
  if (row.how[1] == CfiRowS::other || row.how[1] == CfiRowS::unchanged || row.how[0] == CfiRowS::other)
    return false;
  rule.frameFrom = row.frameRegister == stackRegister ? FrameRuleS::fromStack : FrameRuleS::fromFramePointer;
  rule.frameOffset = static_cast<int32_t>(row.frameOffset);
  rule.returnUndefined = row.how[1] == CfiRowS::undefined;
  rule.returnOffset = static_cast<int32_t>(row.offset[1]);
  rule.framePointerSaved = row.how[0] == CfiRowS::savedAt;
  rule.framePointerOffset = static_cast<int32_t>(row.offset[0]);
  return row.frameOffset == rule.frameOffset && row.offset[1] == rule.returnOffset &&
         row.offset[0] == rule.framePointerOffset;
}

// The rules read so far, by return address, each with the stamp of the module build it was read
// from (a rule of a module since unloaded belongs to code no longer there); an address without a rule is
// kept too, so that it is not read again. Fixed storage without a lock: each slot is copied under
// its own sequence count, and a slot being written, or a table too full, reads the rule anew.
class FrameRulesC {
 public:
  bool find(uintptr_t address, uint64_t stamp, FrameRuleS& rule) {
    const size_t home = static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - slotBits));
    for (size_t i = home, probes = 0; probes < maxProbes; i = (i + 1) & (slotCount - 1), ++probes) {
      Slot& slot = slots_[i];
      const uint64_t version = slot.version.load(std::memory_order_acquire);
      const uintptr_t key = slot.address.load(std::memory_order_relaxed);
      const uint64_t kept = slot.stamp.load(std::memory_order_relaxed);
      const uint64_t words[2] = {slot.words[0].load(std::memory_order_relaxed),
                                 slot.words[1].load(std::memory_order_relaxed)};
      std::atomic_thread_fence(std::memory_order_acquire);
      if ((version & 1) || slot.version.load(std::memory_order_relaxed) != version) break;
      if (key != 0 && key != address) continue;
      if (key == address && kept == stamp) return unpack(words, rule);
      // Empty, or read from another module: read the rule and put it here unless another thread is.
      const bool known = readFrameRule(address, rule);
      uint64_t expected = version;
      if (slot.version.compare_exchange_strong(expected, version + 1, std::memory_order_acquire)) {
        uint64_t packed[2];
        pack(known, rule, packed);
        slot.address.store(address, std::memory_order_relaxed);
        slot.stamp.store(stamp, std::memory_order_relaxed);
        slot.words[0].store(packed[0], std::memory_order_relaxed);
        slot.words[1].store(packed[1], std::memory_order_relaxed);
        slot.version.store(version + 2, std::memory_order_release);
      }
      return known;
    }
    return readFrameRule(address, rule);
  }

 private:
  static constexpr unsigned slotBits = 12;
  static constexpr size_t slotCount = size_t{1} << slotBits;
  static constexpr size_t maxProbes = 32;
  struct Slot {
    std::atomic<uint64_t> version{0};  // odd while the slot is written
    std::atomic<uintptr_t> address{0};
    std::atomic<uint64_t> stamp{0};
    std::atomic<uint64_t> words[2] = {0, 0};
  };
  static void pack(bool known, const FrameRuleS& rule, uint64_t (&words)[2]) {
    words[0] = uint64_t{known} | uint64_t{rule.frameFrom} << 1 | uint64_t{rule.returnUndefined} << 3 |
               uint64_t{rule.framePointerSaved} << 4 |
               uint64_t{static_cast<uint32_t>(rule.frameOffset)} << 32;
    words[1] = uint64_t{static_cast<uint32_t>(rule.returnOffset)} |
               uint64_t{static_cast<uint32_t>(rule.framePointerOffset)} << 32;
  }
  static bool unpack(const uint64_t (&words)[2], FrameRuleS& rule) {
    if (!(words[0] & 1)) return false;
    rule.frameFrom = static_cast<uint8_t>((words[0] >> 1) & 3);
    rule.returnUndefined = (words[0] >> 3) & 1;
    rule.framePointerSaved = (words[0] >> 4) & 1;
    rule.frameOffset = static_cast<int32_t>(static_cast<uint32_t>(words[0] >> 32));
    rule.returnOffset = static_cast<int32_t>(static_cast<uint32_t>(words[1]));
    rule.framePointerOffset = static_cast<int32_t>(static_cast<uint32_t>(words[1] >> 32));
    return true;
  }
  Slot slots_[slotCount];
};

FrameRulesC frameRules;

}  // namespace

bool frameRuleOf(uintptr_t address, uint64_t stamp, FrameRuleS& rule) {
  return frameRules.find(address, stamp, rule);
}

}  // namespace win32
