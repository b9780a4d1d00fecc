#include "export/printViewport.h"

#include <poppler-qt5.h>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <algorithm>
#include <memory>

namespace {

void noScrollBars(QWebFrame& frame) {
  frame.setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
  frame.setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
}

// The frame and every frame below it, the frame first.
QList<QWebFrame*> framesFrom(QWebFrame* frame) {
  QList<QWebFrame*> frames{frame};
  for (int n = 0; n < frames.size(); ++n) frames += frames[n]->childFrames();
  return frames;
}

// Whether the frame's document has loaded with everything in it.
bool complete(QWebFrame& frame) {
  return frame.evaluateJavaScript(QStringLiteral("document.readyState")).toString() ==
         QLatin1String("complete");
}

// Lays the frame's document out now (reading a size does), instead of when the engine gets to it.
void layOut(QWebFrame& frame) {
  frame.evaluateJavaScript(
      QStringLiteral("document.documentElement ? document.documentElement.offsetHeight : 0"));
}

// The words of the text in the compatibility form, counted.
QHash<QString, int> wordsOf(const QString& text) {
  QHash<QString, int> words;
  static const QRegularExpression space(QStringLiteral("\\s+"));
  for (const QString& word : text.normalized(QString::NormalizationForm_KC).split(space, Qt::SkipEmptyParts))
    ++words[word];
  return words;
}

}  // namespace

bool loadPrintPage(QWebPage& page, const QUrl& url, int boundMs) {
  QWebFrame* main = page.mainFrame();
  QEventLoop loop;
  // The frames that have finished a load since this one began; the main frame's end alone does
  // not say that the frames in it are done.
  QSet<QWebFrame*> finished;
  bool ready = false;
  const auto check = [&] {
    if (ready || !finished.contains(main)) return;
    const QList<QWebFrame*> frames = framesFrom(main);
    for (QWebFrame* frame : frames)
      if (!finished.contains(frame) || !complete(*frame)) return;
    for (QWebFrame* frame : frames) layOut(*frame);
    ready = true;
    loop.quit();
  };
  const auto watch = [&](QWebFrame* frame) {
    QObject::connect(frame, &QWebFrame::loadFinished, &loop, [&finished, frame, &check, &loop](bool) {
      finished.insert(frame);
      // Checked once the engine has finished with the signal.
      QTimer::singleShot(0, &loop, check);
    });
  };
  for (QWebFrame* frame : framesFrom(main)) watch(frame);
  QObject::connect(&page, &QWebPage::frameCreated, &loop, watch);
  // A document that a script of the page changes after its load is waited for by looking again.
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, check);
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  main->load(url);
  look.start(50);
  bound.start(std::max(boundMs, 0));
  if (!ready) loop.exec(QEventLoop::ExcludeUserInputEvents);
  QObject::disconnect(&page, &QWebPage::frameCreated, &loop, nullptr);
  return ready;
}

void layOutForPrint(QWebPage& page) {
  QWebFrame* main = page.mainFrame();
  noScrollBars(*main);
  // A frame made higher lets the page grow, and a wider viewport lets a frame's lines wrap less:
  // a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    bool changed = false;
    for (QWebFrame* child : main->childFrames()) {
      noScrollBars(*child);
      layOut(*child);
      QWebElement owner = child->ownerElement();
      const int needed = child->contentsSize().height();
      if (owner.isNull() || child->geometry().height() >= needed) continue;
      owner.setStyleProperty(QStringLiteral("height"), QStringLiteral("%1px !important").arg(needed));
      changed = true;
    }
    layOut(*main);
    const QSize size = printViewportSize(page);
    if (!changed && page.viewportSize() == size) break;
    page.setViewportSize(size);
  }
}

QSize printViewportSize(QWebPage& page) {
  QWebFrame* main = page.mainFrame();
  int width = main->contentsSize().width();
  int height = 0;
  noScrollBars(*main);
  for (QWebFrame* child : main->childFrames()) {
    noScrollBars(*child);
    width = std::max(width, child->contentsSize().width());
    height += child->contentsSize().height();
  }
  return QSize(width, height);
}

QString printedText(QWebPage& page) {
  QStringList texts;
  for (QWebFrame* frame : framesFrom(page.mainFrame())) texts << frame->toPlainText();
  return texts.join(QLatin1Char('\n'));
}

bool pdfHoldsText(const QString& pdf, const QString& text, QString& missing) {
  const std::unique_ptr<Poppler::Document> document(Poppler::Document::load(pdf));
  if (!document || document->isLocked()) {
    missing = QStringLiteral("%1 cannot be read as a PDF file").arg(pdf);
    return false;
  }
  // Every word of every page, also one that reaches over the page's edge (a line that a page
  // break cuts through is printed in part on both pages), which the page's text leaves out.
  QString printed;
  for (int n = 0; n < document->numPages(); ++n) {
    const std::unique_ptr<Poppler::Page> page(document->page(n));
    const QList<Poppler::TextBox*> boxes = page ? page->textList() : QList<Poppler::TextBox*>();
    for (Poppler::TextBox* box : boxes) {
      printed += box->text() + QLatin1Char(' ');
      delete box;
    }
  }
  QHash<QString, int> held = wordsOf(printed);
  const QHash<QString, int> wanted = wordsOf(text);
  bool holds = true;
  for (auto word = wanted.begin(); word != wanted.end(); ++word)
    if (held.value(word.key()) < word.value()) holds = false;
  if (holds) return true;
  // Named by the first line that is not printed whole.
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QHash<QString, int> words = wordsOf(line);
    bool whole = true;
    for (auto word = words.begin(); word != words.end(); ++word) {
      if (held.value(word.key()) < word.value()) whole = false;
      held[word.key()] -= word.value();
    }
    if (!whole) {
      missing = line.trimmed();
      return false;
    }
  }
  missing = text.left(80);
  return false;
}
