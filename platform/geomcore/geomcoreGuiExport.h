// Marks the exports of the geometry library's GUI stand-in (everything else in it is hidden).
#pragma once

// A class of the stand-in whose members are exports.
#define QUILGEOMCOREGUI_CLASS __attribute__((visibility("default")))
