// The host's Qt side of a report run (zentrova --report): an application, offscreen unless
// QT_QPA_PLATFORM says otherwise, the report manager of the report library the host has loaded,
// the report type's generate over the catalog fixture with every modal dialog answered from the
// answers file, then the new report's export through the viewer's export menu. The host loads
// this module only for --report, after the report library, whose exported classes it uses.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geomcore/FileTreeGroup.h"
#include "geomcore/FileTreeSelectFolderWidget.h"
#include "geomcore/IndexTreeC.h"
#include "manager/ReportManagerC.h"
#include "quilcore/PPathName.h"
#include "quilcore/PString.h"
#include "quilcore/quilcoreReportControl.h"
#include "zentrova/hostReport.h"

// The host's distributor of assemblies, which the report library hands on and never looks into.
class AssemblyDistributor {};

namespace {

void say(const QString& text) { std::fprintf(stderr, "zentrova: %s\n", text.toLocal8Bit().constData()); }

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

// What a value of the answers gives a widget: its text, number or flag.
QString textOf(const hostValueS& value) {
  switch (value.kind) {
    case hostValueS::integer:
    case hostValueS::boolean:
      return QString::number(value.integerValue);
    case hostValueS::real:
      return QString::number(value.realValue, 'g', 17);
    default:
      return fromUtf8(value.textValue);
  }
}

bool numberOf(const hostValueS& value, double& number) {
  if (value.kind == hostValueS::integer || value.kind == hostValueS::boolean) {
    number = value.integerValue;
    return true;
  }
  if (value.kind == hostValueS::real) {
    number = value.realValue;
    return true;
  }
  bool ok = false;
  number = fromUtf8(value.textValue).toDouble(&ok);
  return ok;
}

// Answers the modal widgets that open while the report runs: a dialog with an answer of its object
// name gets its values, selections and button; the export's file dialog gets the export target;
// any other modal widget is closed, and the run counts as failed.
class answerDriverC : public QObject {
 public:
  explicit answerDriverC(const reportAnswersS& answers)
      : answers_(answers), used_(answers.dialogs.size(), false) {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    timer_.start();
  }

  // While set, a file dialog is answered with this path.
  void setFileAnswer(const QString& path) {
    fileAnswer_ = path;
    fileAnswered_ = false;
  }
  bool fileAnswered() const { return fileAnswered_; }
  bool failed() const { return failed_; }

