/*
 * Passes text through the core's resolver service and falls back to the unchanged input when the
 * service is missing or refuses.
 */
#include "QuilCore/loader/mzResolveText.h"

#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzIResolverService.h"

mzComStringC mzResolveText(const mzComStringC& text, uint32_t sources) {
  mzIResolverService* service = getResolverServiceInstance();
  if (!service) return text;
  mzComStringC resolved;
  if (service->resolve(text, resolved, sources) != 0) return text;
  return resolved;
}
