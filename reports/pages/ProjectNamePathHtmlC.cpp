/*
 * Counts each picture request as a progress step, but has the base engine write only pictures
 * whose target is missing.
 */
#include "pages/ProjectNamePathHtmlC.h"

#include <QFileInfo>

#include "quilcore/PProgress.h"

PString ProjectNamePathHtmlC::GetProjectNamePath(const PString&) { return PString(); }

int ProjectNamePathHtmlC::WriteBitmap(const PString& source, const PString& target, int width, int height,
                                      int keepAspect, PStaticHtmlRGB& background) {
  // Steps before the existence check, so skipped pictures count too.
  if (progress_) progress_->nextStep();
  if (QFileInfo::exists(target.toQString())) return 1;
  return PStaticHtml::WriteBitmap(source, target, width, height, keepAspect, background);
}
