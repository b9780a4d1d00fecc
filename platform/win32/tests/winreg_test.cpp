/*
 * Checks how registry text files are parsed, by reading values back through the registry calls.
 * Each case writes its bytes to a file, makes that file the current user's root and compares one
 * value with the expected one, where no value means that the line was ignored. A second test calls
 * the query directly to see what a short buffer receives. All cases share one path and one root,
 * so only one RegistryFile may be alive at a time.
 */
#include "win32/winreg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;

namespace {

// Points HKEY_CURRENT_USER at a file of the test folder for one test.
class RegistryFile {
 public:
  explicit RegistryFile(const std::string& bytes)
      : path_(std::string(QUIL_TEST_BIN_DIR) + "/winreg-test.reg") {
    // The temporary stream closes the file at the end of this statement, before the path is
    // registered.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    win32::setRegistryFile(HKEY_CURRENT_USER, path_);
  }
  ~RegistryFile() { win32::setRegistryFile(HKEY_CURRENT_USER, ""); }

 private:
  std::string path_;
};

// What a value read gives: nothing (no key or no value), else its type and its data as text
// (REG_SZ, without the NUL) or as the number (REG_DWORD).
struct readS {
  DWORD type = REG_NONE;
  std::u16string text;
  DWORD number = 0;
  // Compares all three members, so the one that does not belong to the type must keep its default
  // on both sides.
  bool operator==(const readS&) const = default;
};

// Opens the key, asks for the size, then reads the data. A missing key and a missing value both
// give nullopt; other errors from the query fail the test as well. A null name reads the default
// value.
std::optional<readS> readValue(const wchar_t* key, const wchar_t* name) {
  HKEY open = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &open) != ERROR_SUCCESS) {
    // A failed open must not leave a handle behind.
    EXPECT_EQ(open, nullptr);
    return std::nullopt;
  }
  DWORD size = 0, type = REG_NONE;
  // Without a data buffer the call only reports type and size, which sizes the vector below.
  const LSTATUS sized = RegQueryValueExW(open, name, nullptr, &type, nullptr, &size);
  std::optional<readS> out;
  if (sized == ERROR_SUCCESS) {
    std::vector<BYTE> data(size);
    EXPECT_EQ(RegQueryValueExW(open, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    readS value{type, {}, 0};
    if (type == REG_SZ) {
      // The size counts the two-byte NUL, so even an empty text has 2 bytes.
      EXPECT_TRUE(size >= 2 && size % 2 == 0 && data[size - 1] == 0 && data[size - 2] == 0);
      // Stops before the terminator: "x" has size 4, so only i = 0 is read. Units are put together
      // from two bytes, low byte first, because wchar_t is wider than that on Linux.
      for (DWORD i = 0; i + 2 < size; i += 2) {
        value.text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
      }
    } else if (type == REG_DWORD) {
      EXPECT_EQ(size, 4u);
      // Low byte first: 2a 00 00 00 gives 42. The top byte is widened to unsigned first, as
      // shifting it as an int could reach the sign bit.
      value.number = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24);
    }
    out = value;
  } else {
    EXPECT_EQ(sized, ERROR_FILE_NOT_FOUND);
  }
  RegCloseKey(open);
  return out;
}

// GoogleTest finds this by argument lookup and uses it in failure messages. It gives the length of
// the text, since a char stream cannot print UTF-16 directly.
void PrintTo(const readS& value, std::ostream* out) {
  *out << "type " << value.type << ", " << value.text.size() << " characters, number " << value.number;
}

readS text(std::u16string value) { return {REG_SZ, std::move(value), 0}; }
readS number(DWORD value) { return {REG_DWORD, {}, value}; }

// One row of the table. A null name means the default value, and nullopt in expected means that
// nothing may be found. file is a std::string so that it can contain a NUL.
struct malformedS {
  const char* what;
  std::string file;
  const wchar_t* key;
  const wchar_t* name;
  std::optional<readS> expected;
};

