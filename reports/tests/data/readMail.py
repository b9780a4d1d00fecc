"""Reads a mail file back with Python's own MIME parser, for the report tests.

readMail.py <mail file> <folder>: prints one JSON object with the mail's recipient, subject, the
text of its plain-text parts and the file names of its attachments, and writes each attachment
into the folder under its file name.
"""
import email
import email.policy
import json
import os
import sys


def main():
    mail_path, folder = sys.argv[1], sys.argv[2]
    with open(mail_path, "rb") as source:
        mail = email.message_from_binary_file(source, policy=email.policy.default)
    texts = []
    attachments = []
    for part in mail.walk():
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            name = part.get_filename()
            attachments.append(name)
            with open(os.path.join(folder, os.path.basename(name)), "wb") as target:
                target.write(part.get_payload(decode=True))
        elif part.get_content_type() == "text/plain":
            texts.append(part.get_content())
    json.dump({"to": str(mail["To"]), "subject": str(mail["Subject"]), "texts": texts,
               "attachments": attachments}, sys.stdout)


if __name__ == "__main__":
    main()
