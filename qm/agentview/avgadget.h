// The gadget view: the agent view of an interactive world object (a chest, a
// lever, a siege engine; view type AV_TYPE_GADGET). It shows the gadget
// table's model, plays the gadget's idle, state and launch animations, fires
// the projectiles it launches at the moment its launch animation says, holds
// the arrival of each until the server's word of it, and shows the items that
// come out of it at the moment its state animation says. The gadget client
// makes, drives and removes the views through the interface (AvGadget...).
// Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "qm/agentview/avaction.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/avview.h"

const uint32_t AV_SEQ_GADGET_IDLE = 0x36f05e31;
const uint32_t AV_SEQ_GADGET_STATE = 0x35e6ae29;
const uint32_t AV_SEQ_GADGET_LAUNCH = 0x6ebf21c4;
const uint32_t AV_ATTACH_GADGET_LAUNCH = 0x884e;  // where projectiles leave

// Trigger types of a gadget view.
enum : int {
    AV_TRIGGER_GADGET_STATE = 0,  // the state animation's moment (value: its sequence)
    AV_TRIGGER_GADGET_ARRIVAL = 14,
    AV_TRIGGER_GADGET_LAUNCH = 15,
};

// Flags of the state and idle animations: played in a loop, not once; played
// through rather than shown at their end (the state's flag, the idle's).
const uint32_t AV_GADGET_LOOP = 0x8;
const uint32_t AV_GADGET_STATE_PLAYED = 0x2;
const uint32_t AV_GADGET_IDLE_PLAYED = 0x4;

class AvGadget : public AgentView {
public:
    AvGadget(AgentId agent, unsigned gadgetIndex, uint32_t modelFileId, uint32_t kindFlags, uint8_t scale);
    ~AvGadget() override;

    void GetSelectStyle(bool strong, AvSelectStyle* style) override;
    void GetLabels(AvLabel* primary, AvLabel* secondary) override;
    // Plays out what it holds: its triggers (by the flush's rule of their
    // type), then every held record goes.
    void Detach() override;
    bool Animate(bool outOfView, float seconds, TArray<HGrModel>* models) override;
    bool TestFilter(uint32_t filter, float* weight) override;
    void OnTrigger(const IAgentView::CTrigger* trigger) override;

    void PlayState(uint32_t flags);
    void PlayIdle(uint32_t flags);
    void Launch();
    // A projectile of the effect toward the point in the flight time leaves
    // at the launch's moment (at once without a launch); values of the
    // servers' that cannot fly are refused with a log line.
    void AttachLaunch(const AgentPoint& target, float flightTime, uint32_t effect, uint32_t key);
    // The arrival of the key's projectile: the effects bound to it wait for it.
    void AttachArrival(uint32_t key, uint32_t value);
    void SetTexture(unsigned teamColor);
    void SetPartyTexture(uint32_t team);
    void SetUnselectable(bool on);

    AvActionQueue m_held;  // records of codes 11 (launch) and 12 (arrival) on the triggers
    unsigned m_gadgetIndex;
    uint32_t m_kindFlags;
    AvTriggerList m_triggerList;

private:
    IAgentView::CTrigger* AddTrigger(float delay, int type);
    IAgentView::CTrigger* FirstTrigger(int type);
    // The record waits on the trigger (a new one due at once, not in the
    // list, when there is none of the type).
    IAgentView::ActionChar* Hold(int type, uint32_t code);
    void LaunchRecord(IAgentView::ActionChar* record);
};

// The view of a gadget, or null.
AvGadget* AvGadgetFind(AgentId agent);
// The agent views' end: every gadget view goes without playing out what it
// holds, then the records' pool.
void AvGadgetModuleDestroy();
