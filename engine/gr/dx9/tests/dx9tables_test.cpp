// The back-end's tables: compatibility flags, adapter classes, vertex-format
// codes and declarations, capability bits, video memory text and the crash
// report's device section.
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "engine/gr/dx9/dx9.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/dx9/dx9texop.h"
#include "engine/gr/grcmd.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmaterial.h"

namespace {

// Packs four 16-bit parts into the layout that DriverVersion has as a 64-bit number, so versions
// compare as plain integers: 6.14.10.6400 is below 6.14.10.6476. The parts are not masked, so one
// above 65535 would spill into its neighbour.
constexpr uint64_t Version(unsigned a, unsigned b, unsigned c, unsigned d) {
    return (uint64_t)a << 48 | (uint64_t)b << 32 | (uint64_t)c << 16 | d;
}
// The major version is in the low byte and the minor in the high one, as in the low word of
// GetVersion: 0x0105 is 5.1 and 0x0A04 is 4.10. These numbers therefore do not sort by age.
const uint32_t XP = 0x0105, OS_98 = 0x0A04, VISTA = 0x0006, SEVEN = 0x0106;

// Compares the whole flag word, so an extra bit fails as well as a missing one. Some rows form
// pairs that differ in one input: 10DE:06CD gains 0x2000 on VISTA but not on SEVEN, and 1002:4C47
// loses 0x400000 between driver builds 6400 and 6476.
TEST(Dx9Compat, FlagsFromVendorDeviceDriverAndSystem) {
    struct Case {
        uint32_t vendor, device;
        uint64_t driver;
        uint32_t os;
        uint32_t flags;
        unsigned family;
    } const CASES[] = {
        // 0x1 is no longer given to every adapter: user clip planes stay in use.
        {0x10DE, 0x0321, Version(6, 14, 10, 5670), XP, 0x1400208, 47},
        {0x10DE, 0x0101, Version(6, 14, 10, 9000), XP, 0x1200001, 41},
        {0x10DE, 0x06CD, Version(8, 21, 13, 9135), SEVEN, 0x1000000, 0},
        {0x10DE, 0x06CD, Version(8, 21, 13, 9135), VISTA, 0x1002000, 0},
        {0x1002, 0x4C47, Version(6, 14, 10, 6400), XP, 0x8000 | 0x400000, 8},
        {0x1002, 0x4C47, Version(6, 14, 10, 6476), XP, 0x8000, 8},
        {0x8086, 0x2582, 0, XP, 0x80 | 0x4000040 | 0x10000000, 30},
        {0x1234, 0x0001, 0, OS_98, 0x10800, 0},
        {0x5333, 0x9102, 0, OS_98, 0x10800, 55},
    };
    for (const Case& c : CASES) {
        // Starts at 99 because 0 is an expected family: a result that was not written would
        // otherwise pass in the rows that expect 0.
        unsigned family = 99, vendorClass = 99;
        EXPECT_EQ(Dx9CompatFlags(c.vendor, c.device, c.driver, c.os, &family, &vendorClass), c.flags)
            << std::hex << c.vendor << ":" << c.device;
        EXPECT_EQ(family, c.family) << std::hex << c.vendor << ":" << c.device;
    }
}

// Family numbers do not follow device ids: 0x5150, 0x5157 and 0x5159 give 16, 15 and 13, so the
// order in which ranges are tried decides the result. An unknown device of a known vendor gets
// family 0 but keeps its vendor class. The device id alone is not enough: 0x6300 is family 56
// under 0x1039 and 0 under 0xABCD.
TEST(Dx9Compat, OverlappingRangesTakeTheFirstFamily) {
    const struct {
        uint32_t vendor, device;
        unsigned family, vendorClass;
    } CASES[] = {
        {0x1002, 0x4337, 10, 3}, {0x1002, 0x5150, 16, 3}, {0x1002, 0x5157, 15, 3}, {0x1002, 0x5159, 13, 3},
        {0x10DE, 0x031A, 46, 6}, {0x10DE, 0x0324, 47, 6}, {0x10DE, 0x0325, 48, 6}, {0x1002, 0x1111, 0, 3},
        {0x1039, 0x6300, 56, 8}, {0xABCD, 0x6300, 0, 0},
    };
    for (const auto& c : CASES) {
        // Left unset, so the call has to write both outputs even for an adapter that matches
        // nothing, as in the last row.
        unsigned family, vendorClass;
        Dx9CompatFlags(c.vendor, c.device, 0, XP, &family, &vendorClass);
        EXPECT_EQ(family, c.family) << std::hex << c.vendor << ":" << c.device;
        EXPECT_EQ(vendorClass, c.vendorClass) << std::hex << c.vendor << ":" << c.device;
    }
}

// Rows 25 and 26 sit on either side of a class boundary, (2, 2) against (0, 0). Family 0, which
// unmatched adapters get, has classes (2, 2) and not (0, 0).
TEST(Dx9Compat, ClassesAndVendorNames) {
    uint32_t a, b;
    const struct {
        unsigned family;
        uint32_t a, b;
    } CASES[] = {{13, 1, 0}, {18, 2, 2}, {25, 2, 2}, {26, 0, 0}, {45, 0, 1}, {47, 0, 1}, {49, 1, 1}, {0, 2, 2}};
    for (const auto& c : CASES) {
        Dx9CompatClasses(c.family, &a, &b);
        EXPECT_EQ(a, c.a) << c.family;
        EXPECT_EQ(b, c.b) << c.family;
    }
    // The numbers are the vendorClass values that Dx9CompatFlags reports: 6 for vendor 0x10DE and
    // 8 for 0x1039 in the test above.
    EXPECT_STREQ(Dx9CompatVendorName(6), L"nvidia");
    EXPECT_STREQ(Dx9CompatVendorName(8), L"sis");
    EXPECT_STREQ(Dx9CompatVendorName(7), L"");
    EXPECT_STREQ(Dx9CompatVendorName(1), L"");
}

// The low 16 bits are ordinary D3DFVF bits: 0x252 is XYZ 0x2, NORMAL 0x10, DIFFUSE 0x40 and two
// texture sets 0x200. The tangent inputs go into bits 16 to 18, where Direct3D itself keeps
// texture coordinate sizes, so such a code has to become a declaration and cannot be passed to
// SetFVF as it stands.
TEST(Dx9Fvf, GraphicsFormatsMapToDirect3DCodes) {
    const struct {
        uint32_t gr, d3d;
    } CASES[] = {
        {GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(2), 0x252},
        {GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_TANGENT_FRAME | GR_FVF_TEXCOORDS(1), 0x48106},
        {GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT, 0x30012},
        {GR_FVF_POSITION | GR_FVF_TEXCOORDS(8), 0x802},
    };
    for (const auto& c : CASES)
        EXPECT_EQ(GrFvfToD3dFvf(c.gr), c.d3d) << std::hex << c.gr;
}

// Offsets are running sums of element sizes: the FLOAT3 position takes 12 bytes and each D3DCOLOR
// takes 4, so the group is at 12, the packed frame at 16, 20 and 24, and the texture set at 28.
TEST(Dx9Fvf, DeclarationOffsets) {
    D3DVERTEXELEMENT9 e[16];
    // The count includes the end marker: six elements and the terminator make 7. ASSERT stops the
    // test here, since the checks below would otherwise read entries that were not written.
    ASSERT_EQ(Dx9BuildDeclaration(0x48106, e), 7u);
    const struct {
        WORD offset;
        BYTE type, usage, index;
    } EXPECTED[] = {
        {0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},    {12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0},
        {16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_NORMAL, 0},   {20, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TANGENT, 0},
        {24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BINORMAL, 0}, {28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0},
    };
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(e[i].Stream, 0);
        EXPECT_EQ(e[i].Offset, EXPECTED[i].offset) << i;
        EXPECT_EQ(e[i].Type, EXPECTED[i].type) << i;
        EXPECT_EQ(e[i].Usage, EXPECTED[i].usage) << i;
        EXPECT_EQ(e[i].UsageIndex, EXPECTED[i].index) << i;
    }
    // Direct3D takes no element count and finds the end of a declaration by this entry: stream
    // 0xFF with type UNUSED.
    EXPECT_EQ(e[6].Stream, 0xFF);
    EXPECT_EQ(e[6].Type, D3DDECLTYPE_UNUSED);
    // Without the packed frame the normal, tangent and bitangent are FLOAT3, 12 bytes each, so the
    // offsets run 0, 12, 24, 36, then 48 and 56 for the two texture sets. Both sets share one
    // usage and are told apart by UsageIndex.
    ASSERT_EQ(Dx9BuildDeclaration(0x30212, e), 7u);  // position, normal, tangent, bitangent, 2 sets
    EXPECT_EQ(e[2].Offset, 24);
    EXPECT_EQ(e[3].Offset, 36);
    EXPECT_EQ(e[4].Offset, 48);
    EXPECT_EQ(e[5].Offset, 56);
    EXPECT_EQ(e[5].UsageIndex, 1);
}

