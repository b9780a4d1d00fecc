// Model parameters: queries and their value texts, setting and creating them, their designation,
// parameters from extended attributes, and the hidden per-model data in external-data slots.

#include "proe/tkParameters.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Reads, writes and creates model parameters through the toolkit, and keeps hidden named data
// blocks in a model's external-data slots. Parameter writes meet in the SetOrCreateParameterValue
// overload that takes a typed value: it looks the parameter up, creates it when missing, and
// otherwise writes only a value that differs. Overloads for plain values and text names convert
// their arguments and forward to it. AddParameters feeds attributes through AddParameter, which
// types them by keywords and then sets the designation. External data goes through writeExternal
// and readExternal, which know only bytes; their callers turn texts, parts and matrices into bytes
// and back.
constexpr const char* setSignature =
    "SetOrCreateParameterValue(modelItem, parameterName, value, outParameter, outChanged)";
// The value a check-out writes for a variable that has none; it leaves the parameter alone.
constexpr const char* unsetValueText = "-1000000015047466219876688855040.000";
// The status of a value type without a text form.
constexpr ProError noTextForm = static_cast<ProError>(-9);
// The bytes of the fixed-size external value (a 4 x 4 matrix of doubles).
constexpr int fixedValueSize = 128;
// Ties the byte count to the matrix layout: 16 doubles of 8 bytes make 128. The matrix overloads
// copy m as raw memory with this size, so a changed element type or dimension has to stop the
// build here.
static_assert(sizeof(matrixC4x4<double>::m) == fixedValueSize);

// The parameter name of a text form, cut to a toolkit name.
struct proNameS {
  ProName buffer{};
  // Explicit, so a text never turns into a name buffer unnoticed. The buffer belongs to this
  // object, so the object has to live as long as the pointer handed to a toolkit call; the
  // functions below keep it as a local for that reason.
  explicit proNameS(const mzComStringC& text, mzSourceLocation where = mzSourceLocation::current()) {
    StringToProName(text, buffer, where);
  }
};

// The type tag and the union member have to be set together, because readers such as differs and
// GetParametervalueValueAsString choose the member by the tag alone.
ProParamvalue doubleValue(double value) {
  ProParamvalue out{};
  out.type = PRO_PARAM_DOUBLE;
  out.value.d_val = value;
  return out;
}
ProParamvalue intValue(int32_t value) {
  ProParamvalue out{};
  out.type = PRO_PARAM_INTEGER;
  out.value.i_val = value;
  return out;
}
// Stores exactly 1 or 0. The toolkit may hold another non-zero number for true, which is why
// differs compares booleans by being non-zero and not by number.
ProParamvalue boolValue(bool value) {
  ProParamvalue out{};
  out.type = PRO_PARAM_BOOLEAN;
  out.value.l_val = value ? 1 : 0;
  return out;
}
// The text has to fit the fixed line array inside the value, so it goes through StringToProLine
// and is not copied directly.
ProParamvalue textValue(const mzComStringC& value, mzSourceLocation where = mzSourceLocation::current()) {
  ProParamvalue out{};
  out.type = PRO_PARAM_STRING;
  StringToProLine(value, out.value.s_val, where);
  return out;
}

// Whether the new value differs from the old one: another type, a double by more than 1e-6, a
// text in any character, an int or a boolean; of another type only the type counts.
bool differs(const ProParamvalue& old, const ProParamvalue& value) {
  // Has to come first: the values share a union, so comparing members is meaningful only once both
  // sides are known to hold the same type. A stored int 5 against a new double 5.0 therefore
  // counts as different.
  if (old.type != value.type) return true;
  switch (old.type) {
    case PRO_PARAM_DOUBLE:
      // The tolerance is absolute and not relative to the size of the value: 2.0 against 2.0000005
      // counts as equal, 2.0 against 2.00001 as different.
      return std::fabs(old.value.d_val - value.value.d_val) > 0.000001;
    case PRO_PARAM_STRING:
      // Compares the full line array and does not stop at the terminator, so two lines must also
      // agree behind their terminators to count as equal.
      return std::char_traits<char16_t>::compare(old.value.s_val, value.value.s_val, std::size(ProLine{})) !=
             0;
    case PRO_PARAM_INTEGER:
      return old.value.i_val != value.value.i_val;
    case PRO_PARAM_BOOLEAN:
      return (old.value.l_val != 0) != (value.value.l_val != 0);
    // Two values of the same type outside the four above count as equal, so
    // SetOrCreateParameterValue does not write such a value over an existing one.
    default:
      return false;
  }
}

