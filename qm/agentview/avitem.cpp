// The dropped-item view: its model, marker and sounds, its labels and picks,
// the drop and pick-up choreography, and the item lists the interface fills.
#include "qm/agentview/avitem.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/frame/frame.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/agentview/avaction.h"
#include "qm/agentview/avchar.h"
#include "qm/agentview/avcharattach.h"
#include "qm/agentview/avfiles.h"
#include "qm/agentview/avmanager.h"
#include "qm/agentview/avmsg.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avseq.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/avutil.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/composite/composite.h"
#include "qm/const/constitemcolor.h"

using IAgentView::CTrigger;

namespace {

const unsigned SOUND_PAIRS = 7;
static_assert(2 * SOUND_PAIRS == AV_FILE_ROWS[AV_FILE_ITEM_SOUND_PAIRS].count);

// The sound pair of each item type (0: the defaults); fifteen types share
// seven pairs.
const uint8_t s_typePairs[ITEM_TYPES] = {
    3, 0, 1, 0, 4, 6, 0, 2, 0, 0, 7, 0, 0, 4, 0, 1, 1, 0, 0, 3, 5, 0, 0, 0,
    1, 0, 6, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

const uint32_t SEQ_PLAY_FLAGS = 3;
const uint32_t EFFECT_PLAY_ONCE = 0x4;
const unsigned DYE_SLOT = 1;
const float PICK_RADIUS_SCALE = 1.5f, PICK_HEIGHT_MIN = 25;
const uint32_t LABEL_OTHERS = 0xff808080;  // an item reserved for someone else
const unsigned TEXT_SEPARATOR = 2;         // between the name and its owner
const unsigned TEXT_OWNER = 2502;          // "(owner)"
// Items animated through a cinematic.
const unsigned ITEM_TYPE_CINEMATIC_A = 6, ITEM_TYPE_CINEMATIC_B = 21;

struct AvItemPair {
    AgentId item, other;
};
struct ItemLists {
    TArray<AgentId> hidden;      // items whose view starts hidden
    TArray<AvItemPair> drops;    // (item, its character or gadget)
    TArray<AvItemPair> pickUps;  // (item, taker)
};
ItemLists s_items;

void PlaySound(unsigned fileId, Coord3f position, bool focus) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    AvContentPath(fileId, path);
    AvSoundPlayFile(path, position, focus);
}

// The item's place on the hidden-item list, or -1.
int HiddenIndex(AgentId agent) {
    const TArray<AgentId>& hidden = s_items.hidden;
    for (unsigned i = 0; i < hidden.Count(); ++i)
        if (hidden[i] == agent)
            return (int)i;
    return -1;
}

bool TakeHidden(AgentId agent) {
    const int i = HiddenIndex(agent);
    if (i >= 0)
        s_items.hidden.RemoveUnordered((unsigned)i);
    return i >= 0;
}

void ForgetItem(TArray<AvItemPair>* pairs, AgentId item) {
    for (unsigned i = pairs->Count(); i-- > 0;)
        if ((*pairs)[i].item == item)
            pairs->RemoveUnordered(i);
}

// An item that ends before it got a view ends its drop too: a later item at
// the id is an item of its own.
void ForgetItemWithoutView(AgentId item) {
    TakeHidden(item);
    ForgetItem(&s_items.drops, item);
}

const ItemCliData* DataOf(ItemId item) {
    return ItemCliValidate(item) ? &ItemCliGetData(item) : nullptr;
}

}  // namespace

AvItemSounds AvItemGetSounds(unsigned itemType) {
    const unsigned pair = itemType < ITEM_TYPES ? s_typePairs[itemType] : 0;
    if (!pair)
        return {AvFileId(AV_FILE_ITEM_SOUNDS, 0), AvFileId(AV_FILE_ITEM_SOUNDS, 1)};
    return {AvFileId(AV_FILE_ITEM_SOUND_PAIRS, 2 * (pair - 1)), AvFileId(AV_FILE_ITEM_SOUND_PAIRS, 2 * (pair - 1) + 1)};
}

AvItem* AvItemFind(AgentId agent) {
    // Every item view is one, but for kinds of the tests' own.
    return dynamic_cast<AvItem*>(ManagerFindItem(agent));
}

// ---------------------------------------------------------------------------
// Life.

AvItem::AvItem(AgentId agent, ItemId item) : AgentView(agent, AV_TYPE_ITEM), m_item(item) {
    BuildModel();
    if (TakeHidden(agent))
        return;
    m_flags |= AV_FLAG_ITEM_SHOWN;
    Announce();
}

