// Documents: member lookup by CAD identifier and the default number.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QuilMetaApi/pshell/pShellDoc.h"
#include "QuilMetaApi/pshell/pShellHeader.h"
#include "metaTestSupport.h"

namespace {

// The member reached by a path of positions in the MEMBERS of each level.
metaTreePtrT memberAt(const pShellDocBaseC& doc, const std::vector<int32_t>& path) {
  pShellDocBaseC at(doc.getThis(), false);
  for (int32_t position : path) {
    at = pShellDocBaseC(pShellMemberSetC(at.findAttr("MEMBERS"), false).getItem(position).getThis(), false);
  }
  return at.getThis();
}

}  // namespace

TEST(pShellDocBaseC, FindMemberByCadIdentSearchesDepthFirstSelfFirst) {
  metaFixtureC fixture("pshell.psx");
  const metaObjectC tree = fixture.input("MEMBERS");
  const pShellDocBaseC doc(tree.getThis(), false);
  const struct {
    const char* ident;
    std::vector<int32_t> path;  // empty: the document itself
    bool found;
  } cases[] = {
      {"top", {}, true},  // the document before its member "top"
      {"a", {0}, true},          {"b", {0, 0}, true},
      {"deep", {0, 0, 0}, true},                       // below the first member before the second member
      {"c", {2}, true},          {"Deep", {}, false},  // case counts
      {"", {}, false},
  };
  for (const auto& c : cases) {
    const pShellDocBaseC found = doc.findMemberByCadIdent(c.ident);
    EXPECT_EQ(found.isValidObj(), c.found) << c.ident;
    if (c.found) {
      EXPECT_EQ(found.getThis(), memberAt(doc, c.path)) << c.ident;
    }
  }
  // The member found is also searched from: its own members only.
  const pShellDocBaseC second(memberAt(doc, {1}), false);
  EXPECT_EQ(second.findMemberByCadIdent("deep").getThis(), second.getThis());
  EXPECT_FALSE(second.findMemberByCadIdent("a").isValidObj());
}

TEST(pShellDocBaseC, AMissLeavesNoMembersElement) {
  metaFixtureC fixture("pshell.psx");
  const metaObjectC tree = fixture.input("SOLO");
  const pShellDocBaseC doc(tree.getThis(), false);
  EXPECT_FALSE(doc.findMemberByCadIdent("other").isValidObj());
  EXPECT_FALSE(doc.hasAttr("MEMBERS"));
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected("SOLO")));
  EXPECT_FALSE(pShellDocBaseC().findMemberByCadIdent("").isValidObj());
}

TEST(pShellDocBaseC, ResolveDefaultNbReplacesReferencesWithinBounds) {
  using varsT = std::vector<std::pair<const char*, std::string>>;
  const std::string long100(100, 'y');
  auto repeat = [](const std::string& text, int32_t times) {
    std::string out;
    for (int32_t k = 0; k < times; ++k) out += text;
    return out;
  };
  // Each replacement of a value holding 100 characters and its own reference adds 100: the
  // 656th takes the text past 65,536 characters.
  const int32_t stepsPastLength = (pShellDocBaseC::kMaxDefaultNbLength - 4) / 100 + 1;
  const struct {
    const char* defaultNb;
    varsT vars;
    std::string expected;
  } cases[] = {
      {"X$A.$B.", {{"A", "1"}, {"B", "2"}}, "X12"},
      {"A-$LENGTH.-$WIDTH.", {{"WIDTH", "20"}, {"LENGTH", "100"}}, "A-100-20"},
      {"X$A", {{"A", "1"}}, "X$A"},                // no closing "."
      {"$A.$B", {{"A", "1"}}, "1$B"},              // resolved up to the open reference
      {"X$Q.", {{"A", "1"}}, "X"},                 // no such variable
      {"X$a.", {{"A", "1"}}, "X"},                 // names compare with regard to case
      {"X$.", {{"A", "1"}}, "X"},                  // empty name
      {"X$A.", {{"A", "$B."}, {"B", "7"}}, "X7"},  // a value with a reference is resolved in turn
      {"no references.", {}, "no references."},
      {"", {}, ""},
      // A value that reproduces its own reference ends after 1,000 replacements.
      {"X$A.", {{"A", "$A."}}, "X$A."},
      // One that holds two grows by one reference per replacement until the same bound.
      {"X$A.", {{"A", "$A.$A."}}, "X" + repeat("$A.", pShellDocBaseC::kMaxDefaultNbReplacements + 1)},
      // One that adds text ends as soon as the text is longer than 65,536 characters.
      {"X$A.", {{"A", long100 + "$A."}}, "X" + repeat(long100, stepsPastLength) + "$A."},
  };
  for (const auto& c : cases) {
    const metaObjectC tree = metaObjectVirtualDataBaseC::create("DOCUMENT", true);
    const pShellDocBaseC doc(tree.getThis(), false);
    doc.setDefaultNb(c.defaultNb);
    for (const auto& [name, value] : c.vars) {
      const pShellVarValueC var = doc.getCurVarSet().addItem();
      var.setVarName(name);
      var.setVarValue(mzComStringC(value.c_str()));
    }
    const std::string resolved = doc.resolveDefaultNb().toStdString();
    EXPECT_EQ(resolved.size(), c.expected.size()) << c.defaultNb;
    EXPECT_TRUE(resolved == c.expected) << c.defaultNb << " gives " << resolved.substr(0, 80);
    EXPECT_EQ(doc.getDefaultNb().toStdString(), c.defaultNb);  // the template stays
  }
  EXPECT_GT(static_cast<int32_t>(("X" + repeat(long100, stepsPastLength) + "$A.").size()),
            pShellDocBaseC::kMaxDefaultNbLength);
  EXPECT_EQ(pShellDocBaseC().resolveDefaultNb().toStdString(), "");
}

