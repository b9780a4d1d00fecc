// Document attributes kept in a model's external data.

#include <string>

#include "proe/tkproe.h"

namespace {

// The external data class and slot of the attributes.
constexpr char16_t className[] = u"QUIL";
constexpr char16_t slotName[] = u"GENERAL";

// The slot of the model's attributes, addressed by name.
void slotRecord(ProMdl model, ProExtdataSlot& slot) {
  slot = {};
  slot.p_class.p_model = model;
  // std::size counts the closing zero, so "QUIL" is copied as 5 units and "GENERAL" as 8, and both
  // names end properly without relying on the clearing above.
  std::char_traits<char16_t>::copy(slot.p_class.class_name, className, std::size(className));
  std::char_traits<char16_t>::copy(slot.slot_name, slotName, std::size(slotName));
}

}  // namespace

// Stores the attributes as one text in the slot: 0 when the write succeeds, -1 when the class
// cannot be registered or the write fails. The statuses of the init and slot creation calls do not
// enter the answer.
int32_t addDocumentAttr(ProMdl model, const metaObjectVirtualDataBaseC& attr) {
  return tkTraceResult("addDocumentAttr(model, attr)", [&]() -> int32_t {
    tkUnkeptCall("ProExtdataInit(model)", [&] { return ProExtdataInit(model); });
    const mzComStringC s = attr.toText(1, 0);
    ProExtdataClass proClass{};
    ProError error = PRO_TK_NO_ERROR;
    tkUnkeptCall("ProExtdataClassRegister(model,class_name,&proClass)",
                 [&] { return error = ProExtdataClassRegister(model, className, &proClass); });
    if (error != PRO_TK_NO_ERROR) {
      (void)tkCheckedCall("PRO_TK_GENERAL_ERROR", [] { return PRO_TK_GENERAL_ERROR; });
      return -1;
    }
    ProExtdataSlot slot{};
    tkUnkeptCall("ProExtdataSlotCreate(&proClass, sname, &slot)",
                 [&] { return ProExtdataSlotCreate(&proClass, slotName, &slot); });
    // The text's 8-bit form with its zero byte.
    const std::string bytes = s.toLatin1();
    // The size includes the terminator: a text of 10 bytes is written as 11, and getDocumentAttr
    // takes that byte off again.
    tkUnkeptCall("ProExtdataSlotWrite(&slot,KEY_BY_NAME,PRO_STREAM_TYPE,s.length()+1,MZSTRCONV(s))", [&] {
      return error = ProExtdataSlotWrite(&slot, KEY_BY_NAME, PRO_STREAM_TYPE,
                                         static_cast<int>(bytes.size()) + 1, bytes.c_str());
    });
    return FlushOnErrorState(error) == PRO_TK_NO_ERROR ? 0 : -1;
  });
}

// Reads the text back and parses it into attributes. A slot that cannot be read, holds no bytes or
// does not parse gives -1, and attr is assigned only after all three checks, so the caller's value
// survives a failure.
int32_t getDocumentAttr(ProMdl model, metaObjectVirtualDataBaseC& attr) {
  return tkTraceScope("getDocumentAttr(model,attr)", [&]() -> int32_t {
    tkUnkeptCall("ProExtdataInit(model)", [&] { return ProExtdataInit(model); });
    tkUnkeptCall("ProExtdataLoadAll(model)", [&] { return ProExtdataLoadAll(model); });
    ProExtdataSlot slot;
    slotRecord(model, slot);
    ProExtdataType dataType = 0;
    int dataSize = 0;
    void* data = nullptr;
    ProError error = PRO_TK_NO_ERROR;
    tkUnkeptCall("ProExtdataSlotRead(&slot,KEY_BY_NAME,&dataType,&dataSize,&data)",
                 [&] { return error = ProExtdataSlotRead(&slot, KEY_BY_NAME, &dataType, &dataSize, &data); });
    if (FlushOnErrorState(error) != PRO_TK_NO_ERROR) return -1;
    // The stored zero byte is dropped; a slot without it holds no text.
    const mzComStringC text =
        dataSize > 0 ? mzComStringC(static_cast<const char*>(data), dataSize - 1) : mzComStringC();
    // The block is freed before the size is tested, so an empty slot and a filled one take the
    // same way out.
    tkUnkeptCall("ProExtdataFree(&data)", [&] { return ProExtdataFree(&data); });
    if (dataSize <= 0) return -1;
    const metaObjectC parsed = metaObjectVirtualDataBaseC::createFromString(text, true, 1);
    if (!parsed.isValidObj()) return -1;
    attr = mProDocumentAttrC(parsed, -1);
    return 0;
  });
}
