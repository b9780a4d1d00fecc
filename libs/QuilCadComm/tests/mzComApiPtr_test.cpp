// The owning pointer that lets go of its object when the engine stops.
#include "QuilCadComm/mzComApiPtr.h"

#include <gtest/gtest.h>

#include "QuilCore/loader/mzComEngine.h"
#include "commTestSupport.h"

namespace {

// Checks the two ways in which the owning pointer gives up its object: the engine stopping and its
// own destruction. The host must run before objects can be created, and the pointers must still be
// alive when it stops for the first way to show.
class mzComApiPtrTest : public commHostTest {};

TEST_F(mzComApiPtrTest, CopiesAndTheOriginalLetGoOfTheirObjectAtServerDone) {
  startWith("plain.psx");
  mzComPtrT<mzIComEngine> engine;
  ASSERT_EQ(mzComGetEngine(engine), 0u);  // attaches this program's listeners
  QuilCadComm::mzComApiPtrT<mzIDispatchC> pointer(mzIDispatchC::createObject("zkttools.config"));
  ASSERT_TRUE(pointer.isValid());
  QuilCadComm::mzComApiPtrT<mzIDispatchC> copy(pointer);
  QuilCadComm::mzComApiPtrT<mzIDispatchC> assigned;
  EXPECT_FALSE(assigned.isValid());
  assigned = copy;
  EXPECT_EQ(copy.get().iface(), pointer.get().iface());
  EXPECT_EQ(assigned.get().iface(), pointer.get().iface());
  EXPECT_EQ(copy.priority(), 0);
  // A copy is entered in the same list as its original, so the engine's stop reaches it too.
  EXPECT_EQ(copy.list(), pointer.list());
  // Stopped by hand while all three pointers are in scope; none of them is reset by the test
  // itself.
  host_.stop();
  EXPECT_FALSE(pointer.isValid());
  EXPECT_FALSE(copy.isValid());
  EXPECT_FALSE(assigned.isValid());
}

TEST_F(mzComApiPtrTest, DestructionReleasesTheObject) {
  startWith("plain.psx");
  mzIDispatchC object = mzIDispatchC::createObject("scripting.dictionary");
  ASSERT_TRUE(object.isValid());
  // Adding a reference and releasing it again changes nothing, but the release returns the present
  // count.
  const int32_t before = [&] {
    (void)object->addRef();
    return static_cast<int32_t>(object->release());
  }();
  {
    QuilCadComm::mzComApiPtrT<mzIDispatchC> pointer(object);
    (void)object->addRef();
    // The pointer holds a reference of its own beside that of object, hence one more than before;
    // once its block has ended the count is back.
    EXPECT_EQ(static_cast<int32_t>(object->release()), before + 1);
  }
  (void)object->addRef();
  EXPECT_EQ(static_cast<int32_t>(object->release()), before);
}

}  // namespace