// The same value changed by its type, so that writing it is a change.
void alterByType(ProParamvalue& value) {
  switch (value.type) {
    case PRO_PARAM_DOUBLE:
      value.value.d_val += 1.0;
      break;
    case PRO_PARAM_INTEGER:
      // Steps down at the largest int, since adding 1 there would overflow a signed number, which
      // is undefined.
      value.value.i_val = value.value.i_val == INT32_MAX ? value.value.i_val - 1 : value.value.i_val + 1;
      break;
    case PRO_PARAM_BOOLEAN:
      value.value.l_val = value.value.l_val ? 0 : 1;
      break;
    case PRO_PARAM_STRING: {
      // One character appended; a full line has its last character changed instead.
      const size_t capacity = std::size(ProLine{}) - 1;
      // The search ends at capacity, one below the array size, so there is always room for the new
      // character and the terminator. "ABC" has length 3: X goes to index 3 and the zero to index
      // 4.
      size_t length = 0;
      while (length < capacity && value.value.s_val[length]) ++length;
      if (length < capacity) {
        value.value.s_val[length] = u'X';
        value.value.s_val[length + 1] = u'\0';
      } else {
        // Picks Y when the last character is already X, so the text changes in that case too while
        // its length stays the same.
        value.value.s_val[capacity - 1] = value.value.s_val[capacity - 1] == u'X' ? u'Y' : u'X';
      }
      break;
    }
    default:
      break;
  }
}

// The keywords of an attribute's custom text, anywhere in it and in any case.
struct keywordsS {
  // The flags are independent and several can be set at once: "integer designated" sets both
  // integer and designated. Which type wins when several type words occur is decided by the order
  // of the tests in AddParameter.
  bool designated, readOnly, boolean, integer, real, string;
  explicit keywordsS(const mzComStringC& custom)
      : designated(has(custom, "DESIGNATED")),
        readOnly(has(custom, "READONLY")),
        boolean(has(custom, "BOOLEAN")),
        integer(has(custom, "INTEGER")),
        real(has(custom, "DOUBLE")),
        string(has(custom, "STRING")) {}
  // Static, so that AddParameter can use the same case-blind search on an attribute's name without
  // building the flags.
  static bool has(const mzComStringC& text, const char* keyword) {
    return text.contains(mzComStringC(keyword), mzComStringC::caseInsensitive);
  }
};

// The external-data slot of the model's class and key, by name.
ProExtdataSlot slotRecord(ProMdl model, const ProName clazz, const ProName key) {
  // Fills in the slot handle by hand from the model and the two names, without asking the toolkit.
  // Whether such a slot exists shows only when the handle is used for a read.
  ProExtdataSlot slot{};
  slot.p_class.p_model = model;
  // Copies a whole ProName whatever the length of the text, so clazz and key have to point to full
  // ProName buffers such as the one in proNameS; a shorter array would be read past its end.
  std::char_traits<char16_t>::copy(slot.p_class.class_name, clazz, std::size(ProName{}));
  std::char_traits<char16_t>::copy(slot.slot_name, key, std::size(ProName{}));
  return slot;
}