// The tangent frame already yields a normal element, so a separate normal beside it is refused.
// EXPECT_DEATH runs its statement in a child process and matches the text against what that prints
// to stderr, so rewording the asserted expressions breaks these checks.
TEST(Dx9Fvf, DeathOnFormatsWithoutAMapping) {
    EXPECT_DEATH(GrFvfToD3dFvf(GR_FVF_TANGENT_FRAME | GR_FVF_NORMAL | GR_FVF_POSITION), "GR_FVF_NORMAL");
    EXPECT_DEATH(GrFvfToD3dFvf(GR_FVF_GROUP), "currFlag");
}

// The baseline adapter for the capability test. It starts zeroed, so a capability not named here
// is absent, and it is returned by value, so a case can change its own copy without affecting the
// others.
D3DCAPS9 Caps() {
    D3DCAPS9 caps = {};
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    caps.Caps2 = D3DCAPS2_FULLSCREENGAMMA;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFLINEAR;
    caps.MaxAnisotropy = 8;
    caps.CubeTextureFilterCaps = D3DPTFILTERCAPS_MIPFPOINT;
    caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    return caps;
}

TEST(Dx9Enum, CapabilityBits) {
    // An exact comparison, so a capability reported by mistake fails too. With MaxAnisotropy 8,
    // two of the three 0xE bits are expected, 0x6; the next check wants all three clear under
    // COMPAT_NO_ANISOTROPY.
    EXPECT_EQ(Dx9AdapterCaps(Caps(), 0, D3DDEVTYPE_HAL), 0x2000000u | 0xC0 | 0x100 | 0x20 | 0x6 | 0x10 | 0x1 |
                                                              0x38000 | 0xC00000 | 0x4000);
    EXPECT_EQ(Dx9AdapterCaps(Caps(), COMPAT_NO_ANISOTROPY | COMPAT_NO_PIXEL_SHADERS | COMPAT_NO_VERTEX_SHADERS,
                             D3DDEVTYPE_HAL) &
                  (0xE | DX9_CAP_PS_11 | DX9_CAP_VS | DX9_CAP_VS_USED),
              0u);
    // Vertex shader bits depend on pixel shaders: the copy still reports vertex shader 2.0, yet
    // without a pixel shader version both bits must go.
    D3DCAPS9 noPixel = Caps();
    noPixel.PixelShaderVersion = 0;
    EXPECT_EQ(Dx9AdapterCaps(noPixel, 0, D3DDEVTYPE_HAL) & (DX9_CAP_VS | DX9_CAP_VS_USED), 0u);
    // POW2 without NONPOW2CONDITIONAL means that textures must have power-of-two sizes, so the
    // capability must be missing.
    D3DCAPS9 pow2 = Caps();
    pow2.TextureCaps = D3DPTEXTURECAPS_POW2;
    EXPECT_FALSE(Dx9AdapterCaps(pow2, 0, D3DDEVTYPE_HAL) & DX9_CAP_NON_POW2);
    const uint32_t forced = Dx9AdapterCaps(noPixel, COMPAT_ASSUME_VS_11 | COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING,
                                           D3DDEVTYPE_HAL);
    // Compared with the mask itself because all three bits have to be set; a plain truth test
    // would pass with one.
    EXPECT_EQ(forced & 0xC00100, 0xC00100u);
    EXPECT_TRUE(Dx9AdapterCaps(Caps(), 0, D3DDEVTYPE_REF) & DX9_CAP_REFERENCE);
}

