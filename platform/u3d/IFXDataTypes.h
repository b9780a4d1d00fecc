// Value types and results of the U3D SDK's calls.
//
// Every call that can fail answers an IFXRESULT: 0 for success, a negative value for a failure,
// a positive value for a warning (the call did its work, or found it already done).
#pragma once

#include <cstdint>

using U8 = uint8_t;
using U16 = uint16_t;
using U32 = uint32_t;
using U64 = uint64_t;
using I8 = int8_t;
using I16 = int16_t;
using I32 = int32_t;
using F32 = float;
using F64 = double;
using BOOL = int;
// The SDK's wide character; the SDK's strings hold Unicode code points in it.
using IFXCHAR = wchar_t;
using IFXRESULT = int32_t;

inline constexpr bool IFXSUCCESS(IFXRESULT result) { return result >= 0; }
inline constexpr bool IFXFAILURE(IFXRESULT result) { return result < 0; }

namespace u3dResult {
constexpr IFXRESULT failure(uint32_t code) { return static_cast<IFXRESULT>(0x80000000u | code); }
}  // namespace u3dResult

inline constexpr IFXRESULT IFX_OK = 0;
// Warnings.
inline constexpr IFXRESULT IFX_W_ALREADY_EXISTS = 1;       // a palette name that is taken: its id
inline constexpr IFXRESULT IFX_W_ALREADY_INITIALIZED = 2;  // a nested start of the SDK
inline constexpr IFXRESULT IFX_W_END_OF_PALETTE = 3;       // no further palette entry: id 0
inline constexpr IFXRESULT IFX_W_OBJECTS_ALIVE = 4;        // last release with components alive
// Failures.
inline constexpr IFXRESULT IFX_E_UNDEFINED = u3dResult::failure(0x01);
inline constexpr IFXRESULT IFX_E_UNSUPPORTED = u3dResult::failure(0x02);  // no such interface
inline constexpr IFXRESULT IFX_E_OUT_OF_MEMORY = u3dResult::failure(0x03);
inline constexpr IFXRESULT IFX_E_INVALID_FILE = u3dResult::failure(0x04);  // damaged data
inline constexpr IFXRESULT IFX_E_INVALID_POINTER = u3dResult::failure(0x05);
inline constexpr IFXRESULT IFX_E_INVALID_RANGE = u3dResult::failure(0x06);
inline constexpr IFXRESULT IFX_E_ALREADY_INITIALIZED = u3dResult::failure(0x07);
inline constexpr IFXRESULT IFX_E_NOT_INITIALIZED = u3dResult::failure(0x08);
inline constexpr IFXRESULT IFX_E_COMPONENT = u3dResult::failure(0x09);  // unknown class
inline constexpr IFXRESULT IFX_E_CANNOT_LOAD_LIBRARY = u3dResult::failure(0x0A);
inline constexpr IFXRESULT IFX_E_CANNOT_FIND_ENTRY = u3dResult::failure(0x0B);
inline constexpr IFXRESULT IFX_E_PALETTE_NULL_RESOURCE_POINTER = u3dResult::failure(0x0C);
inline constexpr IFXRESULT IFX_E_END_OF_DATA = u3dResult::failure(0x0D);  // read past the data
inline constexpr IFXRESULT IFX_E_ALREADY_ATTACHED = u3dResult::failure(0x0E);
inline constexpr IFXRESULT IFX_E_SCENE_MISMATCH = u3dResult::failure(0x0F);
inline constexpr IFXRESULT IFX_E_CANNOT_OPEN_FILE = u3dResult::failure(0x10);
inline constexpr IFXRESULT IFX_E_WRITE_FAILED = u3dResult::failure(0x11);