 private:
  void look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_ || !modal->isVisible()) return;
    last_ = modal;
    if (auto* files = qobject_cast<QFileDialog*>(modal); files && !fileAnswer_.isEmpty()) {
      answerFiles(files);
      return;
    }
    const QString name = modal->objectName();
    for (size_t n = 0; n < answers_.dialogs.size(); ++n) {
      if (used_[n] || fromUtf8(answers_.dialogs[n].name) != name) continue;
      used_[n] = true;
      answer(modal, answers_.dialogs[n]);
      return;
    }
    fail(QString("the dialog %1 (\"%2\") has no answer: it is closed")
             .arg(name.isEmpty() ? QString("without name") : name, modal->windowTitle()));
    close(modal);
  }

  void fail(const QString& text) {
    say(text);
    failed_ = true;
  }

  static void close(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  void answerFiles(QFileDialog* files) {
    fileAnswered_ = true;
    // Typed into the dialog's name field, as a user types it (its folder view, which loads on its
    // own time, cannot change the name), and taken at once. A target whose folder is not there,
    // which the dialog would refuse with a message of its own, is handed on as it is: the
    // exporter says that it fails.
    files->setOption(QFileDialog::DontConfirmOverwrite);
    if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
      name->setText(fileAnswer_);
    else
      files->selectFile(fileAnswer_);
    const QFileInfo chosen(fileAnswer_);
    // A dialog for a folder (Directory, or the older form getExistingDirectory asks for) takes an
    // existing folder only; one for a file an existing folder to put it in.
    const QFileDialog::FileMode mode = files->fileMode();
    const bool forFolder = mode != QFileDialog::AnyFile && mode != QFileDialog::ExistingFile &&
                           mode != QFileDialog::ExistingFiles;
    const bool folderThere = forFolder ? chosen.isDir() : chosen.absoluteDir().exists();
    QDialog* dialog = files;
    if (folderThere) QMetaObject::invokeMethod(dialog, "accept");
    if (files->isVisible()) dialog->done(QDialog::Accepted);
  }

  void answer(QWidget* dialog, const reportDialogS& answer) {
    const QString name = fromUtf8(answer.name);
    for (const reportSetS& set : answer.sets) {
      const QString widget = fromUtf8(set.widget);
      if (!setValue(dialog, widget, set.value)) {
        fail(QString("the dialog %1 has no widget %2 that takes the value '%3': it is closed")
                 .arg(name, widget, textOf(set.value)));
        close(dialog);
        return;
      }
    }
    for (const reportSelectS& select : answer.selects) {
      const QString widget = fromUtf8(select.widget);
      auto* view = dialog->findChild<QTreeView*>(widget);
      FileTreeSelectFolderWidget* tree = nullptr;
      for (QObject* child : view ? view->children() : QObjectList())
        if ((tree = dynamic_cast<FileTreeSelectFolderWidget*>(child))) break;
      if (!tree) {
        fail(QString("the dialog %1 has no catalog tree %2: it is closed").arg(name, widget));
        close(dialog);
        return;
      }
      QStringList paths;
      for (const std::string& path : select.paths) paths << fromUtf8(path);
      // The tree passes over a path it has no entry for: tried alone first, so a mistyped path
      // fails the run instead of searching fewer catalogs.
      for (const QString& path : paths) {
        tree->setSelection({path});
        if (tree->getSelection().isEmpty()) {
          fail(QString("the catalog tree %1 of the dialog %2 has no entry '%3': it is closed")
                   .arg(widget, name, path));
          close(dialog);
          return;
        }
      }
      tree->setSelection(paths);
    }
    for (const reportSelectS& check : answer.checks) {
      const QString widget = fromUtf8(check.widget);
      auto* view = dialog->findChild<QAbstractItemView*>(widget);
      for (const std::string& text : check.paths) {
        if (!view || !view->model() || !checkItem(*view->model(), QModelIndex(), fromUtf8(text))) {
          QStringList shown;
          for (int row = 0; view && view->model() && row < view->model()->rowCount(); ++row)
            shown << "'" + view->model()->index(row, 0).data().toString() + "'";
          fail(QString("the dialog %1 has no view %2 with an item '%3' to tick (its items: %4): it is closed")
                   .arg(name, widget, fromUtf8(text), shown.join(", ")));
          close(dialog);
          return;
        }
      }
    }
    // The button is pressed once this look has returned, so that a dialog it opens is answered too.
    const QString button = fromUtf8(answer.button);
    QPointer<QWidget> target(dialog);
    QTimer::singleShot(0, this, [this, target, button, name] {
      if (!target) return;
      press(target, button, name);
    });
  }

  void press(QWidget* dialog, const QString& button, const QString& name) {
    // A dialog still waiting once the button is done (its checks refused the values, or a dialog
    // the button opened has closed) opens anew: it takes the next answer of its name.
    last_ = nullptr;
    auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
    if (button == "ok") {
      if (QPushButton* ok = box ? box->button(QDialogButtonBox::Ok) : nullptr)
        ok->click();
      else if (auto* plain = qobject_cast<QDialog*>(dialog))
        plain->accept();
      return;
    }
    if (button == "cancel") {
      if (QPushButton* cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr)
        cancel->click();
      else
        close(dialog);
      return;
    }
    if (auto* named = dialog->findChild<QAbstractButton*>(button)) {
      named->click();
      return;
    }
    fail(QString("the dialog %1 has no button %2: it is closed").arg(name, button));
    close(dialog);
  }

  // Ticks the first item below parent (depth first, as deep as a view shows) that shows the text;
  // false when none does. A list model's items have no children (hasChildren), whatever its row
  // count answers for them.
  static bool checkItem(QAbstractItemModel& model, const QModelIndex& parent, const QString& text,
                        int depth = 0) {
    if (depth > 64) return false;
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex item = model.index(row, 0, parent);
      if (!item.isValid()) continue;
      if (model.data(item, Qt::DisplayRole).toString() == text)
        return model.setData(item, Qt::Checked, Qt::CheckStateRole);
      if (model.hasChildren(item) && checkItem(model, item, text, depth + 1)) return true;
    }
    return false;
  }

  static bool setValue(QWidget* dialog, const QString& widget, const hostValueS& value) {
    QWidget* target = dialog->findChild<QWidget*>(widget);
    double number = 0;
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
      line->setText(textOf(value));
      return true;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(target)) {
      if (!numberOf(value, number)) return false;
      spin->setValue(int(number));
      return true;
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(target)) {
      if (!numberOf(value, number)) return false;
      spin->setValue(number);
      return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(target); button && button->isCheckable()) {
      if (!numberOf(value, number)) return false;
      button->setChecked(number != 0);
      return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(target)) {
      // An item by its data or its text; an editable box takes any text.
      const QString text = textOf(value);
      int index = combo->findData(text);
      if (index < 0) index = combo->findText(text);
      if (index >= 0) {
        combo->setCurrentIndex(index);
        return true;
      }
      if (!combo->isEditable()) return false;
      combo->setEditText(text);
      return true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(target)) {
      edit->setPlainText(textOf(value));
      return true;
    }
    if (auto* edit = qobject_cast<QTextEdit*>(target)) {
      edit->setPlainText(textOf(value));
      return true;
    }
    return false;
  }

  const reportAnswersS& answers_;
  std::vector<bool> used_;
  QTimer timer_;
  QPointer<QWidget> last_;
  QString fileAnswer_;
  bool fileAnswered_ = false;
  bool failed_ = false;
};

