// The SolidWorks release year the link is built for, as the model builders read it: steps that
// exist only from a release on ask it. The translator plug-in's year (swlink::releaseYear and
// swlink::setReleaseYear) is this one.
#pragma once

#include <cstdint>

namespace swcom {

// 2012 until the deliverable or a test sets another year.
int32_t linkReleaseYear();
void setLinkReleaseYear(int32_t year);

}  // namespace swcom
