// The link's release year and 2007 flag, kept for the model builders and the translator plug-in
// alike.
#include "solidworks/swReleaseYear.h"

#include <atomic>

namespace swcom {

namespace {

std::atomic<int32_t> currentYear{2012};
std::atomic<bool> current2007{false};

}  // namespace

int32_t linkReleaseYear() { return currentYear.load(); }

void setLinkReleaseYear(int32_t year) { currentYear.store(year); }

bool linkIs2007() { return current2007.load(); }

void setLinkIs2007(bool is2007) { current2007.store(is2007); }

}  // namespace swcom
