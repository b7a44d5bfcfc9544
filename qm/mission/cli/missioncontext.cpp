/*
 * Ties the mission client's state to its property slot: registers how it is made and deleted, and
 * passes Create on access for a first use.
 */
#include "base/rtl/prop.h"
#include "qm/mission/cli/missioncliint.h"

namespace {

void* Create() {
    return new MissionCliContext;
}

void Destroy(void* value) {
    delete (MissionCliContext*)value;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_MISSION, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_MISSION, Destroy);

}  // namespace

MissionCliContext* IMissionCliContext() {
    return (MissionCliContext*)PropGetOrCreate(PROP_SLOT_MISSION, Create);
}
