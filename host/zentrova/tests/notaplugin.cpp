// A shared library that is no plug-in module: it carries no base library, so it never asks the
// engine to attach a module list. The host is to say so.
extern "C" int notaPluginAnswer() { return 42; }