AvItem::~AvItem() {
    if (m_flags & AV_FLAG_ITEM_PICKUP)
        ForgetItem(&s_items.pickUps, m_agentId);
    // Its source's moment would show another view at the id, unless the
    // source was named for the view that takes its place.
    if (HiddenIndex(m_agentId) < 0)
        ForgetItem(&s_items.drops, m_agentId);
    while (CTrigger* t = m_landed.Head())
        AvTriggerCancel(t);
    if (m_effectModel) {
        if (m_model)
            ModelUnlink(m_effectModel, AV_ATTACH_DEFAULT, m_model);
        HandleClose(HandleToRec(m_effectModel));
    }
    HandleCloseSafe(HandleToRec(m_markerModel));
}

void AvItem::BuildModel() {
    const ItemCliData* data = DataOf(m_item);
    if (!data) {
        AvLogPrintf(LOG_WARNING, "AgentView: item %u of agent %u is not known", m_item, m_agentId);
        return;
    }
    HModel model;
    if (data->flags & ITEM_FLAG_COMPOSITE) {
        model = CompositeCreateItemModel(m_item, m_position);
    } else {
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        AvContentPath(data->modelFileId, path);
        model = ModelCreate(path, m_position, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        if (!ConstItemColorIsIdentity(data->dye))
            AvTintSlot(model, DYE_SLOT, &ConstItemColorGet(data->dye), false);
    }
    SetModel(model);
    HandleClose(HandleToRec(model));
    ModelSeqPlayById(m_model, AV_SEQ_ITEM, SEQ_PLAY_FLAGS);
    ModelSetPositionForward(m_model, m_position, {m_dir[0], m_dir[1], 0});
}

void AvItem::Announce() {
    const ItemCliData* data = DataOf(m_item);
    if (!m_markerModel && !(data && (data->flags & ITEM_FLAG_NO_MARKER))) {
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        AvContentPath(AvFileId(AV_FILE_ITEM_MARKER), path);
        m_markerModel = ModelCreate(path, m_position, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    }
    PlaySound(AvItemGetSounds(data ? data->type : ITEM_TYPES).drop, m_position, false);
    RefreshAvailability();
}

void AvItem::RefreshAvailability() {
    const ItemCliData* data = DataOf(m_item);
    const bool unavailable =
        (data && (data->flags & ITEM_FLAG_UNAVAILABLE)) || (m_owner && m_owner != ManagerGetFocusAgent());
    SetFlag(AV_FLAG_UNAVAILABLE, unavailable);
}

void AvItem::SetOwner(AgentId owner) {
    if (owner == m_owner)
        return;
    m_owner = owner;
    SelectRefreshAgent(m_agentId);
    if (m_flags & AV_FLAG_ITEM_SHOWN)
        RefreshAvailability();
}

void AvItem::SetPickUp() {
    m_flags |= AV_FLAG_ITEM_PICKUP;
}

// ---------------------------------------------------------------------------
// The choreography.

void AvItem::StartDrop(bool withEffect) {
    if (m_effectModel)
        return;  // it is landing already
    m_flags |= AV_FLAG_ITEM_SHOWN;
    if (!withEffect || !m_model) {
        Announce();
        return;
    }
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    AvContentPath(AvFileId(AV_FILE_ITEM_DROP_EFFECT), path);
    m_effectModel = ModelCreate(path, m_position, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    const int index = SeqFindIndex(m_effectModel, 0, 0);
    if (index < 0) {
        HandleClose(HandleToRec(m_effectModel));
        m_effectModel = nullptr;
        Announce();
        return;
    }
    ModelSeqPlayIndex(m_effectModel, (unsigned)index, EFFECT_PLAY_ONCE);
    ModelLink(m_effectModel, AV_ATTACH_DEFAULT, m_model, 0);
    m_landed.Link(AvTriggerAddForAgent(AV_TRIGGER_ITEM_LANDED, SeqGetDuration(m_effectModel, index), 0, nullptr,
                                       m_agentId));
}

void AvItem::OnTrigger(const CTrigger* trigger) {
    if (trigger->m_type != AV_TRIGGER_ITEM_LANDED || !m_effectModel)
        return;
    if (m_model)
        ModelUnlink(m_effectModel, AV_ATTACH_DEFAULT, m_model);
    ManagerDeferClose(m_effectModel);
    m_effectModel = nullptr;
    Announce();
}

void AvItemStartDrops(AgentId source, bool withEffect) {
    TArray<AvItemPair>& drops = s_items.drops;
    for (unsigned i = drops.Count(); i-- > 0;) {
        if (drops[i].other != source)
            continue;
        // The pair is spent whatever view it finds: a view made later at the
        // id shows at once.
        const AgentId item = drops[i].item;
        drops.RemoveUnordered(i);
        TakeHidden(item);
        if (AvItem* view = AvItemFind(item))
            view->StartDrop(withEffect);
    }
}

void AvChar::StartDrops() {
    AvItemStartDrops(m_agentId, true);
}

// The item picked up goes, heard by the focus agent when it took it. The
// view is found again after the broadcast: the handlers may have removed it,
// or put another in its place that is not being picked up.
static void EndPickUp(AgentId item, AgentId taker) {
    const auto pickedUp = [](AgentId item) {
        AvItem* view = AvItemFind(item);
        return view && (view->m_flags & AV_FLAG_ITEM_PICKUP) ? view : nullptr;
    };
    AvItem* view = pickedUp(item);
    if (view && taker == ManagerGetFocusAgent()) {
        const ItemCliData* data = DataOf(view->m_item);
        PlaySound(AvItemGetSounds(data ? data->type : ITEM_TYPES).pickUp, view->m_position, true);
        FrameBroadcast(AV_MSG_ITEM_PICKED_UP, (void*)(uintptr_t)view->m_item, 0);
        view = pickedUp(item);
    }
    if (!view)
        return;
    view->m_flags &= ~AV_FLAG_ITEM_PICKUP;
    ManagerRemove(view);
}

void ItemFinishPickUp(AgentId taker) {
    // The taker's pairs leave the list before anyone is told: the broadcast's
    // handlers may remove or replace views, and with them pairs of the list.
    TArray<AgentId> items;
    TArray<AvItemPair>& pickUps = s_items.pickUps;
    for (unsigned i = pickUps.Count(); i-- > 0;) {
        if (pickUps[i].other != taker)
            continue;
        items.Add(pickUps[i].item);
        pickUps.RemoveUnordered(i);
    }
    for (const AgentId item : items)
        EndPickUp(item, taker);
}

bool AvChar::IsPickingUp() const {
    for (const IAgentView::ActionChar* a = m_actionQueue.Head(); a; a = m_actionQueue.Next(a))
        if (a->code == AV_CHAR_ACTION_PICK_UP)
            return true;
    for (const CTrigger* t = m_triggerList.Head(); t; t = m_triggerList.Next(t))
        if (t->m_type == AV_TRIGGER_PICK_UP && !t->m_fired)
            return true;
    return false;
}

void AvItemsRefreshAvailability() {
    TArray<AgentId> agents;
    ManagerCollectType(AV_TYPE_ITEM, &agents);
    for (const AgentId agent : agents)
        if (AvItem* view = AvItemFind(agent))
            view->RefreshAvailability();
}

void AvItemModuleDestroy() {
    s_items.hidden.Clear();
    s_items.drops.Clear();
    s_items.pickUps.Clear();
}

// ---------------------------------------------------------------------------
// The kind's operations.

void AvItem::GetSelectStyle(bool strong, AvSelectStyle* style) {
    *style = AvObjectSelectStyle(strong);
}

bool AvItem::IsMine() {
    const AgentId focus = ManagerGetFocusAgent();
    return !m_owner || !AgentIsValid(m_owner) || m_owner == focus;
}

void AvItem::GetLabels(AvLabel* primary, AvLabel* secondary) {
    AgentView::GetLabels(primary, secondary);
    if (!ItemCliValidate(m_item))
        return;
    const bool mine = IsMine();
    if (primary) {
        const uint32_t color = mine ? 0 : LABEL_OTHERS;
        *primary = {ItemCliGetName(m_item), 1, color, color, 0};
    }
    if (!secondary)
        return;
    const wchar_t* text = ItemCliGetNameEx(m_item);
    if (m_owner && !AgentIsValid(m_owner))
        m_owner = 0;
    uint32_t kind = 0, object = 0;
    if (m_owner && AgentGetDef(m_owner, &kind, &object) && kind == QM_AGENTDEF_CHAR) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, CharCliAgentGetName(m_owner)}, {}};
        text = text ? TextConcatParams(TextConcatId(text, TEXT_SEPARATOR), TEXT_OWNER, params)
                    : TextEncodeParams(TEXT_OWNER, params);
    }
    *secondary = {text, 0, 0, 0, 0};
}

