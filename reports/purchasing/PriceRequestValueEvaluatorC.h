// The template object of the price request mail: "user KEY" gives a field of the user's address
// data, "tr ID" a text of the template text table in the recipient's language.
#pragma once

#include <QMap>
#include <QString>

#include "geomcore/PStaticHtmlBase.h"
#include "quilcore/PConfig.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class PriceRequestValueEvaluatorC : public PStaticUserObjBase {
 public:
  // The text table may be null (no table: "tr" is unresolved).
  PriceRequestValueEvaluatorC(PStaticHtmlBase* engine, const QMap<QString, QString>& userInformation,
                              const PRefPtr<PConfig>& texts, const PString& language);
  ~PriceRequestValueEvaluatorC() override;

  // "user KEY": the field, unresolved for another key or number of parameters. "tr ID": the text
  // (see text) with every backslash-n a line break; resolved also when empty, unresolved without
  // exactly one parameter or without a table.
  int ResolveTag(const PStaticItemT& node, const PStaticItemT& line, const PString& tag,
                 PString& result) override;

  // The text of the section under the language, else "english", else "german"; empty when none
  // has it.
  static PString text(const PConfig& texts, const PString& section, const PString& language);

 private:
  QMap<QString, QString> userInformation_;
  PRefPtr<PConfig> texts_;
  PString language_;
};
