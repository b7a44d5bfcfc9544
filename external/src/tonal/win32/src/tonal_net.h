// The audio library's thin layer over Windows Sockets, shared by the network
// stream file and the profiling server. Every operation answers a result code.
#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

using TonalSocket = intptr_t;
constexpr TonalSocket TONAL_INVALID_SOCKET = -1;

// Host-name lookups and connects give up after this long.
constexpr uint32_t TONAL_NET_TIMEOUT_MS = 5000;

TonalResult TonalSocketStartup();
TonalResult TonalSocketCleanup();
bool TonalSocketReady();

// Connects to a dotted IPv4 address or a host name within the time-out. On
// every failure the socket is closed and the out value is TONAL_INVALID_SOCKET.
TonalResult TonalNetConnect(const char* host, uint16_t port, TonalSocket* out);
// A non-blocking listening socket on the loopback address only.
TonalResult TonalNetListen(uint16_t port, TonalSocket* out);
// The accepted socket is non-blocking, like the listening one.
TonalResult TonalNetAccept(TonalSocket listening, TonalSocket* out);
TonalResult TonalNetClose(TonalSocket socket);
// Ends any receive or line read waiting on the socket, whenever it began, and
// makes later ones return at once; both directions are shut down.
TonalResult TonalNetAbort(TonalSocket socket);
// A blocking receive on the socket gives up after `ms` (0: never), answering
// RESULT_NET_SOCKET_ERROR with what came before.
TonalResult TonalNetSetReceiveTimeout(TonalSocket socket, uint32_t ms);

TonalResult TonalNetSend(TonalSocket socket, const void* data, uint32_t length, uint32_t* sent);
// Exactly `length` bytes; the out value holds what came before a failure.
TonalResult TonalNetReceive(TonalSocket socket, void* buffer, uint32_t length, uint32_t* received);
// One line without its CR and LF bytes, always terminated. A line longer than
// size - 1 bytes is cut: one more byte is consumed and the rest stays unread.
TonalResult TonalNetReadLine(TonalSocket socket, char* buffer, uint32_t size);
// The same, the whole line by `deadlineMs` (a value of the millisecond clock,
// TonalTimeGetMs): a line still coming then answers RESULT_HTTP_TIMEOUT, the
// one time-out code of the results, however steadily its bytes trickle in.
TonalResult TonalNetReadLineBy(TonalSocket socket, char* buffer, uint32_t size, uint32_t deadlineMs);
