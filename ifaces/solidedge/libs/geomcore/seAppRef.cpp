// The application reference and the generation scopes.
#include "seAppRef.h"

#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "win32/objbase.h"

using secomtools::callById;
using secomtools::dispPtrT;
using secomtools::vbool;

namespace {

// The application properties the scopes switch.
constexpr DISPID kSavedFlag = 18;
constexpr DISPID kSuspendFlag = 29;

constexpr IID IID_SolidEdgeApplication{
    0xDED89DB0, 0x45B6, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};

void putFlag(IDispatch* application, DISPID id, VARIANT_BOOL value) {
  (void)callById(application, id, DISPATCH_PROPERTYPUT, {vbool(value != VARIANT_FALSE)});
}

// For the destructors, which report nothing.
void putFlagQuietly(IDispatch* application, DISPID id, VARIANT_BOOL value) noexcept {
  // A _com_error leaving this noexcept function would end the program, so it is swallowed here; an
  // exception of another type is not caught.
  try {
    putFlag(application, id, value);
  } catch (const _com_error&) {
  }
}

}  // namespace

seAppSavedFlagC::seAppSavedFlagC(bool value, const dispPtrT& application) {
  if (!application) return;
  // The answer is read as a bool and stored as VARIANT_TRUE or VARIANT_FALSE. This read has to
  // come before the write below, or the scope would restore its own value.
  saved_ = static_cast<bool>(callById(application.get(), kSavedFlag, DISPATCH_PROPERTYGET)) ? VARIANT_TRUE
                                                                                            : VARIANT_FALSE;
  putFlag(application.get(), kSavedFlag, value ? VARIANT_TRUE : VARIANT_FALSE);
  application_ = application;
}

seAppSavedFlagC::~seAppSavedFlagC() {
  // application_ is empty when the constructor returned early, and then there is no saved value to
  // write back.
  if (application_) putFlagQuietly(application_.get(), kSavedFlag, saved_);
}

seAppSuspendFlagC::seAppSuspendFlagC(const seAppRefC& context) {
  putFlag(context.application.get(), kSuspendFlag, VARIANT_FALSE);
  application_ = context.application;
}

// The old value is not kept, so when scopes nest, the end of the inner one already makes the
// property true for the rest of the outer one.
seAppSuspendFlagC::~seAppSuspendFlagC() { putFlagQuietly(application_.get(), kSuspendFlag, VARIANT_TRUE); }

seAppRefC& getRunningSolidEdge(seAppRefC& appRef) {
  // Emptied first, so a query that raises leaves no reference from an earlier call behind.
  appRef.application.reset();
  appRef.application = QuilCadWin::runningApplication(u"SolidEdge.Application", IID_SolidEdgeApplication);
  return appRef;
}

namespace {
bool adjustableIn(const mDocumentCreationOptionsC& options) {
  return options.getSetting(mzComStringC("adjustable"), 0).getValueInt() != 0;
}
}  // namespace

bool readAdjustableOptions(adjustableFlags& flags, const mDocumentCreationOptionsC& creationOptions,
                           metaTreePtrT root) {
  if (!m3dAsmC::isValidClass(root)) {
    flags.part = adjustableIn(creationOptions);
    return true;
  }
  flags.assembly = adjustableIn(creationOptions);
  const m3dMembersC members = m3dAsmC(root, false).getMembers();
  if (members.countItems() == 0) {
    flags.part = false;
    return true;
  }
  // Only the first member holding a part decides. With a member without a part, then parts set to
  // 1 and 0, flags.part becomes true and the third member is not looked at.
  for (int32_t k = 0; k < members.countItems(); ++k) {
    const m3dMemberC member = members.getItem(k);
    if (member.hasPart()) {
      flags.part = adjustableIn(member.getPart().getCreationOptions());
      break;
    }
  }
  return true;
}
