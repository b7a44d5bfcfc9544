#include "qm/main/maincli.h"

// Before the Windows headers: a frame type and a Windows function share a
// name, and the frame system's headers must see their type first.
#include "qm/pref/pref.h"
#include "qm/ui/ui.h"

#include <windows.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/errdump/errdialog.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/install/ininstall.h"
#include "base/os/win32/osfolder.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/oslocale.h"
#include "base/os/win32/ospatch.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/random.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "base/services/url.h"
#include "engine/agent/agent.h"
#include "engine/gr/grdevice.h"
#include "engine/model/model.h"
#include "engine/sound/ds/dsdevice.h"
#include "engine/sound/snddevice.h"
#include "engine/sound/sndenv.h"
#include "engine/sound/sndmain.h"
#include "engine/text/text.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_install.h"
#include "net/diaglib/win32/diag.h"
#include "net/filecli/filecli.h"
#include "qm/composite/composite.h"
#include "qm/const/consttable.h"
#include "qm/const/consttextemb.h"
#include "qm/const/consttextfile.h"
#include "qm/download/download.h"
#include "qm/main/maininst.h"
#include "qm/main/mainnet.h"
#include "qm/main/mainui.h"
#include "qm/main/mainworld.h"
#include "qm/net/cli/netcli.h"
#include "qm/param/param.h"

