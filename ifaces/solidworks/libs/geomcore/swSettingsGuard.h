// The SolidWorks settings a build switches for its time: three user-preference toggles (11, 77,
// 97) and integer preference 3 of the application, two flags of the document, a flag of the
// document's view and one of its feature-creation object. A guard lives in the builder's scope:
// its constructor saves and switches them, its destructor puts the saved values back (the view's
// and the creation object's flags are the builder's to switch on again).
#pragma once

#include <cstdint>

#include "solidworks/swtools.h"

class swBuildSettingsGuard {
 public:
  // Takes its own references and switches the settings, in this order: the document call 240
  // (true); saves flag A (236) and flag B (234); toggles 11, 77 and 97 saved and set false;
  // preference 3 saved and set 0; flag A (237) and flag B (235) set true; the document call 389
  // (1); the view's flag (92) and the creation object's flag (28) set false. A failure puts back
  // what was switched so far, releases the references and passes on.
  swBuildSettingsGuard(ISwApplication* application, ISwModelDoc* document);
  // The same; the flag is not read.
  swBuildSettingsGuard(ISwApplication* application, ISwModelDoc* document, int32_t flag);
  // The document call 390; flag B, flag A, toggles 11, 77 and 97 and preference 3 back to their
  // saved values; the document call 240 (true); the references released, the application's
  // first. Each step runs on its own: a failure is logged and the others go on.
  ~swBuildSettingsGuard();
  swBuildSettingsGuard(const swBuildSettingsGuard&) = delete;
  swBuildSettingsGuard& operator=(const swBuildSettingsGuard&) = delete;

 private:
  // Puts back what was switched; the closing call 240 too when whole.
  void restore(bool whole) noexcept;

  swcom::swPtrC<ISwModelDoc> document_;
  swcom::swPtrC<ISwApplication> application_;
  VARIANT_BOOL flagA_ = VARIANT_FALSE;
  VARIANT_BOOL flagB_ = VARIANT_FALSE;
  VARIANT_BOOL toggle11_ = VARIANT_FALSE;
  VARIANT_BOOL toggle97_ = VARIANT_FALSE;
  VARIANT_BOOL toggle77_ = VARIANT_FALSE;
  LONG preference3_ = 0;
  // How far the constructor came: toggles switched (in the order 11, 77, 97), the preference,
  // the flags and the call 389.
  int32_t togglesSwitched_ = 0;
  bool preferenceSwitched_ = false;
  bool flagASwitched_ = false;
  bool flagBSwitched_ = false;
  bool called389_ = false;
};
