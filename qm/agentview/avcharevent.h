// The servers' visual events and character messages as the character views
// take them. The character client hands them over through the hooks the
// agent views install while their world lives (AvCharEventsInstall, from
// AvInit; removed by AvDestroy, with the client's records of the map's
// events). Each finds the agent's character view and
// queues an action or an effect on it, or changes its data at once; without
// a view the event falls back to the agent's data record where it has one,
// else it is skipped. The values are the servers': one a view cannot take
// (agent 0 where a character is meant, a row, stat, slot, skill or index out
// of range, a number that is not finite, damage without its sign) is dropped
// with a log line. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "qm/agentview/avaction.h"
#include "qm/char/cli/charcliview.h"

void AvCharEventsInstall();
void AvCharEventsRemove();

// A visual event (codes 0..66; the others reach only the client's records).
void AvCharVisualEvent(const CharCliVisualEvent& event);

// The character messages.
void AvCharOnMsg3E(AgentId agent);
void AvCharOnMsg48(AgentId agent, bool on);
void AvCharOnMsg59(AgentId agent, uint32_t primary, uint32_t secondary);
void AvCharOnMsg5C(AgentId agent, uint32_t tag);
void AvCharOnMsg6D(AgentId agent, uint32_t slot, uint32_t item);
void AvCharOnMsg6Da(AgentId agent, uint32_t slot);
void AvCharOnMsg9E(AgentId agent, uint32_t row, float fractionA, float rateA);
void AvCharOnMsgA2(const AgentPoint& point, uint32_t effect, uint32_t scale, uint32_t flags, uint32_t value);
void AvCharOnMsgA3(AgentId agent, AgentId source, float amount, uint32_t skill, uint32_t flags);
void AvCharOnMsgA3a(AgentId agent, AgentId source, uint32_t row, float fraction, uint32_t skill, uint32_t flags);
void AvCharOnMsgA3b(AgentId agent, float seconds);
void AvCharOnMsgA3c(AgentId agent, uint32_t stat, float fraction);
void AvCharOnMsgA5(AgentId agent, const AgentPoint& point, float seconds, uint32_t effect, uint32_t key);
void AvCharOnMsgA8(AgentId agent, uint32_t key, uint32_t value);
void AvCharOnMsgEF(AgentId agent, uint32_t number);
void AvCharOnMsgEFa(AgentId agent, uint32_t kind, uint32_t number);
// The callback runs once every action queued so far has played.
void AvCharOnMsgEFb(FAvAfterActions callback, void* param);
void AvCharOnMsgF1(AgentId agent, uint32_t flags);
void AvCharOnMsgF2(AgentId agent, uint32_t flags);
// The character client's relation of the agent changed.
void AvCharSetAllegiance(AgentId agent);
