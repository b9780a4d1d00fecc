// The JT node name of a mesh part.
#pragma once

#include <QString>

#include "geomcore/FEMeshPartC.h"

// The part's name cut to its first 16 characters (UTF-16 units; a pair of surrogates is not cut
// in half, so the cut may keep 15), "_" put in front, and every "/", ":", "?", "<", ">" and "|"
// replaced by "_"; a backslash stays.
QString makePartNodeName(const FEMeshPartC& part);
// The same for a name.
QString makePartNodeName(const QString& name);
