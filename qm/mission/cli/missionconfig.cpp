/*
 * Keeps named integer settings in a list in the mission context, searched from the front by name;
 * setting a known name overwrites its entry, so each name occurs once until the list is cleared.
 */
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "qm/mission/cli/missioncliint.h"

namespace {

MissionCliConfigValue* Find(const wchar_t name[]) {
    for (MissionCliConfigValue& entry : IMissionCliContext()->config)
        if (!StrCmp(entry.name, name))
            return &entry;
    return nullptr;
}

}  // namespace

int MissionCliGetConfigValue(const wchar_t name[], int defaultValue) {
    ASSERT(name);
    const MissionCliConfigValue* entry = Find(name);
    return entry ? entry->value : defaultValue;
}

bool MissionCliSetConfigValue(const wchar_t name[], int value) {
    ASSERT(name);
    // The limit counts the terminator: 63 characters fit, 64 are refused here, before StrCopy
    // would have to cut them.
    if (StrLen(name) >= MISSION_CONFIG_NAME_CHARS) {
        LogPrintf(LOG_ERROR, "MissionCli: refused a configuration value of a name of %u characters", StrLen(name));
        return false;
    }
    MissionCliConfigValue* entry = Find(name);
    if (!entry) {
        entry = IMissionCliContext()->config.Add();
        StrCopy(entry->name, name, MISSION_CONFIG_NAME_CHARS);
    }
    entry->value = value;
    return true;
}

void MissionCliClearConfig() {
    IMissionCliContext()->config.SetCount(0);
}
