// Requests of a CAD link to the catalog host: the script call-backs of application and document
// events, native check-in and its post-processing, export through the catalog, the geometric
// search and the creation options, through the host's exchange service "iface.xchgservice" and
// its creation-option service "iface.metaoptionservice"; and the host object of a neutral-model
// node that the host's scripts see.
//
// Every request but exportFileFromZentrova runs inside the activated local context of the user
// application. A missing service or a failed call ends the request with false; which of them
// are shown to the user (reportLastError) each function says. The caller's thread; nothing here
// throws.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/IMetaTreeApi.h"

namespace QuilCadXchg {

// The host object of the node (made by "zkttools.metaobjectfactory" for the node's element name,
// with the node attached through prxMetaBaseI); empty when the factory is missing, answers no
// object or an object without prxMetaBaseI.
mzIDispatchC getDispatchFromMetaObject(metaTreePtrT node);

// Runs the host's call-back of that name with a dictionary of "metaobj" (the node's host
// object), "sysobj" and "context" (the activated local context); result gets the call-back's
// answer. True when it ran and did not answer the truth value false, or when the name is empty
// (nothing is called then). False when the answer is false, the node has no host object, the
// service is missing (logged) or the call fails (shown).
bool executeCallback(const mzComStringC& callbackName, metaTreePtrT node, const mzIDispatchC& sysobj,
                     mzComVariantC& result);
// The host's event whose call-back the setting of that name in the creation options of the
// document node names (read, nothing created; an empty or missing name calls nothing):
// executeCallback with the document as metaobj, sysobj and context.
bool raiseCreationOptionEvent(const char* setting, metaTreePtrT document, const mzIDispatchC& sysobj,
                              mzComVariantC& context);
// The same event with a value as "sysobj": the call-back sees the value as it is, and the value
// then gets the call-back's answer (so that events sharing one value pass on each answer).
bool raiseCreationOptionEventOnValue(const char* setting, metaTreePtrT document, mzComVariantC& value);
// The host's check-in of the neutral description file: its answer as a truth value. A missing
// service is logged only; a failed call is shown.
bool nativeCheckin(const mzComStringC& metaFileName);
// The host's post-processing of a checked-in document node for the CAD interface: its answer as
// a truth value; false when the node has no host object. A missing service or a failed call is
// shown.
bool postProcessNativeCheckin(metaTreePtrT node, const mzComStringC& cadInterfaceId);
// The host exports into outputTarget in the format and version: its answer as a truth value. Runs
// without the local context; a missing service or a failed call is shown.
bool exportFileFromZentrova(const mzComStringC& formatName, const mzComStringC& versionName,
                            const mzComStringC& outputTarget);
// The host fills the neutral object (a document's creation options) from its configuration named
// appName, or from its default configuration: true for a non-zero answer. False when the object
// has no host object or the service is missing (nothing shown); a failed call, or an answer that
// is no integer, is shown.
bool setupMetaCreationOptions(metaTreePtrT anyObject, const mzComStringC& appName);
bool setupMetaCreationOptions(metaTreePtrT anyObject);
// Starts the host's geometric search for the file: its answer as a truth value. A missing service
// or a failed call is shown.
bool startShapeSeek(const mzComStringC& fileName, const mzComStringC& startupFolder);

}  // namespace QuilCadXchg
