/*
 * Ends a storage medium through its owner or its global block, then empties it against a second
 * release.
 */
#include "win32/oleidl.h"

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (!medium) return;
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL) {
    (void)GlobalFree(medium->hGlobal);  // always answers null
  }
  medium->tymed = TYMED_NULL;
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}
