// The geometry library stand-in's control of its catalog index, for tests and tools: read a
// catalog fixture (CATALOG.md) into an index, replace the process's index, and dump an index.
#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <string_view>

#include "geomcore/IndexTreeC.h"
#include "geomcore/QuilTab.h"
#include "geomcore/geomcoreExport.h"

// An index of the fixture text; an empty index whose getMessage() says why when it is refused.
// Data and preview paths are resolved against folder.
QUILGEOMCORE_API std::unique_ptr<IndexTreeC> geomcoreReadCatalogText(std::string_view text,
                                                                     const std::string& folder);
// The same for a file; the message starts with its path.
QUILGEOMCORE_API std::unique_ptr<IndexTreeC> geomcoreReadCatalogFile(const std::string& path);
// The catalog fixture the process's index is read from (IndexTreeC::instance, geomcoreReloadCatalog):
// the file of the path, or, when it is empty (at start), $TAVORIN_USER/fixture.catalog. Set before
// the index is first used, or reload it. Any thread.
QUILGEOMCORE_API void geomcoreSetCatalogFixture(const std::string& path);
// The path last set; empty when none is.
QUILGEOMCORE_API std::string geomcoreCatalogFixture();
// Reads the process's index again from its fixture (IndexTreeC::instance).
QUILGEOMCORE_API void geomcoreReloadCatalog();
// The canonical dump: CATDUMP( NODE(kind "path" "classification" "classid") ... ) in document order.
QUILGEOMCORE_API std::string geomcoreDumpCatalog(const IndexTreeC& index);
// A catalog fixture of the given number of parts: one catalog "Gen" (classification "GEN") with
// folders of 100 projects each, "cat/Gen/F<f>/P<n>", class ids "F<f>/P<n>".
QUILGEOMCORE_API std::string geomcoreGenerateCatalog(int parts);
// Draws an STL mesh file's bytes into the image, as the preview converter does (CATALOG.md,
// "Previews"); false with a message naming the line or triangle when they are no mesh, the image
// then untouched.
QUILGEOMCORE_API bool geomcoreDrawStl(std::string_view bytes, QImage& image, std::string& message);
// Reads a part table's text (CATALOG.md, "Part tables") into the table, replacing what it held;
// false, the table not valid and its getMessage() saying why, when it is refused.
QUILGEOMCORE_API bool geomcoreReadQuilTabText(QuilTab& table, std::string_view text);
// The part table files QuilTab::ReadByProject has read (refused ones too) since the process
// started, for the tests and benchmarks of the tables' users. Any thread.
QUILGEOMCORE_API long long geomcoreQuilTabReads();
// The classification files PrjFile::Load has been asked to read (refused ones too) since the
// process started. Any thread.
QUILGEOMCORE_API long long geomcorePrjFileReads();
