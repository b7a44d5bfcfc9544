// The rising damage and healing numbers: one quad per glyph from the digit
// sheet of the number's kind, scaled, raised and faded by its spline.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "engine/frame/frmdraw.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmsg.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/agenttext/atfloat.h"

// The kind decides before the sign: kind 2 and the other nonzero kinds have one sheet each,
// whatever the number. Only kind 0 looks further, and there zero goes with the negatives, so 0
// from a valid source uses SHEET_NEGATIVE.
unsigned AtNumberSheet(uint32_t kind, int32_t number, bool sourceValid) {
    const unsigned SHEET_POSITIVE = 265565, SHEET_KIND_2 = 265566, SHEET_UNSOURCED = 265567, SHEET_NEGATIVE = 265568,
                   SHEET_OTHER = 265569;
    if (kind == 2)
        return SHEET_KIND_2;
    if (kind != 0)
        return SHEET_OTHER;
    if (number > 0)
        return SHEET_POSITIVE;
    return sourceValid ? SHEET_NEGATIVE : SHEET_UNSOURCED;
}

namespace {

// The digit sheets: 4 x 4 cells of 32 pixels.
const unsigned SHEET_SIZE = 128, CELL_PIXELS = 32;
// A glyph is twice as wide as the step, so neighbouring quads overlap by half.
const float GLYPH_STEP = 16, GLYPH_SIZE = 32, NUMBER_HEIGHT = 52;
const float START_OFFSET = -20;
const float PUSH_GAP = 10;
const int TEXTURE_OP = 7;

// Two scales are at work: m_sizeScale is fixed at creation and sizes the frame, while m_scale
// follows the spline and sizes the glyphs drawn in it. m_width and m_height are kept unscaled.
class CAtModelNumber : public CAtFloat {
public:
    using CAtFloat::CAtFloat;
    bool Update(float seconds) override;
    void Layout();

