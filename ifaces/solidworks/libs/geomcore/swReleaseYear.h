// The SolidWorks release year the link is built for, and whether it is the 2007 build, as the model
// builders, the check-in and the check-out read them: steps that exist only from a release on, or
// only in the 2007 build, ask them. The translator plug-in's year and flag (swlink::releaseYear,
// swlink::is2007Build and their setters) are these.
#pragma once

#include <cstdint>

namespace swcom {

// 2012 until the deliverable or a test sets another year.
int32_t linkReleaseYear();
void setLinkReleaseYear(int32_t year);

// True in the 2007 build (swlink2007); false until the deliverable or a test sets it.
bool linkIs2007();
void setLinkIs2007(bool is2007);

}  // namespace swcom
