// What the mesh export plug-ins (jtout, u3dout) read of a job in the same way: the catalog's
// assembly in the variant of INPUTDATA (the Qt meta type "refHandle<AssMainC>"), the thread and
// cut options of the transfer pages ("THREADPAGE", "CUTPAGE") as post actions of the mesh
// retrieval, and the thread page that the library's own configuration file (its path with the
// extension "cfg", block "Custom", key "ThreadInDialog") offers. Linked into each plug-in module
// with hidden symbols, so that the configuration file found is the calling module's.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "QuilMetaApi/dlliface/mFormatItem.h"
#include "geomcore/AssMainC.h"
#include "geomcore/FEMeshAssemblyC.h"
#include "quilcore/PString.h"
#include "quilcore/refHandle.h"

namespace meshjob {

// The assembly in the variant of the INPUTDATA node: a copy of the handle of a variant of exactly
// the meta type "refHandle<AssMainC>" (registered on first use), empty for any other content.
refHandle<AssMainC> assemblyOf(metaTreePtrT input);

// "threadModus" of the page "THREADPAGE" truncated toward zero; 0 without the page or option.
int threadMode(const mDllIfaceLocalOptionPagesC& pages);

// The cut actions of the page "CUTPAGE", appended to actions: the first cut when "useCut1" is not
// 0, then the second when "useCut2" is not 0 too, the second computed on the first one's points.
void appendCutActions(const mDllIfaceLocalOptionPagesC& pages,
                      std::vector<std::unique_ptr<PartPostAction>>& actions);

// The post-action list over the actions (which it borrows).
PartPostHistoryStepsC stepsOf(const std::vector<std::unique_ptr<PartPostAction>>& actions);

// A new cut page among the output format's transfer pages, laid out by the page class.
void addCutPage(const mOutFormatItemC& output);

// Empty when every point, normal and placement number of every part can be written as a
// single-precision number; otherwise the refusal that names the first part holding one that
// cannot (finitecheck/finiteModel.h).
QString unwritableCoordinateIn(const FEMeshAssemblyC& assembly);

// The calling library's own configuration file: its path with the extension "cfg".
PString configurationPath();

// The dialog extension's update of the pages: "THREADPAGE" removed unless the configuration file
// sets "ThreadInDialog", added once when it does. Answers 0, also when an exception ends it.
unsigned updateThreadPage(metaTreePtrT pages) noexcept;

}  // namespace meshjob
