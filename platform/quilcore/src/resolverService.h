// Inside the core library stand-in: its resolver for its own classes (PString::ResolveEnvirons).
#pragma once

#include <string>

// The text with its installation variables resolved from every source of the resolver service
// (source bits 63), as mzIResolverService::resolve does.
std::wstring quilcoreResolveAll(const std::wstring& text);
