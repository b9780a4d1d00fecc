// The mix-in that carries the host's assembly distributor into the report manager, the viewer,
// the report list and the exporters. Whoever opens one of these objects copies its own
// distributor into it; the distributor is the host's and is never looked into here.
#pragma once

#include "manager/reportkitExport.h"

class AssemblyDistributor;

class REPORTKIT_CLASS AssemblyDistributorAwareI {
 public:
  AssemblyDistributor* getAssemblyDistributor() const { return distributor_; }
  void setAssemblyDistributor(AssemblyDistributor* distributor) { distributor_ = distributor; }

 private:
  AssemblyDistributor* distributor_ = nullptr;  // not owned
};