    unsigned m_spline = 0;
    float m_elapsed = 0;
    float m_sizeScale = 1;
    FrameVec2 m_startOffset = {};
    float m_width = 0, m_height = 0;
    unsigned m_sheet = 0;
    unsigned m_glyphCount = 0;
    uint8_t m_glyphs[AT_GLYPHS_MAX] = {};
};

float DistanceSquared(AgentId agent) {
    // A negative result means no distance; AtModelFloatScale then leaves out its distance factor.
    if (!AvValidate(agent))
        return -1;
    Coord3f p;
    AvGetPosition(&p, agent);
    const Coord3f d = p - IAtView().eye;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// When the agent is out of view the rectangle stays as it was. For a number never yet placed that
// is all zeros, which Create looks for.
void CAtModelNumber::Layout() {
    if (!Project())
        return;
    const float w = m_width * m_sizeScale, h = m_height * m_sizeScale;
    PlaceSized(w, h);
    FrameSetSize(m_frame, {w, h});
    MoveFrame();
}

bool CAtModelNumber::Update(float seconds) {
    m_elapsed += seconds;
    // The look is computed from the whole time elapsed, not step by step, so uneven frame times do
    // not add up to an error.
    const AtFloaterLook look = AtFloaterLookAt(m_spline, m_sizeScale, m_elapsed);
    if (!look.alive)
        return false;
    // Added to the starting offset, not the current one, or the rise would pile up with each
    // update. The sideways push in x is left alone.
    m_offset.y = m_startOffset.y + look.rise;
    m_scale = look.scale;
    if (m_frame) {
        FrameSetOpacity(m_frame, look.opacity);
        FrameInvalidateContent(m_frame);
    }
    Layout();
    return true;
}

// The order matters: the glyph count gives the width, width and scale give the rectangle, and the
// push needs that rectangle. Start comes after the push, so the number is not yet counted among
// the live ones.
CAtBase* Create(FrameId frame, const AvFloatingValue& v) {
    CAtModelNumber* n = new CAtModelNumber(frame);
    n->m_offset.y = START_OFFSET;
    n->m_agent = v.agent;
    // The sheet's kind is the record's second word, as the agent views fill it.
    n->m_kind = (int32_t)v.flag;
    n->m_value = v.amount;
    n->m_spline = v.amount > 0 ? 0 : 1;
    n->m_glyphCount = AtNumberGlyphs(v.amount, n->m_glyphs);
    // The sign takes a glyph as well: -125 has four and is 64 wide, while 0 has one and is 16
    // wide.
    n->m_width = GLYPH_STEP * (float)n->m_glyphCount;
    n->m_height = NUMBER_HEIGHT;
    n->m_sheet = AtNumberSheet(v.flag, v.amount, v.source && AvValidate(v.source));
    // With the preference at 100 and the agent 1000 units away, the scale is 1.5 times 1.0.
    n->m_sizeScale = AtModelFloatScale(PrefGetValue(PREF_VALUE_FLOATER_SCALE), 1, DistanceSquared(v.agent));
    n->m_flags |= AT_FLAG_CHEST;
    n->Layout();
    const unsigned live = AtFloaterCount();
    const CAtFloat* first = AtFloaterHead();
    // A count of one means exactly one other floater, so first is not null here.
    if (live == 1 && first->m_rect.x0 == 0 && first->m_rect.y0 == 0 && first->m_rect.x1 == 0 && first->m_rect.y1 == 0) {
        // The other was never placed: step aside by this one's width.
        const float dx = n->m_width * n->m_sizeScale + PUSH_GAP;
        n->m_offset.x += dx;
        n->m_rect.x0 += dx;
        n->m_rect.x1 += dx;
        n->m_position.x += dx;
    } else if (live) {
        AtFloatPush(n, PUSH_GAP);
    }
    // Taken after the push, so that Update raises the number from its final place.
    n->m_startOffset = n->m_offset;
    n->Hide();
    n->Start();
    FrameEnable(frame, false);
    return n;
}

void Draw(const CAtModelNumber* n, FrameId frame) {
    wchar_t path[FILE_PSEUDO_PATH_CHARS];
    ArchiveFileIdToPath(n->m_sheet, path, FILE_PSEUDO_PATH_CHARS);
    const float k = n->m_scale;
    for (unsigned i = 0; i < n->m_glyphCount; ++i) {
        float uv[4];
        AtGlyphCell(n->m_glyphs[i], uv);
        // Turns the fractions back into pixels: glyph 6 is in column 2, row 1, so its cell starts
        // at 64, 32.
        const FrameArtRegion cell = {{(unsigned)(uv[0] * SHEET_SIZE), (unsigned)(uv[1] * SHEET_SIZE)},
                                     {CELL_PIXELS, CELL_PIXELS},
                                     TEXTURE_OP,
                                     0};
        // Starting half a step to the left centres each wide quad on its own step: the first runs
        // from -8 to 24 at scale 1, around 8.
        const float x0 = (GLYPH_STEP * (float)i - GLYPH_STEP / 2) * k;
        FrameAddArtFile(frame, {x0, 0, x0 + GLYPH_SIZE * k, GLYPH_SIZE * k}, path, {SHEET_SIZE, SHEET_SIZE}, cell, 0);
    }
}

}  // namespace

int AtModelNumberProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (AtFrameLife<AvFloatingValue>(hdr, p1, Create))
        return 0;
    CAtModelNumber* n = AtObject<CAtModelNumber>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT:
        // Bit 0 stands for layer 0, the one Draw adds its quads to.
        if (n && ((const FrameMsgBuildContent*)p1)->invalidLayers & 1)
            Draw(n, hdr->frameId);
        return 0;
    case FRAME_MSG_MEASURE:
        // The layout sizes the frame by it: the glyphs at the size scale.
        if (n)
            *((const FrameMsgMeasure*)p1)->result = {n->m_width * n->m_sizeScale, n->m_height * n->m_sizeScale};
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
