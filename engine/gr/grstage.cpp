/*
 * Distributes a material's texture layers over render passes and texture stages. GrStageCompile
 * takes the layers in runs that can be combined, places their textures and arguments stage by
 * stage, and closes each pass with a stage that holds the frame-buffer operation. It works out one
 * pass per call by replaying the earlier ones, so passes are compiled in order with the same
 * stageCount array. GrStageFillArgs then runs on the finished stages and chooses the arguments
 * they read.
 */
#include "engine/gr/grstage.h"

#include <climits>

#include "base/rtl/rtlmath.h"

namespace {

// Gives the operation to use when the two operands trade places. Entries 9 and 10 name each other,
// an entry equal to its index needs no change, and GR_TEXOPS means there is no reverse.
const int REVERSE[GR_TEXOP_FIRST_EFFECT] = {0, 18, 17, 3, 20, 19, 6, 22, 21, 10, 9, 12, 11, 13, 14, GR_TEXOPS};

bool IsCommutative(int op) {
    return op == GR_TEXOP_ADD || op == GR_TEXOP_MODULATE;
}

// Operations that a run may repeat over several layers. Those that are not also commutative repeat
// only behind a load layer, see ScanRun.
bool IsChainable(int op) {
    return op == GR_TEXOP_ADD || op == GR_TEXOP_ADD_ALPHA || op == GR_TEXOP_ADD_SMOOTH || op == GR_TEXOP_MODULATE;
}

bool CheckLoadOp(int op) {
    return GrTexOpIsLoad(op);
}

// Whether the stage producing N must produce its alpha too.
bool NeedsAlpha(int op) {
    if (op >= GR_TEXOP_FIRST_EFFECT)
        return true;
    return REVERSE[op] >= GR_TEXOP_FIRST_EFFECT || op == GR_TEXOP_BLEND_PREMULTIPLIED || op == GR_TEXOP_ADD_INV_ALPHA;
}

struct State {
    unsigned layerCount;
    const int* op;
    const uint32_t* flags;
    unsigned pass;
    // The stage limit of the pass being compiled, and for earlier passes the count they ended up
    // using.
    unsigned* stageCount;
    GrStageDef* stages;

    unsigned currentPass = 0;
    unsigned currentStage = 0;
    // The current run is the runLength layers from layerBase on; the bit sets below hold what is
    // still to be placed of it.
    unsigned layerBase = 0;
    unsigned runLength = 0;
    int loadOp = GR_TEXOP_LOAD;  // the pass's frame-buffer operation
    int loadReversedOp = GR_TEXOP_LOAD;  // LOAD: none pending
    uint32_t passBits = 0;
    bool passWireframe = false;
    bool cutAtWireframe = false;
    // Bit i: layer layerBase + i.
    uint32_t texture = 0;
    // Layers without a texture of their own, which contribute only their argument.
    uint32_t identity = 0;
    // Textured layers whose argument is still to be applied.
    uint32_t opArg = 0;
    // At most one bit: the textured layer whose argument does not chain with the run's operation.
    uint32_t nonCommutativeColor = 0;

    unsigned Capacity() const { return stageCount[currentPass]; }
    // The last stage is kept for the frame-buffer operation: with a limit of 4, three stages can
    // be placed.
    bool HasRoom() const { return currentStage + 1 < Capacity(); }
    uint32_t Left() const { return texture | identity | opArg; }
    unsigned Layer(uint32_t bit) const { return layerBase + MathLowBitPos(bit); }

