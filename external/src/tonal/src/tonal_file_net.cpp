/*
 * Turns a URL into a socket positioned at the body of a 200 reply, then hands out that body as
 * plain audio bytes. Opening parses the name into a NetUrl, and connect repeats the request with
 * that NetUrl, rewritten by each redirect, until the final reply's headers set the chunk, metadata
 * and server state that reads depend on. Reads pass through layers: readAudio separates audio from
 * metadata blocks, and receiveBody strips chunk framing for both before touching the socket. The
 * received counter covers audio bytes alone and serves as the stream position. A close, a failed
 * connect and the destructor release the socket and metadata buffer through drop.
 */
#include "external/src/tonal/src/tonal_file_net.h"

#include <cstdio>
#include <cstring>

#include "external/src/tonal/src/tonal_file_net_test.h"
#include "external/src/tonal/src/tonal_http.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_string.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_file_net"

namespace tonal {

namespace {

constexpr uint32_t kLineSize = 8192;
constexpr uint32_t kReadPiece = 4096;
constexpr uint32_t kSkipPiece = 16384;
constexpr int kMaxHeaderLines = 256;     // a server that never ends its headers is refused
constexpr uint32_t kReceiveTimeoutMs = 15000;  // a stalled server fails the read instead of hanging it
constexpr uint32_t kHeaderBytes = 32768;        // the status line and headers of one reply

// Read once per open, when connect computes its deadline, so a new limit does not move the
// deadline of an open already under way.
uint32_t s_openLimitMs = 15000;

struct Scheme {
    const char* prefix;
    int length;
    bool mms, secure;
};
const Scheme kSchemes[] = {
    {"http://", 7, false, false}, {"http:\\\\", 7, false, false}, {"https://", 8, false, true},
    {"https:\\\\", 8, false, true}, {"mms://", 6, true, false},     {"mms:\\\\", 6, true, false},
};

const Scheme* FindScheme(const char* url) {
    for (const Scheme& s : kSchemes)
        if (TonalStrCmpNI(url, s.prefix, s.length) == 0)
            return &s;
    return nullptr;
}

// A byte that would let a host or path end the request line early.
bool UnsafeInRequest(char c) {
    // The cast keeps bytes from 0x80 up out of the first test: as a signed char they would be
    // negative and compare below a space, and UTF-8 paths would be refused.
    return uint8_t(c) <= ' ' || c == 0x7f;
}

bool IsTrailingSpace(char c) {
    return c == '\t' || c == '\n' || c == ' ';
}

struct HeaderTag {
    const char* prefix;  // matched case-sensitively at the start of the line
    const char* name;
    int32_t kind;
    int32_t serverType;
};
// The "icy-" prefixes end at the colon and the "ice-" ones include a space, so "icy-name:Radio"
// matches but "ice-name:Radio" does not. readHeaders skips the prefix by its length and then any
// further spaces, so the stored text starts at the value itself.
const HeaderTag kHeaderTags[] = {
    {"icy-br:", "icy-br", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"icy-pub:", "icy-pub", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"icy-notice1:", "icy-notice1", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"icy-notice2:", "icy-notice2", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"icy-name:", "icy-name", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"icy-genre:", "icy-genre", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"icy-url:", "icy-url", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"icy-irc:", "icy-irc", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"icy-icq:", "icy-icq", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"icy-aim:", "icy-aim", TAG_KIND_SHOUTCAST, NET_SERVER_SHOUTCAST},
    {"ice-bitrate: ", "ice-bitrate", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-description: ", "ice-description", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-public: ", "ice-public", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-name: ", "ice-name", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-genre: ", "ice-genre", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-url: ", "ice-url", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-irc: ", "ice-irc", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-icq: ", "ice-icq", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-aim: ", "ice-aim", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-audio-info: ", "ice-audio-info", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
    {"ice-private: ", "ice-private", TAG_KIND_ICECAST, NET_SERVER_ICECAST},
};

bool StartsWith(const char* line, const char* prefix) {
    return TonalStrCmpN(line, prefix, TonalStrLen(prefix)) == 0;
}

const char* SkipSpaces(const char* s) {
    while (*s == ' ')
        ++s;
    return s;
}

// Decimal digits that fit 32 bits; anything else does not parse.
bool ParseDecimal(const char* s, uint32_t* value) {
    uint64_t v = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9'; ++s, ++digits) {
        v = v * 10 + uint32_t(*s - '0');
        // Checked after every digit, so v cannot grow far enough to overflow its 64 bits. The
        // largest value accepted is 4294967294. On failure *value is left unwritten, and
        // readHeaders then keeps what it had.
        if (v > 0xFFFFFFFEu)
            return false;
    }
    // A space or tab may follow the number, whatever comes after it: "128 kbps" gives 128, while
    // "128k" and an empty string fail.
    if (digits == 0 || (*s && *s != ' ' && *s != '\t'))
        return false;
    *value = uint32_t(v);
    return true;
}

TonalResult AddStringTag(TagList* tags, int32_t kind, const char* name, const char* text, bool unique) {
    return TagListAdd(tags, kind, name, text, TonalStrLen(text), TAG_DATA_STRING, unique);
}

}  // namespace

void NetSetOpenLimit(uint32_t ms) {
    s_openLimitMs = ms;
}

bool NetIsUrl(const char* name) {
    return name && FindScheme(name);
}

// Splits the URL from left to right, moving "at" past the scheme, credentials, host and port until
// the path remains. An empty host is accepted here: followRedirect relies on that for path-only
// locations, and reallyOpen rejects it itself. On failure *out may be partly filled.
TonalResult NetParseUrl(const char* url, NetUrl* out) {
    if (!url || !out)
        return RESULT_INVALID_PARAM;
    // The clearing also supplies the terminators: host and path are copied below with memcpy,
    // which adds none.
    memset(out, 0, sizeof(*out));
    const Scheme* scheme = FindScheme(url);
    if (!scheme)
        return RESULT_INVALID_PARAM;
    out->mms = scheme->mms;
    out->secure = scheme->secure;
    const char* at = url + scheme->length;

    // "user:password@" before the first slash.
    const char* slash = strchr(at, '/');
    const char* sign = strchr(at, '@');
    char credentials[3072] = {};
    if (sign && (!slash || sign < slash)) {
        size_t length = size_t(sign - at);
        if (length >= sizeof(credentials))
            return RESULT_INVALID_PARAM;  // its Base64 would not fit either
        memcpy(credentials, at, length);
        at = sign + 1;
    }

    // Bounds the host copy as well, since the host is a part of this string: at most 254
    // characters go into the 256-byte array.
    if (strlen(at) >= 255)
        return RESULT_INVALID_PARAM;
    size_t hostLength = strcspn(at, "/:");
    memcpy(out->host, at, hostLength);
    for (size_t i = 0; i < hostLength; ++i)
        if (UnsafeInRequest(out->host[i]))
            return RESULT_INVALID_PARAM;
    at += hostLength;

    out->port = 80;
    if (*at == ':') {
        ++at;
        uint32_t port = 0;
        int digits = 0;
        // Accumulation stops after six digits, which keeps port from overflowing on a long run,
        // while digits goes on counting so that the length test below refuses it. "00080" passes
        // as 80; "000080" has six digits and fails.
        for (; *at >= '0' && *at <= '9'; ++at, ++digits)
            if (digits < 6)
                port = port * 10 + uint32_t(*at - '0');
        if (digits == 0 || digits > 5 || port == 0 || port > 65535)
            return RESULT_INVALID_PARAM;
        out->port = uint16_t(port);
        out->portGiven = 1;
    }

    // Whitespace can be the first character here only after a port, as in "host:80 ". Without a
    // port it would have been taken into the host and refused there.
    if (*at == 0 || *at == '\t' || *at == '\n' || *at == ' ') {
        TonalStrCopy(out->path, "/");
    } else {
        size_t length = strlen(at);
        if (length >= 255)
            return RESULT_INVALID_PARAM;
        // Trailing blanks and line ends are forgiven, but one inside the path is refused by the
        // loop below: "/a.mp3 \n" becomes "/a.mp3", while "/a b.mp3" fails.
        while (length > 0 && IsTrailingSpace(at[length - 1]))
            --length;
        memcpy(out->path, at, length);
        for (size_t i = 0; i < length; ++i)
            if (UnsafeInRequest(out->path[i]))
                return RESULT_INVALID_PARAM;
    }

    if (credentials[0])
        return Base64Encode(credentials, out->credentials, int32_t(sizeof(out->credentials)));
    return RESULT_OK;
}

NetFile::NetFile() {
    kind = FILE_KIND_NET;
    // Skipping forward still works through reallySeek, which reads and discards; going back would
    // need data that is already gone.
    flags &= ~FILE_SEEKABLE;
}

NetFile::~NetFile() {
    drop();
    if (tags)
        TagListFree(tags);
}

// The caller gets the file's own list, not a copy; it is freed in the destructor. Before an open
// has created the list, *out is null and the result is RESULT_TAG_NOT_FOUND.
TonalResult NetFile::getTags(TagList** out) {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = tags;
    return tags ? RESULT_OK : RESULT_TAG_NOT_FOUND;
}

// Can run more than once, for instance on close and again in the destructor, because both members
// are reset after release. The tags are left alone, so they outlive a close and can still be
// queried.
void NetFile::drop() {
    TonalNetClose(socket);
    socket = TONAL_INVALID_SOCKET;
    if (metaBuffer)
        TONAL_FREE(metaBuffer);
    metaBuffer = nullptr;
}

TonalResult NetFile::reallyOpen(const void* name, uint32_t* size) {
    if (!name || (flags & FILE_WIDE_NAME))
        return RESULT_INVALID_PARAM;
    TonalResult result = TonalNetInit();
    if (result != RESULT_OK)
        return result;
    *size = FILE_NO_LENGTH;
    NetUrl url;
    result = NetParseUrl(static_cast<const char*>(name), &url);
    if (result != RESULT_OK)
        return result;
    // Without a secure transport an https address would go out in the clear.
    if (url.mms || url.secure)
        return RESULT_UNSUPPORTED;
    if (!url.host[0])
        return RESULT_INVALID_PARAM;
    // The list is created once and kept if the same object is opened again.
    if (!tags && !(tags = TagListCreate()))
        return RESULT_MEMORY;
    serverType = NET_SERVER_UNKNOWN;
    // Must be reset before connect, because connect reads the reply headers that fill these in. A
    // leftover chunkLeft or metaCountdown from an earlier open would make the first read misplace
    // the framing.
    received = metaInterval = metaCountdown = chunkLeft = 0;
    chunked = chunkTrailer_ = 0;
    contentKind = NET_CONTENT_UNKNOWN;
    result = connect(&url, static_cast<const char*>(name), size);
    if (result != RESULT_OK)
        drop();
    return result;
}

// Host and path go in unescaped, which relies on NetParseUrl having refused spaces and control
// bytes. "Icy-MetaData:1" asks the server to interleave titles with the audio; a server that does
// so announces the spacing in "icy-metaint:".
TonalResult NetFile::sendRequest(const NetUrl& url, bool withCredentials) {
    char request[5200];
    int n = snprintf(request, sizeof(request),
                     "GET %s HTTP/1.1\r\nHost: %s\r\nUser-Agent: Tonal/%d.%d\r\nIcy-MetaData:1\r\n%s%s%s"
                     "Connection: close\r\n\r\n",
                     url.path, url.host, 22, 2, withCredentials ? "Authorization: Basic " : "",
                     withCredentials ? url.credentials : "", withCredentials ? "\r\n" : "");
    // snprintf returns the length it needed, so a value at or above the buffer size means the
    // request was cut and must not be sent.
    if (n < 0 || n >= int(sizeof(request)))
        return RESULT_INVALID_PARAM;
    uint32_t sent = 0;
    return TonalNetSend(socket, request, uint32_t(n), &sent);
}

// Runs one request per pass until a reply settles the outcome. Failure returns leave the socket as
// it is, for reallyOpen to drop. The name stays the one first asked for, even after redirects, and
// settle judges the content by it.
TonalResult NetFile::connect(NetUrl* url, const char* name, uint32_t* size) {
    // Credentials belong to the host and port they were given for.
    char originHost[sizeof(url->host)];
    TonalStrCopy(originHost, url->host);
    const uint16_t originPort = url->port;
    const bool hasCredentials = url->credentials[0] != 0;

    // However slowly a server answers, the open ends in time.
    TonalTimeGetMs(&headerDeadline_);
    // Set once, outside the loop, so that all redirects share a single time limit.
    headerDeadline_ += s_openLimitMs;
    char line[kLineSize];
    for (int32_t redirects = 0;;) {
        TonalResult result = TonalNetConnect(url->host, url->port, &socket);
        if (result != RESULT_OK)
            return result;
        TonalNetSetReceiveTimeout(socket, kReceiveTimeoutMs);
        // Compared with the first host and port, not the previous hop: a redirect elsewhere goes
        // without the credentials, and one that leads back gets them again.
        bool sameOrigin = TonalStrCmpI(url->host, originHost) == 0 && url->port == originPort;
        result = sendRequest(*url, hasCredentials && sameOrigin);
        if (result != RESULT_OK)
            return result;

        // Unlike the deadline, this allowance starts afresh for each reply, before its status line
        // is read.
        headerBytesLeft_ = kHeaderBytes;
        result = headerLine(line, sizeof(line));
        if (result != RESULT_OK)
            return result;
        int32_t protocol = 0, status = 0;
        result = HttpParseStatusLine(line, TonalStrLen(line) + 1, &protocol, &status);
        if (result != RESULT_OK)
            return result;
        httpStatus = status;
        switch (status) {
        case 200:
            result = readHeaders(size);
            return result == RESULT_OK ? settle(name) : result;
        case 301:
        case 302:
        case 303:
        case 305:
        case 307:
            // Sixteen redirects are followed; the seventeenth fails the open.
            if (++redirects > NET_MAX_REDIRECTS)
                return RESULT_HTTP;
            result = followRedirect(url);
            if (result != RESULT_OK)
                return result;
            // Closed only now, because followRedirect still reads the old reply's headers from it.
            // Resetting the member keeps drop from closing the same socket again if the next
            // connection fails.
            TonalNetClose(socket);
            socket = TONAL_INVALID_SOCKET;
            continue;
        case 401:
        case 403:
            return RESULT_HTTP_ACCESS;
        case 404:
            return RESULT_FILE_NOT_FOUND;
        case 407:
            return RESULT_HTTP_PROXY_AUTH;
        case 408:
            return RESULT_HTTP_TIMEOUT;
        default:
            return status >= 500 && status <= 505 ? RESULT_HTTP_SERVER_ERROR : RESULT_HTTP;
        }
    }
}

// Fixes the content kind once the headers are known. Shoutcast and unidentified servers are taken
// as MP3; for others the last four characters of the name decide, so "/live.ogg" is Ogg but
// "/live.ogg?id=1" stays unknown.
TonalResult NetFile::settle(const char* name) {
    // Metadata blocks are only understood inside MP3 data.
    if (serverType == NET_SERVER_SHOUTCAST || serverType == NET_SERVER_UNKNOWN) {
        contentKind = NET_CONTENT_MP3;
    } else {
        int length = TonalStrLen(name);
        const char* tail = name + (length >= 4 ? length - 4 : 0);
        contentKind = TonalStrCmpI(tail, ".ogg") == 0   ? NET_CONTENT_OGG
                      : TonalStrCmpI(tail, ".mp3") == 0 ? NET_CONTENT_MP3
                                                        : NET_CONTENT_UNKNOWN;
    }
    if (metaInterval) {
        // The first metadata block comes after one full interval of audio, so the countdown starts
        // full. The buffer exists only when an interval was announced, and readMetadata is reached
        // only in that case.
        metaCountdown = metaInterval;
        metaBuffer = static_cast<uint8_t*>(TONAL_CALLOC(NET_META_BUFFER));
        if (!metaBuffer)
            return RESULT_MEMORY;
    }
    return RESULT_OK;
}

TonalResult NetFile::headerLine(char* line, uint32_t size) {
    TonalResult result = headerBytesLeft_ ? TonalNetReadLineBy(socket, line, size, headerDeadline_) : RESULT_HTTP;
    if (result != RESULT_OK)
        return result;
    // The 2 stands for the CR LF that is not in the returned text. A 30-character header therefore
    // costs 32 bytes of the allowance, and a blank line costs 2.
    const uint32_t used = uint32_t(TonalStrLen(line)) + 2;
    if (used > headerBytesLeft_) {
        // Zeroing the allowance makes every further call for this reply fail without touching the
        // socket.
        headerBytesLeft_ = 0;
        return RESULT_HTTP;
    }
    headerBytesLeft_ -= used;
    return RESULT_OK;
}

// Reads the reply's headers up to its location and rewrites host, path and port in *url.
// Credentials inside the new location are not carried over. A reply whose headers end without a
// location fails with RESULT_HTTP.
TonalResult NetFile::followRedirect(NetUrl* url) {
    char line[kLineSize];
    for (int i = 0;; ++i) {
        TonalResult result = i == kMaxHeaderLines ? RESULT_HTTP : headerLine(line, sizeof(line));
        if (result == RESULT_HTTP_TIMEOUT)
            return result;
        if (result != RESULT_OK || !line[0])
            return RESULT_HTTP;
        if (StartsWith(line, "Location: "))
            break;
    }
    const char* value = line + 10;
    const Scheme* scheme = FindScheme(value);
    if (scheme && (scheme->secure || scheme->mms))
        return RESULT_UNSUPPORTED;
    char location[kLineSize + 8] = "http://";
    TonalStrCopy(scheme ? location : location + 7, value);
    NetUrl next;
    TonalResult result = NetParseUrl(location, &next);
    if (result != RESULT_OK)
        return result;
    if (next.host[0])
        TonalStrCopy(url->host, next.host);
    if (next.path[0])
        TonalStrCopy(url->path, next.path);
    // A location that names a host names its port too, or the scheme's default;
    // one without (a path only) stays where it is.
    if (next.host[0] || next.portGiven)
        url->port = next.port;
    return RESULT_OK;
}

// Collects body length, framing, metadata spacing and station tags from the 200 reply. Names are
// matched with exact case. *size changes only if a length parses, so it otherwise keeps the
// no-length value set by reallyOpen.
TonalResult NetFile::readHeaders(uint32_t* size) {
    char line[kLineSize];
    for (int i = 0; i < kMaxHeaderLines; ++i) {
        // Too slow or too long is refused; any other failed read ends the headers.
        TonalResult read = headerLine(line, sizeof(line));
        if (read == RESULT_HTTP_TIMEOUT || read == RESULT_HTTP)
            return read;
        if (read != RESULT_OK || !line[0])
            return RESULT_OK;
        int32_t implied = NET_SERVER_UNKNOWN;
        if (StartsWith(line, "Content-Length:")) {
            uint32_t value;
            if (ParseDecimal(SkipSpaces(line + 15), &value))
                *size = value;
            implied = NET_SERVER_HTTP;
        } else if (StartsWith(line, "Transfer-Encoding: chunked")) {
            chunked = 1;
            implied = NET_SERVER_HTTP;
        } else if (StartsWith(line, "icy-metaint:")) {
            uint32_t value;
            if (ParseDecimal(SkipSpaces(line + 12), &value))
                metaInterval = value;
            implied = NET_SERVER_SHOUTCAST;
        } else {
            for (const HeaderTag& h : kHeaderTags) {
                if (StartsWith(line, h.prefix)) {
                    TonalResult result =
                        AddStringTag(tags, h.kind, h.name, SkipSpaces(line + TonalStrLen(h.prefix)), false);
                    if (result != RESULT_OK)
                        return result;
                    implied = h.serverType;
                    break;
                }
            }
        }
        // The first header that implies a server type wins. If "Content-Length:" precedes
        // "icy-name:", the type stays NET_SERVER_HTTP although the tag is still stored, and settle
        // then goes by the file extension.
        if (serverType == NET_SERVER_UNKNOWN)
            serverType = implied;
    }
    return RESULT_HTTP;
}

// Chunk framing ---------------------------------------------------------------------

TonalResult NetFile::nextChunk() {
    char line[64];
    TonalResult result;
    // The line end after a chunk's data is read lazily, when the next chunk is needed, so handing
    // out the last bytes of a chunk does not wait for more input. The first chunk has none before
    // it.
    if (chunkTrailer_) {
        result = TonalNetReadLine(socket, line, sizeof(line));
        if (result != RESULT_OK)
            return result;
        if (line[0])
            return RESULT_FILE_EOF;  // chunk data longer than its size said
        chunkTrailer_ = 0;
    }
    result = TonalNetReadLine(socket, line, sizeof(line));
    if (result != RESULT_OK)
        return result;
    uint32_t value = 0;
    int digits = 0;
    const char* at = line;
    for (;; ++at, ++digits) {
        char c = TonalCharLower(*at);
        int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (nibble < 0)
            break;
        // Eight hex digits fill the 32 bits; a ninth would push the top ones out.
        if (digits == 8)
            return RESULT_FILE_EOF;
        // For "1a0;x" the value goes 1, 26, 416, and the loop stops at ";". A size of 0 marks the
        // end of the body and is reported below as end of file.
        value = value << 4 | uint32_t(nibble);
    }
    // Extensions after ";" are allowed; a cut line or other text is not.
    if (digits == 0 || value == 0 || (*at && *at != ';' && *at != ' ' && *at != '\t') ||
        TonalStrLen(line) == int(sizeof(line)) - 1)
        return RESULT_FILE_EOF;
    chunkLeft = value;
    chunkTrailer_ = 1;
    return RESULT_OK;
}

// May deliver fewer bytes than asked, since one call does not cross a chunk boundary. With 100
// bytes left in the chunk, a request for 4096 is cut to 100 and the next call reads a new size
// line.
TonalResult NetFile::receiveBody(uint8_t* out, uint32_t bytes, uint32_t* got) {
    *got = 0;
    if (chunked) {
        if (chunkLeft == 0) {
            TonalResult result = nextChunk();
            if (result != RESULT_OK)
                return result;
        }
        if (bytes > chunkLeft)
            bytes = chunkLeft;
    }
    TonalResult result = TonalNetReceive(socket, out, bytes, got);
    // Subtracted even when the receive failed, so the count stays in step with the bytes already
    // taken from the socket.
    if (chunked)
        chunkLeft -= *got;
    return result;
}

// Joins pieces across chunk boundaries, which metadata blocks may straddle. On failure *got tells
// how much arrived before it.
TonalResult NetFile::receiveBodyExact(uint8_t* out, uint32_t bytes, uint32_t* got) {
    *got = 0;
    while (*got < bytes) {
        uint32_t n = 0;
        TonalResult result = receiveBody(out + *got, bytes - *got, &n);
        *got += n;
        if (result != RESULT_OK)
            return result;
    }
    return RESULT_OK;
}

// Metadata ----------------------------------------------------------------------------

TonalResult NetFile::parseMetadata() {
    auto* text = reinterpret_cast<char*>(metaBuffer);  // zero-filled past the block: always terminated
    // Both keys are searched for before anything is written: the zero that ends the title would
    // hide a StreamUrl behind it.
    char* url = const_cast<char*>(TonalStrStr(text, "StreamUrl='"));
    char* title = const_cast<char*>(TonalStrStr(text, "StreamTitle='"));
    if (url)
        url += 11;
    if (title)
        title += 13;
    // Values end before the first ";" after them, the closing quote dropped.
    auto valueEnd = [](char* value) {
        char* end = strchr(value, ';');
        if (!end)
            end = value + strlen(value);
        // The end > value test matters for an empty value such as "StreamUrl=';": the character
        // before it is the opening quote, and dropping that would put the end ahead of the start.
        return end > value && end[-1] == '\'' ? end - 1 : end;
    };
    char* titleEnd = title ? valueEnd(title) : nullptr;
    char* urlEnd = url ? valueEnd(url) : nullptr;
    if (titleEnd)
        *titleEnd = 0;
    if (urlEnd)
        *urlEnd = 0;

    TonalResult result = RESULT_OK;
    if (title) {
        // "Band - Song" is split at the first " - " into ARTIST "Band" and TITLE "Song", the 3
        // below skipping the separator. Without one, the whole text becomes ARTIST and no TITLE is
        // added.
        char* separator = const_cast<char*>(TonalStrStr(title, " - "));
        if (separator)
            *separator = 0;
        result = AddStringTag(tags, TAG_KIND_SHOUTCAST, "ARTIST", title, true);
        if (result == RESULT_OK && separator)
            result = AddStringTag(tags, TAG_KIND_SHOUTCAST, "TITLE", separator + 3, true);
    }
    if (result == RESULT_OK && url)
        result = AddStringTag(tags, TAG_KIND_SHOUTCAST, "StreamUrl", url, true);
    return result;
}

// Called when the countdown reaches zero. It reads through receiveBodyExact, so these bytes count
// neither towards received nor towards the next interval. For Ogg or unknown content nothing is
// consumed and the countdown simply restarts.
TonalResult NetFile::readMetadata(bool parse) {
    if (contentKind == NET_CONTENT_MP3) {
        uint8_t length = 0;
        uint32_t got = 0;
        receiveBodyExact(&length, 1, &got);
        if (got != 1)
            return RESULT_NET_SOCKET_ERROR;
        memset(metaBuffer, 0, NET_META_BUFFER);
        // The length byte counts units of 16: 2 means 32 bytes, and 255 means 4080, which leaves
        // the last byte of the buffer zero as terminator. A 0 means nothing changed, and no text
        // is parsed.
        TonalResult result = receiveBodyExact(metaBuffer, 16u * length, &got);
        if (result != RESULT_OK)
            return result;
        if (parse && length) {
            result = parseMetadata();
            if (result != RESULT_OK)
                return result;
        }
    } else if (contentKind != NET_CONTENT_UNKNOWN && contentKind != NET_CONTENT_OGG) {
        return RESULT_INVALID_PARAM;
    }
    metaCountdown = metaInterval;
    return RESULT_OK;
}

// Reading -------------------------------------------------------------------------------

TonalResult NetFile::readAudio(uint8_t* out, uint32_t bytes, uint32_t* got, bool parseMeta) {
    *got = 0;
    if (bytes == 0)
        return RESULT_OK;
    for (;;) {
        // Tested before any audio is read, so a block due at this point is consumed first and does
        // not reach the caller's buffer.
        if (metaInterval && metaCountdown == 0) {
            TonalResult result = readMetadata(parseMeta);
            if (result != RESULT_OK)
                return result;
            continue;
        }
        uint32_t want = bytes;
        // The request is cut so that it ends at the next metadata block at the latest. With an
        // interval of 8192 and a request for 16384, the piece limit gives two receives of up to
        // 4096, and the read after them starts with the block.
        if (metaInterval && want > metaCountdown)
            want = metaCountdown;
        if (length != FILE_NO_LENGTH) {
            if (received >= length)
                return RESULT_FILE_EOF;
            if (want > length - received)
                want = length - received;
        }
        if (want > kReadPiece)
            want = kReadPiece;
        uint32_t n = 0;
        TonalResult result = receiveBody(out, want, &n);
        received += n;
        if (metaInterval)
            metaCountdown -= n;
        *got = n;
        // Returns after the first piece that brings data, so callers must expect short reads and
        // call again.
        if (n > 0 || result != RESULT_OK)
            return result;
    }
}

TonalResult NetFile::reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) {
    return readAudio(static_cast<uint8_t*>(buffer), bytes, bytesRead, true);
}

