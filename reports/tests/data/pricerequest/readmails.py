"""Prints the mails of a mail drop folder (1.eml, 2.eml, ... in number order) as the standard
library's MIME parser reads them: recipient, decoded subject, the text part's type and its text."""
import email
import email.policy
import pathlib
import sys

folder = pathlib.Path(sys.argv[1])
for path in sorted(folder.glob("*.eml"), key=lambda p: int(p.stem)):
    message = email.message_from_bytes(path.read_bytes(), policy=email.policy.default)
    body = message.get_body(preferencelist=("plain",))
    print("== %s" % path.name)
    print("To: %s" % message["To"])
    print("Subject: %s" % message["Subject"])
    print("Text: %s %s" % (body.get_content_type(), body.get_content_charset()))
    sys.stdout.write(body.get_content())
    print("== end")
