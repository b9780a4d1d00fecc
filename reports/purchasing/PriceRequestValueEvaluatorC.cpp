/*
 * Answers the mail template's tags from two sources: "user" goes to the map of address fields,
 * "tr" to the text table. ResolveTag returns 1 with the result filled, or 0 with the result
 * untouched.
 */
#include "purchasing/PriceRequestValueEvaluatorC.h"

PriceRequestValueEvaluatorC::PriceRequestValueEvaluatorC(PStaticHtmlBase* engine,
                                                         const QMap<QString, QString>& userInformation,
                                                         const PRefPtr<PConfig>& texts,
                                                         const PString& language)
    : PStaticUserObjBase(engine), userInformation_(userInformation), texts_(texts), language_(language) {
  objType_ = 4;
}

PriceRequestValueEvaluatorC::~PriceRequestValueEvaluatorC() = default;

PString PriceRequestValueEvaluatorC::text(const PConfig& texts, const PString& section,
                                          const PString& language) {
  // A blank entry counts as missing, so a section with an empty text in the wanted language and a
  // filled English one gives the English one.
  for (const PString& key : {language, PString("english"), PString("german")}) {
    const PString value = texts.getItemValue(key, section, PString());
    if (!value.toQString().isEmpty()) return value;
  }
  return PString();
}

int PriceRequestValueEvaluatorC::ResolveTag(const PStaticItemT&, const PStaticItemT&, const PString& tag,
                                            PString& result) {
  const bool user = engine_->CompareKey(tag, "user");
  if (!user && !engine_->CompareKey(tag, "tr")) return 0;
  PStringList params;
  // Both tags share this check, so neither source is read for a tag with no parameter or with
  // several.
  if (engine_->GetKeyParams(tag, params) != 1 || params.size() != 1) return 0;
  if (user) {
    const auto field = userInformation_.constFind(params.front().toQString());
    // The field name must match exactly, case included. A field that is present but empty still
    // resolves, to an empty text.
    if (field == userInformation_.constEnd()) return 0;
    result = field.value();
    return 1;
  }
  if (texts_.isNull()) return 0;
  result =
      text(*texts_, params.front(), language_).toQString().replace(QLatin1String("\\n"), QLatin1String("\n"));
  return 1;
}
