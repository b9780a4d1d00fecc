/*
 * Exercises the default class factory, which serves objects by class id from stored instances or
 * from creator functions called on request. The first test fills both tables and asks through
 * mzIClassFactory, checking which table answers, the status, and what becomes of the caller's
 * pointer. The second hands enumClasses a receiver and examines the reports it collected.
 * liveWidgets shows whether the factory let go of its objects.
 */
#include "QuilCore/loader/mzComDefaultClassFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzIComClassReceiver.h"

namespace {

int liveWidgets = 0;

class Widget : public mzComBaseC {
 public:
  Widget() { ++liveWidgets; }
  ~Widget() override { --liveWidgets; }
};

// Context 99 forces a failure: status 5 comes back and out is not touched.
unsigned createWidget(mzComDefaultClassFactory*, uint32_t context, mzComPtrC& out) {
  if (context == 99) return 5;
  out.attach(new Widget);
  return 0;
}

struct Report {
  mzIClassFactory* factory;
  std::string classId;
  std::string file;
};

// Lives on the stack, so addRef and release answer a fixed 1 and delete nothing, even when a smart
// pointer wraps it.
class Receiver : public mzIComClassReceiver {
 public:
  unsigned queryInterface(const mzIIDS&, mzComPtrC&) override { return 1; }
  unsigned addRef() override { return 1; }
  unsigned release() override { return 1; }
  unsigned reportClass(mzIClassFactory* factory, const mzIIDS& classId, const mzComStringC& file) override {
    // The factory pointer is stored without a reference, so the factory must be held elsewhere
    // while reports are compared.
    reports.push_back({factory, classId.text, file.toStdString()});
    return 0;
  }
  std::vector<Report> reports;
};

}  // namespace

TEST(mzComDefaultClassFactory, ServesInstancesBeforeCreatorsAndRefusesUnknownClasses) {
  {
    mzComPtrT<mzIClassFactory> asFactory;
    auto* factory = new mzComDefaultClassFactory;
    mzComPtrC held(static_cast<mzComBaseC*>(factory));
    asFactory = mzComPtrT<mzIClassFactory>(held);
    ASSERT_TRUE(asFactory.isValid());

    auto* shared = new Widget;
    mzComPtrC sharedHeld(shared);
    factory->addInstance(mzIIDS("Shared"), shared);
    factory->addInstance(mzIIDS("Shared"), nullptr);  // does not replace
    factory->addCreator(mzIIDS("Shared"), createWidget);
    factory->addCreator(mzIIDS("Made"), createWidget);
    factory->addInstance(mzIIDS("Nothing"), nullptr);

    mzComPtrC out;
    // Stored as "Shared" and found as "shared": the lookup ignores case.
    ASSERT_EQ(asFactory->CreateInstance(0, mzIIDS("shared"), out), 0u);
    EXPECT_EQ(out.iface(), static_cast<mzIUnknown*>(shared)) << "the instance table wins";
    EXPECT_EQ(shared->refCount(), 3) << "test, table, out";

    // out gives up shared and takes the new widget, so two are alive.
    ASSERT_EQ(asFactory->CreateInstance(0, mzIIDS("Made"), out), 0u);
    EXPECT_NE(out.iface(), static_cast<mzIUnknown*>(shared));
    EXPECT_EQ(liveWidgets, 2);
    EXPECT_EQ(asFactory->CreateInstance(99, mzIIDS("Made"), out), 5u) << "the creator's status";

    mzComPtrC kept(sharedHeld);
    EXPECT_EQ(asFactory->CreateInstance(0, mzIIDS("Unknown"), kept), 1u);
    EXPECT_EQ(kept.iface(), static_cast<mzIUnknown*>(shared)) << "out unchanged";
    // Status 0 does not promise an object, so a caller has to check the pointer too.
    EXPECT_EQ(asFactory->CreateInstance(0, mzIIDS("Nothing"), kept), 0u);
    EXPECT_FALSE(kept.isValid()) << "an empty stored object empties out";

    mzComPtrC none(held);
    EXPECT_EQ(factory->queryInterface(mzIIDS("mzIDispatch"), none), 1u);
    EXPECT_FALSE(none.isValid());
  }
  EXPECT_EQ(liveWidgets, 0) << "tables released with the factory";
}

// Ignoring case, "alpha" comes before "Zeta"; a plain byte comparison would put "Z" first. The id
// that has just an instance is not reported.
TEST(mzComDefaultClassFactory, EnumClassesReportsTheCreationTableInKeyOrder) {
  auto* factory = new mzComDefaultClassFactory;
  mzComPtrC held(static_cast<mzComBaseC*>(factory));
  factory->addCreator(mzIIDS("Zeta"), createWidget);
  factory->addCreator(mzIIDS("alpha"), createWidget);
  factory->addInstance(mzIIDS("OnlyInstance"), nullptr);
  Receiver receiver;
  int32_t counter = 0;
  EXPECT_EQ(factory->enumClasses(mzComPtrC(&receiver), &counter), 0u);
  ASSERT_EQ(receiver.reports.size(), 2u);
  EXPECT_EQ(receiver.reports[0].classId, "alpha");
  EXPECT_EQ(receiver.reports[1].classId, "Zeta");
  EXPECT_EQ(receiver.reports[0].factory, static_cast<mzIClassFactory*>(factory));
  EXPECT_NE(receiver.reports[0].file.find("QuilCore_loader_tests"), std::string::npos)
      << receiver.reports[0].file;
  EXPECT_EQ(counter, 0);
}
