// The trace and exception entries the feature handlers and builders write at their source places
// (libs/geomcore/build3dfeatures) while a test's run runs.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/coreLoader.h"
#include "quilcore/quilcoreLogControl.h"

// The entries written at the feature builders' source places while run runs (tracing on, into
// file), in order; an exception entry without its description.
template <class Run>
std::vector<std::string> traceEntries(const std::string& file, Run&& run) {
  void* slot = nullptr;
  EXPECT_TRUE(getCoreProcAddress("quilcoreLogControl", &slot) && slot)
      << "the core library stand-in is loaded";
  if (!slot) return {};
  const quilcoreLogControlS* log = reinterpret_cast<quilcoreLogControlF>(slot)();
  log->setTracing(true);
  EXPECT_TRUE(log->setOutputFile(file.c_str()));
  run();
  log->reset();
  const std::string place = "libs/geomcore/build3dfeatures:";
  const std::string exception = "[exception] ";
  std::vector<std::string> entries;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.find(place) == std::string::npos) continue;
    if (line.rfind(exception, 0) == 0) line = line.substr(0, line.find(": ", exception.size()));
    entries.push_back(line);
  }
  return entries;
}