void AvItem::Update(float seconds) {
    // Being picked up, it stays where it was taken.
    if (!(m_flags & AV_FLAG_ITEM_PICKUP))
        AgentView::Update(seconds);
}

bool AvItem::IntersectRay(Coord3f origin, Coord3f direction, float* distance) {
    if (!m_opacity || !(m_flags & AV_FLAG_ITEM_SHOWN))
        return false;
    const float centre[2] = {m_position.x, m_position.y};
    const float height = MathMax(m_height, PICK_HEIGHT_MIN);
    return IntersectCylinder(centre, m_radius * PICK_RADIUS_SCALE, m_position.z - height, m_position.z, origin,
                             direction, distance);
}

bool AvItem::Animate(bool outOfView, float seconds, TArray<HGrModel>* models) {
    if (outOfView)
        return false;
    if (ManagerTestState(AV_STATE_CINEMATIC)) {
        const ItemCliData* data = DataOf(m_item);
        if (!data || (data->type != ITEM_TYPE_CINEMATIC_A && data->type != ITEM_TYPE_CINEMATIC_B))
            return false;
    }
    ApplyDistanceFade();
    if (!(m_flags & AV_FLAG_ITEM_SHOWN) || !m_opacity || !m_model)
        return false;
    const unsigned before = models->Count();
    ModelAnimate(m_effectModel ? m_effectModel : m_model, seconds, models, 0);
    if (m_markerModel)
        ModelAnimate(m_markerModel, seconds, models, 0);
    m_flags |= AV_FLAG_ANIMATED;
    return models->Count() != before;
}

