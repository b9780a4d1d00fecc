// The Inventor release a build of the link serves. One build per release from the same sources:
// the year is the build's compile definition, read through invReleaseYear() only, so a test
// program can run the forms of another release by setting it.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"

namespace invlink {

// The release year (2012 in invlink2012; 2009, 2010, 2011 in the other builds).
int32_t invReleaseYear();
// Makes invReleaseYear() answer year from now on; 0 gives back the build's year.
void setInvReleaseYear(int32_t year);
// The year as decimal text ("2012").
mzComStringC releaseText();
// The module name, the translation context of the link's texts: "invlink" and the year.
mzComStringC moduleName();
// The build's module name ("invlink2012"), whatever setInvReleaseYear chose: the name the module's
// catalogs and translation domain are registered under at its load.
const char* buildModuleName();
// The text translated in the context of the module name; the text itself without a translation.
mzComStringC translated(const char* text);

}  // namespace invlink
