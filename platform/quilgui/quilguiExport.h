// Marks the exports of the GUI library's stand-in (everything else in it is hidden).
#pragma once

#define QUILGUI_CLASS __attribute__((visibility("default")))
