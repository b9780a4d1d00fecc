/*
 * Finds or reads the document of a member file and keeps one per path below the application. A
 * lookup compares normalized absolute paths first, then refuses a path whose reading is still
 * under way, and only then adds an item and has the caller's callbacks fill it. Since those
 * callbacks may come back here for nested members, the set of paths being read is shared by all
 * calls.
 */
#include "cad/automation/autoMembers.h"

#include <filesystem>
#include <set>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoValue.h"

namespace cadauto {

namespace {

namespace fs = std::filesystem;

const autoClassS& memberDocumentsClass() {
  static const autoClassS cls{.name = "MemberDocuments"};
  return cls;
}

// The member files being read (every call runs under the stand-in's one lock).
std::set<std::string>& reading() {
  static std::set<std::string>* held = new std::set<std::string>;
  return *held;
}

}  // namespace

autoObjectC* memberDocument(autoObjectC& application, const std::string& file, const memberFilesS& files,
                            std::string& error) {
  std::error_code failed;
  // Different spellings of one file must give one text, since the path is the key.
  const std::string path = file.empty() ? file : fs::absolute(file, failed).lexically_normal().string();
  autoObjectC* held = application.child(files.collection);
  if (!held) held = application.addChild(files.collection, memberDocumentsClass());
  for (size_t k = 1; k <= held->count(); ++k)
    if (valueText(held->item(k)->property(files.pathKey)) == path) return held->item(k);
  if (reading().count(path)) {
    error = path + ": the assembly holds itself";
    return nullptr;
  }
  const autoClassS* cls = files.classOf(path);
  if (!cls) {
    // The file is read here only to get a message for the refusal; what was read is released at
    // once.
    IMetaTreeApi* store = application.control().store();
    metaTreePtrT read = nullptr;
    error.clear();
    if (store && store->readFile(path.c_str(), &read) != 0) (void)store->getReadError(&error);
    if (read) releaseChain(*store, read);
    error = path + ": " + (error.empty() ? "no saved part or assembly" : error);
    return nullptr;
  }
  const _variant_t made = held->property("MembersMade");
  const long number = (made.vt == VT_I4 ? made.lVal : 0) + 1;
  // Stored before the reading, so that members read within it take the following numbers.
  held->setProperty("MembersMade", _variant_t(number));
  reading().insert(path);
  autoObjectC* document = held->addItem(*cls, "member" + std::to_string(number));
  const bool read = document && files.read(*document, path, error);
  reading().erase(path);
  if (!read) {
    if (document) (void)held->removeItem(document);
    return nullptr;
  }
  // Set only after a successful read; until then the set of paths being read stands for this
  // document.
  document->setProperty(files.pathKey, _variant_t(path.c_str()));
  return document;
}

void resetMemberNumbers(autoObjectC* application, const memberFilesS& files) {
  autoObjectC* held = application ? application->child(files.collection) : nullptr;
  if (held && held->count() == 0) held->setProperty("MembersMade", _variant_t(0L));
}

}  // namespace cadauto
