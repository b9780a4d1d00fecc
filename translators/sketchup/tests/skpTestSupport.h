// Helpers of the SketchUp writer's tests: the writer library stand-in's control table, output
// files of the test, and the saved model read back through the stand-in's own reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "skp/skpWriterControl.h"
#include "skp/text/skpText.h"
#include "win32/libloader.h"

// The control table of the stand-in in its installed folder (the library the writer loads).
inline const skpWriterControlS& skpControl() {
  static const skpWriterControlS* control = [] {
    const std::wstring path = mzComStringC(QUIL_SKPWRITER_DIR "/SkpWriter.dll").toStdWString();
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, 0);
    auto get =
        module ? reinterpret_cast<SkpWriterControlF>(GetProcAddress(module, "SkpWriterControl")) : nullptr;
    return get ? get() : nullptr;
  }();
  if (!control) {
    ADD_FAILURE() << "no control table in " QUIL_SKPWRITER_DIR "/SkpWriter.dll";
    std::abort();
  }
  return *control;
}

inline std::vector<std::string> skpJournal() {
  std::vector<std::string> lines;
  char buffer[512];
  for (size_t i = 0; skpControl().journalLine(i, buffer, sizeof buffer); ++i) lines.emplace_back(buffer);
  return lines;
}

// A file path of the running test, removed first.
inline std::string skpOutputPath(const std::string& suffix = "") {
  const std::string path = testing::TempDir() + "/skp_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + suffix + ".skp";
  std::remove(path.c_str());
  return path;
}

// The model saved at path, read back.
inline skptext::modelS readSaved(const std::string& path) {
  skptext::modelS model;
  std::string message;
  EXPECT_TRUE(skptext::readModelFile(path, model, message)) << message;
  return model;
}

// The tree of a sample file below samples/, owned by the returned view.
inline metaObjectC readSample(const std::string& relative) {
  const std::string path = std::string(QUIL_SOURCE_DIR) + "/samples/" + relative;
  metaTreePtrT root = nullptr;
  if (store().readFile(path.c_str(), &root) != 0) {
    std::string message;
    (void)store().getReadError(&message);
    ADD_FAILURE() << path << ": " << message;
  }
  return metaObjectC(root, true);
}