// Writes the bytes into the slot key of the model's class clazzName (registered unless the model
// has it already): 0, or -1.
ProError writeExternal(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key, const void* data,
                       int size) {
  return tkTraceResult("AddExternalParameter(model, clazzName, key, value)", [&]() -> ProError {
    proNameS clazz(clazzName), slotName(key);
    (void)ProExtdataInit(model);
    ProExtdataClass proClass{};
    // The class has to be known before a slot can be created in it, and proClass is the handle the
    // slot creation below needs. On success the toolkit fills it in.
    const ProError registered = ProExtdataClassRegister(model, clazz.buffer, &proClass);
    if (registered == PRO_TK_BAD_INPUTS) {
      // The model has the class already: its handle is the model and the class name.
      proClass.p_model = model;
      std::char_traits<char16_t>::copy(proClass.class_name, clazz.buffer, std::size(ProName{}));
    } else if (registered != PRO_TK_NO_ERROR) {
      // Statuses other than success and "already there" end the write before a slot is made.
      return PRO_TK_GENERAL_ERROR;
    }
    ProExtdataSlot slot{};
    // A slot that already exists makes the creation fail, so this path stores a key once and does
    // not replace its data.
    if (ProExtdataSlotCreate(&proClass, slotName.buffer, &slot) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    // Addresses the slot by its name and stores the data as an untyped run of bytes. The slot
    // keeps no hint whether it holds a text or a matrix, so the reader has to ask with the
    // matching overload.
    return ProExtdataSlotWrite(&slot, KEY_BY_NAME, PRO_STREAM_TYPE, size, data) == PRO_TK_NO_ERROR
               ? PRO_TK_NO_ERROR
               : PRO_TK_GENERAL_ERROR;
  });
}
// The text's 8-bit bytes and their terminating zero.
ProError writeExternalText(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                           const mzComStringC& text) {
  // The converted bytes need a named local: c_str() points into it, and the pointer has to stay
  // valid until writeExternal has returned.
  const std::string bytes = text.toLatin1();
  // The extra byte is the terminating zero: "abc" is stored as 4 bytes and an empty text as 1, so
  // the size is never 0. On reading, textOfBlock drops the zero again.
  return writeExternal(model, clazzName, key, bytes.c_str(), static_cast<int>(bytes.size()) + 1);
}

// Reads the slot key of the model's class and hands its bytes to take, which answers the status;
// -1 when there is no such slot. The block the toolkit hands out is released.
template <class Take>
ProError readExternal(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key, Take&& take) {
  return tkTraceResult("ReadExternalParameter(model, clazz, key, outValue)", [&]() -> ProError {
    proNameS clazz(clazzName), slotName(key);
    // Reading builds only the handle. Unlike writeExternal it registers no class and creates no
    // slot, so asking for missing data adds nothing to the model.
    ProExtdataSlot slot = slotRecord(model, clazz.buffer, slotName.buffer);
    ProExtdataType dataType = 0;
    int dataSize = 0;
    void* data = nullptr;
    if (ProExtdataSlotRead(&slot, KEY_BY_NAME, &dataType, &dataSize, &data) != PRO_TK_NO_ERROR) {
      // A failed read may still have handed out a block, so it is released here as well.
      if (data) (void)ProExtdataFree(&data);
      return PRO_TK_GENERAL_ERROR;
    }
    // Runs before the block is freed, so take has to copy what it wants to keep and must not store
    // the pointer. A null block is passed on with size 0 and a negative size is raised to 0, so
    // take can rely on the size alone.
    const ProError status = take(static_cast<const char*>(data), data ? std::max(dataSize, 0) : 0);
    (void)ProExtdataFree(&data);
    return status;
  });
}
// The 8-bit text of a block: up to its first zero, within its size.
mzComStringC textOfBlock(const char* data, int size) {
  if (!data || size <= 0) return mzComStringC();
  // The search is limited to the stored size, so a block without a terminating zero is not read
  // past its end.
  const void* zero = std::memchr(data, 0, static_cast<size_t>(size));
  // The four bytes a, b, c, 0 give length 3; the three bytes a, b, c without a zero also give 3,
  // from the size.
  const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - data) : size;
  return mzComStringC(data, length);
}

}  // namespace

// --- Queries ---

ProError GetParameter(const ProModelitem* modelItem, const char16_t* parameterName,
                      ProParameter* outParameter) {
  return tkTraceResult("GetParameter(modelItem, parameterName, outParameter)", [&]() -> ProError {
    const ProError error =
        tkLoggedCall("error = ProParameterInit(modelItem, parameterName, outParameter)",
                     [&] { return ProParameterInit(modelItem, parameterName, outParameter); });
    // Reduces every failure to one status, so callers cannot tell a missing parameter from another
    // error. SetOrCreateParameterValue needs that difference before it creates anything, and so
    // calls ProParameterInit itself.
    return error == PRO_TK_NO_ERROR ? PRO_TK_NO_ERROR : PRO_TK_NOT_EXIST;
  });
}
ProError GetParameter(const ProModelitem* modelItem, const mzComStringC& parameterName,
                      ProParameter* outParameter) {
  // The local holds the cut name for the length of the call. The other text-name overloads in this
  // group follow the same pattern, so the real work stays in the buffer version.
  proNameS name(parameterName);
  return GetParameter(modelItem, name.buffer, outParameter);
}

ProError GetParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                           ProParamvalue* outValue) {
  return tkTraceResult("GetParameterValue(modelItem, parameterName, outValue)", [&]() -> ProError {
    ProParameter parameter{};
    ProError error = tkLoggedCall("error = GetParameter(modelItem, parameterName, &parameter)",
                                  [&] { return GetParameter(modelItem, parameterName, &parameter); });
    // Passes on GetParameter's single failure status, so up to here a failure reads as "no such
    // parameter"; a status from the value read below is the toolkit's own.
    if (error != PRO_TK_NO_ERROR) return error;
    return tkCheckedCall("error = ProParameterValueGet(&parameter, outValue)",
                         [&] { return ProParameterValueGet(&parameter, outValue); });
  });
}
ProError GetParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                           ProParamvalue* outValue) {
  proNameS name(parameterName);
  return GetParameterValue(modelItem, name.buffer, outValue);
}

