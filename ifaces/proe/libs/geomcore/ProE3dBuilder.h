// The base of the generator's 3D node handlers: what a builder of a neutral element derives from,
// the build-wide data it reaches through the reader's user data and the exception that stops a
// build. A builder depends on this header (and on ProEPartData.h for a part's data) only; the
// driver that runs the builders is build3d.h.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "proe/tkproe.h"

// The exception of the generator's builds: one text, copied at construction; thrown and caught by
// value. The build entry logs its text as the build's fatal error.
struct build3dErrorC {
  explicit build3dErrorC(const mzComStringC& text) : message(text) {}
  mzComStringC message;
};

// The data of one build job, owned by the caller and reachable from every builder as the
// reader's user data.
class ProEGlobalDataC {
 public:
  // Appends "Error: " followed by the message to messages; answers 1.
  int32_t LogError(const mzComStringC& message);
  // Appends "FatalError: " followed by the message to messages; answers 1.
  int32_t LogFatalError(const mzComStringC& message);
  // Writes every message, in order, as one log message each; the list is kept. Answers 1.
  int32_t FlushLog();

  // The application id under which the creation options are set up ("proeiface" for the driver).
  mzComStringC appName;
  // The model that the part or assembly builder built last; null until then.
  ProMdl currentModel = nullptr;
  // The build's messages in the order they were added.
  blockListT<mzComStringC> messages;
  // The file paths of the built models (the assembly builder adds them).
  blockListT<mzComStringC> modelFiles;
};

// The common base of the generator's builders: a handler that holds nothing but the node class
// name it serves. Its execute builds what the node describes, hands the nodes below it to the
// reader's exeNode with its own data and forceClass 0, and stops the build by throwing
// build3dErrorC.
class ProE3dBuilderC : public metaComC {
 public:
  explicit ProE3dBuilderC(const mzComStringC& name) : metaComC(name) {}
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override = 0;
};

// The build's data, the user data of the reader running the builders; a reader without it raises
// build3dErrorC "Error: no build data".
ProEGlobalDataC& globalDataOf(const metaReaderC& reader);

// Ends a builder whose node class has no build yet: build3dErrorC with the class name followed by
// " not built".
[[noreturn]] void throwNotBuilt(const char* className);
