// The PDM server of the stand-in session: the aliases the control declares, the active one, the
// objects of their workspaces, and the handles of options and conflicts.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cad/proe/proeStandin.h"
#include "cad/proe/proetoolkitServer.h"
#include "cad/proe/proetoolkitWindows.h"

// The three handle structs below are what the opaque option and conflict pointers of the API point
// to. The session owns them in lists and gives out their addresses; id is the number the journal
// shows instead of the address, and 0 marks a handle that was not numbered.
struct proServerCheckinoptsS {
  int id = 0;
  // Tells a location that was set, even to an empty text, from one that was not. Check-in falls
  // back to the alias's location only in the second case.
  bool hasLocation = false;
  std::u16string location;
};
struct proServerCheckoutoptsS {
  int id = 0;
};
// One answer of conflicts. It holds its own copy of the description, so a later setServerConflicts
// does not change a handle already given out.
struct proServerConflictsS {
  int id = 0;
  std::u16string description;
};

namespace proe {

namespace {

// What the server knows of one alias. An alias first added by setServer has only its name and
// workspace; the other texts stay empty until setServerAlias fills them.
struct aliasS {
  std::u16string alias;
  std::u16string url;
  std::u16string workspace;
  std::u16string context;
  std::u16string location;
};

// One file in one workspace. Alias, workspace and name together identify it, so the same file name
// can stand in two workspaces with different states.
struct objectS {
  std::u16string alias;
  std::u16string workspace;
  // The file name, "bracket.prt".
  std::u16string name;
  // The two states are kept as int because ProServerObjectStatusGet hands them out unchanged
  // through int pointers.
  int checkedOut = 0;
  int modified = 0;
  // Where the last check-in put the object; empty until there has been one.
  std::u16string location;
};

// The session's server; the stand-in's lock guards it.
struct serverS {
  // Kept apart from the alias list: clearing the active server leaves its alias and objects known.
  bool hasActive = false;
  std::u16string active;
  std::vector<aliasS> aliases;
  std::vector<objectS> objects;
  // Object names whose check-in and check-out answer conflicts with the description.
  std::vector<std::pair<std::u16string, std::u16string>> conflicting;
  // The handles are held by unique_ptr so that their addresses, which callers keep, stay the same
  // when a vector grows or another handle is erased.
  std::vector<std::unique_ptr<proServerCheckinoptsS>> checkinOptions;
  std::vector<std::unique_ptr<proServerCheckoutoptsS>> checkoutOptions;
  std::vector<std::unique_ptr<proServerConflictsS>> conflicts;
  // One counter serves all three handle lists, so a number names one handle in the journal
  // whatever its kind. It starts at 1 because handleText takes 0 for no handle.
  int nextHandle = 1;
};

serverS& server() {
  static serverS state;
  return state;
}

// Finds the alias by its exact text, case included. The pointer goes into the vector, so it holds
// only until an alias is added or the server is reset.
aliasS* aliasOf(std::u16string_view alias) {
  for (aliasS& known : server().aliases)
    if (known.alias == alias) return &known;
  return nullptr;
}

// Finds or adds, which keeps alias names unique in the list. The reference is good until the next
// alias is added, since push_back may move the elements.
aliasS& aliasAdded(const std::u16string& alias) {
  if (aliasS* known = aliasOf(alias)) return *known;
  server().aliases.push_back({alias, {}, {}, {}, {}});
  return server().aliases.back();
}

// The name without its extension.
std::u16string_view baseName(std::u16string_view name) { return name.substr(0, name.find(u'.')); }

// The object of the workspace by its file name in any case; a name without extension names the
// first object of that name of any type (how a model's name asks for its object).
objectS* objectOf(std::u16string_view alias, std::u16string_view workspace, std::u16string_view name) {
  // A dot in the wanted name decides the comparison: "bracket.prt" must match the whole file name,
  // while "bracket" matches "bracket.prt" or "bracket.asm", whichever was added first.
  const bool withExtension = name.find(u'.') != std::u16string_view::npos;
  for (objectS& object : server().objects) {
    // Alias and workspace are compared exactly; the looser comparison is for the file name alone.
    if (object.alias != alias || object.workspace != workspace) continue;
    if (withExtension ? sameText(object.name, name) : sameText(baseName(object.name), name)) return &object;
  }
  return nullptr;
}

// The object of the alias's workspace by its file name, added (not checked out, not modified)
// when the workspace has none.
objectS* objectAdded(const aliasS& alias, const std::u16string& name) {
  // The search uses the alias's present workspace. After the alias moves to another workspace the
  // same name is not found there and gets a new entry, while the old one stays.
  if (objectS* known = objectOf(alias.alias, alias.workspace, name)) return known;
  server().objects.push_back({alias.alias, alias.workspace, name, 0, 0, {}});
  return &server().objects.back();
}

// The active alias, or null without one.
aliasS* activeAlias() { return server().hasActive ? aliasOf(server().active) : nullptr; }

// The file name of a model ("bracket.prt").
std::u16string fileNameOf(const proMdlS& model) { return model.name + u"." + extensionOf(model.type); }

// Gives the caller a zero-ended copy in malloc memory, which then belongs to the caller. The
// session keeps no pointer to it, so later changes of the state do not reach it.
ProError textOut(std::u16string_view text, char16_t** p_text) {
  // One unit more than the text for the ending zero: "bracket" has 7 units, so 8 are allocated. An
  // empty text still gets a buffer with just the zero.
  auto* copy = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
  // *p_text is left as it was when the memory runs out.
  if (!copy) return PRO_TK_GENERAL_ERROR;
  std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  copy[text.size()] = 0;
  *p_text = copy;
  return PRO_TK_NO_ERROR;
}

// Checks a caller's pointer against the list by address, without reading through it, so a null,
// foreign or already freed pointer gives null. Use the returned pointer, not the caller's, to
// reach the fields.
template <class T>
T* handleOf(std::vector<std::unique_ptr<T>>& handles, const T* handle) {
  for (const std::unique_ptr<T>& known : handles)
    if (known.get() == handle) return known.get();
  return nullptr;
}

// Erasing the list's entry destroys the handle with it. False means the pointer was not in the
// list, as with null or a handle freed before.
template <class T>
bool freeHandle(std::vector<std::unique_ptr<T>>& handles, const T* handle) {
  for (auto at = handles.begin(); at != handles.end(); ++at)
    if (at->get() == handle) {
      handles.erase(at);
      return true;
    }
  return false;
}

// Gives "HANDLE(3)" for id 3. Callers pass 0 for a null and for an unknown handle alike, so both
// read "NULL" in the journal.
std::string handleText(int id) { return id ? "HANDLE(" + std::to_string(id) + ")" : "NULL"; }

// The conflicts the server answers for the object, as a new handle; null when it has none.
proServerConflictsS* conflictsFor(std::u16string_view name) {
  // Names are compared with sameText, as objectOf does for a full name, so the entry must be given
  // with its extension: one for "bracket" does not apply to "bracket.prt".
  for (const auto& [object, description] : server().conflicting)
    if (sameText(object, name)) {
      auto conflicts = std::make_unique<proServerConflictsS>();
      // Each answer takes a new number, even when the same object conflicts twice.
      conflicts->id = server().nextHandle++;
      conflicts->description = description;
      server().conflicts.push_back(std::move(conflicts));
      return server().conflicts.back().get();
    }
  return nullptr;
}

// A call on one text of an alias the session knows.
ProError aliasText(const char* function, const char16_t* alias, char16_t** p_text,
                   std::u16string aliasS::*field) {
  // Shared body of the workspace, context and location getters; the member pointer picks the text.
  // The alias need not be the active one.
  standinC& standin = standinC::get();
  const std::u16string name = wideArgument(alias);
  return standin.call(function, standin.text(name), [&](std::string& outputs) -> ProError {
    if (!p_text) return PRO_TK_BAD_INPUTS;
    // Looked up inside the call, where the lock is held, because the pointer into the alias list
    // must not outlive it.
    const aliasS* known = aliasOf(name);
    if (!known) return PRO_TK_E_NOT_FOUND;
    outputs = "-> " + standin.text(known->*field);
    // A text that was never set is handed out as an empty string with success; not found is kept
    // for an unknown alias.
    return textOut(known->*field, p_text);
  });
}

// A journaled call making a new handle of the list into *p_handle.
template <class T>
ProError allocCall(const char* function, std::vector<std::unique_ptr<T>> serverS::*handles, T** p_handle) {
  return standinC::get().call(function, "", [&](std::string& outputs) -> ProError {
    // Checked before the handle is made, so a refused call uses up no number and leaves nothing in
    // the list.
    if (!p_handle) return PRO_TK_BAD_INPUTS;
    serverS& state = server();
    // T's handle is owned by the list from the push on; the caller gets a plain pointer to give
    // back to the matching free call.
    auto handle = std::make_unique<T>();
    handle->id = state.nextHandle++;
    outputs = "-> " + handleText(handle->id);
    *p_handle = handle.get();
    (state.*handles).push_back(std::move(handle));
    return PRO_TK_NO_ERROR;
  });
}

// A journaled call freeing a handle of the list; -2 for one that is none.
template <class T>
ProError freeCall(const char* function, std::vector<std::unique_ptr<T>> serverS::*handles, const T* handle) {
  // The handle is looked up for the journal's text, under the lock the call takes again.
  std::lock_guard guard(standinC::get().lock());
  // The number has to be read before the call, because the journal text is an argument of it and
  // the handle is gone afterwards.
  const T* known = handleOf(server().*handles, handle);
  return standinC::get().call(function, handleText(known ? known->id : 0), [&](std::string&) -> ProError {
    // The original pointer is looked up again here. A null handle is in no list, so freeing null
    // answers PRO_TK_BAD_INPUTS as well.
    return freeHandle(server().*handles, handle) ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
  });
}
}  // namespace

// Replacing the whole state destroys the option and conflict handles still given out, so callers
// must not use them after this. Handle numbers start at 1 again. It takes no lock itself.
void resetServer() { server() = {}; }

// Makes the alias active in the given workspace, adding it when it is new. An empty alias means no
// active server; the workspace is then ignored and the known aliases stay.
void setServer(std::u16string alias, std::u16string workspace) {
  std::lock_guard guard(standinC::get().lock());
  serverS& state = server();
  state.hasActive = !alias.empty();
  state.active = alias;
  // Only the workspace is replaced, so the URL, context and location set earlier by setServerAlias
  // are kept.
  if (state.hasActive) aliasAdded(alias).workspace = std::move(workspace);
}

bool serverActive() {
  std::lock_guard guard(standinC::get().lock());
  return server().hasActive;
}

// Declares an alias or overwrites the four texts of a known one, without making it active. For the
// alias that is active, the new workspace takes effect at once.
void setServerAlias(const std::u16string& alias, std::u16string url, std::u16string workspace,
                    std::u16string context, std::u16string location) {
  std::lock_guard guard(standinC::get().lock());
  if (alias.empty()) return;
  aliasS& known = aliasAdded(alias);
  known.url = std::move(url);
  known.workspace = std::move(workspace);
  known.context = std::move(context);
  known.location = std::move(location);
}

void setServerObject(const std::u16string& alias, const std::u16string& workspace, const std::u16string& name,
                     int checkedOut, int modified) {
  std::lock_guard guard(standinC::get().lock());
  // The second comparison demands the full name. objectOf alone would let "bracket" find
  // "bracket.prt" and overwrite the state of that other file.
  if (objectS* known = objectOf(alias, workspace, name); known && sameText(known->name, name)) {
    known->checkedOut = checkedOut;
    known->modified = modified;
    return;
  }
  server().objects.push_back({alias, workspace, name, checkedOut, modified, {}});
}

void setServerConflicts(const std::u16string& name, std::u16string description) {
  std::lock_guard guard(standinC::get().lock());
  auto& conflicting = server().conflicting;
  // The old entry goes first, which keeps one entry per name. An empty description therefore just
  // removes the conflict.
  std::erase_if(conflicting, [&](const auto& entry) { return sameText(entry.first, name); });
  if (!description.empty()) conflicting.emplace_back(name, std::move(description));
}

}  // namespace proe