// 128 times 1048576 is 134217728. Text without a number gives 0, and a size too large for 32 bits
// stops at 0xFFFFFFFF instead of wrapping to a small value.
TEST(Dx9Enum, VideoMemoryFromTheDxDiagText) {
    EXPECT_EQ(Dx9VideoMemoryFromText(L"128 MB"), 134217728u);
    EXPECT_EQ(Dx9VideoMemoryFromText(L"n/a"), 0u);
    EXPECT_EQ(Dx9VideoMemoryFromText(L"99999999999999 MB"), 0xFFFFFFFFu);
}

TEST(Dx9DeviceInfo, CrashReportSectionText) {
    D3DADAPTER_IDENTIFIER9 id = {};
    strcpy(id.Description, "Test Adapter");
    id.VendorId = 0x10DE;
    id.DeviceId = 0x6CD;
    id.DriverVersion.QuadPart = (LONGLONG)Version(8, 21, 13, 9135);
    char text[512];
    // The size is 4090.5 MB and prints as 4091, so the half megabyte is not cut off. The u suffix
    // is needed, as the product is beyond a signed int. The text also fixes the padding: version
    // part 13 prints as 0013.
    Dx9DeviceInfoText(text, sizeof(text), id, 0x1000000, 4090u * 1048576 + 0x80000);
    EXPECT_STREQ(text,
                 "VendorId    = 0x10de\r\nDeviceId    = 0x06cd\r\nVersion     = 8.21.0013.9135\r\n"
                 "Description = Test Adapter\r\nCompat      = 0x01000000\r\nVidMem      = 4091 MB\r\n");
}

