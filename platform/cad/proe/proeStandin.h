// The stand-in session's state and the helpers its calls share: the one lock, the journal and
// its failure rules, the control file, the tree store, wide texts and the models in session.
// Internal to the library proetoolkit.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/proe/proetoolkit.h"
#include "calljournal/callJournal.h"

// A feature of a model as the feature core knows it (proeFeatureCore.cpp): its id in the model
// and its type.
struct proFeatureS {
  int id = 0;
  int type = 0;
};

// A model in session.
struct proMdlS {
  std::u16string name;
  ProMdlType type = PRO_MDL_PART;
  // The folder it was retrieved from or last saved into, ended by "/"; empty: none yet.
  std::string folder;
  // The version of its file in that folder; 0: never in a file.
  int version = 0;
  bool skeleton = false;
  // The principal unit system (proeUnits.cpp).
  std::u16string units = u"mmKs";
  // The session's item id of the model, from 1 in the order models came into the session.
  int id = 0;
  // An assembly's skeleton model; null: none.
  proMdlS* skeletonModel = nullptr;
  // The flags of the last regeneration and how many there were.
  int regenerations = 0;
  int regenerateFlags = 0;
  // Its features in the order they were made; ids from 1.
  std::vector<proFeatureS> features;
  bool erased = false;
};

namespace proe {

// UTF-8 and wide texts.
std::string utf8(std::u16string_view text);
std::u16string wide(std::string_view text);
// A toolkit argument: null reads as empty.
std::u16string wideArgument(const char16_t* text);
// Copies text with its terminator into a buffer of capacity units; PRO_TK_LINE_TOO_LONG when it
// does not fit (the buffer then holds the empty text).
ProError copyOut(std::u16string_view text, char16_t* buffer, size_t capacity);
// Without regard to case (ASCII letters).
bool sameText(std::u16string_view a, std::u16string_view b);

// The file extension of a model type ("prt"), empty for another type.
std::u16string extensionOf(ProMdlType type);
// The type of an extension (any case); PRO_MDL_UNUSED for another.
ProMdlType typeOfExtension(std::u16string_view extension);

class standinC {
 public:
  // The one stand-in of the process; its control file is read at the first call.
  static standinC& get();

  std::recursive_mutex& lock() { return lock_; }
  IMetaTreeApi* store();

  // Runs one toolkit call: journaled as "function(arguments) = status outputs"; an injected
  // failure answers its status without running body. A refused control file fails every call.
  ProError call(const std::string& function, const std::string& arguments,
                const std::function<ProError(std::string& outputs)>& body);

  // Journal texts of arguments: a string quoted; a model by its name and type; a path below
  // the root relative to it.
  std::string text(std::u16string_view value) const;
  std::string model(ProMdl model) const;
  std::string path(const std::string& value) const;

  // The control (proeControl.h).
  void reset();
  void addRule(const std::string& function, int call, ProError status);
  bool writeJournal(const std::string& path, std::string& error);
  bool readControlFile(const std::string& path, std::string& error);
  void setRoot(std::string folder);
  void setTimeScale(double scale);
  double timeScale() const;

  // The session.
  std::string workingDirectory() const { return workingDirectory_; }
  void setWorkingDirectory(std::string folder) { workingDirectory_ = std::move(folder); }
  // The live model of the handle; null for a null, erased or foreign handle.
  proMdlS* live(ProMdl model) const;
  proMdlS* find(std::u16string_view name, ProMdlType type) const;
  proMdlS* add(std::unique_ptr<proMdlS> model);
  void erase(proMdlS* model);
  std::vector<proMdlS*> models() const;
  // Erases every model (a session handed back or ended).
  void eraseAll();

  ~standinC();

 private:
  standinC();
  bool start();

  mutable std::recursive_mutex lock_;
  calljournal::callJournalT<int32_t> journal_;
  bool journalOn_ = true;
  std::string journalFile_;
  std::string root_;
  double timeScale_ = 1.0;
  bool started_ = false;
  bool startedWell_ = true;
  IMetaTreeApi* store_ = nullptr;
  std::string workingDirectory_;
  // Every model the session had, erased ones kept so that their handles are never reused.
  std::vector<std::unique_ptr<proMdlS>> models_;
  int nextId_ = 1;
};

// The tree store's navigation as the stand-in's readers use it: a node's key ("" for none),
// first child and next sibling (null for none).
std::string keyOf(IMetaTreeApi& store, metaTreePtrT node);
metaTreePtrT firstOf(IMetaTreeApi& store, metaTreePtrT node);
metaTreePtrT nextOf(IMetaTreeApi& store, metaTreePtrT node);

// Model files <folder>/<name>.<ext>.<version> (proeModelFile.cpp).
// The versions of the model's files in the folder, highest last.
std::vector<int> fileVersions(const std::string& folder, std::u16string_view name, ProMdlType type);
std::string modelFilePath(const std::string& folder, std::u16string_view name, ProMdlType type, int version);
// Reads the file into model (its name, type, folder and version are the caller's); false with a
// message naming the element.
bool readModelFile(IMetaTreeApi& store, const std::string& path, proMdlS& model, std::string& error);
// Writes the model whole (beside the target, renamed over it); false with a message.
bool writeModelFile(IMetaTreeApi& store, const std::string& path, const proMdlS& model, std::string& error);

// A toolkit array of n_objs objects, not journaled, for the stand-in's own answers (proeBasics.cpp).
ProError arrayAlloc(int n_objs, int obj_size, int reallocation_size, ProArray* p_array);

// Waits until done answers true, for at most clockSeconds of the stand-in's clock; false when
// the time ran out (proeConnection.cpp).
bool waitFor(double clockSeconds, const std::function<bool()>& done);
// The connection's end at reset: unlocked, not connected.
void dropConnection();

// Units (proeUnits.cpp): whether a unit system of that name exists.
bool knownUnitSystem(std::u16string_view name);

}  // namespace proe
