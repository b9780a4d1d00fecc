// The size a report's print page is laid out in before it is printed: the page is given the
// whole height of its frames, so that the printer gets all of their content and no scroll bars.
#pragma once

#include <QSize>

class QWebPage;

// Switches off both scroll bars of the page's main frame and of each of its direct child frames
// and answers the width of the widest of them and the height of the child frames together (0
// for a page without frames).
QSize printViewportSize(QWebPage& page);
