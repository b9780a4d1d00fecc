// Internal: conversions between wide text and the local 8-bit form (UTF-8) for the stand-in's
// own use (file names, settings, what it writes to standard error), and the user's folder of
// application settings.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "win32/winbase.h"

namespace win32 {

inline std::wstring wideFromLocal(std::string_view text) {
  if (text.empty()) return {};
  const int bytes = static_cast<int>(text.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
  std::wstring out(static_cast<size_t>(count > 0 ? count : 0), L'\0');
  if (count > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, out.data(), count);
  return out;
}

inline std::wstring wideFromLocal(const char* text) {
  return text ? wideFromLocal(std::string_view(text)) : L"";
}

inline std::string localFromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int chars = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), chars, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), chars, out.data(), bytes, nullptr, nullptr);
  return out;
}

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is set.
inline std::string userConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) return config;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  return {};
}

}  // namespace win32