namespace {

const unsigned PATH_CHARS = 260;

const unsigned TERRITORY_LAST = 6;

// Option flags 16 and 24 have no command-line name; they become bits 0 and 1.
const unsigned PARAM_FLAG_START_BIT0 = 16;
const unsigned PARAM_FLAG_START_BIT1 = 24;

// The sound categories and the reverb environments in the archive.
const unsigned SND_CONFIG_FILE_ID = 175192;
const unsigned SND_ENVIRONMENTS_FILE_ID = 175191;

const unsigned FRAME_RATE_START = 60;
const unsigned FRAME_RATE_INACTIVE = 60;
const unsigned SECURE_STRING_COUNT = 100298;

LogQueue* s_logQueue;
bool s_downloadStarted;
unsigned s_active;  // touched by the game thread only

// Milliseconds since the process was created.
unsigned ProcessAgeMs() {
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    GetSystemTimeAsFileTime(&now);
    const uint64_t from = (uint64_t)created.dwHighDateTime << 32 | created.dwLowDateTime;
    const uint64_t to = (uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime;
    return to > from ? (unsigned)((to - from) / 10000) : 0;
}

// An option's text when it is given, else the preference's.
void CopyOptionOrPref(wchar_t dst[], unsigned chars, unsigned option, unsigned pref, const char assertText[]) {
    const wchar_t* text = ParamGetString(option);
    if (!text || !text[0])
        text = PrefGetString(pref);
    ASSERT_TEXT(text, assertText);
    StrCopy(dst, text ? text : L"", chars);
}

// Stops the run: every context, or the executive at once when none exists.
void Stop(const char why[]) {
    LogPrintf(LOG_INFO, "Client: start-up stops (%s)", why);
    EventQuit();
}

// The sound options, first match wins; the fast-buffer option leaves the
// device to the sound system's own choice.
const unsigned SND_DEVICE_UNCHANGED = ~0u;
struct SoundOption {
    unsigned flag;
    const char* name;
    unsigned variable;  // set to 1 first; 0: none
    unsigned device;
};
const SoundOption SOUND_OPTIONS[] = {
    {PARAM_FLAG_NOSOUND, "nosound", 0, SND_DEVICE_NONE},
    {PARAM_FLAG_MUTE, "mute", 0, SND_DEVICE_MUTE},
    {PARAM_FLAG_DSOUND, "dsound", 0, SND_DEVICE_DSOUND},
    {PARAM_FLAG_SNDASIO, "sndasio", SNDVAR_USE_ASIO, SND_DEVICE_LIBRARY},
    {PARAM_FLAG_SNDWINMM, "sndwinmm", SNDVAR_USE_WINMM, SND_DEVICE_LIBRARY},
    {PARAM_FLAG_SNDFASTBUF, "sndfastbuf", SNDVAR_FAST_BUFFER, SND_DEVICE_UNCHANGED},
};

void ChooseSoundDevice() {
    // The real output devices live in modules above the sound system's own,
    // as do the audio library's Windows outputs, which its systems register.
    tonal::OutputWin32Install();
    SndInstallDevice(SND_DEVICE_LIBRARY, SndTonalDevice());
    SndInstallDevice(SND_DEVICE_DSOUND, DsDeviceGet());
    for (const SoundOption& option : SOUND_OPTIONS) {
        if (!ParamGetFlag(option.flag))
            continue;
        if (option.variable)
            SndSetVariable(option.variable, 1);
        if (option.device != SND_DEVICE_UNCHANGED)
            SndSetDevicePref(option.device);
        LogPrintf(LOG_INFO, "Client: sound option %s", option.name);
        return;
    }
}

// The random generator of the game context, seeded from the time.
void SeedRandom() {
    const uint64_t t = TimeGetFileTime();
    const uint32_t lo = (uint32_t)t, hi = (uint32_t)(t >> 32);
    const uint32_t a = ~hi ^ lo;
    const uint32_t b = (lo >> 10 | hi << 22) ^ ~lo;
    RandomSeed(HashData(&b, sizeof(b)), HashData(&a, sizeof(a)));
}

void SetActiveState(unsigned active) {
    s_active = active;
    SndSetAppActive(active);
    UiSetFrameRateLimit(active ? 0 : FRAME_RATE_INACTIVE);
}

}  // namespace

void ClientLogStep(const char step[]) {
    LogPrintf(LOG_INFO, "Client: %s (%u ms)", step, ProcessAgeMs());
}

void ClientInit() {
    ClientLogStep("ClientInit");
    OsSetWorkingDirToExe();
    UrlSetLanguage(OsGetUserLanguage());
    // Texts the constants have no translation of keep the dialog's own.
    for (unsigned i = 0; i < CONST_TEXT_EMB_CRASH_COUNT; ++i) {
        const char* text = ConstTextEmbGet(CONST_TEXT_EMB_CRASH_FIRST + i);
        if (text[0])
            ErrSetFatalText(i, text);
    }
    s_logQueue = LogQueueCreate(0);
    ClientLogStep("LogQueueCreate");
    ExeWatchdogStart(EXE_WATCHDOG_KEY_CHORD, 0);
    ClientLogStep("ExeWatchdogStart");
    ParamParse();
    ClientLogStep("ParamParse");
    if (ParamGetFlag(PARAM_FLAG_EXIT))
        return Stop("option exit");
    MainInstallTextsInit();
    ClientLogStep("MainInstallTextsInit");
    wchar_t userData[PATH_CHARS];
    InstallGetUserDataPath(userData, PATH_CHARS);
    OsSetUserDataDir(userData);
    ClientLogStep("user data folder");
    if (ParamGetFlag(PARAM_FLAG_DIAG)) {
        wchar_t logPath[PATH_CHARS];
        PathCombine(logPath, userData, DiagGetLogName(), PATH_CHARS);
        DiagRun(logPath);
        return Stop("option diag");
    }
    if (!MainInstallCheck(0))
        return Stop("installation check");
    ClientLogStep("MainInstallCheck");
    const wchar_t* authServer = ParamGetString(PARAM_STRING_AUTHSRV);
    if (authServer[0])
        NetCliSetAuthServer(authServer);
    s_downloadStarted = true;
    DownloadEnable(1);
    ClientLogStep("DownloadEnable");
    if (!DownloadOpenArchive())
        return Stop("archive");
    ClientLogStep("DownloadOpenArchive");
    PrefInit();
    ClientLogStep("PrefInit");
    UiStartInfo info;
    ClientFillStartInfo(&info);
    EventContextCreate(ClientOnStart, sizeof(info), &info, nullptr);
    // The context has its copy: the password for the automatic login is
    // not left on this stack.
    SecureZeroMemory(info.password, sizeof(info.password));
    ClientLogStep("EventContextCreate");
}

void ClientFillStartInfo(UiStartInfo* info) {
    ASSERT(info);
    memset(info, 0, sizeof(*info));
    info->flags = ParamGetFlag(PARAM_FLAG_START_BIT0) | ParamGetFlag(PARAM_FLAG_START_BIT1) << 1;
    info->soundEax = PrefGetFlag(PREF_FLAG_SOUND_EAX);
    info->soundOptimizeStereo = PrefGetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO);
    CopyOptionOrPref(info->email, UI_START_EMAIL_CHARS, PARAM_STRING_EMAIL, PREF_STRING_EMAIL, "email");
    info->safeMode = 1;
    for (unsigned key : {OS_KEY_ALT, OS_KEY_CONTROL, OS_KEY_SHIFT}) {
        if (!OsInputIsKeyPressed(key)) {
            info->safeMode = 0;
            break;
        }
    }
    info->postProcess = PrefGetFlag(PREF_FLAG_POST_PROCESS);
    info->soundGlobalFocus = PrefGetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS);
    info->soundHardware3d = PrefGetFlag(PREF_FLAG_SOUND_HARDWARE_3D);
    StrCopy(info->password, ParamGetString(PARAM_STRING_PASSWORD), UI_START_PASSWORD_CHARS);
    CopyOptionOrPref(info->characterName, UI_START_CHARACTER_CHARS, PARAM_STRING_CHARACTER,
                     PREF_STRING_SECURITY_CHARACTER_NAME, "securityCharacterName");
    info->reflections = (unsigned)PrefGetEnum(PREF_ENUM_REFLECTIONS);
    info->shadowQuality = (unsigned)PrefGetEnum(PREF_ENUM_SHADOW_QUALITY);
    info->terrainQuality = (unsigned)PrefGetEnum(PREF_ENUM_TERRAIN_QUALITY);
    info->textureLod = PrefGetValue(PREF_VALUE_TEXTURE_LOD);
    info->noLod = PrefGetFlag(PREF_FLAG_NO_LOD);
    info->volMaster = PrefGetValue(PREF_VALUE_VOL_MASTER);
    info->volMusic = PrefGetValue(PREF_VALUE_VOL_MUSIC);
    info->volBackground = PrefGetValue(PREF_VALUE_VOL_BACKGROUND);
    info->volDialog = PrefGetValue(PREF_VALUE_VOL_DIALOG);
    info->volEffect = PrefGetValue(PREF_VALUE_VOL_EFFECT);
    info->volUi = PrefGetValue(PREF_VALUE_VOL_UI);
    info->soundQuality = PrefGetValue(PREF_VALUE_SOUND_QUALITY);
}