using proe::standinC;

ProError ProServerActiveGet(char16_t** p_server) {
  standinC& standin = standinC::get();
  return standin.call("ProServerActiveGet", "", [&](std::string& outputs) -> ProError {
    if (!p_server) return PRO_TK_BAD_INPUTS;
    const proe::serverS& state = proe::server();
    // No active server is an answer of its own, PRO_TK_E_NOT_FOUND, and *p_server is not written.
    if (!state.hasActive) return PRO_TK_E_NOT_FOUND;
    outputs = "-> " + standin.text(state.active);
    return proe::textOut(state.active, p_server);
  });
}

ProError ProServerWorkspaceGet(const char16_t* server, char16_t** p_workspace) {
  return proe::aliasText("ProServerWorkspaceGet", server, p_workspace, &proe::aliasS::workspace);
}

ProError ProServerContextGet(const char16_t* server, char16_t** p_context) {
  return proe::aliasText("ProServerContextGet", server, p_context, &proe::aliasS::context);
}

ProError ProServerLocationGet(const char16_t* server, char16_t** p_location) {
  return proe::aliasText("ProServerLocationGet", server, p_location, &proe::aliasS::location);
}

// The reverse of the getters above: from URL and workspace to the alias. Both must match exactly,
// and of several matching aliases the one added first is answered.
ProError ProServerAliasGet(const char16_t* url, const char16_t* workspace, char16_t** p_alias) {
  standinC& standin = standinC::get();
  const std::u16string wantedUrl = proe::wideArgument(url);
  const std::u16string wantedWorkspace = proe::wideArgument(workspace);
  return standin.call("ProServerAliasGet", standin.text(wantedUrl) + ", " + standin.text(wantedWorkspace),
                      [&](std::string& outputs) -> ProError {
                        if (!p_alias) return PRO_TK_BAD_INPUTS;
                        for (const proe::aliasS& known : proe::server().aliases)
                          if (known.url == wantedUrl && known.workspace == wantedWorkspace) {
                            outputs = "-> " + standin.text(known.alias);
                            return proe::textOut(known.alias, p_alias);
                          }
                        return PRO_TK_E_NOT_FOUND;
                      });
}