TEST(registryFile, MalformedLinesAreIgnoredAndNeverTakeAnotherLinesPlace) {
  const malformedS cases[] = {
      {"well-formed text", "[K]\n\"V\"=\"x\"\n", L"K", L"V", text(u"x")},
      {"well-formed number", "[K]\n\"V\"=dword:0000002a\n", L"K", L"V", number(42)},
      {"default value", "[K]\n@=\"d\"\n", L"K", nullptr, text(u"d")},
      {"empty file", "", L"K", L"V", std::nullopt},
      {"unterminated key header", "[K\n\"V\"=\"x\"\n", L"K", L"V", std::nullopt},
      {"values after an unterminated header belong to no key", "[K]\n[L\n\"V\"=\"x\"\n", L"K", L"V",
       std::nullopt},
      {"lone bracket", "[\n", L"", L"V", std::nullopt},
      {"empty header is the root's own key", "[]\n\"V\"=\"x\"\n", L"", L"V", text(u"x")},
      {"value before any key", "\"V\"=\"x\"\n[K]\n", L"K", L"V", std::nullopt},
      {"unterminated value text", "[K]\n\"V\"=\"x\n", L"K", L"V", std::nullopt},
      {"unterminated value name", "[K]\n\"V=\"x\"\n", L"K", L"V", std::nullopt},
      {"no equals sign", "[K]\n\"V\" \"x\"\n", L"K", L"V", std::nullopt},
      {"nothing after the equals sign", "[K]\n\"V\"=\n", L"K", L"V", std::nullopt},
      {"default value without data", "[K]\n@=\n", L"K", nullptr, std::nullopt},
      {"trailing text after the value", "[K]\n\"V\"=\"x\" junk\n", L"K", L"V", std::nullopt},
      {"trailing text after the number", "[K]\n\"V\"=dword:2a junk\n", L"K", L"V", std::nullopt},
      {"number of nine digits", "[K]\n\"V\"=dword:123456789\n", L"K", L"V", std::nullopt},
      {"number without digits", "[K]\n\"V\"=dword:\n", L"K", L"V", std::nullopt},
      {"number with a non-hex digit", "[K]\n\"V\"=dword:00g0\n", L"K", L"V", std::nullopt},
      {"unknown type", "[K]\n\"V\"=hex:01,02\n", L"K", L"V", std::nullopt},
      {"a malformed line keeps the earlier value", "[K]\n\"V\"=\"x\"\n\"V\"=\"y\n", L"K", L"V", text(u"x")},
      {"escapes in the value", "[K]\n\"V\"=\"a\\\"b\\\\c\\n\"\n", L"K", L"V", text(u"a\"b\\c\\n")},
      {"blanks and carriage returns around", "  [K]  \r\n\t\"V\" = \"x\" \r\n", L"K", L"V", text(u"x")},
      {"malformed UTF-8 becomes U+FFFD", "[K]\n\"V\"=\"\xC3(\"\n", L"K", L"V", text(u"\uFFFD(")},
      {"a NUL inside a line", std::string("[K]\n\"V\"=\"a\0b\"\n", 14), L"K", L"V", text(u"a\0b"s)},
      {"no line feed at the end", "[K]\n\"V\"=\"x\"", L"K", L"V", text(u"x")},
  };
  for (const malformedS& c : cases) {
    // Built anew for each row, so the root is reset before the next row rewrites the file.
    RegistryFile file(c.file);
    EXPECT_EQ(readValue(c.key, c.name), c.expected) << c.what;
  }
}

TEST(registryFile, TooSmallBuffersGetTheSizeAndNoBytes) {
  RegistryFile file("[K]\n\"V\"=\"abc\"\n");
  HKEY open = nullptr;
  // The small k and the trailing backslash must still open [K], and the small v below must find
  // "V".
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"k\\", 0, KEY_READ, &open), ERROR_SUCCESS);
  BYTE data[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  DWORD size = sizeof data, type = REG_NONE;
  EXPECT_EQ(RegQueryValueExW(open, L"v", nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);  // three characters and the NUL, two bytes each
  // The fill byte is still there: no part of the text was copied, although two characters would
  // have fitted.
  EXPECT_EQ(data[0], 0xAA);
  RegCloseKey(open);
}

}  // namespace
