// A library named like the SketchUp writer library that lacks its entry point.
extern "C" __attribute__((visibility("default"))) int NotTheEntryPoint() { return 0; }
