/*
 * Redirects requests for the style sheet print.css to pdf.css and hands other requests to the base
 * class unchanged. On construction it takes over the cache, cookie jar and proxy setup of the
 * manager it is given.
 */
#include "export/PdfExporterNetworkAccessManager.h"

#include <QAbstractNetworkCache>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// Answers with the factory of another manager while that manager lives, else as a manager
// without factory does (the application's proxies).
class forwardingProxyFactoryC : public QNetworkProxyFactory {
 public:
  explicit forwardingProxyFactoryC(QNetworkAccessManager* source) : source_(source) {}
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    // The factory is looked up anew for each query, so one set later on the other manager is
    // followed too.
    if (source_ && source_->proxyFactory()) return source_->proxyFactory()->queryProxy(query);
    return QNetworkProxyFactory::proxyForQuery(query);
  }

 private:
  QPointer<QNetworkAccessManager> source_;
};

}  // namespace

PdfExporterNetworkAccessManager::PdfExporterNetworkAccessManager(QNetworkAccessManager* previous,
                                                                 QObject* parent)
    : QNetworkAccessManager(parent) {
  if (!previous) return;
  setCache(previous->cache());
  // Qt makes a manager the parent of the cache and cookie jar set on it, so both now live as long
  // as this one.
  setCookieJar(previous->cookieJar());
  // Qt keeps either a proxy or a factory: setting one clears the other.
  if (previous->proxyFactory())
    setProxyFactory(new forwardingProxyFactoryC(previous));
  else
    setProxy(previous->proxy());
}

QNetworkReply* PdfExporterNetworkAccessManager::createRequest(Operation operation,
                                                              const QNetworkRequest& request,
                                                              QIODevice* outgoingData) {
  static const QString printSheet = QStringLiteral("print.css");
  QString url = request.url().toString();
  if (!url.contains(printSheet, Qt::CaseSensitive))
    return QNetworkAccessManager::createRequest(operation, request, outgoingData);
  url.replace(printSheet, QStringLiteral("pdf.css"), Qt::CaseSensitive);
  return QNetworkAccessManager::createRequest(GetOperation, QNetworkRequest(QUrl(url)), outgoingData);
}
