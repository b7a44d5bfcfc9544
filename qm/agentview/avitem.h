// Dropped-item views: an item lying in the world (view type AV_TYPE_ITEM)
// shows its model with a marker, is heard when it lands, is labelled with its
// name (and its owner's, when it is someone else's) and takes part in
// picking. An item that comes out of a character or a gadget stays hidden
// until its source's animation reaches its moment and then lands with a drop
// effect; an item a character picks up stays until the pick-up animation ends
// and then goes with a pick-up sound. The item client makes and removes the
// views through the interface (AvItemCreate ...). Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/avview.h"
#include "qm/item/cli/itemcli.h"

// Filter bit: only the items the focus agent may take.
const uint32_t AV_FILTER_ITEM_OWNED = 0x1000000;
// Trigger kind of the end of the drop effect.
const int AV_TRIGGER_ITEM_LANDED = 20;
const uint32_t AV_SEQ_ITEM = 0x303e5306;

// Gadgets and dropped items are selected alike.
inline AvSelectStyle AvObjectSelectStyle(bool strong) {
    return {strong ? 0xFF00FF00 : 0x6000FF00, 1};
}

// The item sounds by item type: each type's pair (drop, pick-up) of archive
// files; the types without one take the defaults. For the tests.
struct AvItemSounds {
    unsigned drop, pickUp;
};
AvItemSounds AvItemGetSounds(unsigned itemType);

class AvItem : public AgentView {
public:
    AvItem(AgentId agent, ItemId item);
    ~AvItem() override;

    void GetSelectStyle(bool strong, AvSelectStyle* style) override;
    void GetLabels(AvLabel* primary, AvLabel* secondary) override;
    void Update(float seconds) override;
    bool IntersectRay(Coord3f origin, Coord3f direction, float* distance) override;
    bool Animate(bool outOfView, float seconds, TArray<HGrModel>* models) override;
    bool TestFilter(uint32_t filter, float* weight) override;
    void OnTrigger(const IAgentView::CTrigger* trigger) override;

    // The model of the item's current data.
    void BuildModel();
    // Shown, with the drop effect carrying it when asked; the marker and the
    // drop sound come when it has landed.
    void StartDrop(bool withEffect);
    // The owner the item is reserved for (0 anyone).
    void SetOwner(AgentId owner);
    // Whether it is the focus agent's to take.
    void RefreshAvailability();
    // Being picked up, it waits for the taker's pick-up to end.
    void SetPickUp();

    AgentId m_owner = 0;
    ItemId m_item;
    HModel m_effectModel = nullptr;
    HModel m_markerModel = nullptr;
    AvTriggerList m_landed;  // the drop effect's end

private:
    void Announce();
    bool IsMine();
};

// The view of a dropped item, or null.
AvItem* AvItemFind(AgentId agent);

// Items wait for their source's moment: a character's death or a gadget's
// state animation's event. At the moment, or when the source's view goes,
// the source's items show, landing with the drop effect when asked.
void AvItemStartDrops(AgentId source, bool withEffect);

// The taker's pick-up ended: the items it took go, heard by the focus agent.
void ItemFinishPickUp(AgentId taker);
// The focus changed: every item view asks again whose it is.
void AvItemsRefreshAvailability();
// The agent views' end: the hidden items and the pairs.
void AvItemModuleDestroy();
