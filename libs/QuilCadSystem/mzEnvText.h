// Internal to the installation variables: text conversions shared by the resolver and the
// start.env reader. The 8-bit form is the local one (the process environment, file names).
#pragma once

#include <string>

std::wstring mzEnvWideFromLocal(const char* text);
std::string mzEnvLocalFromWide(const std::wstring& text);
// The run-time library's wide lower-case mapping, character by character.
std::wstring mzEnvLowered(std::wstring text);
