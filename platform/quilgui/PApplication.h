// The GUI library's application object: forms loaded by name from the caller's resources, the
// window geometry kept per user, and the host application's commands.
#pragma once

#include <QObject>
#include <QStringList>

#include "quilgui/quilguiExport.h"

class QWidget;

class QUILGUI_CLASS PApplication : public QObject {
 public:
  // A form by name: "forms:X.ui" is the resource ":/forms/X.ui" of the process (the caller's
  // compiled-in resources), built with parent as its parent. Null for a name of another form,
  // a missing resource or a form the loader refuses. The third argument is taken for the callers'
  // sake and not looked at.
  QWidget* createWidget(const QString& name, QWidget* parent, bool flag);

  // Restores the window's geometry stored by saveWindow for its class and object name
  // ($TAVORIN_USER/windows.cfg), then hands it the stored state through its slot
  // restoreState(QByteArray) when it has one. A window without stored geometry stays as it is.
  void setupWindow(QWidget* window);
  // Stores the window's geometry, and the state its slot saveState() answers when it has one,
  // under its class and object name.
  void saveWindow(QWidget* window);

  // Runs a command of the host application ("ViewIndextree"). The stand-in has no commands of its
  // own: it journals the command and answers true.
  bool executeCommand(const QString& command);
  // The commands run since the last call, in order; empties the journal.
  static QStringList takeCommands();
};

// The application object of the process (made on first use).
QUILGUI_CLASS PApplication* QuilApp();
