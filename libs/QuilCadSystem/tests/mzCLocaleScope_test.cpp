// The thread-local "C" locale scope: what the calling thread uses inside and after it, over a
// table of starting locales and scope shapes, and that another thread and the process keep theirs.
#include "QuilCadSystem/mzCLocaleScope.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// The code set of the calling thread's locale: "UTF-8" for the non-"C" locale of these tests.
std::string codeset() { return nl_langinfo(CODESET); }
const std::string cCodeset = "ANSI_X3.4-1968";

// The process runs with "C.utf8" for the test, as a host may run with its user's locale.
class mzCLocaleScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, "C.utf8"), nullptr);
    ASSERT_EQ(codeset(), "UTF-8");
  }
  void TearDown() override { setlocale(LC_ALL, saved_.c_str()); }
  std::string saved_;
};

TEST_F(mzCLocaleScopeTest, TheThreadUsesCInsideAndItsOwnLocaleAfter) {
  struct caseS {
    const char* name;
    bool ownThreadLocale;  // the thread has a locale of its own, else it uses the process locale
    void (*run)();         // the scope shapes, checking the locale inside
  };
  const caseS cases[] = {
      {"one scope over the process locale", false,
       [] {
         mzCLocaleScopeC scope;
         EXPECT_EQ(codeset(), cCodeset);
         EXPECT_EQ(std::to_string(1.5), "1.500000");
       }},
      {"one scope over a thread locale", true,
       [] {
         mzCLocaleScopeC scope;
         EXPECT_EQ(codeset(), cCodeset);
       }},
      {"nested scopes", true,
       [] {
         mzCLocaleScopeC outer;
         {
           mzCLocaleScopeC inner;
           EXPECT_EQ(codeset(), cCodeset);
         }
         EXPECT_EQ(codeset(), cCodeset) << "the inner scope gives back the outer one's locale";
       }},
      {"an exception inside", true,
       [] {
         try {
           mzCLocaleScopeC scope;
           EXPECT_EQ(codeset(), cCodeset);
           throw std::runtime_error("build failed");
         } catch (const std::runtime_error&) {
         }
       }},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    locale_t own = static_cast<locale_t>(nullptr);
    if (c.ownThreadLocale) {
      own = newlocale(LC_ALL_MASK, "C.utf8", static_cast<locale_t>(nullptr));
      ASSERT_NE(own, static_cast<locale_t>(nullptr));
      uselocale(own);
    }
    const locale_t before = uselocale(static_cast<locale_t>(nullptr));
    c.run();
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), before) << "the very locale object is back";
    EXPECT_EQ(codeset(), "UTF-8");
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C.utf8") << "the process locale is never switched";
    if (c.ownThreadLocale) {
      uselocale(LC_GLOBAL_LOCALE);
      freelocale(own);
    }
  }
}

TEST_F(mzCLocaleScopeTest, AnotherThreadKeepsItsLocaleWhileTheScopeLives) {
  std::atomic<int> step{0};
  std::string otherCodeset;
  std::thread other([&] {
    while (step.load() != 1) std::this_thread::yield();
    otherCodeset = codeset();
    step = 2;
  });
  {
    mzCLocaleScopeC scope;
    step = 1;
    while (step.load() != 2) std::this_thread::yield();
    EXPECT_EQ(codeset(), cCodeset);
  }
  other.join();
  EXPECT_EQ(otherCodeset, "UTF-8");
  EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C.utf8");
}

}  // namespace
