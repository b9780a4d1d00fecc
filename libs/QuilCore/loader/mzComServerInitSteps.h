// The library's server-init broadcast with its priority steps shown to the caller: the engine
// that runs the broadcast hears of each priority as the walk reaches its first listener, so the
// order in which a library's registrations run can be followed from outside.
#pragma once

#include <cstdint>

// Told the priority of the listener the walk calls next, whenever it differs from the one before.
using mzComServerInitStepF = void (*)(void* context, int32_t priority);

struct mzComServerStateListS;

// serverInitBroadcast on list with step called on the broadcasting thread as the walk goes, with
// the list's lock released (a broadcast that a listener starts is not stepped).
void serverInitBroadcastSteps(mzComServerStateListS* list, mzComServerInitStepF step, void* context);
// The same on the library's own list.
void mzComModuleServerInitSteps(mzComServerInitStepF step, void* context);
