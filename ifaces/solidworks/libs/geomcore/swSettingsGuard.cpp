/*
 * Switches application and document settings for the length of a build and puts the saved values
 * back afterwards. While it switches them, the constructor marks how far it has come, in a toggle
 * counter and several flags. The restore routine goes by these marks, so it serves both a
 * constructor that failed halfway and the destructor. Its steps run through a wrapper that logs
 * errors, so one failed step does not stop the next.
 */
#include "solidworks/swSettingsGuard.h"

#include "QuilCore/loader/mzComLog.h"

namespace {

// An own reference to a borrowed object.
template <class I>
swcom::swPtrC<I> ownReference(I* object) {
  // The holder takes over the raw pointer as it stands, so the borrowed object needs a count of
  // its own first; null gives an empty holder.
  if (object) object->AddRef();
  return swcom::swPtrC<I>(object);
}

// One restore step: a failure is logged, never passed on.
template <class Step>
void restoreStep(const char* what, Step&& step) noexcept {
  try {
    step();
  } catch (const _com_error& error) {
    mzLogMessage(mzComStringC("Build settings: restoring %1 failed with %2")
                     .arg(mzComStringC(what))
                     .arg(mzComStringC::number(static_cast<uint32_t>(error.Error()), 16)));
  } catch (...) {
    mzLogMessage(mzComStringC("Build settings: restoring %1 failed").arg(mzComStringC(what)));
  }
}

// This order is shared by the constructor's pointer array, the saved values in restore and the
// count in togglesSwitched_; change them together. The members are declared in another order (11,
// 97, 77).
constexpr LONG toggleNumbers[3] = {11, 77, 97};

}  // namespace

swBuildSettingsGuard::swBuildSettingsGuard(ISwApplication* application, ISwModelDoc* document)
    : document_(ownReference(document)), application_(ownReference(application)) {
  VARIANT_BOOL* const toggles[3] = {&toggle11_, &toggle77_, &toggle97_};
  try {
    (void)swcom::call(document_, &ISwModelDoc::DocumentCall240, VARIANT_TRUE);
    (void)swcom::call(document_, &ISwModelDoc::GetDocumentFlagA, &flagA_);
    (void)swcom::call(document_, &ISwModelDoc::GetDocumentFlagB, &flagB_);
    for (int32_t k = 0; k < 3; ++k) {
      (void)swcom::call(application_, &ISwApplication::GetUserPreferenceToggle, toggleNumbers[k], toggles[k]);
      (void)swcom::call(application_, &ISwApplication::SetUserPreferenceToggle, toggleNumbers[k],
                        VARIANT_FALSE);
      // Counted only after the set succeeded: if setting 77 fails, the count stays 1 and only
      // toggle 11 is put back.
      togglesSwitched_ = k + 1;
    }
    (void)swcom::call(application_, &ISwApplication::GetUserPreferenceIntegerValue, 3L, &preference3_);
    VARIANT_BOOL done = VARIANT_FALSE;
    (void)swcom::call(application_, &ISwApplication::SetUserPreferenceIntegerValue, 3L, 0L, &done);
    preferenceSwitched_ = true;
    (void)swcom::call(document_, &ISwModelDoc::SetDocumentFlagA, VARIANT_TRUE);
    flagASwitched_ = true;
    (void)swcom::call(document_, &ISwModelDoc::SetDocumentFlagB, VARIANT_TRUE);
    flagBSwitched_ = true;
    (void)swcom::call(document_, &ISwModelDoc::DocumentCall389, 1L);
    called389_ = true;
    ISwModelView* view = nullptr;
    (void)swcom::call(document_, &ISwModelDoc::ActiveView, &view);
    // Owns the returned reference, so it is released even when the query or the flag call raises.
    const swcom::swPtrC<ISwModelView> answered(view);
    const swcom::swPtrC<ISwModelView> heldView = swcom::queryAs<ISwModelView>(answered.get());
    (void)swcom::call(heldView, &ISwModelView::SetViewFlag, VARIANT_FALSE);
    ISwFeatureManager* creation = nullptr;
    (void)swcom::call(document_, &ISwModelDoc::FeatureManager, &creation);
    const swcom::swPtrC<ISwFeatureManager> heldCreation(creation);
    (void)swcom::call(heldCreation, &ISwFeatureManager::SetCreationFlag, VARIANT_FALSE);
  } catch (...) {
    // The user's settings are not left switched by a build that never started.
    restore(false);
    // A constructor that throws gets no destructor call, so the restore has to happen in this
    // handler; the holders already built release their references by themselves.
    throw;
  }
}

swBuildSettingsGuard::swBuildSettingsGuard(ISwApplication* application, ISwModelDoc* document, int32_t)
    : swBuildSettingsGuard(application, document) {}

swBuildSettingsGuard::~swBuildSettingsGuard() {
  // Must come before the resets, because the restore steps call through both holders.
  restore(true);
  application_.reset();
  document_.reset();
}

// A mark is set only after the matching value was read, so a member's default is never written
// back as if it had been saved.
void swBuildSettingsGuard::restore(bool whole) noexcept {
  if (called389_)
    restoreStep("the document call 390",
                [&] { (void)swcom::call(document_, &ISwModelDoc::DocumentCall390); });
  if (flagBSwitched_)
    restoreStep("document flag B",
                [&] { (void)swcom::call(document_, &ISwModelDoc::SetDocumentFlagB, flagB_); });
  if (flagASwitched_)
    restoreStep("document flag A",
                [&] { (void)swcom::call(document_, &ISwModelDoc::SetDocumentFlagA, flagA_); });
  const VARIANT_BOOL saved[3] = {toggle11_, toggle77_, toggle97_};
  // With a count of 2, toggles 11 and 77 are restored and 97 is left alone.
  for (int32_t k = 0; k < togglesSwitched_; ++k)
    restoreStep(k == 0   ? "toggle 11"
                : k == 1 ? "toggle 77"
                         : "toggle 97",
                [&] {
                  (void)swcom::call(application_, &ISwApplication::SetUserPreferenceToggle, toggleNumbers[k],
                                    saved[k]);
                });
  if (preferenceSwitched_)
    restoreStep("preference 3", [&] {
      VARIANT_BOOL done = VARIANT_FALSE;
      (void)swcom::call(application_, &ISwApplication::SetUserPreferenceIntegerValue, 3L, preference3_,
                        &done);
    });
  // No mark records the opening call 240, so whole alone decides: true from the destructor, false
  // from the failed constructor.
  if (whole)
    restoreStep("the document call 240",
                [&] { (void)swcom::call(document_, &ISwModelDoc::DocumentCall240, VARIANT_TRUE); });
}
