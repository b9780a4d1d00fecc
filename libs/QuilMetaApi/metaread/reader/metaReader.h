// metaReaderC: walks a neutral-model tree and hands each element to the handler registered for its
// name. A generation driver builds a reader (often a derived one), adds one handler per element
// name, and calls execute on the top node of a document; handlers descend themselves.
//
//   metaReaderC reader;
//   reader.addCom(new partHandlerC());   // one line per handler
//   reader.execute(document, &context);
//
// Errors are thrown as metaApiErrorC: "Exe to a NULL node", "non name token", "unknown
// commando:" followed by the name (only when forced), "Run to empty Node". One thread.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"
#include "QuilMetaApi/metaread/reader/metaApiError.h"
#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/pageMem.h"

class metaReaderC {
 public:
  metaReaderC() = default;
  // Deletes every handler.
  virtual ~metaReaderC();
  metaReaderC(const metaReaderC&) = delete;
  metaReaderC& operator=(const metaReaderC&) = delete;

  // Appends a handler; the reader owns it from now on. A second handler for a name is accepted
  // and never reached: the first one registered wins.
  void addCom(metaComC* handler);
  // The first handler for the name (with regard to case), or null.
  metaComC* findCommand(const mzComStringC& name) const;

  // Executes one node: the class-change hook, then the node's handler with its first child, or,
  // without one, nothing (forceClass 0) or "unknown commando:" + name.
  void exeNode(metaTreePtrT node, void* data, int32_t forceClass);
  // exeNode (forceClass 0) on root and each of its following siblings.
  void execute(metaTreePtrT root, void* data);

  // Called when the class of an executed node differs from the last one; empty here.
  virtual void onNodeClass(int32_t nodeClass);
  // The class comparison of exeNode on its own, for nodes that handlers process themselves.
  void updateNodeClass(metaTreePtrT node);

  // The driver's record for the handlers of a run, kept untouched; null at first.
  void setUserData(void* userData) { userData_ = userData; }
  void* getUserData() const { return userData_; }

 private:
  // Position of the first handler for the name, -1 when none.
  int32_t findByStoreName(const std::string& name) const;
  void exeNodeUntraced(metaTreePtrT node, void* data, int32_t forceClass);

  pageMemC<metaComC*, 8> handlers_;
  // "ExeNode Name=" and the name of the handler at the same position, made once.
  pageMemC<mzComStringC, 8> checkpoints_;
  int32_t lastClass_ = 0;
  void* userData_ = nullptr;
};
