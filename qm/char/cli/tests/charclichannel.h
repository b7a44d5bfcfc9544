// The character channel end to end through the message layer: a game
// connection without a socket whose server side the stand-in plays with its
// own cipher and codec, encoding the stand-in game server's messages
// (tools/standin/servers/sichar.h) by the client's receive table, and
// reading what the client sends as the stand-in game server reads it.
// Shared by the tests of the character client, of the agent views and of
// the walk.
#pragma once

#include <cstring>
#include <vector>

#include "net/msg/msgconn.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charcliacq.h"
#include "qm/char/cli/charcliactivity.h"
#include "qm/item/cli/itemclitome.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/char/cli/charclibundle.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/char/cli/charclipet.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/char/cli/charclititle.h"
#include "qm/item/cli/itemcli.h"
#include "qm/net/cli/netcli.h"
#include "qm/party/cli/partycli.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/sicrypt.h"
#include "tools/standin/servers/sichar.h"

class CCharChannel {
public:
    CCharChannel() {
        static const bool s_registered = [] {
            CharCliChannelRegister();
            return true;
        }();
        (void)s_registered;
        s_written.clear();
        MsgConnSetWriteProc(Capture);
        uint8_t seed[20] = {};
        m_conn = MsgConnOpen(nullptr, NETCLI_PROTOCOL_GAME, OnHandshake, MSG_GROUP_BYTES, standin::GroupBlock(),
                             sizeof(seed), seed);
        if (!m_conn || s_written.size() < 2)
            return;
        // The server's key record, as the stand-in answers the client's public value.
        uint8_t secret[20];
        standin::SharedSecret(s_written.data() + 2, s_written.size() - 2, secret);
        std::vector<uint8_t> record = {1, 22};
        for (unsigned i = 0; i < 20; ++i)
            record.push_back(secret[i] ^ KEY[i]);
        m_ready = MsgConnRecv(m_conn, record.data(), (unsigned)record.size(), 0) == 1;
        uint8_t mixed[20];
        standin::KeyMix(KEY, mixed);
        m_cipher = standin::Rc4(mixed);
        m_clientCipher = standin::Rc4(mixed);
        m_readFrom = s_written.size();
    }
    ~CCharChannel() {
        if (m_conn)
            MsgConnClose(m_conn, false, 0);
        MsgConnSetWriteProc(nullptr);
    }
    CCharChannel(const CCharChannel&) = delete;
    CCharChannel& operator=(const CCharChannel&) = delete;

    bool Ready() const { return m_ready; }
    // The message as the stand-in writes it: false when it does not fit the
    // client's definition or the client's connection drops.
    bool Send(const standin::MsgBuilder& msg) {
        uint32_t id;
        memcpy(&id, msg.Ptr(), 4);
        const std::vector<uint32_t>* def = ClientReceives().Find(id);
        if (!def)
            return false;
        std::vector<uint8_t> wire = standin::Encode(*def, id, msg.Ptr(), msg.Size());
        return !wire.empty() && SendWire(std::move(wire));
    }
    // Bytes as they go on the wire, enciphered: hostile input.
    bool SendWire(std::vector<uint8_t> wire) {
        m_cipher.Process(wire.data(), wire.size());
        return MsgConnRecv(m_conn, wire.data(), (unsigned)wire.size(), 0) == 1;
    }

    // The connection itself, for the requests to go on (AgentSetConnection).
    MsgConn* Conn() const { return m_conn; }

    // What the client sent since the last call, each message as the stand-in
    // reads it (the id word, then the fields), or as the layouts given read
    // it; a message that does not decode ends the list with an empty entry.
    std::vector<std::vector<uint32_t>> Sent(const standin::Defs& defs = standin::GameClientDefs()) {
        MsgConnFlush(m_conn);
        std::vector<uint8_t> wire(s_written.begin() + (ptrdiff_t)m_readFrom, s_written.end());
        m_readFrom = s_written.size();
        m_clientCipher.Process(wire.data(), wire.size());
        m_pending.insert(m_pending.end(), wire.begin(), wire.end());
        std::vector<std::vector<uint32_t>> out;
        size_t used = 0;
        for (;;) {
            std::vector<uint8_t> memory;
            const int took =
                standin::Decode(defs, m_pending.data() + used, m_pending.size() - used, &memory);
            if (took < 0)
                out.emplace_back();
            if (took <= 0)
                break;
            used += (size_t)took;
            std::vector<uint32_t> words(memory.size() / 4);
            memcpy(words.data(), memory.data(), words.size() * 4);
            out.push_back(std::move(words));
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + (ptrdiff_t)used);
        return out;
    }

    // The client's receive table as the stand-in reads it.
    static const standin::Defs& ClientReceives() {
        static const standin::Defs s_defs = [] {
            // The other channels of the game connection come with the character channel.
            using FGetRecvDefs = const MsgRecvDef* (*)(unsigned* count);
            const FGetRecvDefs channels[] = {CharCliChannelGetRecvDefs,      ItemCliChannelGetRecvDefs,
                                             CharCliQuestChannelGetRecvDefs, CharCliPartyChannelGetRecvDefs,
                                             CharCliBuffChannelGetRecvDefs,  CharCliOwnedChannelGetRecvDefs,
                                             CharCliAttribChannelGetRecvDefs, CharCliTitleChannelGetRecvDefs,
                                             PartyCliChannelGetRecvDefs,      CharCliAcqChannelGetRecvDefs,
                                             ItemCliTomeChannelGetRecvDefs,   CharCliActivationChannelGetRecvDefs,
                                             CharCliBundleChannelGetRecvDefs, CharCliHeroDataChannelGetRecvDefs,
                                             CharCliPetChannelGetRecvDefs};
            standin::Defs defs;
            for (FGetRecvDefs channel : channels) {
                unsigned count = 0;
                const MsgRecvDef* recvs = channel(&count);
                for (unsigned i = 0; i < count; ++i)
                    defs.Add(recvs[i].cmds, recvs[i].count);
            }
            return defs;
        }();
        return s_defs;
    }

private:
    static inline std::vector<uint8_t> s_written;
    static inline const uint8_t KEY[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

    static void Capture(MsgConn*, const void* data, unsigned bytes) {
        s_written.insert(s_written.end(), (const uint8_t*)data, (const uint8_t*)data + bytes);
    }
    static int OnHandshake(uintptr_t, unsigned code) { return code == 0; }

    MsgConn* m_conn = nullptr;
    standin::Rc4 m_cipher;
    standin::Rc4 m_clientCipher;
    size_t m_readFrom = 0;
    std::vector<uint8_t> m_pending;
    bool m_ready = false;
};
