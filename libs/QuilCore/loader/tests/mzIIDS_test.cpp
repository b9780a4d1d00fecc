/*
 * Pins down how an identifier that is either a name or a run of bytes is stored, compared, turned
 * into text and generated. A length of zero marks a name, kept as terminated text of at most 31
 * characters; any other length counts raw bytes, at most 32. The tables run both kinds through the
 * comparisons and the text form, and the last test relies on that same order to count distinct
 * identifiers in a std::set.
 */
#include "QuilCore/loader/mzIIDS.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

mzIIDS name(const char* text) { return mzIIDS().set(text); }

// Takes a std::string so that zero bytes count. A bare literal ends at its first zero, so such
// input needs an explicit size, as in std::string("a\0", 2).
mzIIDS bytes(const std::string& b) {
  mzIIDS id;
  id.setBytes(b.data(), b.size());
  return id;
}

// The buffer must hold at least 70 characters: four length digits, a colon and 64 hex digits make
// 69, plus the terminator.
std::string textForm(const mzIIDS& id) {
  char buffer[mzIIDS::textFormSize];
  return id.toString(buffer, sizeof buffer);
}

}  // namespace

TEST(mzIIDS, SetCutsNamesTo31CharactersAndClearsTheField) {
  // Starts from 32 filled bytes so that a stale length or an x left behind the cut would show.
  mzIIDS id = bytes(std::string(32, 'x'));
  id.set("0123456789012345678901234567890123456789");
  EXPECT_EQ(id.length, 0u);
  EXPECT_EQ(std::string(id.text), "0123456789012345678901234567890");
  for (size_t i = 31; i < sizeof id.text; ++i) EXPECT_EQ(id.text[i], 0) << i;
  EXPECT_EQ(std::string(mzIIDS().set(nullptr).text), "");
  // This constant is a name with text of its own, so an identifier set from null does not equal
  // it.
  EXPECT_TRUE(mzIIDS::empty.equals("MZIIDEMTPY"));
  EXPECT_EQ(mzIIDS::empty.length, 0u);
}

TEST(mzIIDS, SetBytesClampsTo32AndLeavesTheRestOfTheField) {
  mzIIDS id = name("abcdef");
  id.setBytes("XY", 2);
  EXPECT_EQ(id.length, 2u);
  // Nothing terminates a byte identifier, hence the explicit count when reading the field.
  EXPECT_EQ(std::string(id.text, 6), "XYcdef");
  const std::string forty(40, 'z');
  id.setBytes(forty.data(), forty.size());
  EXPECT_EQ(id.length, 32u);

  mzIIDS copy;
  id.copyTo(copy);
  EXPECT_EQ(std::memcmp(&copy, &id, sizeof id), 0);
}

TEST(mzIIDS, CompareOrdersNamesAndBytesAsOneTable) {
  struct Case {
    const char* what;
    mzIIDS a, b;
    int expected;
  };
  const std::string big = std::string(31, 'a');
  // Two names compare without case. Once bytes are involved the lengths decide first, a name
  // counting its characters: the bytes zz are less than the name aaa because 2 < 3. Equal lengths
  // go on to an exact unsigned byte comparison, so the bytes abc are greater than the name ABC,
  // 0x61 against 0x41.
  const Case cases[] = {
      {"names ignore case", name("mzIUnknown"), name("MZIUNKNOWN"), 0},
      {"names first difference", name("abc"), name("abd"), -1},
      {"names ordered after lower-casing", name("B"), name("a"), 1},
      {"shorter name is a prefix", name("ab"), name("abc"), -1},
      {"31-character cut makes equal", name((big + "X").c_str()), name((big + "Y").c_str()), 0},
      {"name equals its bytes", bytes("abc"), name("abc"), 0},
      {"name against bytes is case-sensitive", bytes("abc"), name("ABC"), 1},
      {"longer byte identifier is greater", bytes("ab"), name("a"), 1},
      {"longer name is greater than shorter bytes", bytes("zz"), name("aaa"), -1},
      {"equal-length bytes compare unsigned", bytes("\x80"), bytes("\x7f"), 1},
      {"equal bytes", bytes(std::string("\0\1\2", 3)), bytes(std::string("\0\1\2", 3)), 0},
      {"zero byte counts against a name", bytes(std::string("a\0", 2)), name("a"), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.compare(c.b), c.expected) << c.what;
    EXPECT_EQ(c.b.compare(c.a), -c.expected) << c.what << " (reversed)";
    EXPECT_EQ(c.a == c.b, c.expected == 0) << c.what;
    EXPECT_EQ(c.a < c.b, c.expected < 0) << c.what;
  }
}

