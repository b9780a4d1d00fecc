// Linked only into the shared copy of the base library that test programs load: it marks that copy,
// so that it names the program that loaded it as its own module (libs/QuilCadSystem/mzModule.cpp).
#include <cstdint>

extern "C" __attribute__((visibility("hidden"))) const int32_t mzBaseSharedByPrograms = 1;
