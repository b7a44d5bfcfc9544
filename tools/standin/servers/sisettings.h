// The client's network settings that match the stand-in servers: the key
// exchange group they answer to and the store's public key, as the lines
// "Group=", "StoreKey=" (hexadecimal bytes) and "StoreKeyExponent=" of the
// settings section the content generator writes into the archive.
#pragma once

#include <string>

namespace standin {

std::string NetSettingsText();
// False when the file cannot be written.
bool WriteNetSettings(const char path[]);

}  // namespace standin
