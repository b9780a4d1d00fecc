/*
 * Keeps the library's shared state in function-local statics, each built on first use: the call
 * journal, the count of live components and the last scene serial. The journal functions pass
 * their arguments on to that one journal, so calls, injected failures and clearing act on the same
 * object. The remaining functions turn identifiers, strings and numbers into the text that journal
 * lines and dumps are made of.
 */
#include "coreState.h"

#include <charconv>
#include <cstdio>

#include "calljournal/callJournal.h"
#include "u3d/IFXIdentifiers.h"

namespace u3dcore {
namespace {

calljournal::callJournalT<IFXRESULT>& journal() {
  static calljournal::callJournalT<IFXRESULT> j;
  return j;
}

}  // namespace

IFXRESULT journaled(const std::string& operation, const std::string& arguments,
                    const std::function<IFXRESULT(std::string& outputs)>& body) {
  return journal().run(operation, arguments, body);
}

IFXRESULT journaledElement(const std::string& operation, uint64_t index,
                           const std::function<IFXRESULT()>& body) {
  return journal().runElement(operation, index, body);
}

size_t journalSize() { return journal().size(); }

bool journalLine(size_t index, std::string& line) { return journal().line(index, line); }

bool copyJournalLine(size_t index, char* buffer, size_t size) {
  return journal().copyLine(index, buffer, size);
}

void clearJournal() { journal().clear(); }

void failOperation(const std::string& operation, IFXRESULT result) {
  journal().failOperation(operation, result);
}

void failCall(uint64_t n, IFXRESULT result) { journal().failCall(n, result); }

void clearFailures() { journal().clearFailures(); }

std::atomic<int64_t>& liveComponents() {
  static std::atomic<int64_t> count{0};
  return count;
}

uint64_t newSceneSerial() {
  static std::atomic<uint64_t> serial{0};
  // Incremented before it is returned, so the first serial is 1 and 0 stays free for "no scene
  // graph yet".
  return ++serial;
}

std::string identifierName(const IFXGUID& id) {
  for (const IFXIdentifierNameS& known : IFXIdentifierNames) {
    if (*known.id == id) return known.name;
  }
  // The braced form takes 38 characters and a NUL.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.A, id.B, id.C,
                id.D[0], id.D[1], id.D[2], id.D[3], id.D[4], id.D[5], id.D[6], id.D[7]);
  return text;
}

std::string quoted(const IFXString& text) {
  std::string out = "\"";
  for (const IFXCHAR c : text.Text()) {
    const auto v = static_cast<uint32_t>(c);
    if (v == '"' || v == '\\') {
      out += '\\';
      out += static_cast<char>(v);
    } else if (v < 0x20 || v == 0x7F || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u%04X", v);
      out += escape;
    } else {
      std::string utf8;
      (void)IFXString(std::wstring(1, c)).ToUTF8(utf8);
      out += utf8;
    }
  }
  return out + "\"";
}

std::string floatText(F32 value) {
  char text[32];
  // Gives the shortest digits that read back as the same float, whatever the locale: 0.1f becomes
  // "0.1". No NUL is written, hence the end pointer.
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

std::string hexText(U32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace u3dcore
