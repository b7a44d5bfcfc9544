// What the mail and dialog tests share: the test configuration and the
// dialogue the mailer is expected to hold with the stand-in.
#pragma once

#include <string>

#include "smtpstandin.h"

#define MAIL_SENDER "crash@example.test"
#define MAIL_REPLY "player@example.test"
#define MAIL_RECIPIENTS "ops@example.test; dev@example.test"

// Points the mailer at server, with the reply address set.
void MailTestConfigure(const std::string& server);

// The whole dialogue on a port other than 25, up to the first "quit".
std::string MailTestDialogue(const std::string& subject, const std::string& report, const std::string& sender,
                             const std::string& notes);
