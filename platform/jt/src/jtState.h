// The stand-in's process-wide state: the journal, the reported errors and the live count.
#pragma once

#include <string>

#include "jt/JtBase.h"

namespace jtState {

bool journalOn();
// Records line when the journal is on.
void journal(const std::string& line);
// Records "new <name>" of an object just made.
void journalNew(const JtRefCounted& object);
void objectMade();
void objectGone();

}  // namespace jtState
