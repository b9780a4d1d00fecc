// Typed members the native check-out writes through: variables and dimensions by name, the part
// and assembly family members it adds and writes, and the property sets' save; with the ids Solid
// Edge gives them (every index a 4-byte integer, texts as strings). A failing call raises
// _com_error.
#pragma once

#include <cstdint>

#include "solidedge/secomtools.h"

namespace secomtools::checkout {

namespace variables {
dispPtrT query(IDispatch* variables, const _bstr_t& name);  // 27, three optionals left out
}  // namespace variables
namespace dimension {
void putValue(IDispatch* dimension, double value);  // 0, metres or radians
}  // namespace dimension
namespace variableObject {
void putValue(IDispatch* variable, double value);  // 3
}  // namespace variableObject
namespace partFamily {
dispPtrT add(IDispatch* members, const _bstr_t& after, const _bstr_t& name);  // 11
void putMemberValue(IDispatch* member, int32_t k, double value);              // 17, k from 1
void operation26(IDispatch* member);                                          // 26
void putPath(IDispatch* member, const _bstr_t& path);                         // 32
void writeDocument(IDispatch* member);                                        // 30
}  // namespace partFamily
namespace assemblyFamily {
dispPtrT add(IDispatch* members, const _bstr_t& name);                             // 4
void remove(IDispatch* members, const _bstr_t& name);                              // 5
void operation13(IDispatch* members, bool value);                                  // 13
void writeDocument(IDispatch* members, const _bstr_t& name, const _bstr_t& path);  // 7
void setMemberValue(IDispatch* member, IDispatch* variable, double value);         // 6
}  // namespace assemblyFamily
namespace propertySets {
void save(IDispatch* sets);  // 5
}  // namespace propertySets
namespace document {
void saveCopy(IDispatch* doc, const _bstr_t& path);  // 36
void closeWithoutSaving(IDispatch* doc);             // 6, a 16-bit 0 and two optionals left out
}  // namespace document

}  // namespace secomtools::checkout