// The report viewer the run opened on its report.
QWidget* openViewer() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "dlgSearchResults" && widget->isVisible()) return widget;
  return nullptr;
}

// The export menu's entry of the export kind ("HTML", "ZIP", "PDF" and "MAIL" for the mail
// exporter "ZIP als Mail versenden"; the menu shows each name followed by "...").
QAction* exportAction(QWidget* viewer, const QString& kind) {
  const QString exporter = kind == "MAIL" ? QString("ZIP als Mail versenden") : kind;
  for (QPushButton* button : viewer->findChildren<QPushButton*>()) {
    if (!button->menu()) continue;
    for (QAction* action : button->menu()->actions())
      if (action->text() == exporter || action->text() == exporter + "...") return action;
  }
  return nullptr;
}

// The mails in the core's mail drop ("$TAVORIN_USER/MailDrop").
QSet<QString> droppedMails() {
  const QDir drop(PPathName::MergeDirAndFile(PString("$TAVORIN_USER").resolved(), "MailDrop").toQString());
  const QStringList names = drop.entryList({"*.eml"}, QDir::Files);
  QSet<QString> mails;
  for (const QString& name : names) mails.insert(drop.filePath(name));
  return mails;
}

// What the export's target shows: the report's index page in the folder (HTML), the file (ZIP,
// PDF), a new mail in the mail drop (mail). A target that was there before counts as written
// only when its time changed.
class exportTargetC {
 public:
  exportTargetC(const hostReportOptionsS& options, const QString& target)
      : mail_(options.exportKind == "mail"),
        file_(options.exportKind == "html" ? QDir(target).filePath("index.html") : target),
        existed_(QFileInfo(file_).isFile()),
        before_(QFileInfo(file_).lastModified()),
        mails_(mail_ ? droppedMails() : QSet<QString>()) {}
  bool written() const {
    if (mail_) return !newMail().isEmpty();
    const QFileInfo now(file_);
    return now.isFile() && (!existed_ || now.lastModified() != before_);
  }
  // The mail the export dropped; empty when none.
  QString newMail() const {
    QStringList mails = (droppedMails() - mails_).values();
    mails.sort();
    return mails.value(0);
  }

 private:
  bool mail_;
  QString file_;
  bool existed_;
  QDateTime before_;
  QSet<QString> mails_;
};

// The answers with the send-mail dialog's recipient for --export mail: the address of --to set
// first in the dialog's answer, which the answers file may give (its own values then win), else
// in one of its own that presses OK.
reportAnswersS withMailRecipient(const hostReportOptionsS& options, reportAnswersS answers) {
  if (options.exportKind != "mail") return answers;
  reportSetS recipient;
  recipient.widget = "cbRecipient";
  recipient.value.kind = hostValueS::text;
  recipient.value.textValue = options.exportAddress;
  for (reportDialogS& dialog : answers.dialogs) {
    if (dialog.name != "dlgSendMail") continue;
    dialog.sets.insert(dialog.sets.begin(), recipient);
    return answers;
  }
  reportDialogS dialog;
  dialog.name = "dlgSendMail";
  dialog.sets.push_back(recipient);
  answers.dialogs.push_back(dialog);
  return answers;
}