// Moves ahead by reading and discarding; a target behind the position fails. Metadata on the way
// is still taken out of the stream but not parsed, so skipped titles do not become tags. After a
// failure the position stays wherever the skipping got to.
TonalResult NetFile::reallySeek(uint32_t target) {
    if (target < received)
        return RESULT_FILE_COULD_NOT_SEEK;
    if (target == received)
        return RESULT_OK;
    uint32_t scratchSize = target - received < kSkipPiece ? target - received : kSkipPiece;
    auto* scratch = static_cast<uint8_t*>(TONAL_ALLOC(scratchSize));
    if (!scratch)
        return RESULT_MEMORY;
    TonalResult result = RESULT_OK;
    while (received < target) {
        uint32_t want = target - received < scratchSize ? target - received : scratchSize;
        uint32_t got = 0;
        if (readAudio(scratch, want, &got, false) != RESULT_OK || got == 0) {
            result = RESULT_FILE_COULD_NOT_SEEK;
            break;
        }
    }
    TONAL_FREE(scratch);
    return result;
}

TonalResult NetFile::reallyClose() {
    drop();
    return RESULT_OK;
}

// Leaves the members unchanged: the socket is still closed by drop.
void NetFile::reallyCancel() {
    // A file thread blocked in a receive returns at once.
    TonalNetAbort(socket);
}

}  // namespace tonal
