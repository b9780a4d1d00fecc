// Control interface of the U3D SDK stand-in's core library, for tests: the export IFXCoreControl
// of IFXCore.so answers this table. The core journals every call of its components that answers
// a result, can make chosen calls fail, and writes the scene graph as canonical text.
//
// The journal line of a call: "Class::Operation(arguments) = result" and what it gave back,
// for example `IFXPalette::Add(node, "Camera1") = 0 id 1`; an injected failure ends in
// " injected". Class is the component's class name (IFXView, IFXPalette, ...).
#pragma once

#include <cstddef>
#include <cstdint>

#include "IFXUnknown.h"

struct u3dCoreControlS {
  size_t (*journalSize)();
  // Copies line index (cut, NUL-terminated); false when the index is out of range.
  bool (*journalLine)(size_t index, char* buffer, size_t size);
  // Clears the journal and restarts the count of calls.
  void (*clearJournal)();
  // Every later call of the operation ("IFXPalette::Add", "IFXCreateComponent") answers result
  // without doing anything.
  void (*failOperation)(const char* operation, IFXRESULT result);
  // The n-th journaled call (1-based, counted from the last clearJournal) answers result
  // without doing anything.
  void (*failCall)(uint64_t n, IFXRESULT result);
  void (*clearFailures)();
  // The canonical text of the scene graph of the object (core services or scene graph), in
  // buffer when it has room for the text and its NUL; answers the text's length, 0 for an
  // object that is neither.
  size_t (*dump)(IFXUnknown* object, char* buffer, size_t size);
  // Components alive now.
  int64_t (*liveComponents)();
};

// Exports of IFXCore.so, bound by IFXCOMInitialize.
extern "C" {
using IFXCoreStartF = IFXRESULT (*)();
using IFXCoreStopF = IFXRESULT (*)();
using IFXCoreCreateComponentF = IFXRESULT (*)(const IFXGUID* classId, const IFXGUID* interfaceId,
                                              void** component);
using IFXCoreControlF = const u3dCoreControlS* (*)();
}
