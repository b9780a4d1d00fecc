// A module that calls the SDK the way a plug-in does: it links the start routines, which look
// for the core library in this module's folder. Tests reach the routines through u3dClient.
#include "u3dClient.h"

extern "C" __attribute__((visibility("default"))) const u3dClientS* u3dClient() {
  static const u3dClientS client = {IFXCOMInitialize, IFXCOMUninitialize, IFXCreateComponent,
                                    IFXCOMUnloadCore};
  return &client;
}