TEST(mzIIDS, EqualsTextByNameOrByBytes) {
  struct Case {
    mzIIDS id;
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {name("mzIDispatch"), "MZIDISPATCH", true},
      {name("mzIDispatch"), "mzIDispatc", false},
      {name("mzIDispatch"), "mzIDispatchX", false},
      {name(""), nullptr, true},
      {bytes("abc"), "abc", true},
      {bytes("abc"), "ABC", false},
      {bytes("abc"), "abcd", false},
      {bytes("abc"), "ab", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.id.equals(c.text), c.expected) << textForm(c.id) << " ~ " << (c.text ? c.text : "null");
}

TEST(mzIIDS, TextFormsReadBackOrAreRefused) {
  EXPECT_EQ(textForm(name("mzIUnknown")), "0000:mzIUnknown");
  EXPECT_EQ(textForm(bytes("abc")), "0003:616263");
  EXPECT_EQ(textForm(bytes(std::string("\xff\x00\x10", 3))), "0003:ff0010");
  const mzIIDS full = bytes(std::string(32, '\xab'));
  EXPECT_EQ(textForm(full).size(), 69u);

  // Round trips.
  for (const mzIIDS& id : {name("mzIUnknown"), bytes("abc"), full, name(std::string(31, 'q').c_str())}) {
    // The old text matters: reading 0003:616263 must clear the bytes after the third, or the e and
    // r of other would fail the memcmp.
    mzIIDS back = name("other");
    ASSERT_EQ(back.fromString(textForm(id).c_str()), 0u) << textForm(id);
    EXPECT_EQ(std::memcmp(&back, &id, sizeof id), 0) << textForm(id);
  }

  struct Case {
    const char* form;
    unsigned status;
    uint32_t length;   // of the identifier afterwards
    const char* text;  // first bytes of the field afterwards
  };
  // The length is one to four hex digits, so 0040 means 64 before the clamp. A name ends at white
  // space. A missing name, a fifth length digit, a bad hex digit or an odd digit count returns 1
  // and leaves the identifier as it was.
  const Case cases[] = {
      {"0000:mzIUnknown trailing words", 0, 0, "mzIUnknown"},
      {"  0:abc", 0, 0, "abc"},
      {"0002:6162", 0, 2, "ab"},
      {"0002:6A6b", 0, 2, "jk"},
      {"0004:6162", 0, 4, "ab"},  // the length read stays, missing bytes are zero
      {"0040:61", 0, 32, "a"},    // clamped to 32
      {"0000:abcdefghijklmnopqrstuvwxyz0123456789", 0, 0, "abcdefghijklmnopqrstuvwxyz01234"},  // cut to 31
      {"mzIUnknown", 1, 0, "keep"},
      {"0000:", 1, 0, "keep"},
      {":abc", 1, 0, "keep"},
      {"00000:abc", 1, 0, "keep"},
      {"zz:abc", 1, 0, "keep"},
      {"0002:6g62", 1, 0, "keep"},
      {"0002:616", 1, 0, "keep"},
      {"", 1, 0, "keep"},
  };
  for (const Case& c : cases) {
    mzIIDS id = name("keep");
    EXPECT_EQ(id.fromString(c.form), c.status) << c.form;
    EXPECT_EQ(id.length, c.length) << c.form;
    EXPECT_EQ(std::string(id.text, std::strlen(c.text)), c.text) << c.form;
  }
  mzIIDS untouched = name("keep");
  EXPECT_EQ(untouched.fromString(nullptr), 1u);
}

TEST(mzIIDS, OverlongTextFormsAreCutOrRefusedWithoutWritingPastTheField) {
  // Names are cut to 31 characters; too many byte pairs are refused.
  for (const std::string& form : {"0000:" + std::string(32, 'n'), "0000:" + std::string(100000, 'n')}) {
    // A char array needs no alignment, so guard starts right behind id and a write past the
    // identifier would change it.
    struct {
      mzIIDS id = mzIIDS("keep");
      char guard[16] = "guard-guard-gua";
    } s;
    EXPECT_EQ(s.id.fromString(form.c_str()), 0u) << form.size();
    EXPECT_TRUE(s.id.equals(std::string(31, 'n').c_str())) << form.size();
    EXPECT_EQ(s.id.text[31], 0);
    EXPECT_STREQ(s.guard, "guard-guard-gua");
  }
  // 66 digits are 33 pairs, one over the limit.
  const std::string hex65 = "0020:" + std::string(66, 'a');
  const std::string hugeHex = "0020:" + std::string(100000, 'a');
  for (const std::string& form : {hex65, hugeHex}) {
    struct {
      mzIIDS id = mzIIDS("keep");
      char guard[16] = "guard-guard-gua";
    } s;
    EXPECT_EQ(s.id.fromString(form.c_str()), 1u) << form.size();
    EXPECT_TRUE(s.id.equals("keep"));
    EXPECT_STREQ(s.guard, "guard-guard-gua");
  }
  // The limits themselves are accepted: 31 characters, and 64 digits for 0x20 = 32 bytes.
  mzIIDS exact;
  EXPECT_EQ(exact.fromString(("0000:" + std::string(31, 'n')).c_str()), 0u);
  EXPECT_EQ(exact.fromString(("0020:" + std::string(64, 'a')).c_str()), 0u);
  EXPECT_EQ(exact.length, 32u);
}

TEST(mzIIDS, CreateUniqueGivesDistinctByteIdentifiersAcrossThreadsAndLongPrefixes) {
  mzIIDS a, b;
  EXPECT_EQ(mzIIDS::createUnique("abc", a), 0u);
  EXPECT_EQ(mzIIDS::createUnique("abc", b), 0u);
  EXPECT_NE(a.length, 0u);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(std::string(a.text, 4), "abc:");
  // The same up to the counter: only the last field differs.
  EXPECT_EQ(std::string(a.text, a.length - 4), std::string(b.text, b.length - 4));

  mzIIDS shortPrefix;
  ASSERT_EQ(mzIIDS::createUnique("x", shortPrefix), 0u);
  // Prefixes under three characters are padded with blanks on the left, and null counts as an
  // empty one.
  EXPECT_EQ(std::string(shortPrefix.text, 4), "  x:");
  ASSERT_EQ(mzIIDS::createUnique(nullptr, shortPrefix), 0u);
  EXPECT_EQ(std::string(shortPrefix.text, 4), "   :");

  // Long prefixes never push the counter out of the 32 bytes, and threads share the counter.
  const std::string longPrefix(40, 'p');
  constexpr int threads = 8, perThread = 500;
  // Each worker appends to its own list, and the outer vector is sized before the threads start,
  // so no lock is needed.
  std::vector<std::vector<mzIIDS>> made(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) {
        mzIIDS id;
        (void)mzIIDS::createUnique(longPrefix.c_str(), id);
        made[t].push_back(id);
      }
    });
  }
  for (auto& w : workers) w.join();
  // The set drops equal identifiers, so a size of 8 * 500 = 4000 proves that none came up twice.
  std::set<mzIIDS> all;
  for (const auto& list : made) {
    for (const mzIIDS& id : list) {
      EXPECT_LE(id.length, 32u);
      all.insert(id);
    }
  }
  EXPECT_EQ(all.size(), static_cast<size_t>(threads * perThread));
}
