// The error-report mailer: a plain SMTP client over Windows Sockets 1.1.
#include "base/os/win32/exe/errdump/errmail.h"

#include <winsock2.h>

#include <cstdint>
#include <new>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/osansi.h"
#include "base/rtl/str.h"

namespace {

// The report server, "host:port".
char s_server[128];
char s_sender[128];
char s_recipients[512];
char s_domain[128];
// The user's address; the default sender until one is set.
char s_replyAddress[128];
bool s_replySet;

const unsigned REPLY_BUFFER = 1460;
const unsigned SEND_BUFFER = 1460;

// Reads server replies line by line. The buffer always starts at a line start.
struct SmtpReader {
    SOCKET sock;
    unsigned used;
    bool skipLine;  // the rest of a matched line has not arrived yet
    char buf[REPLY_BUFFER];
};

enum EWait { WAIT_MATCH, WAIT_REJECTED, WAIT_CLOSED };

bool ReplyMatches(const char line[], const char pattern[]) {
    for (unsigned i = 0; i < 4; ++i) {
        if (pattern[i] != '?' && pattern[i] != line[i])
            return false;
    }
    return true;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Waits for a line whose first four characters match pattern ('?' matches any).
// A final reply line ("ddd ") with another code is a rejection: waiting on for
// a line that will never come would only run into the dialog's deadline.
EWait SmtpWait(SmtpReader* reader, const char pattern[]) {
    for (;;) {
        unsigned pos = 0;
        for (;;) {
            if (reader->skipLine) {
                while (pos < reader->used && reader->buf[pos] != '\n')
                    ++pos;
                if (pos == reader->used)
                    break;
                ++pos;
                reader->skipLine = false;
            }
            if (reader->used - pos < 4)
                break;
            const char* line = reader->buf + pos;
            if (ReplyMatches(line, pattern)) {
                pos += 4;
                reader->skipLine = true;
                MoveMemory(reader->buf, reader->buf + pos, reader->used - pos);
                reader->used -= pos;
                return WAIT_MATCH;
            }
            if (IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]) && line[3] == ' ')
                return WAIT_REJECTED;
            // A line that does not end the wait: skip it whole.
            reader->skipLine = true;
        }
        // Keep only the incomplete line. One that fills the buffer has been
        // judged by its start already; the rest is skipped as it comes.
        if (pos < reader->used)
            MoveMemory(reader->buf, reader->buf + pos, reader->used - pos);
        reader->used -= pos;
        if (reader->used == REPLY_BUFFER)
            reader->used = 0;
        int got = recv(reader->sock, reader->buf + reader->used, (int)(REPLY_BUFFER - reader->used), 0);
        if (got <= 0)
            return WAIT_CLOSED;
        reader->used += (unsigned)got;
    }
}

// Buffers outgoing text. In the message, a line that starts with a dot gets a
// second one, so no text of the report can end the message early.
struct SmtpWriter {
    SOCKET sock;
    unsigned used;
    bool failed;
    bool lineStart;
    char buf[SEND_BUFFER];
};

void SmtpFlush(SmtpWriter* writer) {
    unsigned sent = 0;
    while (!writer->failed && sent < writer->used) {
        int n = send(writer->sock, writer->buf + sent, (int)(writer->used - sent), 0);
        if (n <= 0)
            writer->failed = true;
        else
            sent += (unsigned)n;
    }
    writer->used = 0;
}

void SmtpPutByte(SmtpWriter* writer, char ch) {
    if (writer->used == SEND_BUFFER)
        SmtpFlush(writer);
    writer->buf[writer->used++] = ch;
}

void SmtpPut(SmtpWriter* writer, const char text[], bool stuffDots = false) {
    for (; *text; ++text) {
        if (stuffDots && writer->lineStart && *text == '.')
            SmtpPutByte(writer, '.');
        writer->lineStart = *text == '\n';
        SmtpPutByte(writer, *text);
    }
}

// The next address of a ";"-separated list into dest; returns where the one
// after it starts, or null when there is none.
const char* NextRecipient(const char list[], char dest[], unsigned chars) {
    unsigned len = 0;
    while (list[len] && list[len] != ';')
        ++len;
    StrCopy(dest, list, len + 1 < chars ? len + 1 : chars);
    if (!list[len])
        return nullptr;
    const char* next = list + len + 1;
    while (*next == ' ')
        ++next;
    return *next ? next : nullptr;
}

void SmtpPutMessage(SmtpWriter* writer, const ErrMailParams* params) {
    writer->lineStart = true;
    const char* texts[] = {
        "From: ", s_sender, " <", s_sender, ">\r\nTo: ", s_recipients,
        "\r\nSubject: ", params->subject,
        "\r\nContent-Type: text/plain; charset=\"utf-8\"", "\r\n\r\n",
        params->report,
        "\r\n*--> Email from <--*\r\n", params->sender,
        "\r\n\r\n", params->notes,
    };
    for (const char* text : texts)
        SmtpPut(writer, text, true);
    SmtpPut(writer, "\r\n.\r\n");
}

