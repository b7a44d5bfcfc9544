// The gadget client, so far what the agent views and the game windows read of
// gadgets: the entries of the gadget table (model, kind, pickability, scale)
// by index, and the gadgets of the map by agent with their table index and
// name, kept in the gadget slot of each context. How gadgets arrive is
// provisional (no message of the gadget channel is settled): the channel's
// store (GadgetCliSetEntry, GadgetCliSetGadget) is the way in for the
// stand-ins and tests until it is. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

const unsigned GADGET_ENTRIES = 0x10000;  // table indices travel in 16 bits
const uint8_t GADGET_SCALE_ONE = 100;     // the scale byte of 1.0

// Kind flags of an entry.
const uint32_t GADGET_KIND_PICKABLE = 0x2 | 0x4;  // either bit makes the gadget pickable

struct GadgetCliEntry {
    uint32_t modelFileId;
    uint32_t kind;
    uint32_t kindFlags;
    uint8_t scale;  // percent
};

// What the channel stores: an entry of the table (an index past the table is
// refused with a log line), a gadget agent with its entry and its coded name
// (null none; a name that is not valid coded text, an agent id the world
// cannot hold or an entry past the table is refused whole), and the map's end.
bool GadgetCliSetEntry(unsigned index, const GadgetCliEntry& entry);
bool GadgetCliSetGadget(AgentId agent, unsigned index, const wchar_t name[]);
void GadgetCliForgetGadget(AgentId agent);
void GadgetCliClear();

// The entry at a table index; null for one the table does not hold.
const GadgetCliEntry* GadgetCliGetEntry(unsigned index);
// The table index of a gadget agent's entry; false for an agent the client
// does not know.
bool GadgetCliGetIndex(AgentId agent, unsigned* index);
// The gadget's name as coded text; null when it has none.
const wchar_t* GadgetCliGetName(AgentId agent);
