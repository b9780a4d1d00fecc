// The automation object beneath the core: further interfaces (itself or views of it), the caller's
// puArgErr in a handler, and its own record of calls switched off.
#include "cad/automation/automationObject.h"

#include <gtest/gtest.h>

#include <memory>

#include "toyStandin.h"

namespace {

using win32::automationObjectC;

TEST(automationObjectC, AnswersItsAddedInterfacesAsItself) {
  automationObjectC* object = automationObjectC::create();
  object->addInterface(toy::IID_ToyPart);
  void* answered = nullptr;
  ASSERT_EQ(object->QueryInterface(toy::IID_ToyPart, &answered), S_OK);
  // Compared as the IDispatch base pointer, since a void pointer keeps the exact address it was
  // made from.
  EXPECT_EQ(answered, static_cast<void*>(static_cast<IDispatch*>(object)));
  // One reference from create and one from the query, which the caller has to release.
  EXPECT_EQ(object->references(), 2);
  static_cast<IUnknown*>(answered)->Release();
  EXPECT_EQ(object->QueryInterface(toy::IID_Unrelated, &answered), E_NOINTERFACE);
  // The variable still held the earlier pointer, so this shows that a failed query clears it.
  EXPECT_EQ(answered, nullptr);
  EXPECT_EQ(object->QueryInterface(toy::IID_ToyPart, nullptr), E_POINTER);
  object->Release();
}

// A view of an object: an interface whose reference count is the object's.
struct viewS final : IUnknown {
  // Holds a plain reference and adds nothing to the owner's count; the view must not be called
  // once the object is gone.
  explicit viewS(automationObjectC& owner) : owner(owner) {}
  HRESULT QueryInterface(REFIID iid, void** object) override { return owner.QueryInterface(iid, object); }
  ULONG AddRef() override { return owner.AddRef(); }
  // May destroy the owner, and the view with it when the owner holds the last share, so nothing
  // here may touch a member after the call.
  ULONG Release() override { return owner.Release(); }
  automationObjectC& owner;
};

TEST(automationObjectC, AnswersAnInterfaceWithTheViewGivenAndKeepsItForItsLife) {
  automationObjectC* object = automationObjectC::create();
  auto view = std::make_shared<viewS>(*object);
  object->addInterface(toy::IID_ToyPart, view);
  // One share is held here and one by the object.
  EXPECT_EQ(view.use_count(), 2);
  void* answered = nullptr;
  ASSERT_EQ(object->QueryInterface(toy::IID_ToyPart, &answered), S_OK);
  EXPECT_EQ(answered, static_cast<void*>(static_cast<IUnknown*>(view.get())));
  EXPECT_EQ(object->references(), 2) << "the object's count";
  void* itself = nullptr;
  // Asking the view for IDispatch leads back to the object itself, as COM identity needs. This
  // takes a third reference, released separately below.
  ASSERT_EQ(static_cast<IUnknown*>(answered)->QueryInterface(IID_IDispatch, &itself), S_OK);
  EXPECT_EQ(itself, static_cast<void*>(static_cast<IDispatch*>(object)));
  static_cast<IUnknown*>(itself)->Release();
  static_cast<IUnknown*>(answered)->Release();
  EXPECT_EQ(object->QueryInterface(toy::IID_Unrelated, &answered), E_NOINTERFACE);
  object->Release();
  EXPECT_EQ(view.use_count(), 1) << "dropped with the object";
}

TEST(automationObjectC, AHandlerNamesTheArgumentAtFaultInTheCallersPlace) {
  automationObjectC* object = automationObjectC::create();
  object->addMember(u"Check", 4, DISPATCH_METHOD, [](automationObjectC::callS& call) -> HRESULT {
    // The pointer is null when the caller did not ask for the argument's index, so a handler has
    // to test it before writing.
    if (call.argumentError) *call.argumentError = 1;
    return DISP_E_TYPEMISMATCH;
  });
  const toy::callOutcomeS outcome = toy::call(object, nullptr, 4, DISPATCH_METHOD, {1, 2}, false);
  EXPECT_EQ(outcome.status, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(outcome.argumentError, 1u);
  object->Release();
}

TEST(automationObjectC, KeepsNoRecordWhenRecordingIsOff) {
  automationObjectC* object = automationObjectC::create();
  object->addProperty(u"Count", 3, _variant_t(12));
  (void)toy::call(object, u"count", 0, DISPATCH_PROPERTYGET, {}, true);
  EXPECT_EQ(object->journal().size(), 1u);
  EXPECT_EQ(object->lookups().size(), 1u);
  object->setRecording(false);
  const toy::callOutcomeS outcome = toy::call(object, u"count", 0, DISPATCH_PROPERTYGET, {}, true);
  EXPECT_EQ(outcome.result.lVal, 12) << "the call is still answered";
  // Both records keep the entry made before the switch; turning recording off stops additions and
  // clears nothing.
  EXPECT_EQ(object->journal().size(), 1u);
  EXPECT_EQ(object->lookups().size(), 1u);
  object->Release();
}

TEST(automationObjectC, HeldStateGoesWithTheLastReference) {
  automationObjectC* object = automationObjectC::create();
  auto state = std::make_shared<int>(7);
  object->holdState(state);
  // The object shares ownership, so the state would outlive this test's own pointer.
  EXPECT_EQ(state.use_count(), 2);
  object->Release();
  // Release drops the only reference, and the object's share goes at once.
  EXPECT_EQ(state.use_count(), 1);
}

}  // namespace
