// The unit that compiles the test programs' shared precompiled header (cmake/QuilToolchain.cmake);
// it has no code of its own.
