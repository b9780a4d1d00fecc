// The core library's file class: a QFile whose bytes go to the file as given. A file is used by
// one thread at a time.
#pragma once

#include <QFile>

#include "quilcore/PString.h"
#include "quilcore/quilcoreExport.h"

class QUILCORE_CLASS PFile : public QFile {
 public:
  explicit PFile(const PString& name);
  ~PFile() override;

  // QFile::open without text translation (QIODevice::Text is dropped from the mode): write-only
  // makes or truncates the file. False when it cannot be opened; errorString() then says why.
  bool open(OpenMode mode) override;
  using QFile::open;
};
