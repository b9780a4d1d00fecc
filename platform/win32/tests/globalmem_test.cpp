// Global memory blocks, storage media and the desktop's cursor and window rectangles.

#include <gtest/gtest.h>

#include <cstring>

#include "win32/oleidl.h"
#include "win32/winbase.h"
#include "win32/winuser.h"

namespace {

// Each row takes one 24-byte block through allocation, size, lock, unlock and free; the calls on
// null and the impossible size come after the loop.
TEST(GlobalAlloc, FixedBlocksAreTheirMemoryAndMoveableOnesAreLockedCountedAndSized) {
  struct caseS {
    UINT flags;
    bool moveable;
    bool zeroed;
  };
  const caseS cases[] = {
      {GMEM_FIXED, false, false},
      {GPTR, false, true},
      {GHND, true, true},
      {GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, true, true},
  };
  for (const caseS& c : cases) {
    HGLOBAL block = GlobalAlloc(c.flags, 24);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 24u) << c.flags;
    auto* memory = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(memory, nullptr);
    // A fixed block's handle is the memory address itself, while a moveable block's handle differs
    // from the pointer GlobalLock answers.
    EXPECT_EQ(memory == block, !c.moveable) << c.flags;
    if (c.zeroed) {
      const unsigned char zeros[24] = {};
      EXPECT_EQ(std::memcmp(memory, zeros, 24), 0) << c.flags;
    }
    std::memset(memory, 0xAB, 24);
    if (c.moveable) {
      // This second lock raises the count to two. The first unlock leaves one and answers TRUE,
      // the next reaches zero and answers FALSE with NO_ERROR, and a third answers FALSE with
      // ERROR_NOT_LOCKED. FALSE alone therefore does not mean failure; the last error tells the
      // two apart.
      EXPECT_EQ(GlobalLock(block), memory) << "the memory stays where it is";
      EXPECT_EQ(GlobalUnlock(block), TRUE) << "one lock remains";
      EXPECT_EQ(GlobalUnlock(block), FALSE);
      EXPECT_EQ(GetLastError(), NO_ERROR);
      EXPECT_EQ(GlobalUnlock(block), FALSE);
      EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    } else {
      // A fixed block has no lock to give back, so even the first unlock answers FALSE, without an
      // error.
      EXPECT_EQ(GlobalUnlock(block), FALSE);
      EXPECT_EQ(GetLastError(), NO_ERROR);
    }
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
  EXPECT_EQ(GlobalSize(nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(GlobalAlloc(GHND, SIZE_MAX), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST(ReleaseStgMedium, FreesTheBlockOrReleasesTheOwnerAndEmptiesTheMedium) {
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GHND, 8);
  // The call frees the block the medium holds, so a GlobalFree here would free it twice.
  ReleaseStgMedium(&medium);  // asan finds a block left behind
  EXPECT_EQ(medium.tymed, TYMED_NULL);
  EXPECT_EQ(medium.hGlobal, nullptr);
  ReleaseStgMedium(nullptr);
}

TEST(GetWindowRect, AnswersTheRectangleSetForAWindowAndTheCursorWhereItWasPut) {
  const HWND window = QuilWinCreateWindow(WS_VISIBLE, nullptr);
  // Nonzero start values show that the zero read below was written by the call.
  RECT rect{1, 2, 3, 4};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.right, 0) << "empty until placed";
  const RECT placed{10, 20, 110, 220};
  ASSERT_TRUE(QuilWinSetWindowRect(window, &placed));
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom, 220);
  EXPECT_FALSE(GetWindowRect(window, nullptr));
  ASSERT_TRUE(QuilWinDestroyWindow(window));
  // Once the window is destroyed, its handle is refused for reading and for setting alike.
  EXPECT_FALSE(GetWindowRect(window, &rect));
  EXPECT_FALSE(QuilWinSetWindowRect(window, &placed));
  ASSERT_TRUE(SetCursorPos(-5, 7));
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, -5);
  EXPECT_EQ(cursor.y, 7);
  EXPECT_FALSE(GetCursorPos(nullptr));
}

}  // namespace
