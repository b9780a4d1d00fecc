// The engine's journal: one line per thing the engine did, for the host and for tests.
#pragma once

#include <cstddef>
#include <string>

#include "quilcore/quilcoreEngineControl.h"

namespace quilcore {

void journalAdd(const std::string& line);
size_t journalSize();
bool journalLine(size_t index, char* buffer, size_t size);
void journalClear();
void journalSetObserver(quilcoreJournalObserverF observer, void* context);

// The base name of the module that holds the address ("?" when none does).
std::string moduleNameOf(const void* address);

}  // namespace quilcore
