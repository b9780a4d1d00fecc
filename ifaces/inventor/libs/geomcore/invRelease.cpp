/*
 * Answers which Inventor release year the link works for and derives its text, module name and
 * translation context from it, a year chosen at run time taking precedence over the compiled one.
 */
#include "inventor/invRelease.h"

#include <atomic>

#ifndef INVLINK_RELEASE_YEAR
#error "the build names the Inventor release year (INVLINK_RELEASE_YEAR)"
#endif

namespace invlink {

namespace {
std::atomic<int32_t> chosenYear{0};
// The year passes through INVLINK_MODULE so that it expands to its number before # quotes it;
// INVLINK_TEXT_OF alone would quote the macro's name.
#define INVLINK_TEXT_OF(value) #value
#define INVLINK_MODULE(year) "invlink" INVLINK_TEXT_OF(year)
constexpr const char* buildModule = INVLINK_MODULE(INVLINK_RELEASE_YEAR);
}  // namespace

const char* buildModuleName() { return buildModule; }

int32_t invReleaseYear() {
  // Loaded once, so the test and the answer use the same value even if another thread sets the
  // year in between.
  const int32_t chosen = chosenYear.load();
  return chosen ? chosen : INVLINK_RELEASE_YEAR;
}

void setInvReleaseYear(int32_t year) { chosenYear.store(year); }

mzComStringC releaseText() { return mzComStringC::number(invReleaseYear(), 10); }

mzComStringC moduleName() { return mzComStringC("invlink") + releaseText(); }

mzComStringC translated(const char* text) {
  return mzComStringC::translate(mzComStringC(text), moduleName());
}

}  // namespace invlink
