// The geometry library stand-in's own control interface, for tests and for the stand-ins that
// hand mesh assemblies to the system: mesh assemblies read from fixture files (FIXTURE.md) and
// their canonical dump. Texts are UTF-8. The functions may be called on any thread.
#pragma once

#include <string>
#include <string_view>

#include "geomcore/AssMainC.h"
#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/geomcoreExport.h"
#include "quilcore/refHandle.h"

// The assembly of the fixture file at path, or an empty handle and the reason in message
// ("<path>: line L, column C: ...", "<path>: part 2 ...", "<path>: the file cannot be opened:
// no such file"); nothing of a failed read stays.
QUILGEOMCORE_API refHandle<FEMeshAssemblyC> geomcoreReadFixtureFile(const char* path, std::string& message);
// The same for the text of a fixture; the message has no path in front.
QUILGEOMCORE_API refHandle<FEMeshAssemblyC> geomcoreReadFixtureText(std::string_view text,
                                                                    std::string& message);

// The canonical dump of an assembly (FIXTURE.md, "Dump"): neutral-model text in the tree store's
// file layout, what the assembly's members give a caller, with each part's mesh renumbered.
QUILGEOMCORE_API std::string geomcoreDumpAssembly(const FEMeshAssemblyC& assembly);

// The catalog assembly of the fixture file at path (geomcoreReadFixtureFile); CheckIfValidExport3D
// answers the fixture's EXPORT3D, true without one.
QUILGEOMCORE_API refHandle<AssMainC> geomcoreReadAssemblyFile(const char* path, std::string& message);
// The catalog assembly over meshes; CheckIfValidExport3D answers validExport3D. Empty for empty
// meshes.
QUILGEOMCORE_API refHandle<AssMainC> geomcoreMakeAssembly(const refHandle<FEMeshAssemblyC>& meshes,
                                                          bool validExport3D);
// The post actions GetTriangleMesh was given since the last call, one line each in call order
// ("thread 2", "cut (0 0 5) (0 0 6)"), and the journal emptied. When the environment variable
// QUILGEOMCORE_JOURNAL names a file, each line is also appended to it.
QUILGEOMCORE_API std::string geomcoreTakePostActionJournal();
