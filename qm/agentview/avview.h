// The agent view base class: the visual object of one world agent. It
// follows the agent's position and facing, keeps the agent's model on the
// ground, fades it with distance, carries the selection marks and tells the
// UI when the agent's label is shown, updated or hidden. Characters, gadgets
// and dropped items derive from it; the manager owns every view. Game thread
// only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"
#include "engine/services/partition.h"
#include "qm/agentview/agentview.h"
#include "engine/map/mapoverlay.h"

class AgentView;
namespace IAgentView {
class CTrigger;
}

// View flags (AgentView::m_flags).
const uint32_t AV_FLAG_NO_GROUND = 0x1;       // the last ground query failed
const uint32_t AV_FLAG_ANIMATED = 0x2;        // the model was animated this frame
const uint32_t AV_FLAG_TRANSLUCENT = 0x4;     // the owner's alpha is below 255
const uint32_t AV_FLAG_HOVER = 0x8;           // under the cursor
const uint32_t AV_FLAG_TARGET = 0x10;         // the highlighted target
const uint32_t AV_FLAG_NEAR = 0x20;           // within 1500 units of the focus point
const uint32_t AV_FLAG_ALIGN_GROUND = 0x40;   // the model's up follows the ground normal
const uint32_t AV_FLAG_MANUAL = 0x80;         // the manually selected target
const uint32_t AV_FLAG_AUTO = 0x100;          // the automatic target
const uint32_t AV_FLAG_SUSPENDED = 0x200;     // agent views are suspended
const uint32_t AV_FLAG_FILTER_A = 0x400;      // passes highlight filter A
const uint32_t AV_FLAG_UNAVAILABLE = 0x800;   // no ambient label
const uint32_t AV_FLAG_FILTER_B = 0x1000;     // passes highlight filter B
const uint32_t AV_FLAG_TURN_POS = 0x2000;     // turned toward a larger angle this frame
const uint32_t AV_FLAG_TURN_NEG = 0x4000;     // turned toward a smaller angle this frame
const uint32_t AV_FLAG_ITEM_SHOWN = 0x8000;   // a dropped item shows; a gadget's state animation plays
const uint32_t AV_FLAG_ITEM_PICKUP = 0x10000;
const uint32_t AV_FLAG_UNSELECTABLE = 0x20000;

// Model file flag: the model pitches along the slope.
const uint32_t AV_MODEL_FILE_PITCH = 0x8;
const unsigned AV_VISID_TARGET = 5;  // the model effect of the highlighted target

// Distances, world units.
const float AV_NEAR_DISTANCE = 1500;
const float AV_FADE_START = 4750;
const float AV_FADE_END = 5000;  // also the reach of floating text
const float AV_SCALE_LIMIT = 10000;

struct AvSelectStyle {
    uint32_t color;  // 0xAARRGGBB
    unsigned art;    // of the selection arts
};

// A label over the agent; no text means no label.
struct AvLabel {
    const wchar_t* text;  // coded text
    uint32_t full;
    uint32_t color;
    uint32_t ambientColor;
    uint32_t extra;
};

// Whether a flag word shows the agent's label, and whether it shows it only
// because the agent is near (ambient).
struct AvLabelState {
    bool shown, ambient;
    bool operator==(const AvLabelState&) const = default;
};
AvLabelState AvGetLabelState(uint32_t flags);
int AvGetLabelPriority(uint32_t flags);

// An object that links itself to a view embeds this link; the view's
// destruction unlinks it.
struct AvViewLink {
    TLink link;
};

// The view's place in the manager's partition.
struct IAvPartitionItem {
    IPartition::Entry entry;  // first: the partition finds it at offset 0
    AgentView* view;
};

class AgentView {
public:
    AgentView(AgentId agent, uint32_t viewType);
    AgentView(const AgentView&) = delete;
    AgentView& operator=(const AgentView&) = delete;

