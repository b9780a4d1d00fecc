// Talking to the user inside the session (source tkMessages): messages in the session's message
// area, a pick from a short menu, a macro file run with one substitution and a bitmap preview of a
// model's window. ShowInfoMessage and ShowErrorMessage are declared in tkproe.h.
#pragma once

#include <vector>

#include "cad/proe/proetoolkit.h"
#include "proe/tkproe.h"

// The longest message line in characters, and the byte buffer its UTF-8 form goes into
// (terminator included).
inline constexpr int32_t messageLineCharacters = 76;
inline constexpr int32_t messageLineBytes = 96;

// Shows the text in the session's message area under the key "QUILMAR %0s" of the application's
// text folder, line by line: a line ends at a line feed of the first 76 characters, else after 76
// characters with a line feed added. A line whose UTF-8 form does not fit the buffer is cut at a
// character boundary so that it does, the rest going on in the next line. A text folder that
// cannot be read is logged and the text still shown.
void DisplayProMessage(const mzComStringC& text);

// The index of the entry the user picks from a menu of at most the first 8 entries under the
// topic, or -1 (no choice, a choice of no entry, or a failed menu). Each entry is described by
// the description of its place when there are as many descriptions as entries, else by itself.
int32_t SelectFromList(const mzComStringC& topic, const std::vector<mzComStringC>& entries,
                       const std::vector<mzComStringC>& descriptions);

// Loads the macro file as one line (carriage returns and line feeds removed) with every "%s"
// replaced by the substitute, and runs the loaded macros when forceExec is set: the load's status,
// -1 for a file that cannot be read, -2 (logged, nothing loaded) for a substitute holding ";",
// "#" or a line break, which would add commands to the macro. A failed run is only logged.
int32_t loadMacroSubString(const mzComStringC& fName, const mzComStringC& sub, bool forceExec);

// Writes the model's window as an 8-bit BMP file of width x height pixels (at 100 dots per inch)
// to the output path, the working directory switched to its folder meanwhile, and shows the
// model that was current before again: 0, or -1 (at once when the model cannot be shown or has
// no window).
int32_t makeBitmapPreview(ProMdl mdl, int32_t width, int32_t height, const mzComStringC& outName);
