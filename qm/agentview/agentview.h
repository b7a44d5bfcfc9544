// The agent views: the visual side of the world's agents (characters,
// gadgets, dropped items). The rest of the game reaches them only through
// these functions: the character client and the world-state modules create
// and remove views as the servers report agents; the game view sets the
// camera and the focus and drives the frame; the UI reads positions, types
// and picks, and suspends the views in pairs. What they tell the UI goes out
// as the broadcasts of avmsg.h. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"
#include "engine/model/model.h"

HANDLE_DECLARE(HCompositePlayer);
HANDLE_DECLARE(HSound);

// View types: a mask, not an enumeration (the character type is the union of
// six character category bits). Filters are masks over the same bits.
const uint32_t AV_TYPE_CHAR = 0xdb;
const uint32_t AV_TYPE_GADGET = 0x200;
const uint32_t AV_TYPE_ITEM = 0x400;

// Preferences.
const unsigned AV_PREF_SHADOW = 0;  // the shadows' quality, 0..4

// --- the world of a map

// When the map's world starts (a map is loaded) and when it ends.
void AvInit();
void AvDestroy();
// On the frame tick: the agent clock and the views move on; nothing at all
// for 0 seconds.
void AvUpdate(float seconds);
// Before rendering: the views' models are appended to the array, each with a
// reference the caller closes once it has drawn them; the count before them
// and the number appended come back.
void AvUpdateVisuals(float seconds, TArray<HGrModel>* models, unsigned* countBefore, unsigned* countAdded);
void AvSaveLog(const wchar_t fileName[]);
// The visited-position grid: 16-bit cells row by row, its width and height.
const uint16_t* AvMapGetGrid(unsigned dims[2]);
// One of the fixed music states (of the game constants); an index past them
// does nothing.
void AvMusicSetState(unsigned index);

// A cinematic suspends the views; other UI code suspends them in pairs
// (AvLockPop, then AvLockPush).
void AvCinematicBegin();
void AvCinematicEnd();
bool AvIsCinematic();
void AvLockPop();
void AvLockPush();

unsigned AvPrefGet(unsigned pref);
void AvPrefSet(unsigned pref, unsigned value);

// The camera, every frame.
void AvSetCamera(Coord3f eye, Coord3f target);
Coord3f AvGetCameraEye();
Coord3f AvGetCameraDir2D();
float AvDistanceToEye(Coord3f point);

// The focus: the agent (or map marker, which must exist) the camera follows.
void AvSetFocusAgent(AgentId agent);
void AvSetFocusMarker(uint32_t marker);
AgentId AvGetFocusAgent();
uint32_t AvGetFocusValue();
// Highlight filters: views that pass them show their labels (0 off).
void AvSetHighlightFilterA(uint32_t mask);
void AvSetHighlightFilterB(uint32_t mask);
// Whether skill numbers float in their own style.
void AvSetFloatingSkillStyle(bool on);
bool AvGetFloatingSkillStyle();

// --- any view. Those that say "asserts" must be asked of an agent that has a view.

bool AvValidate(AgentId agent);  // it has a view and lives in the world
unsigned AvGetViewCount();        // the views living (none outside AvInit .. AvDestroy)
uint32_t AvGetType(AgentId agent);  // 0 without a view
void AvGetPosition(Coord3f* out, AgentId agent);  // asserts
void AvGetPosition2D(float out[2], AgentId agent);  // asserts
void AvGetFacing2D(float out[2], AgentId agent);    // asserts; the way the view faces, never (0, 0)
float AvGetFloatParam(AgentId agent);  // asserts; the view's height
void AvGetVelocity(Coord3f* out, AgentId agent);  // asserts
void AvSetAlpha(AgentId agent, unsigned level);  // asserts
bool AvTestFilter(AgentId agent, uint32_t filter);
// The agents whose views pass the filter, in agent-id order; those within a
// rectangle (x0, y0, x1, y1) of the map.
void AvForEachAgent(uint32_t filter, TArray<AgentId>* agents);
void AvFindInRect(const float rect[4], uint32_t filter, TArray<AgentId>* agents);
// The agent under a point of the screen in projected coordinates (-1..1,
// y up) through the current camera transforms; 0 when none.
AgentId AvPick(uint32_t filter, const float point[2]);

