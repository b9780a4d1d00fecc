// The network access manager of the PDF export's web page: the pages ask for the style sheet
// "print.css" and are given "pdf.css" in its place; every other request goes out unchanged.
#pragma once

#include <QNetworkAccessManager>

class PdfExporterNetworkAccessManager : public QNetworkAccessManager {
  Q_OBJECT
 public:
  // Takes over the cache, the cookie jar and the proxy of previous (the page's manager so far),
  // which is not to be used once this manager is gone (its cache and jar go with this one). A
  // proxy factory of previous is asked through a factory of this manager's own while previous
  // lives: Qt deletes a factory with every manager that holds it, so it is never handed over.
  PdfExporterNetworkAccessManager(QNetworkAccessManager* previous, QObject* parent);

 protected:
  // A URL whose text holds "print.css" (case-sensitive, also in the query) becomes a GET of that
  // text with "pdf.css" in each place, without the incoming request's headers and attributes.
  QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                               QIODevice* outgoingData) override;
};
