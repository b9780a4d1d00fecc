// The toolkit's calls toward the user of the session as the generator programs use them: the
// application's text folder, messages in the message area, a pick from a menu of strings, macros,
// a raster file of a window, mouse picks and highlighted selections (TOOLKIT.md, "Messages, menus,
// macros and rasters"). What the user would answer comes from the control (proeControl.h): the
// menu choices and the mouse picks are queues a test fills.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// The application's text folder (the control's setApplTextPath), ended by "/";
// PRO_TK_E_NOT_FOUND when none was set.
ProError ProToolkitApplTextPathGet(ProPath path);

// Shows the message of the key from the message file of the text folder. The key's
// placeholders "%0s" take one 8-bit text (UTF-8) argument each, in their order; the key and its
// texts are journaled.
ProError ProMessageDisplay(const char16_t* file, const char* key, ...);

// A menu of the options (an array ended by an empty text) under the title, each with the help
// text of the same place in help (may be null); at most maxCount choices. The choice is the
// first answer of the control's menu queue: its texts (as the control gave them) in *selected
// (the session's until the next menu or reset) and their count in *count. An empty queue:
// PRO_TK_USER_ABORT (the user left the menu).
ProError ProMenuStringsSelect(const char16_t* title, char16_t** options, int maxCount, char16_t** help,
                              char16_t*** selected, int* count);

// Queues the macro text; ProMacroExecute runs the queued texts in their order and empties the
// queue.
ProError ProMacroLoad(const char16_t* macro);
ProError ProMacroExecute(void);

typedef int ProRasterDepth;
enum { PRORASTERDEPTH_8 = 8, PRORASTERDEPTH_24 = 24 };
typedef int ProDotsPerInch;
enum { PRORASTERDPI_100 = 100, PRORASTERDPI_200 = 200, PRORASTERDPI_300 = 300, PRORASTERDPI_400 = 400 };
typedef int ProRasterType;
enum { PRORASTERTYPE_BMP = 0 };

// Writes the window as a BMP file of the depth, width x height inches at the dots per inch
// (width · dpi by height · dpi pixels, rounded): the file name absolute or relative to the
// working directory. An unknown window, a depth, resolution or type the stand-in does not take,
// a size under one pixel or no file name -2; a file that cannot be written -1.
ProError ProRasterFileWrite(int window, ProRasterDepth depth, double width, double height, ProDotsPerInch dpi,
                            ProRasterType type, const char16_t* file);

typedef int ProMouseButton;
enum { PRO_LEFT_BUTTON = 1, PRO_MIDDLE_BUTTON = 2, PRO_RIGHT_BUTTON = 4, PRO_ANY_BUTTON = 7 };

// The next pick of the control's pick queue whose button is one of the expected (a mask), picks
// of other buttons skipped: its button and position. An empty queue: PRO_TK_USER_ABORT.
ProError ProMousePickGet(ProMouseButton expected, ProMouseButton* button, ProPoint3d position);

typedef int ProColortype;
// Highlights the selection's item in the colour, or takes its highlight away (journaled); a
// selection that is none -2.
ProError ProSelectionHighlight(ProSelection selection, ProColortype color);
ProError ProSelectionUnhighlight(ProSelection selection);
}
