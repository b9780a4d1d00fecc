/*
 * Builds the send-mail dialog from a form loaded at run time and finds its widgets by object name,
 * so a widget the form lacks stays a null pointer, which the accessors check for. The public
 * constructor delegates to the one that takes a form name. The recipient box doubles as the list
 * of known addresses: setRecipients fills it, eventFilter adds a newly typed one when the box
 * loses the focus, and getRecipients reads the list back.
 */
#include "export/dlgSendMailC.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "quilcore/PMapi.h"
#include "quilcore/PMessage.h"
#include "quilgui/PApplication.h"

dlgSendMailC::dlgSendMailC(QWidget* parent, Qt::WindowFlags flags)
    : dlgSendMailC(QStringLiteral("forms:dlgSendMail.ui"), parent, flags) {}

dlgSendMailC::dlgSendMailC(const QString& formName, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setObjectName("dlgSendMail");
  QWidget* form = QuilApp()->createWidget(formName, this, false);
  // Leaves formLoaded_ false and every widget pointer null, so the destructor stores no window
  // settings for an empty dialog.
  if (!form) return;
  formLoaded_ = true;
  setWindowTitle(form->windowTitle());
  (new QVBoxLayout(this))->addWidget(form);

  recipient_ = findChild<QComboBox*>("cbRecipient");
  if (recipient_) recipient_->installEventFilter(this);
  subject_ = findChild<QLineEdit*>("txtSubject");
  attachment_ = findChild<QLineEdit*>("txtAttachment");
  text_ = findChild<QTextEdit*>("txtText");
  if (auto* book = findChild<QPushButton*>("btnSelectOutlookAddress"))
    connect(book, &QPushButton::clicked, this, &dlgSendMailC::OnSelectOutlookAddress);
  if (auto* box = findChild<QDialogButtonBox*>("buttonBox")) {
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  QuilApp()->setupWindow(this);
}

dlgSendMailC::~dlgSendMailC() {
  // The box is a child and is deleted only after this body has run, so the filter comes off while
  // the dialog is still whole.
  if (recipient_) recipient_->removeEventFilter(this);
  if (formLoaded_) QuilApp()->saveWindow(this);
}

PString dlgSendMailC::getRecipient() const {
  return recipient_ ? PString(recipient_->currentText()) : PString();
}

PString dlgSendMailC::getSubject() const { return subject_ ? PString(subject_->text()) : PString(); }

PString dlgSendMailC::getAttachment() const { return attachment_ ? PString(attachment_->text()) : PString(); }

PString dlgSendMailC::getText() const { return text_ ? PString(text_->toPlainText()) : PString(); }

void dlgSendMailC::setSubject(const PString& subject) {
  if (subject_) subject_->setText(subject.toQString());
}

void dlgSendMailC::setAttachment(const PString& attachment) {
  if (attachment_) attachment_->setText(attachment.toQString());
}

void dlgSendMailC::setRecipients(const PStringList& recipients) {
  if (!recipient_) return;
  for (const PString& recipient : recipients) recipient_->addItem(recipient.toQString());
}

PStringList dlgSendMailC::getRecipients() const {
  PStringList recipients;
  // The null check in the condition makes a form without the box answer an empty list.
  for (int i = 0; recipient_ && i < recipient_->count(); ++i)
    recipients.append(PString(recipient_->itemText(i)));
  return recipients;
}

bool logOnToMailSystem(PMapi& mail) {
  // Error is asked first, so no log-on is tried on an object that already reports one; a Logon
  // answer other than 0 is a refusal.
  if (!mail.Error() && mail.Logon() == 0) return true;
  PMessage::Show(mail.GetErrorText());
  return false;
}

// A call that fails or yields no address leaves the box's text as it was, without a message.
void dlgSendMailC::OnSelectOutlookAddress() {
  PMapi mail;
  if (!logOnToMailSystem(mail)) return;
  PStringList addresses;
  // The address joins the box's items only when the box loses the focus (eventFilter).
  if (mail.Address(addresses) == 0 && !addresses.isEmpty() && recipient_ && recipient_->lineEdit())
    recipient_->lineEdit()->setText(addresses.first().toQString());
}

bool dlgSendMailC::eventFilter(QObject* watched, QEvent* event) {
  if (recipient_ && watched == recipient_ && event->type() == QEvent::FocusOut) {
    const QString text = recipient_->currentText();
    const QString lower = text.toLower();
    bool known = false;
    // Compared in lower case: with "Anna" in the list, a typed "anna" adds nothing.
    for (int i = 0; i < recipient_->count() && !known; ++i)
      known = recipient_->itemText(i).toLower() == lower;
    if (!known) recipient_->insertItem(0, QIcon(), text, QVariant());
  }
  // The box gets every event.
  return watched == recipient_ ? false : QDialog::eventFilter(watched, event);
}