// The mask has one bit for each of the 1024 pixels, hence 128 bytes. A set bit with a zero colour
// leaves the screen unchanged in a Windows cursor, so transparent pixels need both the bit set and
// the colour cleared.
TEST(Dx9Cursor, AlphaBelowHalfIsTransparent) {
    uint8_t alpha[1024];
    uint32_t colors[1024];
    uint8_t mask[128];
    memset(alpha, 127, sizeof(alpha));
    // A nonzero colour, so that the clearing done by Dx9CursorMasks can be seen.
    for (uint32_t& c : colors)
        c = 0xFF123456;
    Dx9CursorMasks(alpha, colors, true, mask);
    for (uint8_t m : mask)
        ASSERT_EQ(m, 0xFF);
    for (uint32_t c : colors)
        ASSERT_EQ(c, 0u);
    // 128 is the lowest opaque alpha; the untouched pixels stay at 127, just below it.
    alpha[0] = 128;
    alpha[9] = 255;
    uint16_t narrow[1024];
    for (uint16_t& c : narrow)
        c = 0xF800;
    // The flag has to agree with the element size of the colour array: true goes with the 32-bit
    // colours above, false with these 16-bit ones.
    Dx9CursorMasks(alpha, narrow, false, mask);
    // The highest bit of a mask byte is its leftmost pixel. Pixel 0 clears bit 7 of byte 0, giving
    // 0x7F; pixel 9 is the second pixel of byte 1 and clears bit 6, giving 0xBF.
    EXPECT_EQ(mask[0], 0x7F);
    EXPECT_EQ(mask[1], 0xBF);
    EXPECT_EQ(narrow[0], 0xF800);
    EXPECT_EQ(narrow[1], 0);
    EXPECT_EQ(narrow[9], 0xF800);
}

// Run alone (no device of another test alive): the binding follows the contexts.
TEST(Dx9Entry, AQueryWithoutDevicesLeavesTheThreadFree) {
    if (Dx9TestContextSlots())
        GTEST_SKIP() << "a device exists";
    // Builds a fresh record on each call, so it can run on either thread. The record's first word
    // must hold its own size in bytes, which Dx9DdiExecute checks before it goes on.
    auto query = [] {
        uint32_t caps = 0;
        uint8_t record[DdiFixedSize(DDI_CMD_ADAPTER_INFO)];
        LePut32(record, sizeof(record));
        CDdiWriter(record, DDI_CMD_ADAPTER_INFO).U32(0).U32(0).Ptr(nullptr).Ptr(&caps).Ptr(nullptr);
        return Dx9DdiExecute(0, sizeof(record), record);
    };
    EXPECT_EQ(query(), DDI_OK);
    // The query must not leave a context slot behind.
    EXPECT_EQ(Dx9TestContextSlots(), 0u);
    int other = -1;
    // The queries alternate between this thread, another one and this one again, so a binding kept
    // by the first thread would get in the way of the second. The join must come before other is
    // read, as the thread writes it without a lock.
    std::thread([&] { other = query(); }).join();
    EXPECT_EQ(other, DDI_OK);
    EXPECT_EQ(query(), DDI_OK);
}

