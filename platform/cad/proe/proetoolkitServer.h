// The toolkit's PDM server calls as the generator programs use them (TOOLKIT.md, "The PDM
// server"): what the session knows of its servers (aliases with their workspace, context,
// location and url), the status of server objects, check-in and check-out with their options and
// conflicts, and upload into the workspace. The active server's alias and workspace are asked
// through proetoolkitWindows.h. Returned texts are new texts the caller releases with
// ProWstringFree.
#pragma once

#include "cad/proe/proetoolkit.h"

extern "C" {

// Opaque handles the session hands out; each lives until it is freed or the session resets.
typedef struct proServerCheckinoptsS* ProServercheckinopts;
typedef struct proServerCheckoutoptsS* ProServercheckoutopts;
typedef struct proServerConflictsS* ProServerconflicts;

// The stand-in's own status: the server refused a check-in or check-out for conflicts, which it
// handed out.
enum { PRO_TK_SERVER_CONFLICTS = -62 };

// The alias's context and location; PRO_TK_E_NOT_FOUND for an alias the session does not know.
ProError ProServerContextGet(const char16_t* server, char16_t** p_context);
ProError ProServerLocationGet(const char16_t* server, char16_t** p_location);
// The alias of the server at the url with the workspace; PRO_TK_E_NOT_FOUND for none.
ProError ProServerAliasGet(const char16_t* url, const char16_t* workspace, char16_t** p_alias);
// Whether the object of the server's workspace is checked out (1) or not (0), and modified;
// PRO_TK_E_NOT_FOUND for an unknown alias, workspace or object.
ProError ProServerObjectStatusGet(const char16_t* server, const char16_t* workspace, const char16_t* object,
                                  int* p_checked_out, int* p_modified);

ProError ProServercheckinoptsAlloc(ProServercheckinopts* p_options);
// The folder of the server a check-in with these options puts a new object into.
ProError ProServercheckinoptsDeflocationSet(ProServercheckinopts options, const char16_t* location);
ProError ProServercheckinoptsFree(ProServercheckinopts options);
ProError ProServercheckoutoptsAlloc(ProServercheckoutopts* p_options);
ProError ProServercheckoutoptsFree(ProServercheckoutopts options);

// Checks the model in to the active server (options may be null: the alias's location); the
// object is then not checked out and not modified. Conflicts: PRO_TK_SERVER_CONFLICTS with
// *p_conflicts (when given) filled, nothing changed.
ProError ProServerObjectsCheckin(ProMdl model, ProServercheckinopts options, ProServerconflicts* p_conflicts);
// Checks the object of the model (or, without one, of the name) out of the active server's
// workspace (checkout 0: only marks it not checked out); *p_url (when given) the object's url.
// Conflicts as for the check-in.
ProError ProServerObjectsCheckout(ProMdl model, const char16_t* name, ProBoolean checkout,
                                  ProServercheckoutopts options, char16_t** p_url,
                                  ProServerconflicts* p_conflicts);
// Uploads the model into the active server's workspace (an object not checked out, not modified).
ProError ProServerObjectsUpload(ProMdl model, ProServerconflicts* p_conflicts);

ProError ProServerconflictsDescriptionGet(ProServerconflicts conflicts, char16_t** p_description);
ProError ProServerconflictsFree(ProServerconflicts conflicts);
}
