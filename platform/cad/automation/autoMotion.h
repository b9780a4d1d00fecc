// Scripted motion of a CAD stand-in's assemblies: the constraints a stand-in keeps move nothing
// by themselves (there is no solver), so a test that wants an occurrence to move after a
// constraint says so as a rule: after the call-th constraint of a kind (counted since the last
// reset, over every assembly) the occurrence at a position of that constraint's assembly gets a
// placement. The placement's 16 numbers are the stand-in's own form of an occurrence's placement.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"

namespace cadauto {

struct autoMotionS {
  std::string kind;
  long call = 0;
  long occurrence = 0;
  std::vector<double> placement;
};

class autoMotionRulesC {
 public:
  // The kinds of constraint the stand-in counts, and what a placement must be besides 16 numbers
  // (none: anything).
  explicit autoMotionRulesC(std::set<std::string> kinds,
                            std::function<bool(const std::vector<double>&)> fits = {})
      : kinds_(std::move(kinds)), fits_(std::move(fits)) {}
  // False for a kind not counted, a count or position below 1, or not 16 numbers that fit.
  bool add(autoMotionS rule);
  // The control file's MOTION( KIND("kind") CALL(n) OCCURRENCE(k) MATRIX( ARRAY(16 numbers) ) );
  // false with a message.
  bool read(IMetaTreeApi& store, metaTreePtrT element, std::string& error);
  // No rules, every count at 0.
  void reset();
  // Counts one more constraint of the kind; answers the rules that are due now.
  std::vector<autoMotionS> made(const std::string& kind);
  const std::set<std::string>& kinds() const { return kinds_; }

 private:
  std::set<std::string> kinds_;
  std::function<bool(const std::vector<double>&)> fits_;
  std::vector<autoMotionS> rules_;
  std::vector<std::pair<std::string, long>> counts_;
};

}  // namespace cadauto
