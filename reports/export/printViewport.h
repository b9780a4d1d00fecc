// How a report's print page is made ready for the printer, by the PDF export and the viewer's
// print preview alike: loaded with every frame in it, its frames as high as their content, so
// that the printer gets every line and no scroll bar, and the viewport sized for it. After a PDF
// file has been printed, it is read back to make sure that it holds what the page shows.
#pragma once

#include <QSize>
#include <QString>

class QUrl;
class QWebPage;

// How long a print page may take to load with all its frames before it counts as failed.
inline constexpr int printLoadBoundMs = 60000;

// Loads the URL into the page and waits (user input held back) until the page's main frame has
// finished loading, every frame in it has its document complete, and each has been laid out.
// False when that has not happened within boundMs; the page is then left as far as it got and
// must not be printed.
bool loadPrintPage(QWebPage& page, const QUrl& url, int boundMs = printLoadBoundMs);

// Gives each direct child frame of the page's main frame the height of its content (the frames
// of the report pages are given a share of the window only, which would clip the printed lines),
// switches off every scroll bar and sets the page's viewport to printViewportSize.
void layOutForPrint(QWebPage& page);

// Switches off both scroll bars of the page's main frame and of each of its direct child frames
// and answers the width of the widest of them and the height of the child frames together (0
// for a page without frames).
QSize printViewportSize(QWebPage& page);

// The text the page shows: that of its main frame and of every frame below it, in frame order.
QString printedText(QWebPage& page);

// Whether the PDF file holds every word of the text as often as the text does (compared in the
// compatibility form, so that ligatures and the like meet). False, with what is missing (the
// first line of the text that lacks a word) or why the file cannot be read in missing, otherwise.
bool pdfHoldsText(const QString& pdf, const QString& text, QString& missing);
