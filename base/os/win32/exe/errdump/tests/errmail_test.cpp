#include "base/os/win32/exe/errdump/errmail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "mailtest.h"

namespace {

const char MAILED_REPORT[] = "*--> Crash <--*\r\nAssertion: index < m_count\r\nbase/rtl/array.h(42)\r\n";

// A report buffer as the crash report hands it over.
struct ReportBuffer {
    // ErrMailBuildParams puts its structure at the end of these bytes, behind the short texts used
    // here. A returned pointer therefore dies with this object, and a second Build reuses the same
    // place.
    std::vector<char> bytes = std::vector<char>(8192);
    explicit ReportBuffer(const char text[]) { strcpy(bytes.data(), text); }
    ErrMailParams* Build(bool useReply, const char notes[], const char file[] = "base/rtl/array.h") {
        return ErrMailBuildParams(bytes.data(), (unsigned)bytes.size(), "Assertion", "Qm.exe", file, 42, useReply,
                                  notes);
    }
};

TEST(ErrMail, SendsTheDialogueAndTheMessage) {
    // The flag picks the address shown under "Email from", while the From header stays the sender
    // in both rows. Notes add their own block and the "(notes)" mark in the subject.
    const struct {
        bool useReply;
        const char* notes;
        const char* subject;
        const char* sender;
        const char* notesPart;
    } cases[] = {
        {true, "it froze\r\n\xC3\xA9", "Error:Assertion Qm.exe (array.h:42) (notes)", MAIL_REPLY,
         "User notes:\r\nit froze\r\n\xC3\xA9\r\n"},
        {false, "", "Error:Assertion Qm.exe (array.h:42)", MAIL_SENDER, ""},
    };
    for (const auto& c : cases) {
        CSmtpStandIn server(CSmtpStandIn::MODE_NORMAL);
        MailTestConfigure(server.Server());
        ReportBuffer report(MAILED_REPORT);
        EXPECT_EQ(ErrMailSend(report.Build(c.useReply, c.notes)), (unsigned)ERR_MAIL_SENT);
        EXPECT_EQ(server.Received(), MailTestDialogue(c.subject, MAILED_REPORT, c.sender, c.notesPart));
    }
}

// One greeting line reads "220-250 not a reply", so a mailer that took a code from the middle of a
// line would lose step. The expected dialogue is the same as for one-line replies.
TEST(ErrMail, MultiLineRepliesCutAnywhere) {
    CSmtpStandIn server(CSmtpStandIn::MODE_MULTILINE);
    MailTestConfigure(server.Server());
    ReportBuffer report(MAILED_REPORT);
    EXPECT_EQ(ErrMailSend(report.Build(true, "")), (unsigned)ERR_MAIL_SENT);
    EXPECT_EQ(server.Received(),
              MailTestDialogue("Error:Assertion Qm.exe (array.h:42)", MAILED_REPORT, MAIL_REPLY, ""));
}

TEST(ErrMail, LinesStartingWithADotAreDoubled) {
    CSmtpStandIn server(CSmtpStandIn::MODE_NORMAL);
    MailTestConfigure(server.Server());
    // Undoubled, the first dot would follow the blank line after the headers and form CR LF dot CR
    // LF, which ends the mail text there. A line that already starts with two dots still gains
    // one: "..y" goes out as "...y".
    ReportBuffer report(".\r\nx\r\n.\r\n..y");
    EXPECT_EQ(ErrMailSend(report.Build(true, ".note")), (unsigned)ERR_MAIL_SENT);
    EXPECT_EQ(server.Received(), MailTestDialogue("Error:Assertion Qm.exe (array.h:42) (notes)",
                                                  "..\r\nx\r\n..\r\n...y", MAIL_REPLY,
                                                  "User notes:\r\n..note\r\n"));
}

TEST(ErrMail, ThreadEndsWithTheResult) {
    CSmtpStandIn server(CSmtpStandIn::MODE_NORMAL);
    MailTestConfigure(server.Server());
    ReportBuffer report(MAILED_REPORT);
    HANDLE thread = ErrMailStart(report.Build(true, ""));
    ASSERT_NE(thread, nullptr);
    // GetExitCodeThread gives STILL_ACTIVE for a running thread, so its end has to be awaited
    // before the code is read.
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, (DWORD)ERR_MAIL_SENT);
    CloseHandle(thread);
}

