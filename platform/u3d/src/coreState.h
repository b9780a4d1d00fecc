// Process-wide state of the core library: the journal of calls, the failures to inject and the
// count of live components. One instance per load of IFXCore.so.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "u3d/IFXGUID.h"
#include "u3d/IFXString.h"

namespace u3dcore {

// Runs one journaled call: counts it, answers an injected failure without running body, else
// runs body, which may append what it gives back to its text argument; journals the line.
IFXRESULT journaled(const std::string& operation, const std::string& arguments,
                    const std::function<IFXRESULT(std::string& outputs)>& body);

// The same for a setter of one element of an array: a run of successful calls on consecutive
// elements is one line, "operation(first to last) = 0".
IFXRESULT journaledElement(const std::string& operation, uint64_t index,
                           const std::function<IFXRESULT()>& body);

size_t journalSize();
bool journalLine(size_t index, std::string& line);
// The same copied into buffer (cut, NUL-terminated).
bool copyJournalLine(size_t index, char* buffer, size_t size);
void clearJournal();
void failOperation(const std::string& operation, IFXRESULT result);
void failCall(uint64_t n, IFXRESULT result);
void clearFailures();

std::atomic<int64_t>& liveComponents();
// A new serial number for a scene graph, never 0.
uint64_t newSceneSerial();

// Texts of values for journals and dumps.
std::string identifierName(const IFXGUID& id);
std::string quoted(const IFXString& text);
std::string floatText(F32 value);
std::string hexText(U32 value);

}  // namespace u3dcore
