/*
 * Builds character messages for a game server to send, one function for a message or for a pair of
 * twin ids. A function starts from the message id and lists the fields in order, so the order of
 * the calls is the message's layout. Nothing is sent and no state is kept here: the caller gets
 * the finished builder back. Where a function takes alt or now, that flag picks the id, is not
 * written as a field, and leaves the layout the same.
 */
#include "tools/standin/servers/sichar.h"

#include <cstring>

namespace standin {
namespace {

// Copies the float's four bytes instead of converting its value, so 1.0f goes in as 0x3f800000 and
// not as 1.
MsgBuilder& F(MsgBuilder& b, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return b.V(bits);
}

}  // namespace

MsgBuilder CharVisualEvent(uint32_t code, uint32_t agent, uint32_t value) {
    return MsgBuilder(0xa0).V(code).V(agent).V(value);
}

MsgBuilder CharVisualEventEx(uint32_t code, uint32_t agent, uint32_t extra, uint32_t value) {
    return MsgBuilder(0xa1).V(code).V(agent).V(extra).V(value);
}

MsgBuilder CharResetPending(uint32_t agent) {
    return MsgBuilder(0x3e).V(agent);
}

MsgBuilder CharEmblem(uint32_t agent, bool on) {
    return MsgBuilder(0x48).V(agent).V(on ? 1 : 0);
}

MsgBuilder CharProfessions(uint32_t agent, uint32_t primary, uint32_t secondary, bool alt) {
    return MsgBuilder(alt ? 0xa7 : 0x59).V(agent).V(primary).V(secondary);
}

MsgBuilder CharTag(uint32_t agent, uint32_t tag) {
    return MsgBuilder(0x5c).V(agent).V(tag);
}

MsgBuilder CharEquip(uint32_t agent, uint32_t slot, uint32_t item, bool alt) {
    return MsgBuilder(alt ? 0x6e : 0x6d).V(agent).V(slot).V(item);
}

MsgBuilder CharUnequip(uint32_t agent, uint32_t slot) {
    return MsgBuilder(0x6f).V(agent).V(slot);
}

MsgBuilder CharStatRate(uint32_t agent, uint32_t row, float fractionA, float rateA) {
    MsgBuilder b(0x9e);
    b.V(agent).V(row);
    F(b, fractionA);
    F(b, rateA);
    return b;
}

MsgBuilder CharGroundEffect(float x, float y, uint32_t plane, uint32_t effect, uint32_t scale, uint32_t flags,
                            uint32_t value) {
    MsgBuilder b(0xa2);
    F(b, x);
    F(b, y);
    b.V(plane).V(effect).V(scale).V(flags).V(value);
    return b;
}

// The fraction belongs between row and value, so the chain is broken there to pass it through F;
// moving it would shift the fields after it.
MsgBuilder CharHealth(uint32_t kind, uint32_t agent, uint32_t source, uint32_t row, float fraction, uint32_t value,
                      uint32_t flags, bool alt) {
    MsgBuilder b(alt ? 0xa4 : 0xa3);
    b.V(kind).V(agent).V(source).V(row);
    F(b, fraction);
    b.V(value).V(flags);
    return b;
}

// Of the seven fields three are floats: x and y before plane, seconds after it.
MsgBuilder CharReleaseAt(uint32_t agent, float x, float y, uint32_t plane, float seconds, uint32_t effect,
                         uint32_t key) {
    MsgBuilder b(0xa5);
    b.V(agent);
    F(b, x);
    F(b, y);
    b.V(plane);
    F(b, seconds);
    b.V(effect).V(key);
    return b;
}

MsgBuilder CharAwaitArrival(uint32_t agent, uint32_t key, uint32_t value) {
    return MsgBuilder(0xa8).V(agent).V(key).V(value);
}

MsgBuilder CharText(uint32_t form, uint32_t agent, uint32_t kind, uint32_t number) {
    return MsgBuilder(0xef).V(form).V(agent).V(kind).V(number);
}

MsgBuilder CharStatus(uint32_t agent, uint32_t flags, bool now) {
    return MsgBuilder(now ? 0xf1 : 0xf2).V(agent).V(flags);
}

}  // namespace standin
