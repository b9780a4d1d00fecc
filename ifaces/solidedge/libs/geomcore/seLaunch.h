// Making Solid Edge ready for a conversion: starting and quitting it on a worker thread while the
// calling thread keeps the engine's events flowing, attaching to the running one, restarting it
// after a number of batch jobs, and finding the Solid-Edge-side online plug-in.
#pragma once

#include "QuilCadComm/cadConfig.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "solidedge/seAppRef.h"

// Starts Solid Edge ("SolidEdge.Application": created, run and given its property 59 true) on a
// worker thread and waits for it, pumping the engine every 100 ms meanwhile. 1 when a Solid Edge
// is registered as running once the worker has ended, else 0 (the worker reports nothing itself).
int LaunchSE();
// Quits the running Solid Edge (its method 40) on a worker thread in the same way. 1 when no
// Solid Edge is registered as running once the worker has ended, else 0.
int quitSE();

// A generation context with the running Solid Edge attached (empty when none runs or it lacks the
// application interface; another failing query raises _com_error), empty otherwise.
seGenContextC createForLocal();

// Makes sure creationData holds a usable Solid Edge before a job: attaches to a started one when
// it holds none; in batch mode restarts Solid Edge once restartCounter has reached the options'
// batch restart limit (an absent limit reads 0: a restart before every batch job) and sets the
// counter to 0. executionCounter is not used. A failed start or quit writes its response text
// into options, sets the counter to 0 and answers false. The 2D form reattaches the reference,
// the 3D form replaces the whole context.
bool prepareSE(bool batched, seAppRefC& creationData, int executionCounter,
               const mDllIfaceExecuteIOC& options, QuilCadComm::PersistentCounterC& restartCounter);
bool prepareSE(bool batched, seGenContextC& creationData, int executionCounter,
               const mDllIfaceExecuteIOC& options, QuilCadComm::PersistentCounterC& restartCounter);

// 1 when the engine has the online plug-in's running object ("zkttools.solidedge103"); its
// dispatch interface is then in onlinePlugin. 0 otherwise (also without an engine); onlinePlugin
// keeps what the engine answered.
int VerifyOnlinePluginRunning(mzComPtrC& onlinePlugin);
