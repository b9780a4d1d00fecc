/*
 * Sends debug text to standard error unbuffered by stdio, ignoring null.
 */
#include "win32/debugapi.h"

#include <cstdio>
#include <cstring>

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::fwrite(text, 1, std::strlen(text), stderr);
  std::fflush(stderr);
}
