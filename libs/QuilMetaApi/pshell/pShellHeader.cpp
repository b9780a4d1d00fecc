/*
 * Makes the detached CHECKINOUT element a check-in description starts from.
 */
#include "QuilMetaApi/pshell/pShellHeader.h"

pShellHeaderC pShellHeaderC::create(bool owns) { return createView<pShellHeaderC>(owns); }
