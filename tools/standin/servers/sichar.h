// The stand-in game server's character messages, each written in the layout
// the stand-in knows of it (32-bit id, then the fields in their memory
// widths). The codec encodes them by the client's receive table and refuses
// one that does not fit its definition, so the two layouts are held to each
// other.
#pragma once

#include <cstdint>

#include "tools/standin/siauth.h"

namespace standin {

MsgBuilder CharVisualEvent(uint32_t code, uint32_t agent, uint32_t value);                   // 0xa0
MsgBuilder CharVisualEventEx(uint32_t code, uint32_t agent, uint32_t extra, uint32_t value);  // 0xa1
MsgBuilder CharResetPending(uint32_t agent);                                                  // 0x3e
MsgBuilder CharEmblem(uint32_t agent, bool on);                                               // 0x48
MsgBuilder CharProfessions(uint32_t agent, uint32_t primary, uint32_t secondary, bool alt = false);  // 0x59, 0xa7
MsgBuilder CharTag(uint32_t agent, uint32_t tag);                                             // 0x5c
MsgBuilder CharEquip(uint32_t agent, uint32_t slot, uint32_t item, bool alt = false);         // 0x6d, 0x6e
MsgBuilder CharUnequip(uint32_t agent, uint32_t slot);                                        // 0x6f
MsgBuilder CharStatRate(uint32_t agent, uint32_t row, float fractionA, float rateA);          // 0x9e
MsgBuilder CharGroundEffect(float x, float y, uint32_t plane, uint32_t effect, uint32_t scale, uint32_t flags,
                            uint32_t value);                                                  // 0xa2
// 0xa3 (0xa4 with alt): kind 0 damage, 1 a row's change, 2 a cast's time, 3 energy.
MsgBuilder CharHealth(uint32_t kind, uint32_t agent, uint32_t source, uint32_t row, float fraction, uint32_t value,
                      uint32_t flags, bool alt = false);
MsgBuilder CharReleaseAt(uint32_t agent, float x, float y, uint32_t plane, float seconds, uint32_t effect,
                         uint32_t key);                                                       // 0xa5
MsgBuilder CharAwaitArrival(uint32_t agent, uint32_t key, uint32_t value);                    // 0xa8
// 0xef: form 0 a number gained, 1 a number in the kind's colour.
MsgBuilder CharText(uint32_t form, uint32_t agent, uint32_t kind, uint32_t number);
MsgBuilder CharStatus(uint32_t agent, uint32_t flags, bool now);                              // 0xf1, 0xf2

}  // namespace standin
