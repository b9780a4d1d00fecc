// Typed members of the documents' family tables and windows the native check-in reads, and the
// property sets' and documents' members the native check-out writes.
#include "secomtools.h"
