// The JT toolkit's model context: holds the root partition of a model and opens partitions for
// building.
#pragma once

#include "jt/JtBase.h"
#include "jt/JtNode.h"

class JtModelContext : public JtRefCounted {
 public:
  JtModelContext();
  const char* className() const override { return "JtModelContext"; }

  // Makes partition the model's root (retained; a former root is released). False for null.
  bool setRootPartition(JtPartition* partition);
  JtPartition* rootPartition() const { return root_; }
  // Opens partition for building. mode 1 (open for writing) is the only mode; the partition must
  // be the model's root. False, with a JtStdError, otherwise.
  bool openAllPartitions(JtPartition* partition, int mode);

 protected:
  ~JtModelContext() override;

 private:
  JtPartition* root_ = nullptr;
};