// The SMTP dialogue on a connected socket; true when the server took the message.
bool SmtpExchange(SOCKET sock, const ErrMailParams* params) {
    SmtpReader reader;
    reader.sock = sock;
    reader.used = 0;
    reader.skipLine = false;
    SmtpWriter writer;
    writer.sock = sock;
    writer.used = 0;
    writer.failed = false;
    writer.lineStart = false;

    const char* nextRecipient = s_recipients;
    unsigned step = 0;
    for (;;) {
        EWait wait = SmtpWait(&reader, step == 4 ? "354 " : "2?? ");
        if (wait != WAIT_MATCH)
            return step == 5;
        switch (step) {
            case 0:
                SmtpPut(&writer, "helo ");
                SmtpPut(&writer, s_domain);
                SmtpPut(&writer, "\r\n");
                step = 1;
                break;
            case 1:
                SmtpPut(&writer, "mail from:<");
                SmtpPut(&writer, s_sender);
                SmtpPut(&writer, ">\r\n");
                step = 2;
                break;
            case 2: {
                char address[128];
                nextRecipient = NextRecipient(nextRecipient, address, sizeof(address));
                SmtpPut(&writer, "rcpt to:<");
                SmtpPut(&writer, address);
                SmtpPut(&writer, ">\r\n");
                if (!nextRecipient)
                    step = 3;
                break;
            }
            case 3:
                SmtpPut(&writer, "data\r\n");
                step = 4;
                break;
            case 4:
                SmtpPutMessage(&writer, params);
                step = 5;
                break;
            case 5:
                SmtpPut(&writer, "quit\r\n");
                break;
            default:
                ASSERT_SWITCH_UNREACHED(step);
        }
        SmtpFlush(&writer);
        if (writer.failed)
            return step == 5;
    }
}

DWORD WINAPI MailThreadProc(void* param) {
    return ErrMailSend((const ErrMailParams*)param);
}

// The file name after its folders.
const char* FileNamePart(const char path[]) {
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    return name;
}

}  // namespace

void ErrSetMailConfig(const char server[], const char sender[], const char recipients[], const char domain[]) {
    StrCopy(s_server, server, sizeof(s_server));
    StrCopy(s_sender, sender, sizeof(s_sender));
    StrCopy(s_recipients, recipients, sizeof(s_recipients));
    StrCopy(s_domain, domain, sizeof(s_domain));
    if (!s_replySet)
        StrCopy(s_replyAddress, sender, sizeof(s_replyAddress));
}

void ErrSetMailFrom(const wchar_t address[]) {
    OsStrToAnsi(s_replyAddress, address, sizeof(s_replyAddress));
    s_replySet = true;
}

ErrMailParams* ErrMailBuildParams(char report[], unsigned bufferBytes, const char title[], const char program[],
                                  const char file[], unsigned line, bool useReply, const char notesUtf8[]) {
    ASSERT(bufferBytes >= sizeof(ErrMailParams) + 8);
    uintptr_t at = ((uintptr_t)report + bufferBytes - sizeof(ErrMailParams)) & ~(uintptr_t)7;
    char* block = (char*)at;
    block[-1] = 0;
    ErrMailParams* params = new (block) ErrMailParams{};
    params->report = report;

    // The server entry: "host:port", port 25 without a colon.
    unsigned hostLen = 0;
    while (s_server[hostLen] && s_server[hostLen] != ':')
        ++hostLen;
    StrCopy(params->host, s_server, hostLen + 1 < sizeof(params->host) ? hostLen + 1 : sizeof(params->host));
    params->port = s_server[hostLen] == ':' ? StrToUnsigned(s_server + hostLen + 1, nullptr, 10) : 25;

    StrCopy(params->sender, useReply ? s_replyAddress : s_sender, sizeof(params->sender));
    bool notes = notesUtf8[0] != 0;
    StrPrintf(params->subject, sizeof(params->subject), "Error:%s %s (%s:%u)%s", title, program,
              FileNamePart(file ? file : ""), line, notes ? " (notes)" : "");
    if (notes)
        StrPrintf(params->notes, sizeof(params->notes), "User notes:\r\n%s\r\n", notesUtf8);
    return params;
}

unsigned ErrMailSend(const ErrMailParams* params) {
    // Unconfigured: an empty host would look up this machine.
    if (!params->host[0] || !s_recipients[0] || params->port == 0 || params->port > 0xFFFF)
        return ERR_MAIL_FAILED;

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(1, 1), &wsa))
        return ERR_MAIL_FAILED;
    unsigned result = ERR_MAIL_FAILED;
    const hostent* host = gethostbyname(params->host);
    if (host && host->h_addrtype == AF_INET && host->h_length == 4) {
        for (char** addr = host->h_addr_list; *addr; ++addr) {
            SOCKET sock = socket(AF_INET, SOCK_STREAM, 0);
            if (sock == INVALID_SOCKET)
                break;
            sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_port = htons((u_short)params->port);
            CopyMemory(&to.sin_addr, *addr, 4);
            if (connect(sock, (const sockaddr*)&to, sizeof(to)) == SOCKET_ERROR) {
                closesocket(sock);
                continue;
            }
            // The report server on its own port expects this byte first.
            const char hello = 0x08;
            bool ok = params->port == 25 || send(sock, &hello, 1, 0) == 1;
            if (ok && SmtpExchange(sock, params))
                result = ERR_MAIL_SENT;
            closesocket(sock);
            break;
        }
    }
    WSACleanup();
    return result;
}

HANDLE ErrMailStart(ErrMailParams* params) {
    DWORD id;
    return CreateThread(nullptr, 0, MailThreadProc, params, 0, &id);
}