// --- character views
//
// The character client makes and removes them as the servers report
// characters; agent ids, classes and values come from the servers, so a
// view that cannot be made, or a call for an agent without a view where a
// view is needed, is refused with a log line.

// A view of the agent's character of the class (of the player, for Ex); the
// UI hears of it (AV_MSG_CHAR_CREATED).
void AvCharCreate(AgentId agent, uint32_t classId);
void AvCharCreateEx(AgentId agent, uint32_t classId, uint32_t playerId);
// The view goes (when there is one); the UI hears of it either way.
void AvCharRemove(AgentId agent);
// Whether the character counts for alerts is asked again (party changes):
// one view, every view; nothing in outposts.
void AvCharRefreshMarker(AgentId agent);
void AvRefreshAllMarkers();

namespace IAgentView {
class CCharData;
}
struct AvCharStatus;
// The view's current data record (null without a view).
const IAgentView::CCharData* AvCharGetCharData(AgentId agent);
bool AvCharHasCharData(AgentId agent);
// A view, or data with a known level.
bool AvCharExists(AgentId agent);
// Whether the character's class is a hero's; false without a view.
bool AvCharHasClassFlag(AgentId agent);
// The relation (1..6, 3 hostile); 7 without a view.
unsigned AvCharGetAllegiance(AgentId agent);
// The agent's colour on the HUD (variant 0) or of its name text (1): grey
// for the dead, by relation and team otherwise; green for views that are no
// character's.
uint32_t AvGetAgentColor(AgentId agent, unsigned variant);
// Of a view (asserted): its tag, its team colour id, its label colour.
unsigned AvCharGetSecondaryState(AgentId agent);
unsigned AvCharGetAppearanceValue(AgentId agent);
uint32_t* AvCharGetNameColor(uint32_t* out, AgentId agent, bool textColor);
// What the HUD reads: from the view's shown copy, else from the agent's
// data, else the defaults (level 255, professions 0, flags 0, fraction 1).
unsigned AvCharGetInfoByte(AgentId agent);
void AvCharGetProfessions(AgentId agent, unsigned* primary, unsigned* secondary);
uint32_t AvCharGetFlags(AgentId agent);
void AvCharGetStatusAlt(AgentId agent, AvCharStatus* out);  // energy
void AvCharGetStatus(AgentId agent, AvCharStatus* out);     // health

// A separate composite and model of the character's appearance for a UI
// panel, both null without a view; the caller closes both.
void AvCharCreateDoll(AgentId agent, HModel* model, HCompositePlayer* composite);
// Sequences straight on the view's model.
void AvCharSeqPlay(AgentId agent, uint32_t sequence, bool loop);
void AvCharSeqEnd(AgentId agent, uint32_t sequence);
void AvCharSeqSetPhase(AgentId agent, uint32_t sequence, float fraction);
// A voice at the character (a file name; sound flags, with AV_VOICE_LIP_SYNC
// the mouth moves with it), ignored while its last voice plays; the mouth
// moved by a sound of the scripts', and its frame's step.
const uint32_t AV_VOICE_LIP_SYNC = 0x10000;
void AvCharSpeak(AgentId agent, const wchar_t fileName[], uint32_t flags);
void AvCharPlayLipSync(AgentId agent, HSound sound);
void AvCharUpdateLipSync(AgentId agent);
// A moving sound (SND_FLAG_MOVING) that follows the character while it
// plays (the view keeps a handle of its own); the view's end stops it with a
// short fade.
void AvCharAttachSound(AgentId agent, HSound sound);
// A scripted animation (refused while a stronger one plays) and its end.
void AvCharPlayScripted(AgentId agent, uint32_t sequence, bool loop, unsigned variant);
void AvCharEndScripted(AgentId agent);
// The model of a mode (a composite of the mode's class) and back.
void AvCharSetMode(AgentId agent, uint32_t mode);
void AvCharResetMode(AgentId agent);
// The opacity fades to the level (0..255) over the time.
void AvCharFadeTo(AgentId agent, unsigned level, unsigned milliseconds);
// The attack timing: seconds between attacks and their modifier, neither 0.
void AvCharSetAttackSpeed(AgentId agent, float interval, float modifier);
// With the flag the hands are emptied; without, the held items are equipped
// again.
void AvCharRebuildParts(AgentId agent, bool flag);

