// The root group of the JT scene writer's partition: a toolkit group that also lists the part
// groups the writer made under it, in order.
#pragma once

#include <QList>

#include "jt/JtNode.h"

class JtGeoObjectC;

class JtGeoGroupC : public JtGroup {
 public:
  // Appends the new group to partition as its child (the partition holds it from then on).
  explicit JtGeoGroupC(JtPartition* partition);

  // Lists part (borrowed: part groups belong to the scene graph).
  void addPart(JtGeoObjectC* part) { parts_.append(part); }
  const QList<JtGeoObjectC*>& parts() const { return parts_; }

 protected:
  ~JtGeoGroupC() override;

 private:
  QList<JtGeoObjectC*> parts_;
};
