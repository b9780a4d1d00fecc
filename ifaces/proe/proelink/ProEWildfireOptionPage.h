// The plug-in's own option page "PROEWILDFIREPAGE" of the neutral output: the folder of the
// Pro/ENGINEER installation ("proeExeDir", a "dir" option the user must fill). The launcher does
// not read it; it travels to the generator inside the job file.
#pragma once

#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/metaView.h"

class ProEWildfireOptionPage : public metaViewT<ProEWildfireOptionPage, mDllIfaceOptionPageC> {
 public:
  static constexpr const char* pageId = "PROEWILDFIREPAGE";
  static constexpr const char* exeDirOption = "proeExeDir";
  // The option's description, a German source text translated in the module's context.
  static constexpr const char* exeDirText = "Pfad zur Pro/ENGINEER Installation (proe.exe)";

  // Views the page node (an "OPTPAGE"); a page without "ID" is filled with the page's "ID",
  // "DESC", "PRIORITY" and its option, a page with one is left as it is. A view without node
  // does nothing.
  ProEWildfireOptionPage(metaTreePtrT node, bool owns);
};