    // The kinds' operations, in their order.
    virtual void GetSelectStyle(bool strong, AvSelectStyle* style);
    virtual void GetLabels(AvLabel* primary, AvLabel* secondary);
    virtual ~AgentView();
    virtual void Update(float seconds);
    // Before the manager removes the view (and, for characters, when the
    // action sequence queue is congested).
    virtual void Detach() {}
    virtual bool IntersectRay(Coord3f origin, Coord3f direction, float* distance);
    // Animates the model and appends the models to draw; whether any were.
    // Every kind animates its own way: the base draws nothing.
    virtual bool Animate(bool outOfView, float seconds, TArray<HGrModel>* models);
    virtual bool TestFilter(uint32_t filter, float* weight);
    virtual void OnTrigger(const IAgentView::CTrigger* trigger) { (void)trigger; }

    // The model: the view keeps its own reference.
    void SetModel(HModel model);
    // The model is closed after the frame that may still draw it.
    void ReleaseModel();
    // 0 counts as 1; a scale the model system cannot take (not above 0 and
    // below AV_SCALE_LIMIT) is refused with a log line.
    void SetScale(float scale, bool applyToModel);
    void SetAlpha(unsigned level) { m_alpha = (uint8_t)(level > 255 ? 255 : level); }
    void SetTranslucent(bool on);
    void SetAlignToGround(bool on);

    // The label protocol: the flags change, and the UI hears what it means
    // for the label.
    void SetFlag(uint32_t bits, bool on);
    void RefreshLabels(uint32_t oldFlags, uint32_t newFlags, bool force);
    bool IsLabelShown() const { return AvGetLabelState(m_flags).shown; }

    // Selection marks.
    void SetTargetHighlight(bool on);
    void SetManualTarget(bool on);
    void SetAutoTarget(bool on) { SetFlag(AV_FLAG_AUTO, on); }

    // The model's action point with the key once it is animated, else the
    // view's centre.
    Coord3f GetActionPoint(uint32_t key);
    // x and y of the smoothed velocity and the vertical speed toward the ground.
    Coord3f GetVelocity();
    // The ground one unit above the point (the last found when the query fails).
    float QueryGround(const AgentPoint& point, Coord3f* normal);

    // Picking.
    bool HoverTest(Coord3f origin, Coord3f direction, float maximum, float tolerance) const;
    bool IntersectModels(HGrModel model, Coord3f origin, Coord3f direction, float* distance) const;

    // Floating text over the agent, sent only while the views are active, the
    // agent within reach of the eye and not faded out.
    void PostFloatingText(uint32_t kind, const wchar_t text[], uint32_t color, uint32_t a, uint32_t b);
    void PostFloatingValue(int32_t amount, uint32_t source, uint32_t flag);
    // A number with the skill's name (a skill below SKILLS).
    void PostFloatingSkill(uint32_t skill, int32_t amount, uint32_t source, uint32_t flag);
    void PostFloatingMessage(const wchar_t text[], uint32_t color, uint32_t kind, uint32_t x);

    // For the kinds' Animate: the opacity by the distance from the eye.
    void ApplyDistanceFade();

    LIST_DECLARE(AvViewLink, link) m_links;
    IAvPartitionItem m_partition;  // its visit words are the view's visibility stamps
    TLink m_managerLink;
    TLink m_selectLink;  // the tab-target cycle
    AgentId m_agentId;
    float m_groundZ = 0;
    float m_radius = 0, m_height = 0;
    float m_heading = 0;
    float m_dir[2] = {1, 0};
    uint32_t m_flags = 0;
    uint32_t m_plane = 0;
    HModel m_model = nullptr;
    Coord3f m_groundNormal = {0, 0, -1};
    uint8_t m_opacity = 255;
    uint8_t m_alpha = 255;
    AgentPoint m_groundKey;
    Coord3f m_position = {0, 0, 0};
    uint16_t m_renderCount = 0;
    uint16_t m_renderFirst = 0;
    float m_scale = 1;
    HMapOverlay m_selectOverlay = nullptr;
    uint32_t m_type;
    Coord3f m_velocity = {0, 0, 0};
    Coord3f m_forward = {1, 0, 0};
    Coord3f m_up = {0, 0, -1};

protected:
    // Turns toward the agent's facing; whether it turned.
    bool TurnStep(float seconds);
    void ComputeOrientation(Coord3f normal);
    void PlaceModel();
    void ShowSelectOverlay(bool strong);
    void PlaceSelectOverlay();
    void CloseSelectOverlay();
    bool InFloatingReach() const;
};
