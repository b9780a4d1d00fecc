#include "export/printViewport.h"

#include <QWebFrame>
#include <QWebPage>
#include <algorithm>

namespace {

void noScrollBars(QWebFrame& frame) {
  frame.setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
  frame.setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
}

}  // namespace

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
