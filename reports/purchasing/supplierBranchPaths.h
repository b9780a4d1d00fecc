// The by-country classification of the catalog system, whose classes are the countries of the
// supplier branches report.
#pragma once

#include <QString>

#include "quilcore/PString.h"

// "cls/countryconnection": the path of its class system settings and of its node.
inline PString byCountryPath() { return PString(QString("%1/%2").arg("cls", "countryconnection")); }