    void Emit(int colorOp, int alphaOp, unsigned layer, int texLayer) {
        const uint32_t stageFlags = flags[layer] | passBits;
        // Replayed passes advance the counters and flags in the same way but write no stages.
        if (currentPass == pass) {
            ASSERT(currentStage + 1 < Capacity());
            GrStageDef& def = stages[currentStage];
            def = GrStageDef{0, colorOp, alphaOp, (int32_t)stageFlags, texLayer, 0, -1, {-1, -1}};
        }
        // Pass bits stick: later stages of the pass and its closing stage inherit them.
        passBits |= stageFlags & GR_TEXFLAG_PASS_BITS;
        if (stageFlags & GR_TEXFLAG_WIREFRAME)
            passWireframe = true;
        ++currentStage;
    }
};

// Finds the longest run from layerBase and sorts its layers into the bit sets. With LOAD,
// MODULATE, MODULATE, ADD the run is the first three layers, and ADD begins the next. None of the
// breaks can hit the first layer, so a run is never empty.
void ScanRun(State* s) {
    s->texture = s->identity = s->opArg = s->nonCommutativeColor = 0;
    s->cutAtWireframe = false;
    const unsigned base = s->layerBase;
    const unsigned startIndex = CheckLoadOp(s->op[base]) ? 1 : 0;
    const int runOp = base + startIndex < s->layerCount ? s->op[base + startIndex] : GR_TEXOPS;
    bool hasNonCommutative = false;
    s->runLength = 0;
    // The bit sets are one word wide.
    for (unsigned i = 0; base + i < s->layerCount && i < 32; ++i) {
        const unsigned layer = base + i;
        const uint32_t layerFlags = s->flags[layer];
        if (i > 0 && (layerFlags & GR_TEXFLAG_WIREFRAME)) {
            s->cutAtWireframe = true;
            break;
        }
        const int argOp = GrStageOpArgOp(layerFlags);
        bool nonCommutative = false;
        // An argument with the run's own chainable operation can be applied at any point of the
        // run. Any other must meet its texture first, which only stage 0 can do, so a run takes
        // one such layer. Past the first layer, its operation must also have a reverse, because
        // the layers below are then applied to it.
        if (argOp != GR_TEXOPS && !(argOp == runOp && IsChainable(argOp))) {
            if (hasNonCommutative || (i > 0 && REVERSE[s->op[layer]] == GR_TEXOPS))
                break;
            nonCommutative = hasNonCommutative = true;
        }
        // Without a leading load layer, only ADD or MODULATE may repeat; with one, the other
        // chainable operations may too.
        if (i > startIndex && (s->op[layer] != runOp || !IsChainable(runOp) || (!startIndex && !IsCommutative(runOp))))
            break;
        const uint32_t bit = 1u << i;
        if (layerFlags & GR_TEXFLAG_TEXTURE_IDENTITY) {
            ASSERT_TEXT(argOp != GR_TEXOPS, "colorOp != GR_TEXOPS");
            s->identity |= bit;
        } else {
            s->texture |= bit;
            if (argOp != GR_TEXOPS)
                s->opArg |= bit;
            if (nonCommutative)
                s->nonCommutativeColor |= bit;
        }
        s->runLength = i + 1;
    }
}

// Stage 0 only: the layer whose argument must be applied to its own texture
// before anything else, with the layers below it then applied in reverse.
bool PlaceNonCommutative(State* s) {
    if (s->currentStage || !(s->texture & s->opArg))
        return false;
    uint32_t bit;
    if (s->nonCommutativeColor) {
        ASSERT_TEXT(s->nonCommutativeColor == MathLowBitValue(s->nonCommutativeColor),
                    "bits->nonCommutativeColor == MathLowBitValue(bits->nonCommutativeColor)");
        ASSERT_TEXT(s->nonCommutativeColor & s->texture, "bits->nonCommutativeColor & bits->texture");
        bit = s->nonCommutativeColor;
    } else {
        bit = MathLowBitValue(s->texture & s->opArg);
    }
    const unsigned layer = s->Layer(bit);
    int reversed = GR_TEXOP_LOAD;
    // While the run's load layer is still to come, it and the layers after it
    // are applied to this one in reverse. A reverse that differs from the
    // operation must have the load in the same pass.
    if ((s->texture | s->identity) & (bit - 1) & 1 && CheckLoadOp(s->op[s->layerBase])) {
        // With LOAD followed by ADD with a modulate argument, stage 0 modulates the second layer
        // by its argument, and stage 1 brings in the load layer with the reverse of ADD.
        reversed = REVERSE[s->op[layer]];
        ASSERT_TEXT(reversed != GR_TEXOPS, "loadReversedOp != GR_TEXOPS");
        // That takes three stages: this layer, the load layer and the closing one. With fewer, the
        // load layer gets this pass and this layer waits for the next.
        if (reversed != s->op[layer] && s->Capacity() < 3)
            return false;
        s->loadReversedOp = reversed;
    }
    const int colorOp = GrStageOpArgOp(s->flags[layer]);
    // Stage 0 produces alpha only if the frame-buffer operation or the reversed one reads it.
    const bool alpha = NeedsAlpha(s->loadOp) || (reversed != GR_TEXOP_LOAD && NeedsAlpha(reversed));
    s->Emit(colorOp, alpha ? colorOp : GR_TEXOP_KEEP, layer, (int)layer);
    s->texture &= ~bit;
    s->opArg &= ~bit;
    s->nonCommutativeColor &= ~bit;
    return true;
}

// Places the lowest layer still waiting, except the one whose argument does not commute, which has
// to wait for a stage 0.
bool PlaceTexture(State* s) {
    if (!s->HasRoom())
        return false;
    const uint32_t candidates = (s->texture | s->identity) & ~s->nonCommutativeColor;
    if (!candidates)
        return false;
    const uint32_t bit = MathLowBitValue(candidates);
    const unsigned layer = s->Layer(bit);
    int colorOp, alphaOp;
    if (!s->currentStage) {
        colorOp = GR_TEXOP_LOAD;
        alphaOp = NeedsAlpha(s->loadOp) ? GR_TEXOP_LOAD : GR_TEXOP_KEEP;
    } else {
        const int own = s->op[layer];
        ASSERT_TEXT(CheckLoadOp(own) || s->currentStage != 1 || s->loadReversedOp == GR_TEXOP_LOAD,
                    "CheckLoadOp(colorOp) || state->currentStage != 1 || state->loadReversedOp == GR_TEXOP_LOAD");
        // A plain load layer placed after stage 0 takes the pending reversed operation; if none is
        // pending, that value is LOAD itself.
        colorOp = own == GR_TEXOP_LOAD ? s->loadReversedOp : own;
        alphaOp = GR_TEXOP_KEEP;
    }
    const bool isTexture = s->texture & bit;
    s->Emit(colorOp, alphaOp, layer, isTexture ? (int)layer : -1);
    if (isTexture)
        s->texture &= ~bit;
    else
        s->identity &= ~bit;
    return true;
}

// Once the commuting textures are in, their arguments follow as stages of their own.
bool PlaceArgument(State* s) {
    const uint32_t commuting = ~s->nonCommutativeColor;
    // An argument also waits while a reversed load is due, since stage 1 belongs to the load
    // layer.
    if (!s->HasRoom() || (s->texture & commuting) || !(s->opArg & commuting) ||
        (s->loadReversedOp != GR_TEXOP_LOAD && s->currentStage == 1))
        return false;
    const uint32_t bit = MathLowBitValue(s->opArg & commuting);
    const unsigned layer = s->Layer(bit);
    const uint32_t layerFlags = s->flags[layer];
    int colorOp;
    // When a pass starts with a left-over argument, the argument is loaded and its operation moves
    // to the frame buffer: a modulate argument then multiplies what earlier passes drew.
    if (!s->currentStage) {
        ASSERT_TEXT(layerFlags & GR_TEXFLAG_OP_ARG_MASK, "layerFlags & GR_TEXFLAG_MODULATE_2X_ARG");
        colorOp = GR_TEXOP_LOAD;
        s->loadOp = GrStageOpArgOp(layerFlags);
    } else {
        colorOp = GrStageOpArgOp(layerFlags);
    }
    const int alphaOp = !s->currentStage && NeedsAlpha(s->loadOp) ? colorOp : GR_TEXOP_KEEP;
    s->Emit(colorOp, alphaOp, layer, -1);
    s->identity &= ~bit;
    s->opArg &= ~bit;
    s->nonCommutativeColor &= ~bit;
    return true;
}

// Besides a lack of room, a pass ends when only the non-commuting layer is left, as that needs a
// stage 0. A pass blended into the frame buffer may only pack more of the same run, and only for
// ADD or MODULATE. The last run, or one cut at a wireframe layer, ends the pass once it is empty,
// and a wireframe layer ends its pass at once.
bool PassEnds(const State* s) {
    const uint32_t left = s->Left();
    const bool runAtEnd = s->layerBase + s->runLength >= s->layerCount;
    return !s->HasRoom() || (s->nonCommutativeColor && !(left & ~s->nonCommutativeColor)) ||
           (!CheckLoadOp(s->loadOp) && (!IsCommutative(s->loadOp) || !(s->texture | s->opArg))) ||
           (runAtEnd && !left) || (s->cutAtWireframe && !left) || s->passWireframe;
}

}  // namespace

