// The pre-game scene's own record and the pieces that share it.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/smoothdamp.h"
#include "engine/gr/grlight.h"
#include "engine/model/model.h"
#include "qm/ui/char/uichsummary.h"
#include "qm/ui/pregame/uipregame.h"

const unsigned PREGAME_NONE = (unsigned)-1;
const unsigned PREGAME_NAME_CHARS = 20;
const float PREGAME_FOV = 1.3089970f;  // 75 degrees
const float PREGAME_FAR = 48000;

enum : unsigned {
    PREGAME_MODEL_SCENE,
    PREGAME_MODEL_MARKER,
    PREGAME_MODEL_VARIANT_A,
    PREGAME_MODEL_VARIANT_B,
    PREGAME_MODEL_RENDER_TARGET,
    PREGAME_MODEL_ANCHOR,
    PREGAME_MODEL_SKY,
    PREGAME_MODEL_STATIC_1,
    PREGAME_MODEL_STATIC_2,
    PREGAME_MODELS,
};

struct PregameCharSlot {
    UiCharModel* model;  // a counted reference; null for an empty slot
    wchar_t name[PREGAME_NAME_CHARS];
};

struct PregameDeferredLoad {
    unsigned slot;
    UiCharSummary summary;
    TLink link;
};

struct PregameScene {
    FrameId m_frameId = 0;
    HGrLight m_light = nullptr;
    HGrTexture m_renderTarget = nullptr;
    HModel m_models[PREGAME_MODELS] = {};
    SmoothDampFloat m_pitch{1, 0, 0, 0};
    unsigned m_cameraMode = PREGAME_CAMERA_LOGIN;
    Coord3f m_eye{0, 0, 0}, m_target{0, 0, 0};
    SmoothDampVec2 m_offset{1, {-50, 75}, {-50, 75}, {0, 0}};
    SmoothDampFloat m_distance{1, 100, 100, 0};
    SmoothDampFloat m_fov{1, PREGAME_FOV, PREGAME_FOV, 0};
    float m_focusHeight = 70, m_focusLow = 70, m_focusHigh = 70;
    SmoothDampFloat m_yaw{1, 0, 0, 0};
    float m_swayTime = 0;
    unsigned m_charCreation = PREGAME_NONE;
    Coord3f m_anchor{0, 0, 0}, m_anchorForward{0, 0, 0};
    unsigned m_selectedSlot = PREGAME_NONE;
    unsigned m_savedSlot = PREGAME_NONE;
    TArray<PregameCharSlot> m_charSlots{5};
    unsigned m_createSlot = PREGAME_NONE;
    LIST_DECLARE(PregameDeferredLoad, link) m_listDeferred;
    HGrLightZone m_charLightZone = nullptr;
    HGrLight m_charLight = nullptr, m_charLight2 = nullptr;
    // Graphics models collected for one pass; they belong to their models and
    // the lists are only emptied, so drawing allocates nothing once they have grown.
    TArray<HGrModel> m_modelList{64};
    TArray<HGrModel> m_reflectionList{64};
};

// The outside world the scene calls on; tests record it.
struct PregameServices {
    void (*stopSounds)(unsigned fadeMs);
    void (*playSound2d)(unsigned fileId, uint32_t flags);
    void (*requestFiles)(unsigned count, const unsigned fileIds[], unsigned flags);
    bool (*fileExists)(unsigned fileId);
    void (*logout)();
    unsigned (*uiState)();
};
void PregameSetServices(const PregameServices* services);  // null: the real ones
const PregameServices& PregameGetServices();

// Camera.
Coord3f PregameUnit(Coord3f v);  // a zero vector stays zero
Coord3f PregameFlatUnit(Coord3f v);  // the horizontal direction
void PregameCamGetView(const PregameScene* s, bool targets, Coord3f* eye, Coord3f* target);
void PregameCamSetMode(PregameScene* s, unsigned mode);
void PregameCamSetTargets(PregameScene* s, float pitch, float distance, float fov);
void PregameCamZoom(PregameScene* s, float delta);
void PregameCamDrag(PregameScene* s, unsigned buttonState, float dx, float dy);
void PregameCamWheel(PregameScene* s, int delta);
void PregameCamTurn(PregameScene* s, float seconds);
void PregameCamUpdateFraming(PregameScene* s, bool updateComposites);
void PregameCamProject(const PregameScene* s, float fov);

// Slots.
unsigned PregameFocusedSlot(const PregameScene* s);
UiCharModel* PregameSlotModel(const PregameScene* s, unsigned slot);
void PregameSelectSlot(PregameScene* s, unsigned index);
void PregamePlaceMarker(PregameScene* s, UiCharModel* model);
void PregameAddSlot(PregameScene* s, const UiCharSlotAdd* add);
void PregameEmptySlot(PregameScene* s, unsigned slot);
void PregameRemoveAllSlots(PregameScene* s);
unsigned PregameFindSlot(const PregameScene* s, const wchar_t name[]);
void PregameCancelDeferred(PregameScene* s, unsigned slot);
void PregameFreeDeferred(PregameScene* s);
void PregameRunDeferred(PregameScene* s);
void PregameLoadSlotAppearance(PregameScene* s, unsigned slot, const UiCharSummary& summary);

// Stage and drawing.
void PregameStageCreate(PregameScene* s);
void PregameStageDestroy(PregameScene* s);
void PregameRenderUpdate(PregameScene* s, float seconds);
void PregameViewport(PregameScene* s, float seconds);
// The sway of the stage's wind after that many seconds.
Coord3f PregameSway(float seconds);
void PregameSceneDraw(PregameScene* s);
// Variant B of the stage: a device that reports the capability and draws above the lowest detail.
bool PregameUseVariantB();
