// The page engine of the geometry library's GUI part: the template engine (PStaticHtmlBase) for
// HTML pages. Tag results are escaped unless their object marks them as markup; pictures go to
// the base destination folder, written by WriteBitmap.
#pragma once

#include "geomcore/PStaticHtmlBase.h"
#include "geomcore/geomcoreGuiExport.h"

// The host's assembly distributor: opaque here, handed through.
class AssemblyDistributor;

class QUILGEOMCOREGUI_CLASS PStaticHtml : public PStaticHtmlBase {
 public:
  // The distributor is not owned and may be null.
  explicit PStaticHtml(AssemblyDistributor* distributor);
  ~PStaticHtml() override;

  AssemblyDistributor* GetAssemblyDistributor() const { return distributor_; }
  // The folder of the pictures (the report's "pics"); set before a page is made.
  void SetBaseDest(const PString& folder) { baseDest_ = folder; }
  PString GetBaseDest() const override { return baseDest_; }

  // Reads the picture source and writes it as a PNG file target of width x height pixels, on
  // the background colour (keepAspect nonzero: scaled to fit, keeping its proportions; 0:
  // stretched). The folder is made when missing; the file is replaced whole or not at all.
  // 1 when written, 0 when the source is no picture or the file cannot be written.
  int WriteBitmap(const PString& source, const PString& target, int width, int height, int keepAspect,
                  PStaticHtmlRGB& background) override;

 private:
  AssemblyDistributor* distributor_;
  PString baseDest_;
};
