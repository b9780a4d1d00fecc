// Calls by name on the Solid Edge link's document-management connectors as a host script makes
// them, and the texts of their failure reports; shared by the connectors' tests.
#pragma once

#include <string>
#include <vector>

#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/tests/metaTestSupport.h"

// One call by name: its status, result and failure report.
struct connectorAnswerS {
  unsigned status = 0;
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
};

inline connectorAnswerS callByName(const mzIDispatchC& object, const char* member, unsigned flags,
                                   const std::vector<mzComVariantC>& arguments) {
  mzComVariantArrayC list;
  for (const mzComVariantC& argument : arguments) list.append(argument);
  connectorAnswerS answer;
  answer.status = object->invokeByName(mzComStringC(member), flags, list, answer.result, answer.exception);
  return answer;
}
// A method call.
inline connectorAnswerS callByName(const mzIDispatchC& object, const char* member,
                                   const std::vector<mzComVariantC>& arguments) {
  return callByName(object, member, mzDispatchMethod, arguments);
}

inline std::string sourceOf(mzIException* exception) {
  mzComStringC text;
  if (exception) (void)exception->getSource(text);
  return text.toStdString();
}
inline std::string descriptionOf(mzIException* exception) {
  mzComStringC text;
  if (exception) (void)exception->getDescription(text);
  return text.toStdString();
}
inline mzComPtrT<mzIException> innerOf(mzIException* exception) {
  mzComPtrC inner;
  if (exception) (void)exception->getInner(inner);
  return mzComPtrT<mzIException>(inner);
}
// Every text of the failure and of the reports chained to it, a line each.
inline std::string reportOf(const mzComPtrT<mzIException>& exception) {
  std::string reported;
  for (mzComPtrT<mzIException> e = exception; e.isValid(); e = innerOf(e.iface()))
    reported += sourceOf(e.iface()) + " " + descriptionOf(e.iface()) + "\n";
  return reported;
}

// The part of a case of a fixture file, or null when the case has none.
inline metaTreePtrT casePart(const metaFixtureC& fixture, const std::string& name, const std::string& part) {
  for (metaTreePtrT p = metaops::firstChild(fixture.caseNode(name)); p; p = metaops::nextSibling(p))
    if (keyOf(p) == part) return metaops::firstChild(p);
  return nullptr;
}
