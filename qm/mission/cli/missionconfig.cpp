#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "qm/mission/cli/missioncli.h"

namespace {

const unsigned CONFIG_NAME_CHARS = 64;

struct ConfigValue {
    wchar_t name[CONFIG_NAME_CHARS];
    int value;
};

// The mission client's state in its slot of each context.
struct MissionCliContext {
    TArray<ConfigValue> config;
};

void* Create() {
    return new MissionCliContext;
}

void Destroy(void* value) {
    delete (MissionCliContext*)value;
}

const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_MISSION, Create);
const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_MISSION, Destroy);

MissionCliContext* Context() {
    MissionCliContext* context = (MissionCliContext*)PropGet(PROP_SLOT_MISSION);
    // The default context gets its slot filled by the module on first use.
    if (!context && PropIsDefault()) {
        context = new MissionCliContext;
        PropSet(PROP_SLOT_MISSION, context);
    }
    ASSERT(context);
    return context;
}

ConfigValue* Find(const wchar_t name[]) {
    for (ConfigValue& entry : Context()->config)
        if (!StrCmp(entry.name, name))
            return &entry;
    return nullptr;
}

}  // namespace

int MissionCliGetConfigValue(const wchar_t name[], int defaultValue) {
    ASSERT(name);
    const ConfigValue* entry = Find(name);
    return entry ? entry->value : defaultValue;
}

void MissionCliSetConfigValue(const wchar_t name[], int value) {
    ASSERT(name);
    ConfigValue* entry = Find(name);
    if (!entry) {
        entry = Context()->config.Add();
        StrCopy(entry->name, name, CONFIG_NAME_CHARS);
    }
    entry->value = value;
}

void MissionCliClearConfig() {
    Context()->config.SetCount(0);
}