// Reads the state of an object in the workspace named by the caller, which need not be the alias's
// present one. The outputs are written only on success.
ProError ProServerObjectStatusGet(const char16_t* server, const char16_t* workspace, const char16_t* object,
                                  int* p_checked_out, int* p_modified) {
  standinC& standin = standinC::get();
  const std::u16string alias = proe::wideArgument(server);
  const std::u16string space = proe::wideArgument(workspace);
  const std::u16string name = proe::wideArgument(object);
  return standin.call("ProServerObjectStatusGet",
                      standin.text(alias) + ", " + standin.text(space) + ", " + standin.text(name),
                      [&](std::string& outputs) -> ProError {
                        if (!p_checked_out || !p_modified) return PRO_TK_BAD_INPUTS;
                        // The name may come without its extension; then the first object of that
                        // base name answers.
                        const proe::objectS* found = proe::objectOf(alias, space, name);
                        if (!found) return PRO_TK_E_NOT_FOUND;
                        *p_checked_out = found->checkedOut;
                        *p_modified = found->modified;
                        outputs =
                            "-> " + std::to_string(found->checkedOut) + " " + std::to_string(found->modified);
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProServercheckinoptsAlloc(ProServercheckinopts* p_options) {
  return proe::allocCall("ProServercheckinoptsAlloc", &proe::serverS::checkinOptions, p_options);
}

// Stores the folder that a check-in with these options uses instead of the alias's location.
ProError ProServercheckinoptsDeflocationSet(ProServercheckinopts options, const char16_t* location) {
  // The handle is looked up for the journal's text, under the lock the call takes again.
  std::lock_guard guard(standinC::get().lock());
  standinC& standin = standinC::get();
  const std::u16string folder = proe::wideArgument(location);
  proServerCheckinoptsS* known = proe::handleOf(proe::server().checkinOptions, options);
  return standin.call("ProServercheckinoptsDeflocationSet",
                      proe::handleText(known ? known->id : 0) + ", " + standin.text(folder),
                      [&](std::string&) -> ProError {
                        // A null location is refused, but an empty one is accepted and counts as
                        // set.
                        if (!known || !location) return PRO_TK_BAD_INPUTS;
                        known->hasLocation = true;
                        known->location = folder;
                        return PRO_TK_NO_ERROR;
                      });
}

ProError ProServercheckinoptsFree(ProServercheckinopts options) {
  return proe::freeCall("ProServercheckinoptsFree", &proe::serverS::checkinOptions, options);
}

ProError ProServercheckoutoptsAlloc(ProServercheckoutopts* p_options) {
  return proe::allocCall("ProServercheckoutoptsAlloc", &proe::serverS::checkoutOptions, p_options);
}

ProError ProServercheckoutoptsFree(ProServercheckoutopts options) {
  return proe::freeCall("ProServercheckoutoptsFree", &proe::serverS::checkoutOptions, options);
}

namespace {

// Fills *p_conflicts (when given) with the conflicts the server has for the object:
// PRO_TK_SERVER_CONFLICTS, or 0 when it has none.
ProError conflictsOut(std::u16string_view name, ProServerconflicts* p_conflicts, std::string& outputs) {
  // The handle is made even when the caller passes no place for it, because the journal shows its
  // number. It is then freed at once, since nobody else could free it.
  proServerConflictsS* conflicts = proe::conflictsFor(name);
  if (!conflicts) return PRO_TK_NO_ERROR;
  outputs = "-> " + proe::handleText(conflicts->id);
  if (p_conflicts) {
    *p_conflicts = conflicts;
  } else {
    (void)proe::freeHandle(proe::server().conflicts, conflicts);
  }
  // This status makes the check-in and check-out return early, before they change the object.
  return PRO_TK_SERVER_CONFLICTS;
}

}  // namespace

// Checks the model's file into the active alias's workspace, adding the object when it is not
// there yet. The order matters: inputs, active server, conflicts, and only then the change of
// state.
ProError ProServerObjectsCheckin(ProMdl model, ProServercheckinopts options,
                                 ProServerconflicts* p_conflicts) {
  // The handle is looked up for the journal's text, under the lock the call takes again.
  std::lock_guard guard(standinC::get().lock());
  standinC& standin = standinC::get();
  const proServerCheckinoptsS* known = proe::handleOf(proe::server().checkinOptions, options);
  return standin.call(
      "ProServerObjectsCheckin", standin.model(model) + ", " + proe::handleText(known ? known->id : 0),
      [&](std::string& outputs) -> ProError {
        const proMdlS* found = standin.live(model);
        // Null options are allowed and mean the defaults; a non-null pointer that is not in the
        // list is refused.
        if (!found || (options && !known)) return PRO_TK_BAD_INPUTS;
        const proe::aliasS* alias = proe::activeAlias();
        if (!alias) return PRO_TK_E_NOT_FOUND;
        const std::u16string name = proe::fileNameOf(*found);
        // Asked before objectAdded, so a conflicting check-in does not leave a new object in the
        // workspace.
        if (const ProError status = conflictsOut(name, p_conflicts, outputs); status != PRO_TK_NO_ERROR)
          return status;
        proe::objectS* object = proe::objectAdded(*alias, name);
        // A check-in ends both the check-out and the modified state.
        object->checkedOut = 0;
        object->modified = 0;
        // The options' folder wins when one was set, otherwise the alias's location is used.
        object->location = known && known->hasLocation ? known->location : alias->location;
        outputs = "-> " + standin.text(object->location);
        return PRO_TK_NO_ERROR;
      });
}

// Works on an object named by the model or, with a null model, by the name. Unlike check-in it
// adds nothing: the object must already be in the active workspace.
ProError ProServerObjectsCheckout(ProMdl model, const char16_t* name, ProBoolean checkout,
                                  ProServercheckoutopts options, char16_t** p_url,
                                  ProServerconflicts* p_conflicts) {
  std::lock_guard guard(standinC::get().lock());
  standinC& standin = standinC::get();
  const std::u16string objectName = proe::wideArgument(name);
  const proServerCheckoutoptsS* known = proe::handleOf(proe::server().checkoutOptions, options);
  return standin.call("ProServerObjectsCheckout",
                      standin.model(model) + ", " + (name ? standin.text(objectName) : "NULL") + ", " +
                          std::to_string(checkout) + ", " + proe::handleText(known ? known->id : 0),
                      [&](std::string& outputs) -> ProError {
                        const proMdlS* found = model ? standin.live(model) : nullptr;
                        // A model that is given must be live, and a missing model needs a name.
                        // When both are given the model decides and the name shows only in the
                        // journal.
                        if ((model && !found) || (!model && !name) || (options && !known))
                          return PRO_TK_BAD_INPUTS;
                        const proe::aliasS* alias = proe::activeAlias();
                        if (!alias) return PRO_TK_E_NOT_FOUND;
                        const std::u16string wanted = found ? proe::fileNameOf(*found) : objectName;
                        proe::objectS* object = proe::objectOf(alias->alias, alias->workspace, wanted);
                        if (!object) return PRO_TK_E_NOT_FOUND;
                        // The object's stored name is used here, since the wanted name may lack
                        // the extension the conflict entry is matched with.
                        if (const ProError status = conflictsOut(object->name, p_conflicts, outputs);
                            status != PRO_TK_NO_ERROR)
                          return status;
                        // With checkout false the object ends up not checked out, and the URL is
                        // answered all the same.
                        object->checkedOut = checkout ? 1 : 0;
                        // Alias URL, slash and file name: an alias URL ending in "/parts" gives
                        // "/parts/bracket.prt" at the end.
                        const std::u16string url = alias->url + u"/" + object->name;
                        outputs = "-> " + standin.text(url);
                        // The URL is optional. The state is already changed at this point, so a
                        // failed copy does not undo the check-out.
                        return p_url ? proe::textOut(url, p_url) : PRO_TK_NO_ERROR;
                      });
}

// Puts the model's object into the active workspace, adding it when needed, and clears its
// modified state. A check-out stays as it is, which is the difference from a check-in.
ProError ProServerObjectsUpload(ProMdl model, ProServerconflicts*) {
  standinC& standin = standinC::get();
  return standin.call("ProServerObjectsUpload", standin.model(model), [&](std::string& outputs) -> ProError {
    const proMdlS* found = standin.live(model);
    if (!found) return PRO_TK_BAD_INPUTS;
    const proe::aliasS* alias = proe::activeAlias();
    if (!alias) return PRO_TK_E_NOT_FOUND;
    const std::u16string name = proe::fileNameOf(*found);
    proe::objectS* object = proe::objectAdded(*alias, name);
    object->modified = 0;
    outputs = "-> " + standin.text(alias->workspace);
    return PRO_TK_NO_ERROR;
  });
}

// Hands out a copy of the description, which stays with the caller after the conflicts handle is
// freed.
ProError ProServerconflictsDescriptionGet(ProServerconflicts conflicts, char16_t** p_description) {
  // The handle is looked up for the journal's text, under the lock the call takes again.
  std::lock_guard guard(standinC::get().lock());
  standinC& standin = standinC::get();
  const proServerConflictsS* known = proe::handleOf(proe::server().conflicts, conflicts);
  return standin.call("ProServerconflictsDescriptionGet", proe::handleText(known ? known->id : 0),
                      [&](std::string& outputs) -> ProError {
                        if (!known || !p_description) return PRO_TK_BAD_INPUTS;
                        outputs = "-> " + standin.text(known->description);
                        return proe::textOut(known->description, p_description);
                      });
}

ProError ProServerconflictsFree(ProServerconflicts conflicts) {
  return proe::freeCall("ProServerconflictsFree", &proe::serverS::conflicts, conflicts);
}
