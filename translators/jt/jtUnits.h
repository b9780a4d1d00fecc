// The JT measurement unit names by unit code, and the code the scene writer uses.
#pragma once

// "UNKNOWN" 0, "MICROMETERS" 1, "MILLIMETERS" 2, "CENTIMETERS" 3, "DECIMETERS" 4, "METERS" 5,
// "KILOMETERS" 6, "INCHES" 7, "FEET" 8, "YARDS" 9, "MILES" 10, "MILS" 11; "UNKNOWN" for any other
// code.
const char* jtUnitName(int code);

inline constexpr int jtWriterUnitCode = 2;
