// The page engine of one report rendering: the static HTML engine with the rendering's progress,
// which advances once per picture the engine is asked to write, and without project paths.
#pragma once

#include "geomcore/PStaticHtml.h"

class PProgress;

class ProjectNamePathHtmlC : public PStaticHtml {
 public:
  // The distributor is the host's, handed through; no progress at first.
  explicit ProjectNamePathHtmlC(AssemblyDistributor* distributor) : PStaticHtml(distributor) {}

  // The progress (not owned) that every picture request advances; null: none.
  void setProgress(PProgress* progress) { progress_ = progress; }

  // Empty for every path: "item_path" shows the item's relative path.
  PString GetProjectNamePath(const PString& path) override;
  // Advances the progress, then answers 1 without writing when the target exists already (the
  // second rendering and repeated parts write no picture again); otherwise writes it.
  int WriteBitmap(const PString& source, const PString& target, int width, int height, int keepAspect,
                  PStaticHtmlRGB& background) override;

 private:
  PProgress* progress_ = nullptr;
};
