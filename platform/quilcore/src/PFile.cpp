/*
 * Drops the Text flag on opening, so QFile does no line-end translation.
 */
#include "quilcore/PFile.h"

PFile::PFile(const PString& name) : QFile(name.toQString()) {}

PFile::~PFile() = default;

bool PFile::open(OpenMode mode) { return QFile::open(mode & ~QIODevice::Text); }
