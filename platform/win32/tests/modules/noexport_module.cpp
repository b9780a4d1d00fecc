// A module that loads but is no in-process server: it has no DllGetClassObject.
extern "C" __attribute__((visibility("default"))) int quilNoServer() { return 0; }