TEST(Dx9EntryDeath, RecordSizesAreChecked) {
    uint8_t record[16] = {};
    // The size is at offset 0 and the command at offset 4. The size is still 0 here, while the
    // command is a real one, so the size is what gets refused.
    LePut32(record + 4, DDI_CMD_SET_FOG);
    // A zero size would never advance; one beyond the queue would read past it.
    EXPECT_DEATH(Dx9DdiExecute(0, sizeof(record), record), "size >= DDI_HEADER_BYTES");
    // 24 bytes claimed in a queue of 16.
    LePut32(record, 24);
    EXPECT_DEATH(Dx9DdiExecute(0, sizeof(record), record), "size >= DDI_HEADER_BYTES");
    // A draw batch whose length is 0 or runs past the queue.
    uint8_t batch[16] = {16, 0, 0, 0, DDI_CMD_DRAW_BATCH};
    // The record size of 16 is valid; the batch length at offset 12 is still 0, less than the
    // record itself, so execution could not move forward.
    EXPECT_DEATH(Dx9DdiExecute(1, sizeof(batch), batch), "advance >= size");
    LePut32(batch + 12, 32);
    EXPECT_DEATH(Dx9DdiExecute(1, sizeof(batch), batch), "advance >= size");
    // The size is made valid again so that the record passes the size check and reaches the test
    // for its command. The deaths above happened in child processes, so the buffer is still as it
    // was set here.
    LePut32(record, 16);
    LePut32(record + 4, DDI_CMD_BATCH_MATERIAL);
    EXPECT_DEATH(Dx9DdiExecute(0, sizeof(record), record), "Encountered draw command outside of draw batch");
}

// No bind comes first, so there is no reference to give back and the count check has to stop the
// release.
TEST(Dx9EntryDeath, DestroyWithoutABindingIsFatal) {
    EXPECT_DEATH(Dx9BindRelease(), "m_refCount");
}

}  // namespace

