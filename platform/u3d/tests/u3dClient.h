// The table that the test module u3dclient.so answers from its export u3dClient: the SDK's start
// routines as linked into that module.
#pragma once

#include "u3d/IFXCOM.h"

struct u3dClientS {
  IFXRESULT (*initialize)();
  IFXRESULT (*uninitialize)();
  IFXRESULT (*createComponent)(IFXREFCID classId, IFXREFIID interfaceId, void** component);
  bool (*unloadCore)();
};

using u3dClientF = const u3dClientS* (*)();
