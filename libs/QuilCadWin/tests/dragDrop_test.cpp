// File drag and drop: the CF_HDROP block, the data object, its format enumerators, the drop
// source, drag_file_out through the headless drag loop and the window-leaving steps.

#include "QuilCadWin/dragDrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "cadWinTestSupport.h"

namespace {

using namespace QuilCadWin;

// Checks dragging a file out of the program at each level, from the raw bytes of the CF_HDROP
// block up to a complete scripted drag. The enumerator, data object and drop source are first
// driven directly on atlObjectsTest, which holds one reference per object and compares the
// module's lock count at the end. dragLoopTest adds COM and a window, and feeds scripted cursor
// and button steps to drag_file_out while a test target records what it receives. Blocks are
// compared by content through this helper, because a receiver gets a different handle from the one
// stored.
std::vector<unsigned char> bytesOf(HGLOBAL block) {
  std::vector<unsigned char> bytes(GlobalSize(block));
  const void* memory = GlobalLock(block);
  if (memory && !bytes.empty()) std::memcpy(bytes.data(), memory, bytes.size());
  (void)GlobalUnlock(block);
  return bytes;
}

// The header of a CF_HDROP block of wide names.
const std::vector<unsigned char> dropHeader = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};

// Lets a case spell out only the bytes after the 20-byte header. In that DROPFILES header the
// leading 20 is the offset of the names and the 1 at byte 16 marks them as wide.
std::vector<unsigned char> headerAnd(std::vector<unsigned char> rest) {
  std::vector<unsigned char> out = dropHeader;
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// The size is 20 header bytes, 2 per UTF-16 unit and 4 for the two wide terminators: "a.txt" has 5
// units, so 20 + 10 + 4 = 34.
TEST(fileDropBlock, HoldsTheHeaderTheWideNameAndTwoTerminatorsIn2nPlus24Bytes) {
  struct caseS {
    std::u16string name;
    std::vector<unsigned char> bytes;
  };
  // The empty name still carries both terminators. The accented case shows that units are stored
  // low byte first: U+20AC becomes AC 20.
  const caseS cases[] = {
      {u"", headerAnd({0, 0, 0, 0})},
      {u"a.txt", headerAnd({'a', 0, '.', 0, 't', 0, 'x', 0, 't', 0, 0, 0, 0, 0})},
      {u"\u00e9\u20ac", headerAnd({0xE9, 0, 0xAC, 0x20, 0, 0, 0, 0})},
  };
  for (const caseS& c : cases) {
    HGLOBAL block = makeFileDropBlock(c.name);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 2 * c.name.size() + 24);
    EXPECT_EQ(bytesOf(block), c.bytes) << c.name.size() << " characters";
    // GlobalFree answers null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
}

const FORMATETC dropFormat{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
// Differs from dropFormat in cfFormat alone, so a refusal of this one can only be due to the
// clipboard format.
const FORMATETC textFormat{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

// Compares field by field because FORMATETC can contain padding, which a memcmp would compare too.
// The ptd pointers are compared as addresses, which is enough here as both constants hold null.
bool sameFormat(const FORMATETC& a, const FORMATETC& b) {
  return a.cfFormat == b.cfFormat && a.ptd == b.ptd && a.dwAspect == b.dwAspect && a.lindex == b.lindex &&
         a.tymed == b.tymed;
}

// Objects of the ATL wrappers made by a test, released at its end; the module's lock count then
// returns to where it was.
class atlObjectsTest : public ::testing::Test {
 protected:
  // Takes the count as a baseline instead of expecting zero, so objects alive before the test do
  // not disturb the check.
  void SetUp() override { locks_ = AtlModuleLockCount(); }
  void TearDown() override {
    // The references must go before the lock count is read, since each living CComObject holds a
    // lock on the module.
    for (IUnknown* object : made_) object->Release();
    EXPECT_EQ(AtlModuleLockCount(), locks_) << "every object is gone";
  }
  template <class T>
  CComObject<T>* make() {
    CComObject<T>* object = nullptr;
    EXPECT_EQ(CComObject<T>::CreateInstance(&object), S_OK);
    // CreateInstance hands out an object with a reference count of zero. This takes the one
    // reference that made_ owes and TearDown gives back.
    object->AddRef();
    made_.push_back(object);
    return object;
  }
  // An enumerator of dropFormat and textFormat.
  CComObject<EnumFORMATETC>* twoFormats() {
    CComObject<EnumFORMATETC>* enumerator = make<EnumFORMATETC>();
    // Order matters to the tests: position 0 is dropFormat, position 1 is textFormat, and 2 is the
    // end.
    enumerator->init(std::vector<const FORMATETC*>{&dropFormat, &textFormat});
    return enumerator;
  }
  LONG locks_ = 0;
  // One entry per reference to release, not per object. Tests also add pointers they got from
  // Clone, EnumFormatEtc and QueryInterface, so the same object may be listed twice.
  std::vector<IUnknown*> made_;
};

// S_OK means that exactly the requested number, at least one, was copied. A partial copy still
// delivers its records but answers S_FALSE: after Skip(1), asking for 3 copies the one that is
// left.
TEST_F(atlObjectsTest, NextCopiesFromTheCursorAndAnswersSFalseForEmptyRequestsAndThePastEnd) {
  struct caseS {
    const char* what;
    ULONG skip;
    ULONG count;
    // Whether the case passes a record array or null; the next flag does the same for the fetched
    // count.
    bool records;
    bool fetched;
    HRESULT answer;
    ULONG copied;
  };
  // The fetched pointer may be null only for a request of one record. With count 2 and no pointer
  // nothing is copied, although two records are available, because the caller could not learn how
  // many it got.
  const caseS cases[] = {
      {"count 0", 0, 0, true, true, S_FALSE, 0},
      {"no record array", 0, 1, false, true, S_FALSE, 0},
      {"count 2 without fetched", 0, 2, true, false, S_FALSE, 0},
      {"count 1 without fetched", 0, 1, true, false, S_OK, 1},
      {"both", 0, 2, true, true, S_OK, 2},
      {"more than there are", 1, 3, true, true, S_FALSE, 1},
      {"past the end", 2, 1, true, true, S_FALSE, 0},
  };
  for (const caseS& c : cases) {
    CComObject<EnumFORMATETC>* enumerator = twoFormats();
    // Succeeds for the skip of 2 as well: landing exactly on the end is a valid position, and only
    // the following Next fails.
    ASSERT_EQ(enumerator->Skip(c.skip), S_OK);
    FORMATETC records[3] = {};
    // A value that no case expects, so that a fetched count of 0 is proved to have been written
    // even when Next copies nothing.
    ULONG fetched = 99;
    EXPECT_EQ(enumerator->Next(c.count, c.records ? records : nullptr, c.fetched ? &fetched : nullptr),
              c.answer)
        << c.what;
    if (c.fetched) {
      EXPECT_EQ(fetched, c.copied) << c.what;
    }
    // Record k comes from list position k + skip. With skip 1 the first record is at position 1,
    // hence textFormat.
    for (ULONG k = 0; k < c.copied; ++k)
      EXPECT_TRUE(sameFormat(records[k], k + c.skip == 0 ? dropFormat : textFormat)) << c.what;
    if (c.copied == 0) {
      EXPECT_EQ(records[0].cfFormat, 0) << c.what << ": nothing copied";
    }
  }
}

TEST_F(atlObjectsTest, SkipResetAndCloneMoveAndCopyTheCursor) {
  CComObject<EnumFORMATETC>* enumerator = twoFormats();
  EXPECT_EQ(enumerator->Skip(2), S_OK) << "to exactly the end";
  EXPECT_EQ(enumerator->Skip(1), S_FALSE) << "one further";
  FORMATETC record{};
  EXPECT_EQ(enumerator->Next(1, &record, nullptr), S_FALSE) << "the cursor stayed at the end";
  EXPECT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(enumerator->Skip(3), S_FALSE) << "beyond the end from the start";
  // Works only because the failed Skip(3) left the cursor at 0. Had it run on to the end, this
  // would answer S_FALSE. The cursor is now at 1, where textFormat is.
  EXPECT_EQ(enumerator->Skip(1), S_OK);
  EXPECT_EQ(enumerator->Clone(nullptr), E_POINTER);
  IEnumFORMATETC* clone = nullptr;
  ASSERT_EQ(enumerator->Clone(&clone), S_OK);
  // The clone arrives with a reference for the caller, so it joins the list that TearDown
  // releases.
  made_.push_back(clone);
  EXPECT_EQ(clone->Next(1, &record, nullptr), S_OK) << "the clone starts at the same cursor";
  EXPECT_TRUE(sameFormat(record, textFormat));
  EXPECT_EQ(enumerator->Next(1, &record, nullptr), S_OK) << "cursors are independent";
  EXPECT_TRUE(sameFormat(record, textFormat));
  // Both cursors stand at 2, the end of the two-entry lists. The added entry becomes position 2 of
  // this enumerator alone, so it can read once more while the clone cannot.
  enumerator->add(dropFormat);
  EXPECT_EQ(clone->Next(1, &record, nullptr), S_FALSE) << "the clone has its own list";
  EXPECT_EQ(enumerator->Next(1, &record, nullptr), S_OK);
  EXPECT_TRUE(sameFormat(record, dropFormat));
  // Replaces the list of three by a list of one. The cursor stood at 3, so the next read succeeds
  // only if init also moves it back to 0.
  enumerator->init(std::vector<FORMATETC>{textFormat});
  EXPECT_EQ(enumerator->Next(1, &record, nullptr), S_OK) << "init starts again at 0";
  EXPECT_TRUE(sameFormat(record, textFormat));
  void* asked = nullptr;
  EXPECT_EQ(enumerator->QueryInterface(IID_IDataObject, &asked), E_NOINTERFACE);
  EXPECT_EQ(asked, nullptr);
}

TEST_F(atlObjectsTest, TheDataObjectHandsOutCopiesOfItsBlockForTheFileDropFormatOnly) {
  const logCaptureC log;
  CComObject<DataObject>* data = make<DataObject>();
  data->add(dropFormat);
  HGLOBAL block = makeFileDropBlock(u"a.txt");
  // The handle is still needed after this call: the copy handed out further down is compared with
  // it, both by handle and by content.
  data->set_hglobal(block);
  EXPECT_EQ(data->QueryGetData(const_cast<FORMATETC*>(&dropFormat)), S_OK);
  // QueryGetData and GetData refuse the same foreign format with different codes, E_NOTIMPL here
  // and DV_E_FORMATETC below. Callers that test for a particular code depend on which of the two
  // they asked.
  EXPECT_EQ(data->QueryGetData(const_cast<FORMATETC*>(&textFormat)), E_NOTIMPL) << "not DV_E_FORMATETC";
  STGMEDIUM medium{};
  EXPECT_EQ(data->GetData(const_cast<FORMATETC*>(&textFormat), &medium), DV_E_FORMATETC);
  FORMATETC onFile = dropFormat;
  // The format now matches but the medium does not, which yields DV_E_TYMED instead of
  // DV_E_FORMATETC.
  onFile.tymed = TYMED_FILE;
  EXPECT_EQ(data->GetData(&onFile, &medium), DV_E_TYMED);
  // The refused requests leave no message; the one successful GetData further down logs exactly
  // one.
  EXPECT_TRUE(log.messages().empty());
  // The requested tymed is a set of bits, so it is enough that TYMED_HGLOBAL is among them. The
  // medium that comes back names that single kind.
  onFile.tymed = TYMED_FILE | TYMED_HGLOBAL;
  ASSERT_EQ(data->GetData(&onFile, &medium), S_OK);
  EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
  // With a null pUnkForRelease, ReleaseStgMedium frees the global memory itself, so the receiver
  // must get a block of its own.
  EXPECT_EQ(medium.pUnkForRelease, nullptr);
  EXPECT_NE(medium.hGlobal, block) << "a copy, which the receiver owns";
  EXPECT_EQ(bytesOf(medium.hGlobal), bytesOf(block));
  ReleaseStgMedium(&medium);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"GetData Valid"});
  // Enumerators over a copy of the offered formats.
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);
  // A deliberately non-null start value that is never dereferenced. It shows that the refused
  // direction resets the caller's pointer to null.
  IEnumFORMATETC* formats = reinterpret_cast<IEnumFORMATETC*>(&medium);
  EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
  EXPECT_EQ(formats, nullptr);
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  made_.push_back(formats);
  // Room for two records while the object offers one, so Next answers S_FALSE with a fetched count
  // of 1.
  FORMATETC records[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(formats->Next(2, records, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_TRUE(sameFormat(records[0], dropFormat));
  // The operations the data object does not offer.
  EXPECT_EQ(data->GetDataHere(&onFile, &medium), E_NOTIMPL);
  EXPECT_EQ(data->GetCanonicalFormatEtc(&onFile, records), E_NOTIMPL);
  EXPECT_EQ(data->SetData(&onFile, &medium, FALSE), E_NOTIMPL);
  EXPECT_EQ(data->DAdvise(&onFile, 0, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(data->DUnadvise(0), E_NOTIMPL);
  EXPECT_EQ(data->EnumDAdvise(nullptr), E_NOTIMPL);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  made_.push_back(unknown);
}

// The source counts the queries that see the left button down. The first continues the drag, the
// second drops and sets the count back; Escape or the right button cancels whatever the count is.
TEST_F(atlObjectsTest, TheDropSourceDropsOnTheSecondQueryWithTheLeftButtonAndCancelsAtOnce) {
  struct caseS {
    const char* what;
    // Pairs of the Escape flag and the key state, passed to QueryContinueDrag in order; answers
    // has one entry for each.
    std::vector<std::pair<BOOL, DWORD>> queries;
    std::vector<HRESULT> answers;
  };
  // A query without buttons does not reset the count: in "released between" it goes 1, 1, 2 and
  // the third query drops. Four left-button queries give two drops, and the right button wins when
  // both are down.
  const caseS cases[] = {
      {"left button twice", {{FALSE, MK_LBUTTON}, {FALSE, MK_LBUTTON}}, {S_OK, DRAGDROP_S_DROP}},
      {"released between",
       {{FALSE, MK_LBUTTON}, {FALSE, 0}, {FALSE, MK_LBUTTON}},
       {S_OK, S_OK, DRAGDROP_S_DROP}},
      {"the count starts again",
       {{FALSE, MK_LBUTTON}, {FALSE, MK_LBUTTON}, {FALSE, MK_LBUTTON}, {FALSE, MK_LBUTTON}},
       {S_OK, DRAGDROP_S_DROP, S_OK, DRAGDROP_S_DROP}},
      {"other keys alongside",
       {{FALSE, MK_LBUTTON | MK_SHIFT}, {FALSE, MK_LBUTTON}},
       {S_OK, DRAGDROP_S_DROP}},
      {"buttons up", {{FALSE, 0}, {FALSE, MK_SHIFT}}, {S_OK, S_OK}},
      {"Escape", {{TRUE, 0}}, {DRAGDROP_S_CANCEL}},
      {"the right button", {{FALSE, MK_RBUTTON}}, {DRAGDROP_S_CANCEL}},
      {"both buttons", {{FALSE, MK_LBUTTON}, {FALSE, MK_LBUTTON | MK_RBUTTON}}, {S_OK, DRAGDROP_S_CANCEL}},
  };
  for (const caseS& c : cases) {
    // The count lives in the object, so each case needs a fresh source; a leftover 1 would make
    // the next case drop on its first query.
    CComObject<DropSource>* source = make<DropSource>();
    std::vector<HRESULT> answers;
    for (const auto& [escape, keys] : c.queries) answers.push_back(source->QueryContinueDrag(escape, keys));
    EXPECT_EQ(answers, c.answers) << c.what;
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  }
}

// A drop target of the test: on a drop it takes a copy of the file-drop data and answers the
// effect it was given.
class testDropTargetC final : public IDropTarget {
 public:
  explicit testDropTargetC(DWORD effect) : effect_(effect) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return AtlQueryInterfaceOf<IDropTarget>(this, iid, IID_IDropTarget, out);
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override { return --count_; }  // lives on the test's stack
  // DragEnter and DragOver leave the effect as it was passed in, so the target states its choice
  // only in Drop.
  HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
  HRESULT DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    FORMATETC format = dropFormat;
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) == S_OK) {
      // The bytes are copied out before ReleaseStgMedium, after which the handle is no longer
      // valid.
      received = bytesOf(medium.hGlobal);
      ReleaseStgMedium(&medium);
    }
    droppedAt = point;
    // Must be read before the next statement: the same variable brings in the effect the source
    // allows and takes out the one the target chose.
    allowed = *effect;
    *effect = effect_;
    return S_OK;
  }

  // Stays empty unless Drop got the data, which is how the tests recognise a drag that never
  // reached the target.
  std::vector<unsigned char> received;
  POINTL droppedAt{-1, -1};
  DWORD allowed = 0;
  // Starts at 0, without a reference for the stack variable itself. A 0 after RevokeDragDrop
  // therefore means that the registration and the drag returned every reference they took.
  ULONG count_ = 0;

 private:
  DWORD effect_;
};

// A window of the desktop at (100, 100)-(300, 200) for the drop targets and the steps, and COM
// initialised on the test's thread.
class dragLoopTest : public atlObjectsTest {
 protected:
  void SetUp() override {
    atlObjectsTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    window_ = QuilWinCreateWindow(WS_VISIBLE, nullptr);
    const RECT rect{100, 100, 300, 200};
    ASSERT_TRUE(QuilWinSetWindowRect(window_, &rect));
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body early, so the drag script and the window are cleaned up
    // here and not at the end of each test.
    QuilOleClearDrag();
    (void)QuilWinDestroyWindow(window_);
    CoUninitialize();
    atlObjectsTest::TearDown();
  }
  HWND window_ = nullptr;
};

// DROPEFFECT_COPY becomes 1 and DROPEFFECT_MOVE 2; none, link and every drag without a drop become
// 0.
TEST_F(dragLoopTest, DragFileOutAnswersTheEffectTheTargetChoseAndTheTargetGetsACopyOfTheBlock) {
  struct caseS {
    const char* what;
    DWORD chosen;
    std::vector<QuilOleDragStepS> steps;
    int answer;
    // Needed beside the answer, because 0 covers both a drop whose effect was none or link and a
    // drag that never dropped.
    bool dropped;
  };
  // Moved over the window, then the left button down twice over it.
  const std::vector<QuilOleDragStepS> drop = {
      {FALSE, 0, 10, 10}, {FALSE, 0, 150, 150}, {FALSE, MK_LBUTTON, 150, 150}, {FALSE, MK_LBUTTON, 160, 150}};
  // The point (50, 50) lies outside the window at (100, 100)-(300, 200), so its second left-button
  // step finds no target. The last case has one left-button step only, which is not enough for the
  // source to drop.
  const caseS cases[] = {
      {"copy", DROPEFFECT_COPY, drop, 1, true},
      {"move", DROPEFFECT_MOVE, drop, 2, true},
      {"none", DROPEFFECT_NONE, drop, 0, true},
      {"link", DROPEFFECT_LINK, drop, 0, true},
      {"Escape", DROPEFFECT_COPY, {{FALSE, MK_LBUTTON, 150, 150}, {TRUE, 0, 150, 150}}, 0, false},
      {"the right button", DROPEFFECT_COPY, {{FALSE, MK_RBUTTON, 150, 150}}, 0, false},
      {"dropped beside the window",
       DROPEFFECT_COPY,
       {{FALSE, MK_LBUTTON, 50, 50}, {FALSE, MK_LBUTTON, 50, 50}},
       0,
       false},
      {"the script runs out", DROPEFFECT_COPY, {{FALSE, MK_LBUTTON, 150, 150}}, 0, false},
  };
  HGLOBAL expected = makeFileDropBlock(u"/parts/bolt.par");
  for (const caseS& c : cases) {
    testDropTargetC target(c.chosen);
    // Registered anew for each case, since the target is a local of the loop body. It has to be
    // revoked before the iteration ends, or the window would keep a dangling pointer.
    ASSERT_EQ(RegisterDragDrop(window_, &target), S_OK);
    QuilOleScriptDrag(c.steps.data(), static_cast<UINT>(c.steps.size()));
    EXPECT_EQ(drag_file_out(mzComStringC("/parts/bolt.par")), c.answer) << c.what;
    EXPECT_EQ(QuilOleDragStepsLeft(), 0u) << c.what;
    // This test makes no objects through make(), so the count must be back at the baseline as soon
    // as drag_file_out returns.
    EXPECT_EQ(AtlModuleLockCount(), locks_) << c.what << ": data object and drop source released";
    if (c.dropped) {
      EXPECT_EQ(target.received, bytesOf(expected)) << c.what;
      EXPECT_EQ(target.allowed, DROPEFFECT_COPY) << c.what;
      // The shared script has its left-button steps at x = 150 and x = 160. Arriving at 160 proves
      // that the drop came on the second one.
      EXPECT_EQ(target.droppedAt.x, 160) << c.what;
    } else {
      EXPECT_TRUE(target.received.empty()) << c.what;
    }
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, c.steps.back().x) << c.what << ": the cursor followed the steps";
    EXPECT_EQ(RevokeDragDrop(window_), S_OK);
    EXPECT_EQ(target.count_, 0u) << c.what;
  }
  (void)GlobalFree(expected);
}

TEST_F(dragLoopTest, TheDragLoopChecksItsArgumentsAndTheThreadsCom) {
  CComObject<DataObject>* data = make<DataObject>();
  CComObject<DropSource>* source = make<DropSource>();
  // A start value other than DROPEFFECT_NONE, so the last check can tell that the effect was
  // overwritten although no drag took place.
  DWORD effect = 7;
  EXPECT_EQ(DoDragDrop(nullptr, source, DROPEFFECT_COPY, &effect), E_INVALIDARG);
  EXPECT_EQ(DoDragDrop(data, nullptr, DROPEFFECT_COPY, &effect), E_INVALIDARG);
  EXPECT_EQ(DoDragDrop(data, source, DROPEFFECT_COPY, nullptr), E_INVALIDARG);
  testDropTargetC target(DROPEFFECT_COPY);
  EXPECT_EQ(RegisterDragDrop(nullptr, &target), DRAGDROP_E_INVALIDHWND);
  ASSERT_EQ(RegisterDragDrop(window_, &target), S_OK);
  // The rejected second registration adds nothing: one RevokeDragDrop empties the window and the
  // next one finds no target.
  EXPECT_EQ(RegisterDragDrop(window_, &target), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RevokeDragDrop(window_), S_OK);
  EXPECT_EQ(RevokeDragDrop(window_), DRAGDROP_E_NOTREGISTERED);
  // A thread without COM.
  HRESULT answer = S_OK;
  // COM is initialised per thread. The arguments are the valid ones, so the error can only come
  // from the new thread's missing CoInitialize.
  std::thread other([&] { answer = DoDragDrop(data, source, DROPEFFECT_COPY, &effect); });
  // The lambda writes answer and effect by reference; they may be read only after the join.
  other.join();
  EXPECT_EQ(answer, CO_E_NOTINITIALIZED);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
}

// inside() reports the current position, while step() also depends on whether it was called
// before: its first answer is 1, later ones are 2 inside and 1 outside.
TEST_F(dragLoopTest, StepAnswersOneFirstAndWheneverTheCursorIsOutsideAfterHavingBeenIn) {
  struct stepS {
    int x;
    int y;
    int inside;
    int answer;
  };
  // All four edges belong to the window, unlike the usual RECT rule that excludes right and
  // bottom: (300, 200) is inside, while x = 301, y = 99 and y = 201 are outside. Coming back in at
  // (299, 199) answers 2 again.
  const stepS steps[] = {
      {150, 150, 1, 1},  // the first step answers 1 wherever the cursor is
      {150, 150, 1, 2}, {100, 100, 1, 2}, {300, 200, 1, 2},  // edges included
      {301, 150, 0, 1}, {20, 20, 0, 1},   {150, 99, 0, 1},  {299, 199, 1, 2}, {150, 201, 0, 1},
  };
  const logCaptureC log(true);
  // Created after the log capture, because the trace looked for below is written by the
  // constructor.
  dragDropHandlerC handler(window_);
  const std::vector<std::string> traces = log.traces();
  EXPECT_TRUE(std::any_of(traces.begin(), traces.end(), [](const std::string& t) {
    return t.find("dragDropHandlerC(tWindow)") != std::string::npos;
  }));
  int k = 0;
  for (const stepS& s : steps) {
    ASSERT_TRUE(SetCursorPos(s.x, s.y));
    EXPECT_EQ(handler.inside(), s.inside) << "step " << k;
    EXPECT_EQ(handler.step(), s.answer) << "step " << k;
    ++k;
  }
  EXPECT_EQ(dragDropHandlerC(nullptr).inside(), 0) << "a window that does not exist";
}

}  // namespace
