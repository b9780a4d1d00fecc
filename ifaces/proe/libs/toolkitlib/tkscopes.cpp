// The session scopes: the working directory, configuration options and default layers changed for
// a piece of work and set back at its end.

#include <memory>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "proe/tkproe.h"

namespace {

// Also reads the toolkit's fixed buffers, up to their terminator.
mzComStringC textOf(const char16_t* text) { return mzComStringC::fromUtf16(text ? text : u""); }

}  // namespace

WorkingDirectorySwitchC::WorkingDirectorySwitchC(const mzComStringC& path) {
  // Must run before changeTo, which compares the target with startPath_ and may set the skip_ that
  // recordStart clears.
  recordStart();
  changeTo(Resolve(path));
}

WorkingDirectorySwitchC::WorkingDirectorySwitchC(const char16_t* path) {
  recordStart();
  changeTo(textOf(path));
}

WorkingDirectorySwitchC::~WorkingDirectorySwitchC() { resetPath(); }

void WorkingDirectorySwitchC::recordStart() {
  skip_ = 0;
  // A failed read goes on with an empty start path.
  if (tkCheckedCall("ProDirectoryCurrentGet(orgPath)", [&] { return ProDirectoryCurrentGet(startPath_); }) !=
      PRO_TK_NO_ERROR)
    startPath_[0] = u'\0';
  mzLogMessage("Org Path=" + textOf(startPath_));
}

void WorkingDirectorySwitchC::changeTo(const mzComStringC& path) {
  ProPath targetPath;
  // The cut copy is what gets compared, logged and passed to the toolkit, so all three agree on
  // one text.
  StringToProPath(path, targetPath);
  const mzComStringC target = textOf(targetPath);
  // The start directory is compared as text: another spelling of the same folder still counts as a
  // change. After a failed read startPath_ is empty, so any other target goes on to the change.
  if (target.isEmpty() || target == mzComStringC("./") || target == mzComStringC(".\\") ||
      target.compare(textOf(startPath_), mzComStringC::caseInsensitive) == 0) {
    skip_ = 1;
    return;
  }
  mzLogMessage("New Path=" + target);
  if (tkCheckedCall("ProDirectoryChange(targetPath)", [&] { return ProDirectoryChange(targetPath); }) !=
      PRO_TK_NO_ERROR)
    skip_ = 1;
}

void WorkingDirectorySwitchC::resetPath() {
  // skip_ stays 0 after a reset, so an explicit resetPath followed by the destructor changes the
  // directory back twice.
  if (skip_) return;
  mzLogMessage("Reset Path=" + textOf(startPath_));
  (void)tkCheckedCall("ProDirectoryChange(orgPath)", [&] { return ProDirectoryChange(startPath_); });
}

void SetConfigOption(ProOptionRecordS& record, const mzComStringC& name, const mzComStringC& value) {
  // Filled first, since the read and the set below, and the setter's destructor later, all take
  // the name from the record.
  StringToProName(name, record.name);
  ProLine newValue;
  StringToProLine(value, newValue);
  const mzComStringC optionName = textOf(record.name);
  // Logged but not checked: a failure gets its own message here instead of the error-state
  // entries.
  if (tkLoggedCall("error = ProConfigoptGet(name, orgvalue)",
                   [&] { return ProConfigoptGet(record.name, record.oldValue); }) != PRO_TK_NO_ERROR) {
    // The set-back then writes the empty value the record started with.
    record.oldValue[0] = u'\0';
    mzLogMessage("Couldn't open Pro/E-Option: " + optionName);
  } else {
    mzLogMessage("Changing Pro/E-Option: " + optionName);
    mzLogMessage("Old value: " + textOf(record.oldValue));
    mzLogMessage("New value: " + textOf(newValue));
  }
  if (tkLoggedCall("error = ProConfigoptSet(name, value)",
                   [&] { return ProConfigoptSet(record.name, newValue); }) != PRO_TK_NO_ERROR)
    mzLogMessage("Failed to change Pro/E-Option: " + optionName);
}

void SetConfigOption(ProOptionRecordS& record, const char16_t* name, const char16_t* value) {
  SetConfigOption(record, textOf(name), textOf(value));
}

ProOptionSetterC::ProOptionSetterC(mDocumentCreationOptionSettingsC settings) {
  const pageMemC<mzComStringC, 8> keys = settings.getKeysWithPrefix("ProOption");
  for (uint32_t i = 0; i < keys.count(); ++i) {
    mzComStringC value = settings.getSetting(keys[i], 0).getValOr(mzComStringC());
    // Takes the name off the front and leaves the rest in value, so it must run before value is
    // passed on: "opt=yes" gives "opt" and "yes".
    const mzComStringC name = value.takeToken("=");
    // Listed before it is set, so that every option set is set back.
    auto record = std::make_unique<ProOptionRecordS>();
    // Ownership passes to options_ only once the pointer is listed. If add fails, the unique_ptr
    // frees the record and the remaining settings are not applied.
    if (!options_.add(record.get())) break;
    SetConfigOption(*record.release(), name, value);
  }
}

ProOptionSetterC::~ProOptionSetterC() {
  for (uint32_t i = 0; i < options_.count(); ++i) {
    ProOptionRecordS* record = options_[i];
    (void)tkLoggedCall("ProConfigoptSet(name, orgvalue)",
                       [&] { return ProConfigoptSet(record->name, record->oldValue); });
    // Freed only after the call, which reads the name and old value from the record's own buffers.
    delete record;
  }
  options_.clear();
}

void DefaultLayerSaverC::init() {
  tkTraceScope("init()", [&] {
    // Starting over discards names saved earlier, so restore has to run before init is called
    // again.
    count_ = 0;
    layers_.removeAll();
    // There is no fixed upper bound; the first failed read or failed add ends the loop. Since no
    // type is skipped, a name's index in layers_ equals its layer type.
    for (int32_t i = 0;; ++i) {
      layerNameS saved{};
      if (tkLoggedCall("ProLayerDefLayerGet((default_layer_type)i,name)",
                       [&] { return ProLayerDefLayerGet(i, saved.name); }) != PRO_TK_NO_ERROR ||
          !layers_.add(saved))
        break;
      // Counted only after the name is stored, so a layer whose name could not be kept is not
      // emptied below.
      ++count_;
    }
    for (int32_t a = 0; a < count_; ++a) {
      const ProName empty{};
      (void)tkCheckedCall("ProLayerDefLayerSet((default_layer_type)a,empty)",
                          [&] { return ProLayerDefLayerSet(a, empty); });
    }
  });
}

void DefaultLayerSaverC::restore() {
  for (int32_t a = 0; a < count_; ++a) {
    const layerNameS& saved = layers_[static_cast<uint32_t>(a)];
    (void)tkCheckedCall("ProLayerDefLayerSet((default_layer_type)a,layers[a])",
                        [&] { return ProLayerDefLayerSet(a, saved.name); });
  }
  layers_.clear();
  // With the count at 0 a second restore sets nothing.
  count_ = 0;
}