bool AvItem::TestFilter(uint32_t filter, float* weight) {
    if (weight)
        *weight = 0;
    // Hidden, it is no one's to pick or target until it shows.
    if (!(filter & AV_TYPE_ITEM) || (m_flags & AV_FLAG_ITEM_PICKUP) || !(m_flags & AV_FLAG_ITEM_SHOWN))
        return false;
    return !(filter & AV_FILTER_ITEM_OWNED) || !m_owner || !AgentIsValid(m_owner) ||
           m_owner == ManagerGetFocusAgent();
}

// ---------------------------------------------------------------------------
// The interface.

void AvItemCreate(AgentId agent, uint32_t item) {
    // The id comes from the servers: one no view can have replaces nothing.
    if (!agent || agent >= AGENT_ID_LIMIT) {
        LogPrintf(LOG_ERROR, "AgentView: refused an item view of agent %u", agent);
        return;
    }
    if (AgentView* old = ManagerFindAgent(agent)) {
        LogPrintf(LOG_ERROR, "Agentview type %d replaced by item", (int)old->m_type);
        ManagerRemove(old);
    }
    AvItem* view = new AvItem(agent, item);
    if (!ManagerAdd(view))
        delete view;
}

void AvItemSetDropSource(AgentId item, AgentId source) {
    const AgentView* from = ManagerFindAgent(source);
    if (!from || (from->m_type != AV_TYPE_CHAR && from->m_type != AV_TYPE_GADGET))
        return;
    // An item comes out of one source.
    ForgetItem(&s_items.drops, item);
    if (HiddenIndex(item) < 0)
        s_items.hidden.Add(item);
    s_items.drops.Add({item, source});
}

void AvItemTaken(AgentId item, AgentId taker) {
    AvItem* view = AvItemFind(item);
    if (!view) {
        ForgetItemWithoutView(item);
        return;
    }
    if (const AvChar* character = AvCharFind(taker)) {
        // The latest taker's pick-up is the one that ends it; when the word
        // comes after that pick-up ended, or with none played, it ends now.
        ForgetItem(&s_items.pickUps, item);
        view->SetPickUp();
        if (character->IsPickingUp())
            s_items.pickUps.Add({item, taker});
        else
            EndPickUp(item, taker);
    } else if (!(view->m_flags & AV_FLAG_ITEM_PICKUP)) {
        ManagerRemove(view);
    }
}

void AvItemRemove(AgentId item) {
    AvItem* view = AvItemFind(item);
    if (!view)
        ForgetItemWithoutView(item);
    else if (!(view->m_flags & AV_FLAG_ITEM_PICKUP))
        ManagerRemove(view);
}

void AvItemSetOwner(AgentId item, AgentId owner) {
    if (AvItem* view = AvItemFind(item))
        view->SetOwner(owner);
}

uint32_t AvItemGetItemId(AgentId item) {
    const AvItem* view = AvItemFind(item);
    return view ? view->m_item : 0;
}

void AvItemSetModelFile(AgentId item) {
    AvItem* view = AvItemFind(item);
    if (!view)
        return;
    if (view->m_model)
        view->ReleaseModel();
    view->BuildModel();
}
