/*
 * Dispatches tree elements to handlers by key text. Handlers and their log texts lie in two
 * parallel arrays, so the one position found by the linear name search serves both. Running a
 * chain passes each sibling through a traced wrapper to the step that notes the node class, finds
 * the handler and runs it.
 */
#include "QuilMetaApi/metaread/reader/metaReader.h"

#include <string>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/metaStoreOps.h"

metaReaderC::~metaReaderC() {
  for (uint32_t k = 0; k < handlers_.count(); ++k) delete handlers_[k];
  handlers_.clear();
  checkpoints_.clear();
}

void metaReaderC::addCom(metaComC* handler) {
  if (!handler) return;
  if (!checkpoints_.add("ExeNode Name=" + handler->getName()) || !handlers_.add(handler)) {
    // Reached with one text too many when only the handler could not be added: 4 texts against 3
    // handlers drop text 3, keeping positions equal.
    if (checkpoints_.count() > handlers_.count()) checkpoints_.remove(checkpoints_.count() - 1);
    delete handler;
  }
}

int32_t metaReaderC::findByStoreName(const std::string& name) const {
  for (uint32_t k = 0; k < handlers_.count(); ++k) {
    if (handlers_[k]->getStoreName() == name) return static_cast<int32_t>(k);
  }
  return -1;
}

metaComC* metaReaderC::findCommand(const mzComStringC& name) const {
  const int32_t at = findByStoreName(metaops::utf8(name));
  return at < 0 ? nullptr : handlers_[static_cast<uint32_t>(at)];
}

void metaReaderC::onNodeClass(int32_t) {}

void metaReaderC::updateNodeClass(metaTreePtrT node) {
  IMetaTreeApi* api = metaops::api();
  int32_t nodeClass = 0;
  if (api) (void)api->getNodeClass(node, &nodeClass);
  if (nodeClass == lastClass_) return;
  // Stored before the hook runs, so a nested call from the hook compares with the new class.
  lastClass_ = nodeClass;
  onNodeClass(nodeClass);
}

void metaReaderC::exeNodeUntraced(metaTreePtrT node, void* data, int32_t forceClass) {
  if (!node) throw metaApiErrorC("Exe to a NULL node");
  // Comes before the name checks, so the hook also sees nodes without a handler.
  updateNodeClass(node);
  std::string name;
  if (!metaops::keyTextInto(node, name)) throw metaApiErrorC("non name token");
  const int32_t at = findByStoreName(name);
  if (at < 0) {
    if (forceClass) throw metaApiErrorC("unknown commando:" + metaops::fromUtf8(name));
    return;
  }
  mzLogMessage(checkpoints_[static_cast<uint32_t>(at)]);
  handlers_[static_cast<uint32_t>(at)]->execute(*this, metaops::firstChild(node), data);
}

void metaReaderC::exeNode(metaTreePtrT node, void* data, int32_t forceClass) {
  mzComTraceOperation("exeNode(node,data,forceClass)", [&] { exeNodeUntraced(node, data, forceClass); });
}

void metaReaderC::execute(metaTreePtrT root, void* data) {
  mzComTraceOperation("execute(root,data)", [&] {
    if (!root) throw metaApiErrorC("Run to empty Node");
    // The next sibling is read after the node ran, so the node must still be valid then.
    for (metaTreePtrT node = root; node; node = metaops::nextSibling(node)) exeNode(node, data, 0);
  });
}