// --- selection and targeting
//
// The manual target the player chose, the automatic one the client proposes,
// the one in effect (the manual, else the automatic) and the agent under the
// cursor; every change is broadcast (AV_MSG_SELECTION_CHANGED). A target
// without a view is ignored.
AgentId AvSelectGetTarget();
AgentId AvSelectGetSecondary();
AgentId AvSelectGetEffective();
AgentId AvSelectGetCursorAgent();
void AvSelectSetTarget(AgentId agent);
void AvSelectSetCursorAgent(AgentId agent);
void AvSelectClear();
// Whether the automatic target follows what the player faces, or, failing
// that, the nearest agent.
void AvSetAutoTargetByFacing(bool on);
void AvSetAutoTargetNearest(bool on);
// The targeting commands over the views that pass the filter: the best
// candidate, the next and previous in the cycle, the next on screen to the
// right and left.
void AvTargetNearest(uint32_t filter);
void AvTargetNext(uint32_t filter);
void AvTargetPrevious(uint32_t filter);
void AvTargetScreenRight(uint32_t filter);
void AvTargetScreenLeft(uint32_t filter);
// A marker on the ground at a clicked point.
void AvSelectSetGroundMarker(const AgentPoint& point);

// --- mannequins and map flags

const unsigned AV_MANNEQUINS = 64;
const unsigned AV_FLAGS = 8;

// Posed character models without agents, placed by the character client: a
// slot's placement (the model does not move), its model built from an
// appearance and count items (ids, values, dyes; an id of 0 is no item), and
// its end (the slot stays). An index of AV_MANNEQUINS or more is refused with
// a log line.
void AvMannequinSetPlacement(unsigned index, Coord3f position, const float facing[2]);
void AvMannequinCreate(unsigned index, uint32_t appearance, unsigned count, const uint32_t ids[],
                       const uint32_t values[], const uint32_t dyes[]);
void AvMannequinDestroy(unsigned index);
// The UI's marker models at map points, flag below AV_FLAGS (asserted); none
// is planted while the views are suspended.
void AvFlagSetPosition(unsigned flag, const AgentPoint& point);
void AvFlagRemove(unsigned flag);
// --- gadget views
//
// The gadget client makes, drives and removes them as the servers report
// gadgets; a word for an agent without a gadget view is dropped with a log
// line, and so is a view that cannot be made (an agent that has a view, a
// gadget the table does not hold).
void AvGadgetCreate(AgentId agent, unsigned gadget);
void AvGadgetRemove(AgentId agent);
// The state animation (its moment lets out the items that come out of the
// gadget) and the idle; flags AV_GADGET_* (avgadget.h).
void AvGadgetAnimate(AgentId agent, uint32_t flags);
void AvGadgetAnimateState(AgentId agent, uint32_t flags);
// The kind of the gadget's table entry; 0 without a view (logged).
unsigned AvGadgetGetKind(AgentId agent);
// A projectile of the effect toward the point, leaving at the launch
// animation's moment; its arrival, which the effects of the key wait for; the
// launch animation.
void AvGadgetTrigger(AgentId agent, const AgentPoint& point, float seconds, uint32_t effect, uint32_t key);
void AvGadgetTriggerEx(AgentId agent, uint32_t key, uint32_t value);
void AvGadgetLaunch(AgentId agent);
// The texture in a team colour (0: its own), in the colour of a team's party,
// and whether the gadget can be selected.
void AvGadgetSetTexture(AgentId agent, unsigned teamColor);
void AvGadgetSetPartyTexture(AgentId agent, uint32_t team);
void AvGadgetSetUnselectable(AgentId agent, bool on);

// --- dropped-item views
//
// The item client makes and removes them. A view of another kind at the
// agent is replaced (with a log line). An item that comes from a source (a
// character's death, a gadget's state animation) is hidden until then; an
// item taken by a character goes when its pick-up ends.
void AvItemCreate(AgentId agent, uint32_t item);
void AvItemSetDropSource(AgentId item, AgentId source);
void AvItemTaken(AgentId item, AgentId taker);
void AvItemRemove(AgentId item);
void AvItemSetOwner(AgentId item, AgentId owner);
uint32_t AvItemGetItemId(AgentId item);  // 0 without a view
// The model again from the item's current data.
void AvItemSetModelFile(AgentId item);
