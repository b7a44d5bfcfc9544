// The controlled character's movement requests: the prediction first, then
// the message.
#include "qm/char/cli/charclimove.h"

#include <bit>
#include <cmath>
#include <iterator>

#include "base/rtl/log.h"
#include "qm/char/cli/charcliint.h"
#include "qm/char/cli/charclimsg.h"

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

// The controlled character and where it stands, when it may move.
bool Mover(AgentId* agent, AgentPoint* at, const char* request) {
    *agent = CharCliAgentGetControlled();
    // Having no character, or one with no point in the world, is a silent refusal; only the dead
    // case below is logged. On success *at holds the current point.
    if (!*agent || !AgentGetPoint(at, *agent))
        return false;
    if (CharCliControlledIsDead()) {
        LogPrintf(LOG_INFO, "CharCli: %s dropped: the character is dead", request);
        return false;
    }
    return true;
}

// The rectangle is least x, least y, greatest x, greatest y, and a point exactly on an edge is
// still on the map.
bool OnMap(const AgentPoint& point, const char* request) {
    float rect[4];
    if (!AgentGetMapRect(rect)) {
        LogPrintf(LOG_WARNING, "CharCli: %s dropped: no map", request);
        return false;
    }
    // The finite tests are needed: each comparison with a NaN is false, so a NaN would pass the
    // four bounds tests.
    if (!Finite(point.x) || !Finite(point.y) || point.x < rect[0] || point.y < rect[1] || point.x > rect[2] ||
        point.y > rect[3]) {
        LogPrintf(LOG_WARNING, "CharCli: %s to (%g, %g) dropped: off the map", request, point.x, point.y);
        return false;
    }
    return true;
}

// Coordinates travel as the float's bit pattern in a word: 1.0 goes out as 0x3f800000.
uint32_t Bits(float v) {
    return std::bit_cast<uint32_t>(v);
}

// N comes from the braced list itself, so the count sent can't disagree with the words written.
template <unsigned N>
void Send(const uint32_t (&words)[N]) {
    ICharCliSend(words, N);
}

void SendPoint(uint32_t id, const AgentPoint& point) {
    Send({id, Bits(point.x), Bits(point.y), point.plane, point.extra});
}

}  // namespace

uint32_t CharCliMoveKind(int forward, int lateral) {
    // Rows are backward, none and forward; columns are lateral minus, none and plus.
    static const uint32_t KINDS[3][3] = {
        {CHAR_MOVE_BACKWARD_MINUS, CHAR_MOVE_BACKWARD, CHAR_MOVE_BACKWARD_PLUS},
        {CHAR_MOVE_LATERAL_MINUS, CHAR_MOVE_FORWARD, CHAR_MOVE_LATERAL_PLUS},
        {CHAR_MOVE_FORWARD_MINUS, CHAR_MOVE_FORWARD, CHAR_MOVE_FORWARD_PLUS},
    };
    // Each sign becomes an index of 0, 1 or 2, whatever the size of the number: forward -5 with
    // lateral 3 takes row 0, column 2, CHAR_MOVE_BACKWARD_PLUS.
    return KINDS[(forward > 0) - (forward < 0) + 1][(lateral > 0) - (lateral < 0) + 1];
}

void CharCliRequestMoveToPoint(const float direction[2], float distance, int forward, int lateral, bool send) {
    AgentId agent;
    AgentPoint at;
    if (!Mover(&agent, &at, "move"))
        return;
    if (!Finite(direction[0]) || !Finite(direction[1]) || !Finite(distance)) {
        LogPrintf(LOG_WARNING, "CharCli: a move of no number dropped");
        return;
    }
    // From (100, 200), direction (1, 0) and distance 50 give (150, 200) on the same plane. The
    // target is not held to the map's rectangle here.
    const AgentPoint target = {at.x + direction[0] * distance, at.y + direction[1] * distance, at.plane, 0};
    // Finite inputs can still overflow in the product or the sum; such a target is dropped without
    // a log line.
    if (!Finite(target.x) || !Finite(target.y))
        return;
    AgentPredictMove(agent, target, CHAR_WALK_SPEED);
    CharCliControlledNoteMovement();
    if (send)
        Send({CHAR_C_MOVE_TO_POINT, Bits(target.x), Bits(target.y), target.plane, CharCliMoveKind(forward, lateral)});
}

void CharCliRequestMoveToGroundPoint(const AgentPoint& point) {
    AgentId agent;
    AgentPoint at;
    if (!Mover(&agent, &at, "ground point") || !OnMap(point, "ground point"))
        return;
    // A target at its own point with speed 0 halts the predicted walk, while the message carries
    // the clicked point.
    AgentPredictMove(agent, at, 0);
    CharCliControlledNoteMovement();
    SendPoint(CHAR_C_MOVE_TO_GROUND_POINT, point);
}

void CharCliRequestMoveToMapPoint(const AgentPoint& point) {
    AgentId agent;
    AgentPoint at;
    if (!Mover(&agent, &at, "map point") || !OnMap(point, "map point"))
        return;
    // No prediction is made here, so a predicted walk under way goes on.
    CharCliControlledNoteMovement();
    SendPoint(CHAR_C_MOVE_TO_MAP_POINT, point);
}

// Does not go through Mover, so a stop is also sent for a dead character.
void CharCliRequestStopAction() {
    const AgentId agent = CharCliAgentGetControlled();
    AgentPoint at;
    if (!agent || !AgentGetPoint(&at, agent))
        return;
    // The point was read before the prediction, so the predicted stop and the message name the
    // same place.
    AgentPredictMove(agent, at, 0);
    Send({CHAR_C_STOP_ACTION, Bits(at.x), Bits(at.y), at.plane});
}

void CharCliControlledRotate(float rotation) {
    AgentId agent;
    AgentPoint at;
    if (!Mover(&agent, &at, "rotation"))
        return;
    // Must come before the clamp: fmax of a NaN and -1 gives -1, which would turn the character at
    // full rate.
    if (!Finite(rotation)) {
        LogPrintf(LOG_WARNING, "CharCli: a rotation of no number dropped");
        return;
    }
    // Clamped to the full rate either way: 2.5 is sent as 1 and -3 as -1. Turning is neither
    // predicted nor noted as movement here.
    Send({CHAR_C_ROTATE, Bits(std::fmin(std::fmax(rotation, -1.0f), 1.0f))});
}