ProError GetParameterValueType(const ProModelitem* modelItem, const char16_t* parameterName,
                               ProParamvalueType& outValue) {
  return tkTraceResult("GetParameterValueType(modelItem, parameterName, outValue)", [&]() -> ProError {
    // Reads the complete value into a local just to learn its type. outValue is assigned only
    // after success, so it keeps its old content on failure.
    ProParamvalue parameterValue{};
    if (tkLoggedCall("error = GetParameterValue(modelItem, parameterName, &parameterValue)", [&] {
          return GetParameterValue(modelItem, parameterName, &parameterValue);
        }) != PRO_TK_NO_ERROR)
      return PRO_TK_NOT_EXIST;
    outValue = parameterValue.type;
    return PRO_TK_NO_ERROR;
  });
}
ProError GetParameterValueType(const ProModelitem* modelItem, const mzComStringC& parameterName,
                               ProParamvalueType& outValue) {
  proNameS name(parameterName);
  return GetParameterValueType(modelItem, name.buffer, outValue);
}

ProError GetParametervalueValueAsString(const ProParamvalue* paramvalue, mzComStringC& outValue) {
  return tkTraceResult("GetParametervalueValueAsString(paramvalue, outValue)", [&]() -> ProError {
    if (!paramvalue) return PRO_TK_BAD_INPUTS;
    switch (paramvalue->type) {
      case PRO_PARAM_DOUBLE:
        // Nine significant digits, so the text can be shorter than the stored number: 1.0000000001
        // comes out as 1. Reading the text back need not give exactly the same double.
        outValue = mzComStringC::number(paramvalue->value.d_val, 'g', 9);
        return PRO_TK_NO_ERROR;
      case PRO_PARAM_STRING: {
        // Counts up to the terminator or the end of the array, so a line that fills the array
        // without a terminator is not overrun.
        size_t length = 0;
        while (length < std::size(ProLine{}) && paramvalue->value.s_val[length]) ++length;
        outValue = mzComStringC::fromUtf16(paramvalue->value.s_val, static_cast<int32_t>(length));
        return PRO_TK_NO_ERROR;
      }
      case PRO_PARAM_INTEGER:
        outValue = mzComStringC::number(static_cast<int32_t>(paramvalue->value.i_val), 10);
        return PRO_TK_NO_ERROR;
      default:
        // A boolean (and any other type) has no text form.
        return noTextForm;
    }
  });
}

ProError GetParameterValueAsString(const ProModelitem* modelItem, const char16_t* parameterName,
                                   mzComStringC& outValue) {
  return tkTraceResult("GetParameterValueAsString(modelItem, parameterName, outValue)", [&]() -> ProError {
    ProParamvalue value{};
    // A failed read ends here with its status. A parameter that exists but is a boolean gets past
    // this point and then ends with noTextForm, so a non-zero status does not prove that the
    // parameter is missing.
    const ProError error = tkCheckedCall("error = GetParameterValue(modelItem, parameterName, &value)",
                                         [&] { return GetParameterValue(modelItem, parameterName, &value); });
    if (error != PRO_TK_NO_ERROR) return error;
    return GetParametervalueValueAsString(&value, outValue);
  });
}
ProError GetParameterValueAsString(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   mzComStringC& outValue) {
  proNameS name(parameterName);
  return GetParameterValueAsString(modelItem, name.buffer, outValue);
}

ProError GetAllParameterNamesActionCallback(ProParameter* parameter, ProError, ProAppData data) {
  // data has to be the address of a blockListT<mzComStringC>, as GetAllParameterNames passes it;
  // the cast below cannot check that.
  if (parameter && data) {
    size_t length = 0;
    while (length < std::size(ProName{}) && parameter->id[length]) ++length;
    (void)static_cast<blockListT<mzComStringC>*>(data)->add(
        mzComStringC::fromUtf16(parameter->id, static_cast<int32_t>(length)));
  }
  // Visiting goes on only while the action answers PRO_TK_NO_ERROR, so the result of the append is
  // dropped and one failed append does not end the visit.
  return PRO_TK_NO_ERROR;
}

ProError GetAllParameterNames(const ProModelitem* modelItem, blockListT<mzComStringC>& outParameters) {
  return tkTraceResult("GetAllParameterNames(modelItem, outParameters)", [&]() -> ProError {
    return tkLoggedCall(
        "ProParameterVisit(&modelItem, 0, GetAllParameterNamesActionCallback, &outParameters)", [&] {
          // The null filter lets the visit reach the action for every parameter of the item. The
          // list is not cleared first, so names already in it stay in front of the new ones.
          return ProParameterVisit(modelItem, nullptr, GetAllParameterNamesActionCallback, &outParameters);
        });
  });
}

// --- Setting ---

