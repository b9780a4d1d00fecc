/*
 * Builds forms from the process's Qt resources, keeps window geometry and state in an ini file
 * under $TAVORIN_USER, and journals host commands. saveWindow and setupWindow share nothing but
 * that file: each opens it through windowSettings and enters the group windowKey names, so a
 * window needs its final object name before either call. The command journal is one list for the
 * whole process, guarded by commandsMutex.
 */
#include "quilgui/PApplication.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QUiLoader>
#include <QWidget>

namespace {

constexpr char formPrefix[] = "forms:";

QMutex commandsMutex;
QStringList commands;

// The window settings of the user; null without $TAVORIN_USER.
std::unique_ptr<QSettings> windowSettings() {
  const QString user = qEnvironmentVariable("TAVORIN_USER");
  if (user.isEmpty()) return nullptr;
  return std::make_unique<QSettings>(QDir(user).filePath("windows.cfg"), QSettings::IniFormat);
}

// The settings group of a window: its class and its object name.
QString windowKey(const QWidget* window) {
  return QString::fromLatin1(window->metaObject()->className()) + "-" + window->objectName();
}

// The signature must be in Qt's normalized form: a slot taking const QByteArray& is found as
// "restoreState(QByteArray)".
bool hasSlot(const QWidget* window, const char* signature) {
  return window->metaObject()->indexOfMethod(signature) >= 0;
}

}  // namespace

QWidget* PApplication::createWidget(const QString& name, QWidget* parent, bool /*flag*/) {
  // sizeof counts the closing null, so 7 - 1 = 6 characters go: "forms:testForm.ui" leaves
  // "testForm.ui".
  const QString file = name.mid(int(sizeof formPrefix) - 1);
  if (!name.startsWith(formPrefix) || file.isEmpty()) return nullptr;
  QFile form(":/forms/" + file);
  if (!form.open(QIODevice::ReadOnly)) return nullptr;
  QUiLoader loader;
  return loader.load(&form, parent);
}

void PApplication::setupWindow(QWidget* window) {
  if (!window) return;
  const auto settings = windowSettings();
  if (!settings) return;
  settings->beginGroup(windowKey(window));
  const QByteArray geometry = settings->value("geometry").toByteArray();
  const QVariant state = settings->value("state");
  settings->endGroup();
  if (!geometry.isEmpty()) window->restoreGeometry(geometry);
  if (state.isValid() && hasSlot(window, "restoreState(QByteArray)"))
    QMetaObject::invokeMethod(window, "restoreState", Q_ARG(QByteArray, state.toByteArray()));
}

void PApplication::saveWindow(QWidget* window) {
  if (!window) return;
  const auto settings = windowSettings();
  if (!settings) return;
  settings->beginGroup(windowKey(window));
  settings->setValue("geometry", window->saveGeometry());
  // Without the slot, or when the call fails, "state" is not written and an earlier stored value
  // stays.
  QByteArray state;
  if (hasSlot(window, "saveState()") &&
      QMetaObject::invokeMethod(window, "saveState", Q_RETURN_ARG(QByteArray, state)))
    settings->setValue("state", state);
  settings->endGroup();
  settings->sync();
}

bool PApplication::executeCommand(const QString& command) {
  QMutexLocker lock(&commandsMutex);
  commands.append(command);
  return true;
}

QStringList PApplication::takeCommands() {
  QMutexLocker lock(&commandsMutex);
  QStringList taken;
  // The swap empties the journal under the same lock, so no command is lost or taken twice.
  taken.swap(commands);
  return taken;
}

PApplication* QuilApp() {
  static PApplication application;
  return &application;
}
