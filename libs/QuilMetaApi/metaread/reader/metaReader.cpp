#include "QuilMetaApi/metaread/reader/metaReader.h"

#include <string>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/metaStoreOps.h"

metaReaderC::~metaReaderC() {
  for (uint32_t k = 0; k < handlers_.count(); ++k) delete handlers_[k];
  handlers_.clear();
}

void metaReaderC::addCom(metaComC* handler) {
  if (handler && !handlers_.add(handler)) delete handler;
}

metaComC* metaReaderC::findByStoreName(const std::string& name) const {
  for (uint32_t k = 0; k < handlers_.count(); ++k) {
    if (handlers_[k]->getStoreName() == name) return handlers_[k];
  }
  return nullptr;
}

metaComC* metaReaderC::findCommand(const mzComStringC& name) const { return findByStoreName(metaops::utf8(name)); }

void metaReaderC::onNodeClass(int32_t) {}

void metaReaderC::updateNodeClass(metaTreePtrT node) {
  IMetaTreeApi* api = metaops::api();
  int32_t nodeClass = 0;
  if (api) (void)api->getNodeClass(node, &nodeClass);
  if (nodeClass == lastClass_) return;
  lastClass_ = nodeClass;
  onNodeClass(nodeClass);
}

void metaReaderC::exeNodeUntraced(metaTreePtrT node, void* data, int32_t forceClass) {
  if (!node) throw metaApiErrorC("Exe to a NULL node");
  updateNodeClass(node);
  std::string name;
  if (!metaops::keyTextInto(node, name)) throw metaApiErrorC("non name token");
  metaComC* handler = findByStoreName(name);
  if (!handler) {
    if (forceClass) throw metaApiErrorC("unknown commando:" + metaops::fromUtf8(name));
    return;
  }
  const mzSourceLocation here = mzSourceLocation::current();
  mzComCodeTrackRuntimeC::setCheckpoint(here.file_name(), static_cast<int32_t>(here.line()),
                                        "ExeNode Name=" + handler->getName());
  handler->execute(*this, metaops::firstChild(node), data);
}

void metaReaderC::exeNode(metaTreePtrT node, void* data, int32_t forceClass) {
  mzComTraceOperation("exeNode(node,data,forceClass)", [&] { exeNodeUntraced(node, data, forceClass); });
}

void metaReaderC::execute(metaTreePtrT root, void* data) {
  mzComTraceOperation("execute(root,data)", [&] {
    if (!root) throw metaApiErrorC("Run to empty Node");
    for (metaTreePtrT node = root; node; node = metaops::nextSibling(node)) exeNode(node, data, 0);
  });
}
