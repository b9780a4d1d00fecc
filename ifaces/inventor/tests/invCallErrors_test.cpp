// A failing call on Inventor raises _com_error with its status and the error information Inventor
// reported, as the stand-in reports it for a failure rule with a description and a source; a
// failure without them raises its status alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventor/invcomtools.h"
#include "invlinkTestSupport.h"

namespace {

namespace ids = invcomtools;

struct failureCaseS {
  const char* label;
  const char* description;  // null: the rule reports none
  const char* source;
  std::string shownDescription;
  std::string shownSource;
};

}  // namespace

TEST_F(invStandinTest, AFailingCallRaisesItsStatusAndTheReportedErrorInformation) {
  const std::vector<failureCaseS> cases = {
      {"reported", "Die Datei kann nicht geöffnet werden.", "Inventor",
       "Die Datei kann nicht geöffnet werden.", "Inventor"},
      {"a description only", "Zugriff verweigert", nullptr, "Zugriff verweigert", ""},
      {"nothing reported", nullptr, nullptr, "", ""},
  };
  const ids::dispPtrT application = ids::runningApplication(ids::progId, ids::IID_Application);
  ASSERT_TRUE(application);
  const ids::dispPtrT documents = ids::getObject(application.get(), ids::application::documents);
  for (const failureCaseS& c : cases) {
    control().reset();
    if (c.description || c.source) {
      control().addReportingRule("Documents", "Open", 1, static_cast<int32_t>(E_FAIL), c.description,
                                 c.source);
    } else {
      control().addRule("Documents", "Open", 1, static_cast<int32_t>(E_FAIL));
    }
    try {
      (void)ids::callById(documents.get(), ids::documents::open, DISPATCH_METHOD,
                          {_variant_t(at("bolt.ipt").c_str()), ids::vbool(true)});
      ADD_FAILURE() << c.label << ": no error raised";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), E_FAIL) << c.label;
      EXPECT_EQ(error.Description().toUtf8(), c.shownDescription) << c.label;
      EXPECT_EQ(error.Source().toUtf8(), c.shownSource) << c.label;
    }
  }
}
