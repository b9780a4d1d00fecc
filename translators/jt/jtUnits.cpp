/*
 * Turns a JT unit code into its name by its position in a fixed table.
 */
#include "translators/jt/jtUnits.h"

#include <array>
#include <cstddef>

const char* jtUnitName(int code) {
  static constexpr std::array<const char*, 12> names = {
      "UNKNOWN",    "MICROMETERS", "MILLIMETERS", "CENTIMETERS", "DECIMETERS", "METERS",
      "KILOMETERS", "INCHES",      "FEET",        "YARDS",       "MILES",      "MILS"};
  // Codes -1 and 12 both fail the range test and give names[0].
  return code >= 0 && code < static_cast<int>(names.size()) ? names[static_cast<size_t>(code)] : names[0];
}
