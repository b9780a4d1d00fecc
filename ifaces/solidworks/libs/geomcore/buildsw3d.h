// The SolidWorks 3D build driver: the build context a conversion hands it, the data its commands
// share during one build, the reader that walks the neutral tree, the table of command objects it
// registers (one per neutral element name), and the build itself around the host's application
// events. The commands of the part's item list and of a drilling's history live here too; every
// other command is a builder of its own.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "QuilMetaApi/pageMem.h"
#include "solidworks/swtools.h"

namespace swlink {

// The error of the SolidWorks builders and of the build driver, thrown by value with one message
// text; the driver's guarded block puts the text into the build context.
class errorC {
 public:
  explicit errorC(mzComStringC text) : text_(std::move(text)) {}
  const mzComStringC& text() const { return text_; }

 private:
  mzComStringC text_;
};

}  // namespace swlink

// The build context of one SolidWorks build: the application all documents are built in, the full
// path of every document the build produced or found (the last one is the top node's), and the
// text of the error that ended the build. Copies share the application (one reference each) and
// copy the texts.
struct creation3dS {
  // No application, no paths, no error text.
  creation3dS() = default;
  // The given application with a reference of the context's own; the caller's stays its own.
  explicit creation3dS(ISwApplication* application);
  creation3dS(const creation3dS&) = default;
  creation3dS& operator=(const creation3dS&) = default;
  // Releases the error text, the path texts with their pages, and last the application reference.
  ~creation3dS() = default;

  swcom::swPtrC<ISwApplication> application;
  pageMemC<mzComStringC, 8> producedPaths;
  mzComStringC errorText;
  // The documents the builders found open in SolidWorks before they built them (their
  // already-open roads): the assembly builder does not close them.
  pageMemC<mzComStringC, 8> openBefore;
};

// What the commands of one build share; the reader holds it as its user data and the top-level
// nodes receive it as their data.
struct swBuildDataS {
  creation3dS* context = nullptr;
  // Set by the pattern builder while a pattern it cannot make natively is resolved instead.
  int32_t patternFallback = 0;
  // Set by the assembly builder; read by the part builder.
  int32_t assemblyMark = 0;
  // The identity text the part and assembly builders write as "QUIL_MODULE".
  mzComStringC moduleText;
};

// The tree reader of the SolidWorks link: it owns the registered commands and deletes them when it
// is destroyed; the commands find the build data through it.
class swReader3dC : public metaReaderC {
 public:
  // The build data attached to reader, or null.
  static swBuildDataS* buildDataOf(const metaReaderC& reader) {
    return static_cast<swBuildDataS*>(reader.getUserData());
  }

  int32_t marker = 0;
};

// The command table as factories (each makes one command with new), in registration order:
// ASSEMBLY, PART, ITEMS, PLANE, SKETCH, BASE, CUT, SWEEP, FEATPATTERN, CONNECT, MATES,
// ANNOTATIONSETS, FOEFEAT, DRILLING, HISTORY. A null row registers nothing, so the nodes of its
// element are skipped as nodes without a command.
using swBuild3dCommandF = metaComC* (*)();
using swBuild3dCommandTableT = std::array<swBuild3dCommandF, 15>;
const swBuild3dCommandTableT& swBuild3dCommands();

// "ITEMS": the children of the part's item list in document order; a sketch, foreign feature,
// drilling, drilling history, plane, cut, base, sweep or feature pattern goes to the reader with
// the data this command was given, any other child is passed over.
class swMeta3dItemsC : public metaComC {
 public:
  swMeta3dItemsC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// "HISTORY": every child of a drilling's history to the reader, in order, with the same data.
class sw3dDrillingHistoryC : public metaComC {
 public:
  sw3dDrillingHistoryC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// Builds the neutral 3D document (the root of a "PART" or "ASSEMBLY" tree, with its following
// siblings) in the context's SolidWorks with the commands of the table: 1 when the build ended
// normally, 0 when a command or the last application event stopped it (the context's error text
// says why). A host that refuses the creation options, or whose "AppBeforeCreate" answers false,
// leaves by swlink::errorC before any command exists. The tree is changed in place: its lengths
// come out in metres.
int32_t createSWDocument(metaTreePtrT document, creation3dS& context,
                         const swBuild3dCommandTableT& commands = swBuild3dCommands());

// One build from a text: the context, the neutral tree as a file name (isFile) or as the tree's
// own text.
struct swCreationJobS {
  creation3dS context;
  mzComStringC text;
  bool isFile = false;
};

// createSWDocument over the job's tree: 1 when it answered 1 and the context's last produced path
// is not empty, else 0. A text that gives no tree builds nothing.
int32_t startCreation(swCreationJobS& job, const swBuild3dCommandTableT& commands = swBuild3dCommands());

// A context on the SolidWorks that is already running (the active object of the class of
// "SldWorks.Application", asked for the application interface), or an empty one when none runs.
// The calling thread has COM initialised.
creation3dS createForLocal();