bool GrTexOpIsLoad(int op) {
    return op == GR_TEXOP_LOAD || op == GR_TEXOP_LOAD_ALPHA_TEST || op == GR_TEXOP_LOAD_ALPHA_TEST_INV;
}

// The first flag found wins, in the order tested here; GR_TEXOPS means the layer has no argument.
int GrStageOpArgOp(uint32_t layerFlags) {
    if (layerFlags & GR_TEXFLAG_ADD_ARG)
        return GR_TEXOP_ADD;
    if (layerFlags & GR_TEXFLAG_DXTL)
        return GR_TEXOP_BLEND_ALPHA;
    if (layerFlags & GR_TEXFLAG_MODULATE_ARG)
        return GR_TEXOP_MODULATE;
    if (layerFlags & GR_TEXFLAG_MODULATE_2X_ARG)
        return GR_TEXOP_MODULATE_2X;
    return GR_TEXOPS;
}

int GrTexOpReverse(int op) {
    ASSERT(op >= 0 && op < GR_TEXOP_FIRST_EFFECT);
    return REVERSE[op];
}

// Returns true for the last pass. Without arguments or wireframe, LOAD, MODULATE, MODULATE, ADD
// and a limit of 3 per pass give three passes: the first two layers with LOAD to the frame buffer,
// the third with MODULATE, the fourth with ADD. With a limit of 8, they fit one pass of five
// stages.
bool GrStageCompile(unsigned layerCount, const int texOp[], const uint32_t texFlags[], unsigned pass,
                    unsigned stageCount[], GrStageDef stages[]) {
    ASSERT(layerCount);
    ASSERT(texOp);
    ASSERT(texFlags);
    ASSERT(stageCount);
    ASSERT(stages);
    // Room for one layer and the closing stage is the least a pass can work with.
    ASSERT(stageCount[pass] >= 2);
    for (unsigned layer = 0; layer < layerCount; ++layer)
        ASSERT(texOp[layer] >= 0 && texOp[layer] < GR_TEXOP_FIRST_EFFECT);
    State s{layerCount, texOp, texFlags, pass, stageCount, stages};
    bool scan = true;
    for (;;) {
        if (scan) {
            ScanRun(&s);
            ASSERT(s.runLength);
            // Only a run that opens a pass sets the frame-buffer operation; one that joins a pass
            // under way leaves it alone.
            if (!s.currentStage)
                s.loadOp = texOp[s.layerBase];
        }
        scan = false;
        while (s.Left()) {
            const unsigned before = s.currentStage;
            PlaceNonCommutative(&s);
            PlaceTexture(&s);
            PlaceArgument(&s);
            if (PassEnds(&s))
                break;
            ASSERT(s.currentStage != before);  // every step places a stage or ends the pass
        }
        if (!PassEnds(&s)) {
            // This run is done and the pass goes on with the next.
            s.layerBase += s.runLength;
            scan = true;
            continue;
        }
        const bool runAtEnd = s.layerBase + s.runLength >= layerCount;
        if (s.currentPass == pass) {
            ASSERT(s.currentStage < stageCount[pass]);
            // GR_TEXOPS as the alpha operation marks the closing stage, and GrStageFillArgs checks
            // for it.
            stages[s.currentStage] =
                GrStageDef{0, s.loadOp, GR_TEXOPS, (int32_t)s.passBits, -1, 0, -1, {-1, -1}};
            // Replaces the limit by the count used, which the replay in later calls relies on.
            stageCount[pass] = s.currentStage + 1;
        } else {
            ASSERT_TEXT(s.currentStage + 1 <= stageCount[s.currentPass],
                        "state.currentStage <= stageCount[state.currentPass]");
            // A replay must end each earlier pass at the stage count stored for it, so neither the
            // layers nor those counts may change between calls.
            ASSERT_TEXT(s.currentStage + 1 == stageCount[s.currentPass],
                        "(state.currentPass == state.pass) || (state.currentStage == stageCount[state.currentPass])");
        }
        s.identity &= ~1u;
        const bool last = !s.Left() && runAtEnd;
        if (s.currentPass == pass || last) {
            ASSERT(s.currentPass == pass);  // no pass past the last is asked for
            return last;
        }
        // Layers left over from the run are blended with its operation, taken from its last layer.
        // If none are left, the next scan sets loadOp again.
        s.loadOp = texOp[s.layerBase + s.runLength - 1];
        s.currentStage = 0;
        s.loadReversedOp = GR_TEXOP_LOAD;
        // The other pass bits carry over into the following passes.
        s.passBits &= ~GR_TEXFLAG_WIREFRAME;
        s.passWireframe = false;
        // The cut at a wireframe layer stays while the run has layers left, so
        // that the wireframe layer still starts a pass of its own.
        ++s.currentPass;
        if (!s.Left()) {
            s.layerBase += s.runLength;
            scan = true;
        }
    }
}

