// The geometry library stand-in's generated catalogs for its similarity search, for tests and
// benchmarks, and the journal of the search objects' calls (SEARCH.md).
#pragma once

#include <cstdint>
#include <string>

#include "geomcore/geomcoreExport.h"

// A catalog fixture of the given number of parts with a geometric index: the template "Form"
// of the algorithms "contour" (three numbers from 0 to 100) and "holes" (one from 0 to 20), one
// catalog "Gen" (classification "GEN") with folders of 100 projects each, "cat/Gen/F<f>/P<n>",
// data paths "/gen/P<n>.stl". Every part has its own sample of random whole numbers; every
// seventh instead three sample lines (ids 1 to 3) and every thirteenth is hidden. The same seed
// gives the same text.
QUILGEOMCORE_API std::string geomcoreGenerateSearchCatalog(int parts, uint32_t seed);

// The journal of the search objects' calls, for the tests of their callers (SEARCH.md,
// "Journal"): off at start; while it is on, each call of the index search's and the geometric
// search object's setters, of the sample lookups and of a result set's StartSearch adds one line;
// a similarity search that runs adds one line "search <sample's tree path> line=<line id>
// lines=<0|1> template=<name> worst=<similarity> max=<result cap>" before its StartSearch line.
// Any thread.
QUILGEOMCORE_API void geomcoreSetSearchJournal(bool on);
// The lines since the last call, each ending in "\n", in call order, and the journal emptied.
QUILGEOMCORE_API std::string geomcoreTakeSearchJournal();