namespace {

// A pass's render states as (state, value) pairs, in state order.
std::vector<std::pair<unsigned, uint32_t>> PassStates(unsigned op, uint32_t shaderFlags, uint32_t terminatorFlags,
                                                      bool cutout) {
    // The block leaves out states that equal their default, so the returned list holds only
    // differences from the defaults.
    CDxStateBlock block(CDxStateBlock::RENDER);
    Dx9PassRenderStates(&block, op, shaderFlags, terminatorFlags, cutout);
    TArray<uint32_t> words;
    block.Append(&words);
    std::vector<std::pair<unsigned, uint32_t>> states;
    // Words 0 and 1 are a bit mask over the state numbers, and the values follow from word 2 in
    // ascending state order, one for each set bit. For example, state 55 is bit 23 of word 1.
    // Reading in any other order would pair values with the wrong states.
    unsigned next = 2;
    for (unsigned state = 0; state < SHADER_RS_COUNT; ++state)
        if (words[state / 32] & (1u << (state & 31)))
            states.push_back({state, words[next++]});
    // Every word must be used up; a leftover means that the mask and the values disagree. EXPECT
    // is needed here, since ASSERT returns no value and would not compile in this function.
    EXPECT_EQ(next, words.Count());
    return states;
}

// An operation whose stageOp is D3DTOP_DISABLE has no texture stage form, which is why
// StageAndSamplerBlocks below expects Dx9StageStates to fail on GR_TEXOP_BLEND_INV_ALPHA. The fog
// colour of the 2X modulate is mid grey because doubling it gives about 1, which leaves the colour
// beneath nearly unchanged.
TEST(Dx9TexOp, StageFormsSwapsAndFogColours) {
    EXPECT_EQ(Dx9GetTexOp(GR_TEXOP_MODULATE_INV).stageOp, (uint32_t)D3DTOP_MODULATE);
    EXPECT_TRUE(Dx9GetTexOp(GR_TEXOP_MODULATE_INV).complement);
    EXPECT_EQ(Dx9GetTexOp(GR_TEXOP_BLEND_INV_ALPHA).stageOp, (uint32_t)D3DTOP_DISABLE);
    EXPECT_TRUE(Dx9GetTexOp(GR_TEXOP_REV_BLEND_ALPHA).swap);
    EXPECT_EQ(Dx9GetTexOp(GR_TEXOP_MODULATE_2X).fogColor, 0xFF7F7F7Fu);
    EXPECT_FALSE(Dx9GetTexOp(GR_TEXOP_BLEND_ALPHA).hasFogColor);
    EXPECT_EQ(Dx9GetTexOp(GR_TEXOP_BUMP_ENV).stageOp, (uint32_t)D3DTOP_BUMPENVMAP);
}

TEST(Dx9TexOp, PassRenderStates) {
    using S = std::vector<std::pair<unsigned, uint32_t>>;
    // Counter-clockwise culling is the Direct3D default, so rows with this flag list no cull
    // state; the row with neither cull flag gets D3DCULL_NONE.
    const uint32_t CCW = GR_SHADER_CULL_CCW;
    // The stencil operation of passes without the 0x800000, 0x1000000 or 0x2000000 flag; rows with
    // one of those expect a different stencil state.
    const std::pair<unsigned, uint32_t> REPLACE = {D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE};
    const struct Case {
        unsigned op;
        uint32_t shaderFlags, terminatorFlags;
        bool cutout;
        // Must be listed in ascending D3DRS order, as PassStates returns them. A missing SRCBLEND
        // stands for its default, ONE.
        S states;
    } CASES[] = {
        // Loads blend nothing; the cull mode default is dropped.
        {GR_TEXOP_LOAD, CCW, 0, false, {REPLACE}},
        {GR_TEXOP_LOAD, GR_SHADER_CULL_CW, GR_TEXFLAG_WIREFRAME, false,
         {{D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_CULLMODE, D3DCULL_CW}, REPLACE}},
        {GR_TEXOP_LOAD_ALPHA_TEST, CCW, 0, false,
         {{D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAREF, 128}, {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
          {D3DRS_ALPHABLENDENABLE, 1}, REPLACE}},
        {GR_TEXOP_LOAD_ALPHA_TEST_INV, CCW, 0, false,
         {{D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAREF, 127}, {D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL},
          {D3DRS_ALPHABLENDENABLE, 1}, REPLACE}},
        {GR_TEXOP_BLEND_INV_ALPHA, CCW, 0, true,
         {{D3DRS_ALPHATESTENABLE, 1}, {D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_SRCALPHA},
          {D3DRS_ALPHAREF, 63}, {D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHABLENDENABLE, 1}, REPLACE}},
        {GR_TEXOP_BLEND_ALPHA, 0x800000, 0, false,
         {{D3DRS_ALPHATESTENABLE, 1}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
          {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ALPHAREF, 1}, {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
          {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT}}},
        // Zero reference: the default, dropped.
        {GR_TEXOP_ADD_MODULATE_ALPHA, CCW | 0x2000000, 0, true,
         {{D3DRS_ALPHATESTENABLE, 1}, {D3DRS_DESTBLEND, D3DBLEND_SRCALPHA}, {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
          {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_STENCILFUNC, D3DCMP_LESS}}},
        {GR_TEXOP_ADD, CCW | 0x1000000, 0, false,
         {{D3DRS_DESTBLEND, D3DBLEND_ONE}, {D3DRS_ALPHABLENDENABLE, 1},
          {D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT}}},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(PassStates(c.op, c.shaderFlags, c.terminatorFlags, c.cutout), c.states) << c.op;
}

}  // namespace

namespace {

// The raw words of both blocks. These state numbers are below 32, so the mask is a single word and
// the values start at index 1, not at 2 as with render states.
struct StageOut {
    bool ok, cutout;
    std::vector<uint32_t> stage, sampler;
};

StageOut StageStates(const GrStageDef& def, unsigned stage, const Dx9StageTraits& traits) {
    // The stage number selects the defaults that are dropped: modulate is the default operation of
    // stage 0 but not of stage 1, so the same definition can give different words.
    CDxStateBlock stageBlock(CDxStateBlock::STAGE, stage), samplerBlock(CDxStateBlock::SAMPLER);
    StageOut out = {};
    out.ok = Dx9StageStates(def, stage, traits, &stageBlock, &samplerBlock, &out.cutout);
    TArray<uint32_t> a, b;
    stageBlock.Append(&a);
    samplerBlock.Append(&b);
    out.stage.assign(a.Ptr(), a.Ptr() + a.Count());
    out.sampler.assign(b.Ptr(), b.Ptr() + b.Count());
    return out;
}

GrStageDef Def(int colorOp, int alphaOp, int32_t args, uint32_t flags, int layer = 0) {
    // The aggregate's order is not that of the parameters: args comes first. The cast on flags is
    // needed because braces refuse a narrowing conversion from unsigned. A layer of -1 means no
    // texture.
    return {args, colorOp, alphaOp, (int32_t)flags, layer, 0, -1, {-1, -1}};
}

// Valid for state numbers below 32 only; a larger shift is undefined.
constexpr uint32_t Bit(unsigned state) { return 1u << state; }

TEST(Dx9TexOp, StageAndSamplerBlocks) {
    const Dx9StageTraits plain = {0, 0, false, false};
    // These three appear even for plain filtering, as the Direct3D defaults are POINT, POINT and
    // NONE.
    const uint32_t linearSampler = Bit(D3DSAMP_MAGFILTER) | Bit(D3DSAMP_MINFILTER) | Bit(D3DSAMP_MIPFILTER);

    // Stage 1 modulates the texture with the current colour and keeps alpha.
    StageOut out = StageStates(Def(GR_TEXOP_MODULATE, GR_TEXOP_KEEP, 0x1, 0), 1, plain);
    ASSERT_TRUE(out.ok);
    // Alpha is kept by selecting argument 2, whose default is the current colour. The arguments
    // themselves equal their defaults, so only the two operations are stored.
    EXPECT_EQ(out.stage, (std::vector<uint32_t>{Bit(D3DTSS_COLOROP) | Bit(D3DTSS_ALPHAOP), D3DTOP_MODULATE,
                                                D3DTOP_SELECTARG2}));
    EXPECT_EQ(out.sampler, (std::vector<uint32_t>{linearSampler, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT}));

    // The complement column flips argument 1's complement bit; the swap column trades the arguments.
    out = StageStates(Def(GR_TEXOP_MODULATE_INV, GR_TEXOP_REV_BLEND_ALPHA, 0x1 | 0x2 | 0x400, GR_TEXFLAG_ALPHA_CUTOUT),
                      0, plain);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.cutout);
    // Modulate is stage 0's default operation: dropped.
    EXPECT_EQ(out.stage, (std::vector<uint32_t>{Bit(D3DTSS_COLORARG1) | Bit(D3DTSS_COLORARG2) |
                                                    Bit(D3DTSS_ALPHAOP) | Bit(D3DTSS_ALPHAARG1) | Bit(D3DTSS_ALPHAARG2),
                                                D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE,
                                                D3DTOP_BLENDCURRENTALPHA, D3DTA_CURRENT, D3DTA_TEXTURE}));

    // No stage form: the pass must split.
    EXPECT_FALSE(StageStates(Def(GR_TEXOP_BLEND_INV_ALPHA, GR_TEXOP_KEEP, 0x1, 0), 1, plain).ok);
    // Either half can force the split: here the colour operation has a stage form and the alpha
    // operation does not.
    EXPECT_FALSE(StageStates(Def(GR_TEXOP_MODULATE, GR_TEXOP_BLEND_INV_ALPHA, 0x3, 0), 1, plain).ok);
    // Bump mapping where the driver cannot.
    EXPECT_TRUE(StageStates(Def(GR_TEXOP_BUMP_ENV, GR_TEXOP_KEEP, 0x1, 0), 1, plain).ok);
    // Same definition as the line before; the 0x400 in the second trait alone turns success into
    // failure.
    EXPECT_FALSE(StageStates(Def(GR_TEXOP_BUMP_ENV, GR_TEXOP_KEEP, 0x1, 0), 1, {0, 0x400, false, false}).ok);
}

TEST(Dx9TexOp, SamplerFilteringAndAddressing) {
    const struct Case {
        Dx9StageTraits traits;
        uint32_t flags;
        int colorOp;
        int layer;
        // Effective values, defaults included, rather than the stored words, so a row need not
        // know which states the block drops.
        uint32_t minFilter, anisotropy, mipFilter, lodBias, addressU, addressV, transformFlags;
    } CASES[] = {
        {{DX9_CAP_ANISO_4, 0, false, false}, 0, GR_TEXOP_MODULATE, 0, D3DTEXF_LINEAR, 1, D3DTEXF_POINT, 0,
         D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {{DX9_CAP_ANISO_4 | DX9_CAP_ANISO_8, 0, false, false}, GR_TEXFLAG_ANISOTROPIC, GR_TEXOP_MODULATE, 0,
         D3DTEXF_ANISOTROPIC, 8, D3DTEXF_POINT, 0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {{DX9_CAP_ANISO_4 | DX9_CAP_ANISO_16, 0, true, false}, 0, GR_TEXOP_MODULATE, 0, D3DTEXF_ANISOTROPIC, 16,
         D3DTEXF_LINEAR, 0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {{DX9_CAP_ANISO_4, 0, true, false}, GR_TEXFLAG_MIP_POINT, GR_TEXOP_BUMP_ENV, 0, D3DTEXF_LINEAR, 1,
         D3DTEXF_POINT, 0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
        {{0, 0, false, true}, GR_TEXFLAG_LOD_BIAS_DOWN | GR_TEXFLAG_LOD_BIAS_UP | GR_TEXFLAG_CLAMP_V, GR_TEXOP_MODULATE,
         0, D3DTEXF_LINEAR, 1, D3DTEXF_LINEAR, 0xBF000000, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, 0},
        {{0, 0, false, false}, GR_TEXFLAG_LOD_BIAS_UP | GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_PROJECTED, GR_TEXOP_MODULATE,
         0, D3DTEXF_LINEAR, 1, D3DTEXF_POINT, 0x3F000000, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTTFF_PROJECTED},
        // Without a texture the addressing and projection are left alone.
        {{0, 0, false, false}, GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_PROJECTED, GR_TEXOP_MODULATE, -1, D3DTEXF_LINEAR, 1,
         D3DTEXF_POINT, 0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, 0},
    };
    for (const Case& c : CASES) {
        const StageOut out = StageStates(Def(c.colorOp, GR_TEXOP_KEEP, 0x1, c.flags, c.layer), 1, c.traits);
        ASSERT_TRUE(out.ok);
        uint32_t sampler[32], stage[32];
        for (unsigned s = 0; s < 32; ++s) {
            // Fills in defaults for states that were dropped: anisotropy 1, and 1 (WRAP) for the U
            // and V addressing, which are states 1 and 2. A dropped min filter would read as 0,
            // which no row expects.
            sampler[s] = (out.sampler[0] & Bit(s)) ? 0 : (s == D3DSAMP_MAXANISOTROPY ? 1 : s <= 2 ? 1u : 0u);
            stage[s] = 0;
        }
        // Index 0 is the mask, so the values begin at 1 and are handed out in ascending state
        // order; the counter restarts for the stage block.
        unsigned next = 1;
        for (unsigned s = 0; s < 32; ++s)
            if (out.sampler[0] & Bit(s))
                sampler[s] = out.sampler[next++];
        next = 1;
        for (unsigned s = 0; s < 32; ++s)
            if (out.stage[0] & Bit(s))
                stage[s] = out.stage[next++];
        EXPECT_EQ(sampler[D3DSAMP_MINFILTER], c.minFilter) << c.flags;
        // The highest level offered is taken: ANISO_4 with ANISO_16 gives 16.
        EXPECT_EQ(sampler[D3DSAMP_MAXANISOTROPY], c.anisotropy) << c.flags;
        EXPECT_EQ(sampler[D3DSAMP_MIPFILTER], c.mipFilter) << c.flags;
        // Sampler states are DWORDs, so the bias is the bit pattern of a float: 0xBF000000 is -0.5
        // and 0x3F000000 is 0.5. With both bias flags set, down wins.
        EXPECT_EQ(sampler[D3DSAMP_MIPMAPLODBIAS], c.lodBias) << c.flags;
        EXPECT_EQ(sampler[D3DSAMP_ADDRESSU], c.addressU) << c.flags;
        EXPECT_EQ(sampler[D3DSAMP_ADDRESSV], c.addressV) << c.flags;
        EXPECT_EQ(stage[D3DTSS_TEXTURETRANSFORMFLAGS], c.transformFlags) << c.flags;
    }
}

}  // namespace
