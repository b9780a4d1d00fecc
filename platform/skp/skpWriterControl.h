// Control table of the SketchUp writer library's stand-in, for tests: the export
// SkpWriterControl of "SkpWriter.dll" answers it. The library journals every call of its
// objects and of GetSkpApplication, and can make chosen calls fail.
//
// A journal line: "Interface::operation(arguments) = result", for example
// `ISketchUpDocument::startOperation("Generate") = 0`; an injected failure ends in " injected".
// Texts are quoted in UTF-8 with \" and \\ escaped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "skp/SkpWriter.h"

struct skpWriterControlS {
  size_t (*journalSize)();
  // Copies line index (cut, NUL-terminated); false when the index is out of range.
  bool (*journalLine)(size_t index, char* buffer, size_t size);
  // Clears the journal and restarts the count of calls.
  void (*clearJournal)();
  // Every later call of the operation ("ISketchUpDocument::saveAs", "GetSkpApplication") fails
  // with SKP_E_INJECTED without doing anything: one that yields an object yields none.
  void (*failOperation)(const char* operation);
  // The n-th journaled call (1-based, counted from the last clearJournal) fails the same way.
  void (*failCall)(uint64_t n);
  void (*clearFailures)();
  // Objects of the library alive now.
  int64_t (*liveObjects)();
};

extern "C" {
using SkpWriterControlF = const skpWriterControlS* (*)();
}
