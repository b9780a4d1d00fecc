#include "coreState.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "u3d/IFXIdentifiers.h"

namespace u3dcore {
namespace {

struct stateS {
  std::mutex lock;
  std::vector<std::string> journal;
  uint64_t calls = 0;
  std::map<std::string, IFXRESULT> failingOperations;
  std::map<uint64_t, IFXRESULT> failingCalls;
};

stateS& state() {
  static stateS s;
  return s;
}

}  // namespace

IFXRESULT journaled(const std::string& operation, const std::string& arguments,
                    const std::function<IFXRESULT(std::string& outputs)>& body) {
  stateS& s = state();
  bool inject = false;
  IFXRESULT result = IFX_OK;
  {
    std::lock_guard guard(s.lock);
    const uint64_t n = ++s.calls;
    if (auto it = s.failingCalls.find(n); it != s.failingCalls.end()) {
      inject = true;
      result = it->second;
    } else if (auto op = s.failingOperations.find(operation); op != s.failingOperations.end()) {
      inject = true;
      result = op->second;
    }
  }
  std::string outputs;
  if (!inject) result = body(outputs);
  std::string line = operation + "(" + arguments + ") = " + std::to_string(result);
  if (inject) {
    line += " injected";
  } else if (!outputs.empty()) {
    line += " " + outputs;
  }
  std::lock_guard guard(s.lock);
  s.journal.push_back(std::move(line));
  return result;
}

size_t journalSize() {
  std::lock_guard guard(state().lock);
  return state().journal.size();
}

bool journalLine(size_t index, std::string& line) {
  std::lock_guard guard(state().lock);
  if (index >= state().journal.size()) return false;
  line = state().journal[index];
  return true;
}

void clearJournal() {
  std::lock_guard guard(state().lock);
  state().journal.clear();
  state().calls = 0;
}

void failOperation(const std::string& operation, IFXRESULT result) {
  std::lock_guard guard(state().lock);
  state().failingOperations[operation] = result;
}

void failCall(uint64_t n, IFXRESULT result) {
  std::lock_guard guard(state().lock);
  state().failingCalls[n] = result;
}

void clearFailures() {
  std::lock_guard guard(state().lock);
  state().failingOperations.clear();
  state().failingCalls.clear();
}

std::atomic<int64_t>& liveComponents() {
  static std::atomic<int64_t> count{0};
  return count;
}

uint64_t newSceneSerial() {
  static std::atomic<uint64_t> serial{0};
  return ++serial;
}

std::string identifierName(const IFXGUID& id) {
  for (const IFXIdentifierNameS& known : IFXIdentifierNames) {
    if (*known.id == id) return known.name;
  }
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
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

std::string hexText(U32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace u3dcore