// Expects the stages of one pass as GrStageCompile left them, closing stage included. May clear a
// stage's operation to KEEP or LOAD when its flags name no source for an argument.
void GrStageFillArgs(GrStageDef stages[], unsigned count) {
    ASSERT(count >= 1 && stages[count - 1].alphaOp == GR_TEXOPS);
    for (unsigned i = 0; i < count; ++i) {
        GrStageDef& def = stages[i];
        def.args = 0;
        def.program[0] = def.program[1] = -1;
        if (def.texLayer < 0) {
            def.texArray = INT_MAX;
            def.texTransform = -1;
        }
        // The closing stage describes the frame-buffer blend and reads no arguments.
        if (i + 1 == count)
            break;
        const uint32_t flags = (uint32_t)def.flags;
        if (def.texLayer < 0) {
            // Diffuse wins over constant when both flags are set. With neither there is nothing to
            // apply, so the stage keeps the colour it is given.
            if (flags & GR_TEXFLAG_ARG_COLOR_DIFFUSE)
                def.args |= GR_STAGEARG_COLOR1_DIFFUSE;
            else if (flags & GR_TEXFLAG_ARG_COLOR_CONSTANT)
                def.args |= GR_STAGEARG_COLOR1_CONSTANT;
            else
                def.colorOp = GR_TEXOP_KEEP;
            if (def.alphaOp != GR_TEXOP_KEEP) {
                if (flags & GR_TEXFLAG_ARG_ALPHA_DIFFUSE)
                    def.args |= GR_STAGEARG_ALPHA1_DIFFUSE;
                else if (flags & GR_TEXFLAG_ARG_ALPHA_CONSTANT)
                    def.args |= GR_STAGEARG_ALPHA1_CONSTANT;
                else
                    def.alphaOp = GR_TEXOP_KEEP;
            }
            continue;
        }
        def.args |= GR_STAGEARG_COLOR1_TEXTURE;
        // Stage 0 has no earlier result to combine with, so its second argument comes from the
        // diffuse or constant colour, and without one the texture is just loaded. A MODULATE with
        // the diffuse flag thus multiplies texture by vertex colour.
        if (!i) {
            if (flags & GR_TEXFLAG_ARG_COLOR_DIFFUSE)
                def.args |= GR_STAGEARG_COLOR2_DIFFUSE;
            else if (flags & (GR_TEXFLAG_ARG_COLOR_CONSTANT | GR_TEXFLAG_DXTL))
                def.args |= GR_STAGEARG_COLOR2_CONSTANT;
            else
                def.colorOp = GR_TEXOP_LOAD;
        }
        if (def.alphaOp != GR_TEXOP_KEEP) {
            def.args |= GR_STAGEARG_ALPHA1_TEXTURE;
            if (!i) {
                // Alpha has flags of its own, so it may fall back to LOAD while the colour is
                // still combined.
                if (flags & GR_TEXFLAG_ARG_ALPHA_DIFFUSE)
                    def.args |= GR_STAGEARG_ALPHA2_DIFFUSE;
                else if (flags & GR_TEXFLAG_ARG_ALPHA_CONSTANT)
                    def.args |= GR_STAGEARG_ALPHA2_CONSTANT;
                else
                    def.alphaOp = GR_TEXOP_LOAD;
            }
        }
    }
}
