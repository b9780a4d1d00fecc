// The mail drop behind PMapi: each mail a MIME file below $TAVORIN_USER/MailDrop; no network.
#include "quilcore/PMapi.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "engineJournal.h"
#include "quilcore/PPathName.h"
#include "reportControl.h"

namespace {

const char crlf[] = "\r\n";

bool hasLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Tabs and other control characters count as not plain; an empty text counts as plain.
bool isPlainAscii(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  }
  return true;
}

// Base64 in lines of 76 characters, each ended by CR LF.
QByteArray base64Lines(const QByteArray& bytes) {
  const QByteArray text = bytes.toBase64();
  QByteArray lines;
  // 100 bytes become 136 characters, thus one line of 76 and one of 60. Empty input gives no line
  // at all.
  for (int at = 0; at < text.size(); at += 76) lines += text.mid(at, 76) + crlf;
  return lines;
}

// An RFC 2047 header text: plain ASCII as it is, else encoded words of at most 45 bytes of
// UTF-8 each (never splitting a character), folded onto lines of their own.
QByteArray headerText(const QString& text) {
  // 45 bytes make 60 base64 characters, and with the 12 around them a word of 72, within the 75
  // that RFC 2047 allows. Thirty two-byte characters give one word of 22 characters (44 bytes) and
  // one of 8.
  if (isPlainAscii(text)) return text.toLatin1();
  QByteArray words;
  QByteArray chunk;
  auto flush = [&] {
    if (chunk.isEmpty()) return;
    // The blank after the break marks a continued header line; mail readers drop it between two
    // encoded words.
    if (!words.isEmpty()) words += "\r\n ";
    words += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    chunk.clear();
  };
  for (int at = 0; at < text.size();) {
    // Both halves of a surrogate pair are converted together, since one half alone has no valid
    // UTF-8 form.
    const int length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    const QByteArray piece = text.mid(at, length).toUtf8();
    if (chunk.size() + piece.size() > 45) flush();
    chunk += piece;
    at += length;
  }
  flush();
  return words;
}

