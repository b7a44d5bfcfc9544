#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/win32/src/tonal_net.h"

namespace tonal {

constexpr int32_t NET_MAX_REDIRECTS = 16;
constexpr uint32_t NET_META_BUFFER = 4081;  // 16 x 255 bytes and a terminator

enum NetServerType : int32_t { NET_SERVER_UNKNOWN = -1, NET_SERVER_HTTP = 1, NET_SERVER_SHOUTCAST = 2,
                               NET_SERVER_ICECAST = 3 };
enum NetContentKind : int32_t { NET_CONTENT_UNKNOWN = 0, NET_CONTENT_OGG = 3, NET_CONTENT_MP3 = 4 };

struct NetUrl {
    char host[256];
    uint16_t port;
    uint8_t portGiven;
    char path[256];
    char credentials[4096];  // Base64 of "user:password", empty without
    uint8_t mms;
    uint8_t secure;  // "https": no secure transport here, so never connected
};

// True for the names a net file serves: "http://", "https://", "mms://" or the
// same with a backslash pair, in any case.
bool NetIsUrl(const char* name);
TonalResult NetParseUrl(const char* url, NetUrl* out);

// A stream read from an HTTP, Shoutcast or Icecast server: one GET, redirects
// followed, chunked bodies joined, in-band metadata taken out and its stream
// titles turned into tags. Reads only forward.
class NetFile : public File {
public:
    NetFile();
    ~NetFile() override;
    TonalResult getTags(TagList** tags) override;
    TonalResult reallyOpen(const void* name, uint32_t* size) override;
    TonalResult reallyClose() override;
    TonalResult reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) override;
    TonalResult reallySeek(uint32_t offset) override;
    void reallyCancel() override;

    TonalSocket socket = TONAL_INVALID_SOCKET;
    int32_t serverType = NET_SERVER_UNKNOWN;
    uint32_t received = 0;
    int32_t httpStatus = 0;
    uint32_t metaInterval = 0;
    uint32_t metaCountdown = 0;
    uint8_t* metaBuffer = nullptr;
    int32_t contentKind = NET_CONTENT_UNKNOWN;
    TagList* tags = nullptr;
    uint8_t chunked = 0;
    uint32_t chunkLeft = 0;

private:
    TonalResult connect(NetUrl* url, const char* name, uint32_t* size);
    TonalResult sendRequest(const NetUrl& url, bool withCredentials);
    TonalResult settle(const char* name);
    TonalResult followRedirect(NetUrl* url);
    TonalResult readHeaders(uint32_t* size);
    TonalResult readAudio(uint8_t* out, uint32_t bytes, uint32_t* got, bool parseMeta);
    TonalResult readMetadata(bool parse);
    TonalResult parseMetadata();
    TonalResult receiveBody(uint8_t* out, uint32_t bytes, uint32_t* got);
    TonalResult receiveBodyExact(uint8_t* out, uint32_t bytes, uint32_t* got);
    TonalResult nextChunk();
    void drop();
    // One line of a reply's status or headers, by the open's deadline and
    // within the reply's share of header bytes.
    TonalResult headerLine(char* line, uint32_t size);

    uint8_t chunkTrailer_ = 0;  // the CR LF after a chunk's data is still to come
    uint32_t headerDeadline_ = 0;
    uint32_t headerBytesLeft_ = 0;
};

}  // namespace tonal
