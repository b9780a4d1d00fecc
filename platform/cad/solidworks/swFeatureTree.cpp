// The SolidWorks stand-in's feature tree and feature folders: the items of a document's feature
// tree (a root item whose children are the features' items, each feature's children its
// sub-features' items) and the feature folder the feature-creation object makes from the
// selection. The members are listed in MEMBERS.md.

#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

const autoClassS& treeRootClass();

bool isRootItem(const autoObjectC& item) { return &item.cls() == &treeRootClass(); }

// A member of a tree item that answers what the handler finds of the item (null for none).
autoMemberS ofItem(std::u16string_view method, autoObjectC* (*find)(autoObjectC& item)) {
  return slotMember(ISwTreeItem::iid, method, {}, 0, [find](autoCallC& call) {
    call.setResult(find(call.object()));
    return S_OK;
  });
}

std::vector<autoMemberS> itemMembers() {
  return cadauto::members(
      // The root's first child is the first feature's item, a feature's its first sub-feature's.
      ofItem(u"GetFirstChild",
             [](autoObjectC& item) {
               autoObjectC* document = documentOf(&item);
               autoObjectC* list = isRootItem(item) ? (document ? document->child("features") : nullptr)
                                                    : item.child("subFeatures");
               return list ? list->item(1) : nullptr;
             }),
      ofItem(u"GetNext", [](autoObjectC& item) { return isRootItem(item) ? nullptr : nextItem(item); }),
      ofItem(u"Object", [](autoObjectC& item) { return isRootItem(item) ? nullptr : &item; }));
}

const autoClassS& treeRootClass() {
  static const autoClassS cls{
      .name = "SwTreeItem",
      .interfaces = {ISwTreeItem::iid},
      .members = itemMembers(),
      .onCreate = [](autoObjectC& root) { cadauto::attachView<SwTreeItemViewC>(root); },
  };
  return cls;
}

}  // namespace

std::vector<autoMemberS> treeItemMembers() { return itemMembers(); }

void attachTreeItem(autoObjectC& feature) { cadauto::attachView<SwTreeItemViewC>(feature); }

autoMemberS featureTreeRootMember() {
  // The root item (child "featureTree"), made at the first call.
  return slotMember(ISwModelDoc::iid, u"GetFeatureTreeRootItem", {}, 0, [](autoCallC& call) {
    autoObjectC& document = call.object();
    autoObjectC* root = document.child("featureTree");
    call.setResult(root ? root : document.addChild("featureTree", treeRootClass()));
    return S_OK;
  });
}

autoMemberS featureFolderMember() {
  // A selection that holds anything gives a new "FtrFolder" feature "Folder1", "Folder2", ... at
  // the end of the features (the selected features stay where they are, the folder's ARGUMENTS
  // their selection entries in order); an empty selection
  // gives the null object. The type is not looked at.
  return slotMember(ISwFeatureManager::iid, u"InsertFeatureTreeFolder2", {VT_I4}, 1, [](autoCallC& call) {
    autoObjectC* document = documentOf(&call.object());
    if (!document || text(document->child("selection")->property("Selected")).empty()) {
      call.setResult(static_cast<autoObjectC*>(nullptr));
      return S_OK;
    }
    const _variant_t made = document->property("FoldersMade");
    const long number = made.vt == VT_I4 ? made.lVal + 1 : 1;
    document->setProperty("FoldersMade", _variant_t(number));
    autoObjectC* folder = document->child("features")->addItem(featureItemClass());
    folder->setProperty("Name", _variant_t(("Folder" + std::to_string(number)).c_str()));
    folder->setProperty("TypeName", _variant_t(u"FtrFolder"));
    folder->setProperty("Arguments", textList(selectionEntries(*document->child("selection"))));
    call.setResult(folder);
    return S_OK;
  });
}

}  // namespace swstandin
