// The send-mail dialog of the mail export: recipient (the addresses known so far to choose from),
// subject, the attachment's file name and a plain text. GUI thread.
#pragma once

#include <QDialog>
#include <QString>

#include "quilcore/PString.h"

class PMapi;
class QComboBox;
class QLineEdit;
class QTextEdit;

// Logs the messaging object on to the mail system: false, after showing the mail system's error
// text, when it cannot be used or refuses the log-on.
bool logOnToMailSystem(PMapi& mail);

class dlgSendMailC : public QDialog {
  Q_OBJECT
 public:
  // The dialog on the form "forms:dlgSendMail.ui", its window settings restored.
  explicit dlgSendMailC(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  // Stores the window settings first.
  ~dlgSendMailC() override;

  // Each answers an empty text, or does nothing, when its widget is not on the form.
  // The recipient box's current text.
  PString getRecipient() const;
  PString getSubject() const;
  PString getAttachment() const;
  // The text as plain text.
  PString getText() const;
  void setSubject(const PString& subject);
  void setAttachment(const PString& attachment);
  // Appends the addresses after the recipient box's items.
  void setRecipients(const PStringList& recipients);
  // The recipient box's item texts in order.
  PStringList getRecipients() const;

 public slots:
  // Puts the first address chosen in the mail system's address book into the recipient box's
  // text; the mail system's error text is shown when it cannot be used or refuses the log-on.
  void OnSelectOutlookAddress();

 protected:
  // The dialog on the form of the name ("forms:<file>"); a form that cannot be loaded gives an
  // empty dialog whose accessors answer empty texts.
  dlgSendMailC(const QString& form, QWidget* parent, Qt::WindowFlags flags);
  // When the recipient box loses the focus, its text becomes the first item unless an item of
  // the same text (ignoring case) is there. The event goes on to the box.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool formLoaded_ = false;
  QComboBox* recipient_ = nullptr;
  QLineEdit* subject_ = nullptr;
  QLineEdit* attachment_ = nullptr;
  QTextEdit* text_ = nullptr;
};
