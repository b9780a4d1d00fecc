// Base of the stand-in's own counted objects.
#pragma once

#include <atomic>

namespace quilcore {

// A counted object implementing the interfaces I... (each derived from mzIUnknown); created with
// count 0, deleted by the release that brings it back to 0. Self supplies queryInterface.
template <class Self, class... I>
class objectT : public I... {
 public:
  unsigned addRef() override { return count_.fetch_add(1) + 1; }
  unsigned release() override {
    const unsigned left = count_.fetch_sub(1) - 1;
    if (left == 0) delete static_cast<Self*>(this);
    return left;
  }

 private:
  std::atomic<unsigned> count_{0};
};

}  // namespace quilcore
