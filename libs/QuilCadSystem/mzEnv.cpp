#include "QuilCadSystem/mzEnv.h"

mzCriticalSectionC mzEnvLock;

std::wstring mzEnvResolve(const std::wstring& text, uint32_t) { return text; }
