// The Inventor 3D build driver: the build context of one build, the builders' exception, the
// reader that owns the builder commands with the build data it hands them, the command table,
// and the entries that attach to the running Inventor, build a neutral 3D description into an
// Inventor document and open the built document.
//
// Everything runs on the calling thread, which has COM initialised.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "QuilMetaApi/pageMem.h"
#include "inventor/invcomtools.h"

namespace invlink {

// The exception of the Inventor builders and drivers, thrown by value with one message text.
class errorC {
 public:
  explicit errorC(mzComStringC text) : text_(std::move(text)) {}
  const mzComStringC& text() const { return text_; }

 private:
  mzComStringC text_;
};

}  // namespace invlink

// The build context of one build: the Inventor application (empty when none runs; a copy holds a
// reference of its own), the full names of the files built in build order (the builders append
// the name of every document they build or reuse, an empty entry before each assembly member's
// own; the last is the build's result) and the text of a failed build. Copies copy all three.
struct creation3dS {
  invcomtools::dispPtrT application;
  pageMemC<mzComStringC, 8> createdFileNames;
  mzComStringC errorText;
};
using invBuildContextC = creation3dS;

// The record of one build that the reader hands every command, as its data argument and as its
// user data: the build context, and the colour (0..255 each, -1 for none) of the part built last.
struct invReaderDataC {
  creation3dS* context = nullptr;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};

// The reader of the Inventor commands: it owns them and deletes each once when it is destroyed.
class invReader3dC : public metaReaderC {
 public:
  // The build data of the running build; null outside a build.
  invReaderDataC* buildData() const { return static_cast<invReaderDataC*>(getUserData()); }
  // The build's Inventor application (null outside a build or without one).
  IDispatch* application() const {
    const invReaderDataC* data = buildData();
    return data && data->context ? data->context->application.get() : nullptr;
  }

  // A number of the reader's own, 0 at construction, for the commands.
  int32_t state = 0;
};

// One row of the command table: the element the command answers for and its factory (one
// command made with new). A row without factory registers nothing: nodes of its element are
// skipped.
using invCommandFactoryF = metaComC* (*)();
struct invCommandRowS {
  const char* element;
  invCommandFactoryF make;
};
using invCommandTableT = std::array<invCommandRowS, 16>;
// The driver's table, in registration order: ASSEMBLY, PART, ITEMS, PLANE, SKETCH, LOOP, BASE,
// CUT, SWEEP, FEATPATTERN, CONNECT, MATES, FOEFEAT, DRILLING, HISTORY, ANNOTATIONSETS.
const invCommandTableT& invCommands();

// A context attached to the Inventor that runs ("Inventor.Application" in the table of running
// objects, queried for the application interface); without application when none runs or it
// lacks the interface. Never starts Inventor. Another failing query raises _com_error.
creation3dS createForLocal();

// Builds the neutral 3D document at root (a "PART" or "ASSEMBLY" tree, followed by its siblings)
// in context's Inventor with the commands of the table, in centimetres (the model is converted to
// unit base 10 first), between the host's events "AppBeforeCreate" and "AppAfterCreate". True
// when the whole tree was built: the last created file name is the build's document. False when a
// command failed or the event after the build refused: the context's error text says why. A host
// that refuses the creation options or the event before the build leaves by errorC. The calling
// thread uses the "C" locale for the build; its own locale is back afterwards.
bool build3d(metaTreePtrT root, creation3dS& context, const invCommandTableT& commands = invCommands());

// build3d, then the built document opened in Inventor with its first view set up. 1 when the
// build gave a document name (also when opening it then failed, which is logged), 0 otherwise.
// A context without application raises _com_error(E_POINTER).
int32_t openInvDocument(creation3dS& context, metaTreePtrT root,
                        const invCommandTableT& commands = invCommands());

// build3d over the description read from the file source (isFile) or from the text source. True
// when the build succeeded and gave a document name; false when the source gives no tree.
bool startCreation3D(creation3dS& context, const mzComStringC& source, bool isFile,
                     const invCommandTableT& commands = invCommands());

// The 1-based position of the first open document whose file name (with extension, compared with
// regard to case) is fileName, which then becomes that document's full file name; 0 when none is
// (always for an empty name). A null collection raises _com_error(E_POINTER).
int32_t IsDocLoaded(IDispatch* documents, mzComStringC& fileName);

// Publishes the document as a DWF file named target through the first add-in whose text holds
// "DWF" (activated first when it is not), with the publishing options when the add-in offers
// options for the document; without such an add-in the document saves a copy as target. Failing
// calls and null objects raise _com_error.
void saveAsDWF(const mzComStringC& target, IDispatch* document, IDispatch* application);