void ClientOnStart(const EventHdr* hdr, const void* data) {
    ASSERT(hdr && data);
    ASSERT(hdr->bytes == sizeof(EventStartData) + sizeof(UiStartInfo));
    ClientLogStep("ClientOnStart");
    EventRegisterHandler(EVENT_CLOSE, ClientOnQuit, 0);
    EventRegisterHandler(EVENT_APP_ACTIVE, ClientOnActivateApp, 0);
    EventRegisterHandler(EVENT_FOCUS_GAINED, ClientOnFocusGained, 0);
    EventRegisterHandler(EVENT_FOCUS_LOST, ClientOnFocusLost, 0);
    EventRegisterHandler(EVENT_TICK, ClientOnTick, 0);
    EventSetRate(FRAME_RATE_START);
    SeedRandom();
    TextSetSecureStrings(SECURE_STRING_COUNT, ConstTextGetSecureBits());
    ModelSystemSetOption(1);
    const int territory = InstallGetTerritory();
    if (territory < 0 || territory > (int)TERRITORY_LAST)
        InstallSetTerritory(PrefGetValue(PREF_VALUE_TERRITORY));
    ClientLogStep("territory");
    const unsigned updateOrRepair = ParamGetFlag(PARAM_FLAG_UPDATE) || ParamGetFlag(PARAM_FLAG_REPAIR);
    if (!DownloadStart(!MainIsInstalledCopy(), ParamGetFlag(PARAM_FLAG_IMAGE), updateOrRepair, 0,
                       ParamGetFlag(PARAM_FLAG_FQDN)))
        return Stop("download start");
    ClientLogStep("DownloadStart");
    // Before the UI: its fonts and the front-end's records come from these.
    ConstTablesLoad();
    ClientLogStep("ConstTablesLoad");
    CompositeDataLoad();
    ClientLogStep("CompositeDataLoad");
    if (!MainNetCliStart(DownloadGetArchive(), FileCliGetPort()))
        return Stop("network client");
    ClientLogStep("NetCliInit");
    MainWorldStart();
    ClientLogStep("MainWorldStart");
    // The start block follows the event system's header; a failed UI start
    // has asked for the close itself.
    if (!MainUiStart((const UiStartInfo*)((const uint8_t*)data + sizeof(EventStartData))))
        return;
    ClientLogStep("UiStart");
    ChooseSoundDevice();
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(SND_CONFIG_FILE_ID, path, FILE_PSEUDO_PATH_CHARS);
    SndLoadCategories(path);
    ArchiveFileIdToPath(SND_ENVIRONMENTS_FILE_ID, path, FILE_PSEUDO_PATH_CHARS);
    SndEnvLoad(path);
    SndInit(0);
    ClientLogStep("SndInit");
    UiRootCreate();
    ClientLogStep("UiRootCreate");
    if (ParamGetFlag(PARAM_FLAG_LODFULL)) {
        ModelPushHighDetail(true);
        ModelPushReflectionPass(true);
    }
    DownloadCloseSplash();
    ClientLogStep("ClientOnStart done");
}