TEST(ErrMail, ServerErrorFails) {
    CSmtpStandIn server(CSmtpStandIn::MODE_REJECT_RCPT);
    MailTestConfigure(server.Server());
    ReportBuffer report(MAILED_REPORT);
    EXPECT_EQ(ErrMailSend(report.Build(true, "")), (unsigned)ERR_MAIL_FAILED);
    // The mailer gives up at the rejection instead of waiting for the deadline.
    EXPECT_TRUE(server.WaitDone(5000));
    EXPECT_EQ(server.Received(), "\x08helo example.test\r\nmail from:<" MAIL_SENDER ">\r\nrcpt to:<ops@example.test>\r\n");
}

TEST(ErrMail, RefusedConnectionFails) {
    MailTestConfigure("127.0.0.1:" + std::to_string(SmtpClosedPort()));
    ReportBuffer report(MAILED_REPORT);
    EXPECT_EQ(ErrMailSend(report.Build(true, "")), (unsigned)ERR_MAIL_FAILED);
}

TEST(ErrMail, UnconfiguredSendsNothing) {
    ErrSetMailConfig("", MAIL_SENDER, MAIL_RECIPIENTS, "example.test");
    ReportBuffer report(MAILED_REPORT);
    EXPECT_EQ(ErrMailSend(report.Build(true, "")), (unsigned)ERR_MAIL_FAILED);
    ErrSetMailConfig("127.0.0.1:25", MAIL_SENDER, "", "example.test");
    EXPECT_EQ(ErrMailSend(report.Build(true, "")), (unsigned)ERR_MAIL_FAILED);
}

TEST(ErrMailParams, ServerEntry) {
    const struct {
        const char* server;
        const char* host;
        unsigned port;
    } cases[] = {
        {"reports.example.test:6112", "reports.example.test", 6112},
        {"reports.example.test", "reports.example.test", 25},
    };
    for (const auto& c : cases) {
        ErrSetMailConfig(c.server, MAIL_SENDER, MAIL_RECIPIENTS, "example.test");
        ReportBuffer report(MAILED_REPORT);
        ErrMailParams* params = report.Build(true, "");
        EXPECT_STREQ(params->host, c.host);
        EXPECT_EQ(params->port, c.port);
    }
}

TEST(ErrMailParams, SubjectNamesTheFileWithoutFolders) {
    ReportBuffer report(MAILED_REPORT);
    EXPECT_STREQ(report.Build(false, "", "base\\os\\win32\\exe\\errdump\\ederror")->subject,
                 "Error:Assertion Qm.exe (ederror:42)");
    EXPECT_STREQ(report.Build(false, "", "plain.cpp")->subject, "Error:Assertion Qm.exe (plain.cpp:42)");
}

TEST(ErrMailParams, FullReportLosesItsEnd) {
    const unsigned TEXT_BYTES = 0x80000;
    // Leaves room for the largest start offset, 7, and for the terminator written one byte past
    // the size passed on.
    std::vector<char> buffer(TEXT_BYTES + 1 + 16, 0);
    for (unsigned offset = 0; offset < 8; ++offset) {
        char* text = buffer.data() + offset;
        memset(text, 'x', TEXT_BYTES);
        text[TEXT_BYTES] = 0;
        ErrMailParams* params = ErrMailBuildParams(text, TEXT_BYTES, "Exception", "Qm.exe", "a.cpp", 1, false, "");
        // The structure has to fit below the end of the text buffer, with its start rounded down
        // to a multiple of 8; the eight offsets try each remainder.
        uintptr_t expected = ((uintptr_t)text + TEXT_BYTES - sizeof(ErrMailParams)) & ~(uintptr_t)7;
        EXPECT_EQ((uintptr_t)params, expected);
        EXPECT_EQ(params->report, text);
        // The text is cut so that its terminator is the byte right before the structure.
        EXPECT_EQ(strlen(text), (size_t)((char*)params - 1 - text));
    }
}

}  // namespace
