// The network client's start and stop, with the deployment's settings: the
// key-exchange group its servers answer to and the store's public key, kept
// in section "Net" of the settings profile (archive file 1) as hexadecimal
// byte strings ("Group", "StoreKey") and a number ("StoreKeyExponent").
#pragma once

#include <cstdint>

#include "base/rtl/exe/file.h"
#include "net/msg/msgconn.h"

struct MainNetSettings {
    uint8_t group[MSG_GROUP_BYTES];  // all zero without a usable setting: no connection can open
    bool haveGroup;
    uint8_t storeKey[256];
    unsigned storeKeyBytes;  // 0 without a usable setting: purchases fail and send nothing
    uint32_t storeKeyExponent;
};

// Reads the settings; missing or malformed ones are logged and left empty.
void MainNetReadSettings(HArchive archive, MainNetSettings* settings);

// NetCliInit with the file client's port, the archive (the login library and
// the last authentication server come from it) and the settings; false when
// the network client refused to start.
bool MainNetCliStart(HArchive archive, unsigned port);
// NetCliShutdown, when the start succeeded.
void MainNetCliStop();