namespace tkparameters {

ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const ProParamvalue* value, ProParameter* outParameter, bool& outChanged) {
  // Set before the work begins, so each early return below leaves it false.
  outChanged = false;
  return tkTraceResult(setSignature, [&]() -> ProError {
    // Checked before the lookup, because both the creation and the comparison read through this
    // pointer.
    if (!value) return PRO_TK_BAD_INPUTS;
    ProParameter temp{};
    ProError error = tkLoggedCall("error = ProParameterInit(modelItem, parameterName, &temp)",
                                  [&] { return ProParameterInit(modelItem, parameterName, &temp); });
    // Only "not found" leads to a creation. Another failed lookup ends with an error in the next
    // branch, since the parameter might exist all the same.
    if (error == PRO_TK_E_NOT_FOUND) {
      error = tkLoggedCall("error = ProParameterCreate(modelItem, parameterName, value, &temp)",
                           [&] { return ProParameterCreate(modelItem, parameterName, value, &temp); });
      if (error != PRO_TK_NO_ERROR) {
        // The name may be null here, so an empty text stands in for it in the message.
        mzLogMessage(mzComStringC("Cannot Create Parameter With Name: ") +
                     mzComStringC::fromUtf16(parameterName ? parameterName : u""));
        return error;
      }
      outChanged = true;
    } else if (FlushOnErrorState(error) != PRO_TK_NO_ERROR) {
      return PRO_TK_GENERAL_ERROR;
    } else {
      ProParamvalue old{};
      error = tkCheckedCall("error = ProParameterValueGet(&temp, &old)",
                            [&] { return ProParameterValueGet(&temp, &old); });
      if (error != PRO_TK_NO_ERROR) return error;
      // Skips the write for an equal value, which keeps outChanged false. With 2.0 stored, a new
      // 2.0000001 writes nothing and still answers success; a text in place of the double is
      // written, as the types differ.
      if (differs(old, *value)) {
        error = tkCheckedCall("error = ProParameterValueSet(&temp, value)",
                              [&] { return ProParameterValueSet(&temp, value); });
        if (error != PRO_TK_NO_ERROR) return error;
        outChanged = true;
      }
    }
    // Reached on creation, on a write and on an equal value alike, so after success the caller has
    // a usable parameter in each case. After a failure outParameter is untouched.
    if (outParameter) *outParameter = temp;
    return PRO_TK_NO_ERROR;
  });
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged) {
  const ProParamvalue typed = textValue(value);
  // The namespace has to be written out: the header declares the same signatures globally, and an
  // unqualified call would find those too through its global argument types and become ambiguous.
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, &typed, outParameter, outChanged);
}
// The C++ type of the value decides the parameter's type: 1.0 lands here and makes a double
// parameter, while 1 takes the int32_t overload and makes an integer one.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, double value,
                                   ProParameter* outParameter, bool& outChanged) {
  const ProParamvalue typed = doubleValue(value);
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, &typed, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName,
                                   int32_t value, ProParameter* outParameter, bool& outChanged) {
  const ProParamvalue typed = intValue(value);
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, &typed, outParameter, outChanged);
}
// Pass texts as mzComStringC: a bare string literal turns into bool by a built-in conversion,
// which C++ prefers to a class conversion, and so would select a bool overload.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const char16_t* parameterName, bool value,
                                   ProParameter* outParameter, bool& outChanged) {
  const ProParamvalue typed = boolValue(value);
  return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, &typed, outParameter, outChanged);
}
// The text-name overloads convert only the name. The call then goes to the buffer overload for the
// same value type, which builds the typed value and calls the common function.
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   const mzComStringC& value, ProParameter* outParameter, bool& outChanged) {
  proNameS name(parameterName);
  return tkparameters::SetOrCreateParameterValue(modelItem, name.buffer, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   double value, ProParameter* outParameter, bool& outChanged) {
  proNameS name(parameterName);
  return tkparameters::SetOrCreateParameterValue(modelItem, name.buffer, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   int32_t value, ProParameter* outParameter, bool& outChanged) {
  proNameS name(parameterName);
  return tkparameters::SetOrCreateParameterValue(modelItem, name.buffer, value, outParameter, outChanged);
}
ProError SetOrCreateParameterValue(const ProModelitem* modelItem, const mzComStringC& parameterName,
                                   bool value, ProParameter* outParameter, bool& outChanged) {
  proNameS name(parameterName);
  return tkparameters::SetOrCreateParameterValue(modelItem, name.buffer, value, outParameter, outChanged);
}

}  // namespace tkparameters

ProError SetParameterDesignationStatus(const ProParameter* parameter, bool designated, bool& outChanged) {
  outChanged = false;
  return tkTraceResult("SetParameterDesignationStatus(parameter, designated, outChanged)", [&]() -> ProError {
    ProBoolean proParameterIsDesignated = PRO_B_FALSE;
    // The present state is read first, so that the designation is added or removed only on a real
    // change and outChanged can tell the two cases apart.
    ProError error =
        tkCheckedCall("error = ProParameterDesignationVerify(parameter, &proParameterIsDesignated)",
                      [&] { return ProParameterDesignationVerify(parameter, &proParameterIsDesignated); });
    if (error != PRO_TK_NO_ERROR) return error;
    // When the wanted and present states agree, neither branch runs: the result is success with
    // outChanged false.
    if (designated && !proParameterIsDesignated) {
      error = tkCheckedCall("error = ProParameterDesignationAdd(parameter)",
                            [&] { return ProParameterDesignationAdd(parameter); });
      if (error != PRO_TK_NO_ERROR) return error;
      outChanged = true;
    } else if (!designated && proParameterIsDesignated) {
      error = tkCheckedCall("error = ProParameterDesignationRemove(parameter)",
                            [&] { return ProParameterDesignationRemove(parameter); });
      if (error != PRO_TK_NO_ERROR) return error;
      outChanged = true;
    }
    return PRO_TK_NO_ERROR;
  });
}

ProError SetParameterReadOnlyStatus(const ProParameter*, bool, bool& outChanged) {
  outChanged = false;
  return tkTraceResult("SetParameterReadOnlyStatus(parameter, readOnly, outChanged)", []() -> ProError {
    mzLogMessage("Functionality currently not implemented!");
    return PRO_TK_NO_ERROR;
  });
}

ProError CanParameterBeModified(ProMdl model, const char16_t* parameterName, bool& outResult) {
  // The answer stays "no" until the complete probe has succeeded. A missing parameter, an
  // unreadable value or a refused write is an answer and not an error, so those exits return
  // success with false.
  outResult = false;
  return tkTraceResult("CanParameterBeModified(model, parameterName, outResult)", [&]() -> ProError {
    ProModelitem modelitem{};
    if (tkCheckedCall("error = ProMdlToModelitem(model, &modelitem)",
                      [&] { return ProMdlToModelitem(model, &modelitem); }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    ProParameter parameter{};
    if (tkCheckedCall("error = ProParameterInit(&modelitem, parameterName, &parameter)", [&] {
          return ProParameterInit(&modelitem, parameterName, &parameter);
        }) != PRO_TK_NO_ERROR)
      return PRO_TK_NO_ERROR;
    ProParamvalue value{};
    if (tkCheckedCall("error = ProParameterValueGet(&parameter, &value)",
                      [&] { return ProParameterValueGet(&parameter, &value); }) != PRO_TK_NO_ERROR)
      return PRO_TK_NO_ERROR;
    // The probe changes the value by its own type, so that no other member is written into it.
    alterByType(value);
    // This writes to the live model, because whether the toolkit accepts the write is itself the
    // answer. The value has to differ from the old one for the test to mean anything.
    if (tkCheckedCall("error = ProParameterValueSet(&parameter, &value)",
                      [&] { return ProParameterValueSet(&parameter, &value); }) != PRO_TK_NO_ERROR)
      return PRO_TK_NO_ERROR;
    // Has to follow a successful write, or the altered value would stay in the model. A failed
    // reset is therefore reported as an error and not as "cannot be modified".
    if (tkCheckedCall("error = ProParameterValueReset(&parameter)",
                      [&] { return ProParameterValueReset(&parameter); }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    outResult = true;
    return PRO_TK_NO_ERROR;
  });
}
ProError CanParameterBeModified(ProMdl model, const mzComStringC& parameterName, bool& outResult) {
  proNameS name(parameterName);
  return CanParameterBeModified(model, name.buffer, outResult);
}

ProError SetParameterValueSafe(const ProModelitem* modelItem, const mzComStringC& parameterName,
                               const mzComStringC& value, ProParameter*, bool create, bool& changed) {
  changed = false;
  return tkTraceResult(
      "SetParameterValueSafe(modelItem, parameterName, value, outParameter, create, changed)",
      [&]() -> ProError {
        if (parameterName.isEmpty()) return PRO_TK_NO_ERROR;
        // Tested before the lookup, so the marker text neither overwrites an existing parameter
        // nor creates a missing one, even with create set.
        if (value == mzComStringC(unsetValueText)) return PRO_TK_NO_ERROR;
        ProParamvalue parameterValue{};
        if (tkLoggedCall("error = GetParameterValue(modelItem, parameterName, &parameterValue)", [&] {
              return GetParameterValue(modelItem, parameterName, &parameterValue);
            }) != PRO_TK_NO_ERROR) {
          if (!create) return PRO_TK_NOT_EXIST;
          // With no existing parameter there is no type to convert to, so the value is stored as a
          // text: "12.5" becomes a string parameter and not a double.
          return tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, nullptr, changed);
        }
        // Kept apart from changed, which is assigned only once the write is known to have
        // succeeded.
        bool written = false;
        ProError error = PRO_TK_NO_ERROR;
        switch (parameterValue.type) {
          case PRO_PARAM_DOUBLE:
          case PRO_PARAM_INTEGER: {
            bool parsed = false;
            const double number = value.toDouble(&parsed);
            // A text that is no number leaves a numeric parameter as it is and counts as success
            // with changed false, so "abc" or an empty text does not turn into 0.
            if (!parsed || value.isEmpty()) return PRO_TK_NO_ERROR;
            // Writes in the parameter's own type, so the write never switches it. For "12.9" a
            // double parameter gets 12.9 and an integer one 12; "-12.9" gives the integer -12, as
            // trunc cuts towards zero.
            error = parameterValue.type == PRO_PARAM_DOUBLE
                        ? tkparameters::SetOrCreateParameterValue(modelItem, parameterName, number, nullptr,
                                                                  written)
                        : tkparameters::SetOrCreateParameterValue(modelItem, parameterName,
                                                                  static_cast<int32_t>(std::trunc(number)),
                                                                  nullptr, written);
            break;
          }
          case PRO_PARAM_STRING:
            error =
                tkparameters::SetOrCreateParameterValue(modelItem, parameterName, value, nullptr, written);
            break;
          default:
            return PRO_TK_NO_ERROR;
        }
        // A failed write is passed on, so that a caller never counts an unwritten value as written.
        if (error != PRO_TK_NO_ERROR) return error;
        changed = written;
        return PRO_TK_NO_ERROR;
      });
}

// --- Parameters from extended attributes ---

ProError AddParameter(const ProModelitem* modelItem, const mExtAttrBaseC& parameter, bool& outChanged) {
  return tkTraceResult("AddParameter(modelItem, parameter, outChanged)", [&]() -> ProError {
    const mzComStringC name = parameter.getName();
    const keywordsS keywords(parameter.getCustom());
    ProName proParameterName{};
    StringToProName(name, proParameterName);
    // Tests the full name and not the cut buffer, so a marker beyond the length of a toolkit name
    // is still seen. Such attributes end here as success, before any parameter is touched.
    if (keywordsS::has(name, ".type") || keywordsS::has(name, ".custom")) return PRO_TK_NO_ERROR;
    ProParamvalue proParameterValue{};
    // The kind of attribute selects the source of the value, a number here and a text below; the
    // keywords then select the parameter's type.
    if (parameter.isValidClass(mExtAttrValC::classKey)) {
      const double number = mExtAttrValC(parameter.getThis(), false).getValue();
      // The order of the tests settles conflicts: boolean before integer before string. A value of
      // 2.7 becomes true, 2 or its text form in turn. The DOUBLE keyword is not tested, because
      // double is what remains.
      if (keywords.boolean) {
        // A NaN counts as not 0.
        proParameterValue = boolValue(!(number == 0.0));
      } else if (keywords.integer) {
        proParameterValue = intValue(static_cast<int32_t>(std::trunc(number)));
      } else if (keywords.string) {
        proParameterValue = textValue(parameter.getValueString());
      } else {
        proParameterValue = doubleValue(number);
      }
    } else if (parameter.isValidClass(mExtAttrStrC::classKey) ||
               parameter.isValidClass(mExtAttrVarC::classKey)) {
      const mzComStringC text = parameter.getValueString();
      // The same order as for numbers, with text as the remaining case, so here DOUBLE is tested
      // and STRING is not. "2.5" with DOUBLE becomes the number 2.5, and without a type keyword it
      // stays the text "2.5".
      if (keywords.boolean) {
        proParameterValue = boolValue(text == mzComStringC("true"));
      } else if (keywords.integer) {
        proParameterValue = intValue(text.toInt());
      } else if (keywords.real) {
        proParameterValue = doubleValue(text.toDouble());
      } else {
        proParameterValue = textValue(text);
      }
    } else {
      // Decided: an attribute of none of the three kinds has no typed value; it is skipped
      // before any parameter call.
      mzLogMessage(mzComStringC("AddParameter: attribute of unknown kind skipped: ") + name);
      return PRO_TK_BAD_INPUTS;
    }
    // Filled in by the value step and then used as the handle for the designation, so the value
    // has to be set first; a new parameter does not exist before that.
    ProParameter proParameter{};
    bool valueChanged = false, designationChanged = false, readonlyChanged = false;
    ProError error = tkCheckedCall(
        "error = SetOrCreateParameterValue(modelItem, proParameterName, &proParameterValue, &proParameter, "
        "valueChanged)",
        [&] {
          return tkparameters::SetOrCreateParameterValue(modelItem, proParameterName, &proParameterValue,
                                                         &proParameter, valueChanged);
        });
    if (error != PRO_TK_NO_ERROR) return error;
    error = tkCheckedCall(
        "error = SetParameterDesignationStatus(&proParameter, parameterIsDesignated, designationChanged)",
        [&] {
          // The keyword decides in both directions: an attribute without DESIGNATED takes the
          // designation away from a parameter that had it.
          return SetParameterDesignationStatus(&proParameter, keywords.designated, designationChanged);
        });
    if (error != PRO_TK_NO_ERROR) return error;
    (void)tkCheckedCall(
        "error = SetParameterReadOnlyStatus(&proParameter, parameterIsReadOnly, readonlyChanged)",
        [&] { return SetParameterReadOnlyStatus(&proParameter, keywords.readOnly, readonlyChanged); });
    outChanged = valueChanged || designationChanged;
    return PRO_TK_NO_ERROR;
  });
}

namespace tkparameters {

// Turns the model into a model item once and applies the attributes to it one after the other.
// Only a model that gives no item makes the call fail; failures of single attributes do not show
// in the status.
ProError AddParameters(ProMdl model, const mExtAttrListC& parameters, int32_t& changes) {
  return tkTraceResult("AddParameters(model, parameters, changes)", [&]() -> ProError {
    ProModelitem modelItem{};
    if (tkCheckedCall("error = ProMdlToModelitem(model, &modelItem)",
                      [&] { return ProMdlToModelitem(model, &modelItem); }) != PRO_TK_NO_ERROR)
      return PRO_TK_GENERAL_ERROR;
    changes = 0;
    const int32_t count = parameters.countItems();
    for (int32_t i = 0; i < count; ++i) {
      // Declared inside the loop, so a change made by one attribute is not counted again for the
      // next.
      bool changed = false;
      // A failing attribute is passed over.
      bool found = false;
      // changes is a flag and not a count: three changed parameters still give 1.
      if (AddParameter(&modelItem, parameters.getItem(i, found), changed) == PRO_TK_NO_ERROR && changed)
        changes = 1;
    }
    return PRO_TK_NO_ERROR;
  });
}

// --- External parameters ---

ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const mzComStringC& value) {
  return writeExternalText(model, clazzName, key, value);
}
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const m3dPartC& value) {
  // Stores the part as text, in the same form as the plain text overload. The
  // ReadExternalParameter overload for m3dDocumentC parses it back into a tree.
  return writeExternalText(model, clazzName, key, value.toText(1, 0));
}
ProError AddExternalParameter(ProMdl model, const mzComStringC& clazzName, const mzComStringC& key,
                              const matrixC4x4<double>& value) {
  // Writes the doubles as they lie in memory, without a terminating zero or a conversion; only the
  // matrix overload of ReadExternalParameter gets them back.
  return writeExternal(model, clazzName, key, value.m, fixedValueSize);
}

ProError AddExternalParameterList(ProMdl model, const mExtAttrListC& list) {
  return tkTraceResult("AddExternalParameterList(model, list)", [&]() -> ProError {
    const int32_t count = list.countItems();
    for (int32_t i = 0; i < count; ++i) {
      bool found = false;
      const mExtAttrStrC attribute(list.getItem(i, found).getThis(), false);
      // The attribute's custom text names the class, its name the slot key, and its value the
      // stored text. The first failure ends the loop, and entries stored before it stay in the
      // model.
      if (tkparameters::AddExternalParameter(model, attribute.getCustom(), attribute.getName(),
                                             attribute.getValue()) != PRO_TK_NO_ERROR)
        return PRO_TK_GENERAL_ERROR;
    }
    return PRO_TK_NO_ERROR;
  });
}

ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               mzComStringC& outValue) {
  return readExternal(model, clazz, key, [&](const char* data, int size) -> ProError {
    // The text is built while the block is still held. An empty block gives an empty text and
    // success, so the status alone does not tell whether there was any text.
    outValue = textOfBlock(data, size);
    return PRO_TK_NO_ERROR;
  });
}
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               matrixC4x4<double>& outValue) {
  return readExternal(model, clazz, key, [&](const char* data, int size) -> ProError {
    // A shorter slot holds no whole value: nothing is copied.
    if (size < fixedValueSize) return PRO_TK_GENERAL_ERROR;
    // Uses the first 128 bytes even when the slot holds more. Copying bytes also avoids reading
    // the toolkit's block through a double pointer, which would need suitable alignment.
    std::memcpy(outValue.m, data, fixedValueSize);
    return PRO_TK_NO_ERROR;
  });
}
ProError ReadExternalParameter(ProMdl model, const mzComStringC& clazz, const mzComStringC& key,
                               m3dDocumentC& outValue) {
  return readExternal(model, clazz, key, [&](const char* data, int size) -> ProError {
    // Parses into a local tree first, so that outValue is replaced only after the text has proved
    // to hold an object.
    const metaObjectC parsed = metaObjectVirtualDataBaseC::createFromString(textOfBlock(data, size), true, 1);
    // A text that holds no tree leaves the document as it was.
    if (!parsed.isValidObj()) return PRO_TK_GENERAL_ERROR;
    // Wraps the parsed object as a part and attaches it to the caller's document, the counterpart
    // of storing a part with AddExternalParameter.
    outValue.assign(m3dPartC(parsed, -1));
    return PRO_TK_NO_ERROR;
  });
}

}  // namespace tkparameters
