/*
 * Answers each call with 1, without touching result or exception.
 */
#include "hostServices.h"

unsigned xchgServiceC::invokeByName(const mzComStringC&, unsigned, const mzComVariantArrayC&, mzComVariantC&,
                                    mzComPtrT<mzIException>&) {
  return 1;
}
