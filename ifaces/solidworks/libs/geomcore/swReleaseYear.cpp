// The link's release year, kept for the model builders and the translator plug-in alike.
#include "solidworks/swReleaseYear.h"

#include <atomic>

namespace swcom {

namespace {

std::atomic<int32_t> currentYear{2012};

}  // namespace

int32_t linkReleaseYear() { return currentYear.load(); }

void setLinkReleaseYear(int32_t year) { currentYear.store(year); }

}  // namespace swcom
