// Control interface of the core library stand-in's resolver service, for tests: the export
// quilcoreResolverControl answers a table of functions.
#pragma once

struct quilcoreResolverControlS {
  // Forgets the start.env values and reads them again, climbing from the given file name instead
  // of the core library's own.
  void (*reloadStartEnvFrom)(const wchar_t* moduleFileName);
  // Sets an explicit value of the core's resolver (the source with the bit 0x20).
  void (*setExplicit)(const wchar_t* name, const wchar_t* value);
  // Drops the explicit values and reads start.env from the core's own folder again.
  void (*reset)();
};

using quilcoreResolverControlF = const quilcoreResolverControlS* (*)();
