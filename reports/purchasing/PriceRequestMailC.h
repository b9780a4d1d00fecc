// One price request mail for one supplier branch: the subject and the plain-text body, composed
// from the installation's mail template ("$TAVORIN_SETUP/htmltemplates/reports/
// mail_request_for_prices.xml") and text table ("$TAVORIN_SETUP/htmltemplates/htmltemplates.def")
// in the branch's language, with the user's address data and the branch's parts filled in.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "quilcore/PConfig.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class PriceRequestMailC {
 public:
  // The subject and the body template's lines of a mail template text.
  struct templateS {
    PString subject;
    PStringList lines;
  };

  // Reads the mail template and the subject in the language (the language name of the branch's
  // country); the user information has the keys of the request-for-prices dialog.
  PriceRequestMailC(const QList<PRefPtr<IndexTreeDisplayItemI>>& parts,
                    const QMap<QString, QString>& userInformation, const PString& language);

  // The subject with every "{Key}" of a user field replaced by its value, the value's carriage
  // returns and line feeds made blanks so the mail header stays one line; other braces stay.
  PString getSubject() const;
  // The body template expanded as plain text: "user", "tr", the part tags and the "lines" loop
  // over the parts, in their order. Empty when the template is missing or does not expand.
  PString getBody() const;

  // The template of an XML text: root "email" with "subject" and "body" children (the first child's
  // character data each; the last of a name wins); the body's CR LF made LF, split at LF with empty
  // lines kept. Anything else, or text that is no XML, gives an empty template.
  static templateS readTemplate(const QByteArray& xml);

 private:
  QList<PRefPtr<IndexTreeDisplayItemI>> parts_;
  QMap<QString, QString> userInformation_;
  PString subject_;
  PStringList lines_;
  PString language_;
  PRefPtr<PConfig> texts_;  // null when the table file does not exist
};
