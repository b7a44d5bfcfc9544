/*
 * Sets the mailer's test configuration and spells out, byte for byte, the client side of the
 * dialogue that this configuration should produce.
 */
#include "mailtest.h"

#include "base/os/win32/exe/errdump/errmail.h"

void MailTestConfigure(const std::string& server) {
    ErrSetMailConfig(server.c_str(), MAIL_SENDER, MAIL_RECIPIENTS, "example.test");
    ErrSetMailFrom(L"" MAIL_REPLY);
}

// Dots have to be doubled by the caller. The report's final line break is added here, but notes
// must be empty or a block that brings its own.
std::string MailTestDialogue(const std::string& subject, const std::string& report, const std::string& sender,
                             const std::string& notes) {
    return "\x08"
           "helo example.test\r\n"
           "mail from:<" MAIL_SENDER ">\r\n"
           "rcpt to:<ops@example.test>\r\n"
           "rcpt to:<dev@example.test>\r\n"
           "data\r\n"
           "From: " MAIL_SENDER " <" MAIL_SENDER ">\r\n"
           "To: " MAIL_RECIPIENTS "\r\n"
           "Subject: " + subject + "\r\n"
           "Content-Type: text/plain; charset=\"utf-8\"\r\n"
           "\r\n" + report + "\r\n"
           "*--> Email from <--*\r\n" + sender + "\r\n"
           "\r\n" + notes + "\r\n"
           ".\r\n"
           "quit\r\n";
}
