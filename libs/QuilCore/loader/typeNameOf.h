// A type's name as scripts see it, from run-time type information: the readable name without
// the words "class ", "struct ", "const " and without blanks, so matrixC4x4<double> for that
// class and A* for a pointer to (constant) struct A.
#pragma once

#include <string>
#include <typeinfo>

class mzComStringC;

mzComStringC typeNameOf(const std::type_info& type);

// The same cleaning applied to a readable (demangled) name; the 8-bit form of typeNameOf.
std::string typeNameOfReadable(const std::string& readable);