TEST(pShellDocBaseC, ReadingTheDefaultNumberCreatesTheCurrentValues) {
  const metaObjectC tree = metaObjectVirtualDataBaseC::create("DOCUMENT", true);
  const pShellDocBaseC doc(tree.getThis(), false);
  EXPECT_FALSE(doc.hasAttr("CURVARSET"));
  EXPECT_EQ(doc.resolveDefaultNb().toStdString(), "");
  EXPECT_TRUE(doc.hasAttr("CURVARSET"));
  EXPECT_TRUE(doc.hasAttr("DEFAULTNB"));
}

TEST(pShellDocBaseC, GetNormIdentAnswersTheDefaultForAMissingOne) {
  metaFixtureC fixture("pshell.psx");
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {{"NORMIDENT_MISSING", "DIN 1"}, {"NORMIDENT_SET", "DIN 933"}};
  for (const auto& c : cases) {
    const metaObjectC tree = fixture.input(c.name);
    EXPECT_EQ(pShellDocBaseC(tree.getThis(), false).getNormIdent(mzComStringC("DIN 1")),
              mzComStringC(c.expected))
        << c.name;
    EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected(c.name))) << c.name << ": an empty child is left";
  }
}

TEST(pShellDocBaseC, CreationOptionsAreAChildCreatedWhenMissing) {
  metaFixtureC fixture("pshell.psx");
  const metaObjectC tree = fixture.input("CREAOPTS");
  const pShellDocBaseC doc(tree.getThis(), false);
  EXPECT_TRUE(doc.getCreationOptions().isValidObj());
  EXPECT_TRUE(sameTree(tree.getThis(), fixture.expected("CREAOPTS")));
  EXPECT_EQ(doc.getCreationOptions().getThis(), doc.findAttr("CREAOPTS")) << "the same child again";
  const metaObjectC withOptions = fixture.input("CREAOPTS_SET");
  EXPECT_EQ(pShellDocBaseC(withOptions.getThis(), false)
                .getCreationOptions()
                .getSetting("adjustable", 0)
                .getValueInt(),
            1);
}

TEST(pShellDocBaseC, ACheckInDescriptionIsAssembledFromItsDocument) {
  metaFixtureC fixture("pshell.psx");
  EXPECT_EQ(pShellDocBaseC::keyCheckInOut(), pShellHeaderC::getClassKey());
  EXPECT_EQ(pShellDocBaseC::keyCheckInOut(), mzComStringC("CHECKINOUT"));
  const pShellHeaderC header = pShellHeaderC::create(true);
  const metaObjectC document = metaObjectC::create(pShellDocBaseC::getClassKey(), false);
  pShellDocBaseC(document.getThis(), false).setCadIdent("a");
  EXPECT_EQ(header.insertChildObject(document), document.getThis());
  EXPECT_EQ(document.getParent(), header.getThis());
  EXPECT_TRUE(sameTree(header.getThis(), fixture.expected("ASSEMBLED")));

  // With copy, the header gets a copy and the document stays where it was.
  const pShellHeaderC other = pShellHeaderC::create(true);
  const metaObjectC own = metaObjectC::create(pShellDocBaseC::getClassKey(), true);
  pShellDocBaseC(own.getThis(), false).setCadIdent("a");
  const metaTreePtrT copied = other.insertChildObject(own, 1);
  EXPECT_NE(copied, own.getThis());
  EXPECT_EQ(own.getParent(), nullptr);
  EXPECT_TRUE(sameTree(other.getThis(), fixture.expected("ASSEMBLED")));
}