void ClientOnQuit(const EventHdr*, const void*) {
    ClientLogStep("ClientOnQuit");
    PrefFlushLocal();
    // The map and the agent views go before the screens that show them.
    MainWorldStop();
    MainUiStop();
    ClientLogStep("UiShutdown");
    AgentDestroyAll(1);
    ClientLogStep("AgentDestroyAll");
    // Changes still waiting for their timers go out while the services can
    // still be reached.
    PrefShutdown();
    MainNetCliStop();
    CompositeShutdown();
    ModelSystemShutdown();
    SndDestroy();
    ClientLogStep("SndDestroy");
    ClientLogStep("ClientOnQuit done");
}

void ClientSetActive(unsigned active) {
    const unsigned truth = active != 0;
    if (s_active == truth)
        return;
    SetActiveState(truth);
}

void ClientOnActivateApp(const EventHdr* hdr, const void* data) {
    ASSERT(hdr && data && hdr->bytes >= sizeof(uint32_t));
    if (GrDeviceGetMode(nullptr) != GR_MODE_FULLSCREEN)
        return;
    uint32_t active;
    memcpy(&active, data, sizeof(active));
    ClientSetActive(active);
}

void ClientOnFocusGained(const EventHdr*, const void*) {
    if (s_active != 1)
        SetActiveState(1);
}

void ClientOnFocusLost(const EventHdr*, const void*) {
    if (s_active)
        SetActiveState(0);
}

void ClientOnTick(const EventHdr*, const void*) {
    UiSetFrameRateLimit(s_active ? 0 : FRAME_RATE_INACTIVE);
}

void ClientShutdown() {
    ClientLogStep("ClientShutdown");
    if (s_downloadStarted) {
        s_downloadStarted = false;
        DownloadStop();
        ClientLogStep("DownloadStop");
    }
    if (s_logQueue) {
        LogQueueDestroy(s_logQueue);
        s_logQueue = nullptr;
    }
    if (ParamGetFlag(PARAM_FLAG_MCE))
        OsRunMediaCenterShell();
    InstallRelaunchElevated();
    ClientLogStep("ClientShutdown done");
}
