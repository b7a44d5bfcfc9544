/*
 * Runs a small profiling server and moves data both ways through it. Once enough time has
 * gathered, ProfileUpdate accepts a connection, runs the modules, reads client commands and
 * flushes client buffers. A module's update hands its message to ProfileBroadcast, which copies it
 * into the buffer of each due subscriber for Flush to send. Everything hangs off the one s_server,
 * so ProfileStart must succeed before modules can be registered.
 */
#include "external/src/tonal/src/tonal_profile.h"

#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_profile_test.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_profile"

namespace tonal {

namespace {

ProfileServer* s_server;
ProfileClockFn s_clock;

uint32_t Now() {
    if (s_clock)
        return s_clock();
    uint32_t ms = 0;
    TonalTimeGetMs(&ms);
    return ms;
}

// The closing system is the last one when it is the only one listed.
bool LastSystem() {
    const SystemI* head = TonalGetGlobals()->systemHead;
    int32_t count = 0;
    if (head)
        for (const SystemI* s = head->next; s != head; s = s->next)
            ++count;
    return count == 1;
}

ProfileClient* ClientOf(TonalLink* link) {
    return static_cast<ProfileClient*>(link->owner);
}

void FreeClient(ProfileClient* client) {
    client->link.unlink();
    TonalNetClose(client->socket);
    TONAL_FREE(client->buffer);
    TONAL_FREE(client->command);
    TONAL_FREE(client);
}

// Takes over the socket: a failed allocation closes it here. Each allocation is tried only if the
// one before worked, so testing the last pointer covers all three.
TonalResult AddClient(ProfileServer* server, TonalSocket socket) {
    auto* client = static_cast<ProfileClient*>(TONAL_CALLOC(sizeof(ProfileClient)));
    uint8_t* buffer = client ? static_cast<uint8_t*>(TONAL_ALLOC(PROFILE_BLOCK)) : nullptr;
    uint8_t* command = buffer ? static_cast<uint8_t*>(TONAL_ALLOC(PROFILE_BLOCK)) : nullptr;
    if (!command) {
        TONAL_FREE(buffer);
        TONAL_FREE(client);
        TonalNetClose(socket);
        return RESULT_MEMORY;
    }
    client->link.init();
    client->link.owner = client;
    client->socket = socket;
    client->buffer = buffer;
    client->capacity = PROFILE_BLOCK;
    client->command = command;
    // The zeroed block leaves each type at 0, which is PROFILE_TYPE_COMMAND; unmarked, no slot
    // would look free to Subscribe.
    for (ProfileSubscription& s : client->subscriptions)
        s.type = PROFILE_TYPE_FREE;
    TonalCritSectionEnter(server->lock);
    server->clients.append(&client->link);
    TonalCritSectionLeave(server->lock);
    return RESULT_OK;
}

// Keeps at most one slot per type and subtype. The search goes on past a free slot because a match
// may sit behind it. For a match, a new interval replaces the old one and 0 frees the slot. With
// all slots taken, a new kind is dropped silently.
void Subscribe(ProfileClient* client, uint8_t type, uint8_t subtype, uint32_t interval) {
    ProfileSubscription* free = nullptr;
    for (ProfileSubscription& s : client->subscriptions) {
        if (s.type == type && s.subtype == subtype) {
            if (interval)
                s.intervalMs = interval;
            else
                s.type = PROFILE_TYPE_FREE;
            return;
        }
        if (!free && s.type == PROFILE_TYPE_FREE)
            free = &s;
    }
    if (free)
        *free = {type, subtype, interval, 0};
}

// Takes what the client has sent, at most one command buffer's worth a pass,
// and acts on every whole command. A client never makes the pass wait.
void ReadCommands(ProfileClient* client) {
    uint32_t got = 0;
    TonalResult result =
        TonalNetReceive(client->socket, client->command + client->commandBytes, PROFILE_BLOCK - client->commandBytes,
                        &got);
    if (result != RESULT_OK && result != RESULT_NET_WOULD_BLOCK) {
        client->flags |= PROFILE_CLIENT_BROKEN;
        return;
    }
    client->commandBytes += got;
    uint32_t at = 0;
    while (client->commandBytes - at >= PROFILE_HEADER_BYTES) {
        const uint8_t* c = client->command + at;
        const uint32_t size = ProfileGet32(c);
        // A size of 0 would keep the loop in place for ever, and one above PROFILE_BLOCK could not
        // fit the buffer. The upper limit also means a full buffer holds at least one whole
        // command, so the next receive has room.
        if (size < PROFILE_HEADER_BYTES || size > PROFILE_BLOCK) {
            client->flags |= PROFILE_CLIENT_BROKEN;
            return;
        }
        if (client->commandBytes - at < size)
            break;
        if (c[8] == PROFILE_TYPE_COMMAND && c[9] == 0 && size >= PROFILE_SUBSCRIBE_BYTES)
            Subscribe(client, c[12], c[13], ProfileGet32(c + 14));
        at += size;
    }
    // An unfinished command moves to the front for the next receive to append to. With 30 bytes
    // held and a first command of 18, the last 12 move down and commandBytes becomes 12.
    memmove(client->command, client->command + at, client->commandBytes - at);
    client->commandBytes -= at;
}

// Sends pieces of at most PROFILE_BLOCK: 20000 bytes go as 16384 and 3616. If the socket stops
// taking data, sendPos marks where the next call resumes; both positions return to 0 only after
// the last byte has gone.
TonalResult Flush(ProfileClient* client) {
    while (client->sendPos < client->writeEnd) {
        uint32_t piece = client->writeEnd - client->sendPos;
        if (piece > PROFILE_BLOCK)
            piece = PROFILE_BLOCK;
        uint32_t sent = 0;
        TonalResult result = TonalNetSend(client->socket, client->buffer + client->sendPos, piece, &sent);
        client->sendPos += sent;
        if (result != RESULT_OK)
            return result;
    }
    client->sendPos = client->writeEnd = 0;
    return RESULT_OK;
}

// Queues one message for one client: 53 when it had to be dropped.
TonalResult Queue(ProfileClient* client, ProfileSubscription* subscription, const uint8_t* message, uint32_t size,
                  uint32_t timestamp) {
    if (size > client->capacity) {
        // Whole blocks, and more than size: 20000 bytes give 32768.
        uint32_t capacity = (size / PROFILE_BLOCK + 1) * PROFILE_BLOCK;
        auto* grown = static_cast<uint8_t*>(TONAL_REALLOC(client->buffer, capacity));
        if (!grown)
            return RESULT_MEMORY;
        client->buffer = grown;
        client->capacity = capacity;
    }
    // A complete flush empties the buffer, which by now holds at least size bytes, so the message
    // then fits. If the socket would block, the message is dropped with lastSent untouched, and
    // the subscription stays due. Any other failure marks this client but returns RESULT_OK, so
    // the broadcast goes on to the others.
    if (client->capacity - client->writeEnd < size) {
        TonalResult result = Flush(client);
        if (result == RESULT_NET_WOULD_BLOCK)
            return result;
        if (result != RESULT_OK) {
            client->flags |= PROFILE_CLIENT_BROKEN;
            return RESULT_OK;
        }
    }
    subscription->lastSent = timestamp;
    memcpy(client->buffer + client->writeEnd, message, size);
    client->writeEnd += size;
    return RESULT_OK;
}

template <typename T>
TonalResult NewModule(T** slot) {
    if (!s_server)
        return RESULT_UNINITIALIZED;
    if (*slot)
        return RESULT_OK;
    void* block = TONAL_CALLOC(sizeof(T));
    if (!block)
        return RESULT_MEMORY;
    T* module = new (block) T;
    TonalResult result = module->init();
    if (result != RESULT_OK) {
        // release is virtual, so it also frees what a half-finished init managed to allocate.
        module->release();
        return result;
    }
    s_server->modules.append(&module->link);
    *slot = module;
    return RESULT_OK;
}

template <typename T>
TonalResult RemoveModule(T** slot) {
    if (!s_server || !*slot || !LastSystem())
        return RESULT_OK;
    (*slot)->link.unlink();
    TonalResult result = (*slot)->release();
    *slot = nullptr;
    return result;
}

}  // namespace

void ProfileWriteHeader(uint8_t* message, uint32_t size, uint8_t type, uint8_t subtype) {
    ProfilePut32(message, size);
    ProfilePut32(message + 4, 0);
    message[8] = type;
    message[9] = subtype;
    message[10] = message[11] = 0;
}

// An override frees its own buffers first and calls this last. The module destroys itself here, so
// nothing may touch it afterwards.
TonalResult ProfileModule::release() {
    link.unlink();
    this->~ProfileModule();
    TONAL_FREE(this);
    return RESULT_OK;
}

// Set the clock before ProfileStart: startTime is read there, and timestamps are differences from
// it.
void ProfileSetClock(ProfileClockFn now) {
    s_clock = now;
}

ProfileServer* ProfileGetServer() {
    return s_server;
}

TonalResult ProfileStart(uint16_t port) {
    if (s_server)
        return RESULT_OK;
    auto* server = static_cast<ProfileServer*>(TONAL_CALLOC(sizeof(ProfileServer)));
    if (!server)
        return RESULT_MEMORY;
    // The failure path below closes the listener even when listening was not reached, so the field
    // needs a value that means no socket.
    server->listener = TONAL_INVALID_SOCKET;
    server->clients.init();
    server->modules.init();
    // Starts with a full pass gathered, so the first ProfileUpdate does its work even when 0 ms
    // have elapsed.
    server->accumulatedMs = PROFILE_PASS_MS;
    TonalResult result = TonalSocketStartup();
    if (result == RESULT_OK)
        result = TonalNetListen(port ? port : PROFILE_DEFAULT_PORT, &server->listener);
    if (result == RESULT_OK)
        result = TonalCritSectionCreate(&server->lock, TONAL_LOCK_ALONE);
    if (result != RESULT_OK) {
        TonalNetClose(server->listener);
        TONAL_FREE(server);
        return result;
    }
    server->startTime = Now();
    s_server = server;
    return RESULT_OK;
}

TonalResult ProfileRegisterCpu() {
    return s_server ? NewModule(&s_server->cpu) : RESULT_UNINITIALIZED;
}

TonalResult ProfileRegisterDsp() {
    return s_server ? NewModule(&s_server->dsp) : RESULT_UNINITIALIZED;
}

TonalResult ProfileRemoveCpu() {
    return s_server ? RemoveModule(&s_server->cpu) : RESULT_OK;
}

TonalResult ProfileRemoveDsp() {
    return s_server ? RemoveModule(&s_server->dsp) : RESULT_OK;
}

TonalResult ProfileStop() {
    if (!s_server || !LastSystem())
        return RESULT_OK;
    ProfileServer* server = s_server;
    s_server = nullptr;
    TonalNetClose(server->listener);
    while (!server->clients.empty())
        FreeClient(ClientOf(server->clients.next));
    while (!server->modules.empty())
        static_cast<ProfileModule*>(server->modules.next->owner)->release();
    TonalCritSectionFree(server->lock);
    TonalSocketCleanup();
    TONAL_FREE(server);
    return RESULT_OK;
}

TonalResult ProfileSystemInit(uint16_t port) {
    TonalResult result = ProfileStart(port);
    if (result == RESULT_OK)
        result = ProfileRegisterCpu();
    if (result == RESULT_OK)
        result = ProfileRegisterDsp();
    return result;
}

// Runs all three steps even if one fails and reports the first failure. The modules go first
// because their slots live in the server that ProfileStop frees.
TonalResult ProfileSystemClose() {
    TonalResult result = ProfileRemoveCpu();
    TonalResult dsp = ProfileRemoveDsp();
    TonalResult stop = ProfileStop();
    return result != RESULT_OK ? result : dsp != RESULT_OK ? dsp : stop;
}

TonalResult ProfileUpdate(SystemI* system, uint32_t elapsedMs) {
    ProfileServer* server = s_server;
    if (!server)
        return RESULT_UNINITIALIZED;
    server->accumulatedMs += elapsedMs;
    if (server->accumulatedMs < PROFILE_PASS_MS)
        return RESULT_OK;
    // Calls of 20 ms gather 20, 40, 60 after a pass: the third runs the next pass with t = 60, and
    // counting restarts at 0.
    const uint32_t t = server->accumulatedMs;
    server->accumulatedMs = 0;

    TonalSocket accepted;
    if (TonalNetAccept(server->listener, &accepted) == RESULT_OK) {
        // Every client costs two buffers: connections beyond the limit are turned away.
        int32_t clients = 0;
        for (TonalLink* l = server->clients.next; l != &server->clients; l = l->next)
            ++clients;
        if (clients >= PROFILE_MAX_CLIENTS) {
            TonalNetClose(accepted);
        } else {
            TonalResult result = AddClient(server, accepted);
            if (result != RESULT_OK)
                return result;
        }
    }

    for (TonalLink* l = server->modules.next; l != &server->modules; l = l->next) {
        auto* module = static_cast<ProfileModule*>(l->owner);
        bool due = module->intervalMs == 0;
        if (!due) {
            module->accumulatedMs += t;
            // The comparison is strict: with an interval of 100 and passes of 50 ms, the module
            // runs on the third pass, at 150.
            due = module->intervalMs < module->accumulatedMs;
        }
        if (due) {
            if (module->intervalMs)
                module->accumulatedMs = 0;
            // Modules run before the flush below, so fresh data can leave in the same pass. An
            // error ends the pass before clients are served.
            TonalResult result = module->update(system, t);
            if (result != RESULT_OK)
                return result;
        }
    }

    TonalResult result = RESULT_OK;
    TonalCritSectionEnter(server->lock);
    for (TonalLink* l = server->clients.next; l != &server->clients && result == RESULT_OK; l = l->next) {
        ProfileClient* client = ClientOf(l);
        if (client->flags & PROFILE_CLIENT_BROKEN)
            continue;
        ReadCommands(client);
        if (client->flags & PROFILE_CLIENT_BROKEN)
            continue;  // nothing it was sent would arrive
        TonalResult flushed = Flush(client);
        if (flushed != RESULT_OK && flushed != RESULT_NET_WOULD_BLOCK) {
            client->flags |= PROFILE_CLIENT_BROKEN;
            result = flushed;
        }
    }
    // This also collects clients that Queue marked during a broadcast. The next link is read
    // first, because freeing the client frees the link it contains.
    for (TonalLink* l = server->clients.next; l != &server->clients;) {
        ProfileClient* client = ClientOf(l);
        l = l->next;
        if (client->flags & PROFILE_CLIENT_BROKEN)
            FreeClient(client);
    }
    TonalCritSectionLeave(server->lock);
    return result;
}

// Size, type and subtype are read from the message, so its header must already be written. The
// timestamp goes into the caller's buffer.
TonalResult ProfileBroadcast(uint8_t* message) {
    ProfileServer* server = s_server;
    if (!server || !message)
        return RESULT_INVALID_PARAM;
    const uint32_t size = ProfileGet32(message);
    const uint8_t type = message[8], subtype = message[9];
    TonalCritSectionEnter(server->lock);
    const uint32_t timestamp = Now() - server->startTime;
    ProfilePut32(message + 4, timestamp);
    TonalResult answer = RESULT_OK;
    for (TonalLink* l = server->clients.next; l != &server->clients; l = l->next) {
        ProfileClient* client = ClientOf(l);
        if (client->flags & PROFILE_CLIENT_BROKEN)
            continue;
        for (ProfileSubscription& s : client->subscriptions) {
            // Strictly older than the interval: with 100 ms and a last send at 1000, the
            // subscription is due at 1101 but not at 1100.
            if (s.type != type || s.subtype != subtype || !(s.intervalMs < timestamp - s.lastSent))
                continue;
            TonalResult result = Queue(client, &s, message, size, timestamp);
            if (result == RESULT_MEMORY) {
                TonalCritSectionLeave(server->lock);
                return result;
            }
            if (result != RESULT_OK)
                answer = result;
            break;
        }
    }
    TonalCritSectionLeave(server->lock);
    return answer;
}

}  // namespace tonal
