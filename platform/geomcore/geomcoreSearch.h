// The geometry library stand-in's generated catalogs for its similarity search, for tests and
// benchmarks (SEARCH.md).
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

// The search journal: while it is on, every similarity search that runs
// (prxIndexSearchResultSetC::StartSearch with a sample of its template) records one line,
//   "search <sample's tree path> line=<sample's line id> lines=<0|1> template=<name>
//    worst=<similarity> max=<result cap>"
// (numbers in their shortest form). Switching it on or off empties it.
QUILGEOMCORE_API void geomcoreSearchJournal(bool on);
// The lines recorded since the journal was switched on or last taken, each ended by a line
// break; empties it.
QUILGEOMCORE_API std::string geomcoreTakeSearchJournal();