int runReport(const hostReportOptionsS& options, const reportAnswersS& given) {
  const reportAnswersS answers = withMailRecipient(options, given);
  IndexTreeC* index = IndexTreeC::instance();
  if (!index->getMessage().empty()) {
    say(QString("the catalog %1 is refused: %2")
            .arg(fromUtf8(options.catalog), fromUtf8(index->getMessage())));
    return 2;
  }
  PRefPtr<IndexTreeNodeC> node;
  if (!options.node.empty()) {
    node = PRefPtr<IndexTreeNodeC>(index->findNode(fromUtf8(options.node)));
    if (node.isNull()) {
      say(QString("the catalog %1 has no node %2").arg(fromUtf8(options.catalog), fromUtf8(options.node)));
      return 2;
    }
  }
  for (int answer : answers.messages) quilcoreReportControl::queueAnswer(answer);

  AssemblyDistributor distributor;
  ReportManagerC manager;
  manager.setAssemblyDistributor(&distributor);
  const PString reportClass(fromUtf8(options.reportClass));
  PRefPtr<ReportGeneratorI> generator = manager.getReportGenerator(reportClass);
  if (generator.isNull()) {
    say(QString("reportkit.so has no report type %1").arg(fromUtf8(options.reportClass)));
    return 1;
  }
  QSet<QString> before;
  for (const ReportDescriptor& stored : manager.getReports(reportClass))
    before.insert(stored.path.toQString());

  answerDriverC driver(answers);
  FileTreeGroup group;
  generator->generate(node, options.lineId, 0, PRefPtr<GeomIndexSettingsC>(index->getGeomIndexSettings()),
                      &distributor, &group, nullptr);

  QString page;
  for (const ReportDescriptor& stored : manager.getReports(reportClass)) {
    if (before.contains(stored.path.toQString())) continue;
    page = QDir(manager.getGlobalPath(reportClass, stored.path).toQString()).filePath("index.html");
  }
  int status = driver.failed() ? 1 : 0;
  if (page.isEmpty()) {
    say(QString("no %1 report was stored").arg(fromUtf8(options.reportClass)));
    status = 1;
  } else {
    std::printf("zentrova: report %s\n", page.toLocal8Bit().constData());
  }

  if (status == 0 && !options.exportKind.empty()) {
    const QString kind = fromUtf8(options.exportKind).toUpper();
    const QString target = fromUtf8(options.exportTarget);
    QWidget* viewer = openViewer();
    QAction* action = viewer ? exportAction(viewer, kind) : nullptr;
    if (!action) {
      say(viewer ? QString("the report viewer has no export %1").arg(kind)
                 : QString("no report viewer is open on the report"));
      status = 1;
    } else {
      // A mail goes to an address through the send-mail dialog, which the answers answer.
      const bool mail = options.exportKind == "mail";
      const QString to = mail ? fromUtf8(options.exportAddress) : target;
      const exportTargetC written(options, target);
      if (!mail) driver.setFileAnswer(target);
      action->trigger();
      if ((mail ? driver.failed() : !driver.fileAnswered()) || !written.written()) {
        say(QString("the report was not exported as %1 to %2").arg(kind, to));
        status = 1;
      } else {
        std::printf("zentrova: exported %s to %s\n", kind.toLocal8Bit().constData(),
                    to.toLocal8Bit().constData());
        if (mail) std::printf("zentrova: mail %s\n", written.newMail().toLocal8Bit().constData());
      }
    }
  }
  // The viewers and whatever else the run left open go with the application.
  for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return status;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zentrovaRunReport(const hostReportRunS* run) {
  if (!run || !run->options || !run->answers) return 1;
  const hostReportOptionsS& options = *run->options;
  if (!std::getenv("QT_QPA_PLATFORM")) (void)setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "zentrova";
  static char* argv[] = {name, nullptr};
  int status = 1;
  {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Zentrova");
    status = runReport(options, *run->answers);
  }
  std::fflush(stdout);
  return status;
}