// The attachment's file name parameter: quoted ASCII, else RFC 2231 percent-encoded UTF-8.
QByteArray fileNameParameter(const QString& name) {
  // A quote or backslash would need escaping inside the quoted form, so such names take the
  // encoded one: a"b.pdf becomes a%22b.pdf.
  if (isPlainAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
    return "filename=\"" + name.toLatin1() + "\"";
  return "filename*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

QByteArray contentTypeOf(const QString& name) {
  // Only the part after the last dot decides, in any case; a name without one falls through to the
  // general type.
  const QString extension = QFileInfo(name).suffix().toLower();
  if (extension == QLatin1String("zip")) return "application/zip";
  if (extension == QLatin1String("pdf")) return "application/pdf";
  if (extension == QLatin1String("html") || extension == QLatin1String("htm")) return "text/html";
  return "application/octet-stream";
}

bool writeAll(int fd, const QByteArray& bytes) {
  for (qint64 done = 0; done < bytes.size();) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A result
    // of 0 counts as failure, or the loop might never end.
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

PMapi::PMapi() {
  QMutexLocker guard(&quilcore::reportControl().mutex);
  // The mode is fixed here for the life of the object; a later setMailMode affects only objects
  // made after it. The address book and the refused recipients are read at each call instead.
  mode_ = static_cast<int>(quilcore::reportControl().mailMode);
  if (mode_ == static_cast<int>(quilcoreMailModeE::error))
    error_ = QStringLiteral("The mail system cannot be used (mail drop mode error).");
}

PMapi::~PMapi() = default;

bool PMapi::Error() const { return mode_ == static_cast<int>(quilcoreMailModeE::error); }

PString PMapi::GetErrorText() const { return PString(error_); }

// Keeps the text for GetErrorText, writes it to the journal and hands the result back, so that a
// caller can fail in one return statement.
int PMapi::fail(const QString& text, int result) {
  error_ = text;
  quilcore::journalAdd("PMapi failed: " + text.toStdString());
  return result;
}

int PMapi::Logon() {
  if (Error()) return fail(error_, 1);
  if (mode_ == static_cast<int>(quilcoreMailModeE::logonFailure))
    return fail(QStringLiteral("The log-on to the mail system was refused."), 1);
  loggedOn_ = true;
  quilcore::journalAdd("PMapi Logon");
  return 0;
}

void PMapi::Logoff() {
  // A second Logoff, or one without a log-on, leaves no journal line.
  if (loggedOn_) quilcore::journalAdd("PMapi Logoff");
  loggedOn_ = false;
}

int PMapi::Address(PStringList& addresses) {
  QStringList book;
  {
    // The book is copied so that the lock is free again before the caller's list is filled.
    QMutexLocker guard(&quilcore::reportControl().mutex);
    book = quilcore::reportControl().addressBook;
  }
  // The caller's list stays untouched when nothing was chosen.
  if (book.isEmpty()) return 1;
  addresses.clear();
  for (const QString& address : book) addresses.append(PString(address));
  return 0;
}

int PMapi::SendMail(const PString& recipient, const PString& subject, const PString& text,
                    const PString& attachment) {
  // An empty attachment name becomes a list with one empty item, which the other overload skips,
  // so the mail goes out without an attachment.
  return SendMail(recipient, subject, text, PStringList{attachment});
}

// Answers 0 for a stored mail, 1 for a cancelled one and 2 for a failure. The whole message is
// built in memory first, so an unreadable attachment fails the call before any file is made in the
// drop.
int PMapi::SendMail(const PString& recipient, const PString& subject, const PString& text,
                    const PStringList& attachments) {
  const QString to = recipient.toQString().trimmed();
  if (!loggedOn_) return fail(QStringLiteral("Not logged on to the mail system."), 2);
  // A break would end the To or Subject line early and turn the rest into header lines of its own.
  // The untrimmed recipient is tested, so even a trailing break is refused.
  if (hasLineBreak(recipient.toQString()) || hasLineBreak(subject.toQString()))
    return fail(QStringLiteral("A recipient or subject holds a line break."), 2);
  if (to.isEmpty()) return fail(QStringLiteral("The mail has no recipient."), 2);
  if (mode_ == static_cast<int>(quilcoreMailModeE::cancel)) {
    quilcore::journalAdd("PMapi SendMail cancelled");
    return 1;
  }
  if (mode_ == static_cast<int>(quilcoreMailModeE::sendFailure))
    return fail(QStringLiteral("The mail could not be sent."), 2);
  {
    QMutexLocker guard(&quilcore::reportControl().mutex);
    if (quilcore::reportControl().refusedRecipients.contains(to))
      return fail(QStringLiteral("The recipient %1 was refused.").arg(to), 2);
  }

  // A fixed boundary is enough because the content of each part is base64, which has neither "-"
  // nor "_" and so cannot hold a boundary line.
  const QByteArray boundary = "=_quil_mail_boundary";
  QByteArray mail;
  mail += "MIME-Version: 1.0\r\n";
  mail += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + crlf;
  mail += "To: " + (isPlainAscii(to) ? to.toLatin1() : to.toUtf8()) + crlf;
  mail += "Subject: " + headerText(subject.toQString()) + crlf;
  mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  mail += "--" + boundary + crlf;
  mail += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  mail += base64Lines(text.toQString().toUtf8());
  for (const PString& path : attachments) {
    const QString name = path.toQString();
    if (name.isEmpty()) continue;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
      return fail(QStringLiteral("The attachment %1 cannot be read.").arg(name), 2);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
      return fail(QStringLiteral("The attachment %1 cannot be read.").arg(name), 2);
    // base64Lines ends each line with CR LF, so the boundary starts on a line of its own, as MIME
    // requires.
    mail += "--" + boundary + crlf;
    mail += "Content-Type: " + contentTypeOf(name) + crlf;
    mail += "Content-Disposition: attachment; " + fileNameParameter(QFileInfo(name).fileName()) + crlf;
    mail += "Content-Transfer-Encoding: base64\r\n\r\n";
    mail += base64Lines(bytes);
  }
  mail += "--" + boundary + "--\r\n";

  const QString drop =
      PPathName::MergeDirAndFile(PString("$TAVORIN_USER").resolved(), "MailDrop").toQString();
  // A path that still starts with "$" holds an unresolved variable; mkpath would make a folder of
  // that literal name below the current directory.
  if (drop.startsWith(QLatin1Char('$')) || !QDir().mkpath(drop))
    return fail(QStringLiteral("The mail drop %1 cannot be made.").arg(drop), 2);
  // Takes the lowest free number: with 1.eml and 3.eml present, the mail becomes 2.eml. The
  // numbers therefore do not show the order of sending once files have been removed.
  for (int number = 1; number < 100000; ++number) {
    const QString path = drop + QStringLiteral("/%1.eml").arg(number);
    const QByteArray local = QFile::encodeName(path);
    // O_EXCL makes testing for the name and creating the file one step, so two senders cannot get
    // the same file. Mode 0600 keeps the mail to its owner.
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    // Any other error, such as a missing permission, would meet the next number too, so the search
    // ends.
    if (fd < 0) break;
    const bool written = writeAll(fd, mail);
    // close comes first in the condition so that it runs even after a failed write; it can also
    // report a write error itself. Either failure removes the file, so that no partial mail stays
    // in the drop.
    if (::close(fd) != 0 || !written) {
      ::unlink(local.constData());
      break;
    }
    // Clears the text of an earlier failure, so GetErrorText is empty after a success.
    error_.clear();
    quilcore::journalAdd("PMapi SendMail " + path.toStdString());
    return 0;
  }
  return fail(QStringLiteral("The mail drop %1 cannot be written.").arg(drop), 2);
}
