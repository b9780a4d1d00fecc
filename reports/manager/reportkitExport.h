// Marks the classes the report library exports to the catalog host; everything else in it is hidden.
#pragma once

#define REPORTKIT_CLASS __attribute__((visibility("default")))
