// The operations a run of check-in code enters, read from the core library stand-in's trace.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "QuilCore/loader/tests/coreTestSupport.h"
#include "quilcore/quilcoreLogControl.h"

// The signatures of the operations entered while run runs (tracing on, into file), in order;
// the calls by name they make (traced by the call object) left out.
template <class Run>
std::vector<std::string> operationsEntered(const std::string& file, Run&& run) {
  const auto control = coreExport<quilcoreLogControlF>("quilcoreLogControl");
  EXPECT_NE(control, nullptr) << "the core library stand-in is loaded";
  if (!control) return {};
  const quilcoreLogControlS* log = control();
  log->setTracing(true);
  EXPECT_TRUE(log->setOutputFile(file.c_str()));
  run();
  log->reset();
  std::vector<std::string> entered;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[trace] 0 ", 0) != 0) continue;
    const std::string signature = line.substr(line.find(": ") + 2);
    if (signature.rfind("invoke(", 0) != 0) entered.push_back(signature);
  }
  return entered;
}
