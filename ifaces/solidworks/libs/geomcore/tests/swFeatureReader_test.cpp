// The feature-tree reader against the SolidWorks stand-in (written in the next step).
#include "solidworks/swFeatureReader.h"
