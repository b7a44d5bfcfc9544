// Material programs, shader constants and material validation on the device.
#include <gtest/gtest.h>

#include "engine/gr/grdevicei.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grservices.h"
#include "engine/gr/tests/grmattest.h"
#include "engine/gr/tests/grrecorder.h"

namespace {

TEST(ShaderConstants, AConflictingRegisterCountKeepsTheSmaller) {
    LogReader log;
    // The first registration sets the count. The second, with 4, gets the same id and a message,
    // and the count stays 1. Looking the name up afterwards is silent.
    const unsigned id = GrMatConstRegister("Foo", 1);
    EXPECT_EQ(GrMatConstRegister("Foo", 4), id);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Constant Foo already specified as 1 registers not 4."});
    EXPECT_EQ(GrMatConstGetRegisterCount(id), 1u);
    EXPECT_EQ(GrMatConstGet("Foo"), id);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_STREQ(GrMatConstGetName(id), "Foo");
    // Ids count up and are never reused; names are case-sensitive.
    const unsigned other = GrMatConstRegister("foo", 2);
    EXPECT_EQ(other, id + 1);
    // The service table must reach the same registry as the direct functions: equal name and count
    // give back the existing id.
    EXPECT_EQ(IGrGetServices()->matConstRegister("foo", 2), other);
    EXPECT_STREQ(IGrGetServices()->matConstGetName(other), "foo");
    // An unknown id gives an empty string, not a null pointer, so callers can print the result
    // directly.
    EXPECT_STREQ(GrMatConstGetName(other + 1000), "");
}

// Holds every handle made through Create and closes each one at the end, including handles that
// lead to the same shared program.
class Programs : public testing::Test {
protected:
    void TearDown() override {
        for (HGrMaterialProgram p : m_programs)
            GrMaterialProgramClose(p);
    }
    // Kind 0 makes a stage program and kind 1 a pixel program. Without names the count is 0, so
    // the pointer an empty vector gives is not followed.
    HGrMaterialProgram Create(uint32_t kind, std::vector<uint8_t> bytes, std::vector<const char*> names = {}) {
        HGrMaterialProgram p =
            GrMaterialProgramCreate(kind, (unsigned)bytes.size(), bytes.data(), (unsigned)names.size(), names.data());
        m_programs.push_back(p);
        return p;
    }
    static CGrMaterialProgram* Of(HGrMaterialProgram p) { return IGrMaterialProgramFromHandle(p); }
    std::vector<HGrMaterialProgram> m_programs;
};

TEST_F(Programs, EqualProgramsAreShared) {
    HGrMaterialProgram a = Create(0, {1, 2, 3}, {"grWorld", "Tint"});
    HGrMaterialProgram b = Create(0, {1, 2, 3}, {"grWorld", "Tint"});
    // Sharing happens below the handles: each call returns a handle of its own, to be closed
    // separately, while both lead to one object.
    EXPECT_NE(a, b);
    EXPECT_EQ(Of(a), Of(b));
    EXPECT_EQ(Of(a)->GetType(), (unsigned)DDI_STAGE_PROGRAM);
    // Another kind is another program, of the other DDI kind.
    HGrMaterialProgram c = Create(1, {1, 2, 3}, {"grWorld", "Tint"});
    EXPECT_NE(Of(a), Of(c));
    EXPECT_EQ(Of(c)->GetType(), (unsigned)DDI_PIXEL_PROGRAM);
    // Equal name lists are one list.
    EXPECT_EQ(Of(a)->m_names, Of(c)->m_names);
    HGrMaterialProgram d = Create(0, {1, 2, 4}, {"grWorld", "Tint"});
    EXPECT_NE(Of(a), Of(d));
}

// Each program binds its constants by its own names, even over equal bytes.
TEST_F(Programs, EqualBytesWithOtherConstantNamesAreKeptApart) {
    // The three programs have equal bytes and differ only in names: one, two and none. If they
    // were merged, "Tint" at index 0 of the first list would be confused with "Tint" at index 1 of
    // the second.
    HGrMaterialProgram a = Create(1, {9, 9}, {"Tint"});
    HGrMaterialProgram b = Create(1, {9, 9}, {"Glow", "Tint"});
    HGrMaterialProgram c = Create(1, {9, 9});
    EXPECT_NE(Of(a), Of(b));
    EXPECT_NE(Of(a), Of(c));
    unsigned bytes, count;
    const void* data;
    const char* const* names;
    DdiPixelProgramGetInfo(Of(b)->GetId(), &bytes, &data, &count, &names);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(names[0], "Glow");
    EXPECT_STREQ(names[1], "Tint");
    EXPECT_EQ(bytes, 2u);
    EXPECT_EQ(memcmp(data, "\x09\x09", 2), 0);
    IGrGetServices()->pixelProgramGetInfo(Of(c)->GetId(), &bytes, &data, &count, &names);
    EXPECT_EQ(count, 0u);
    // The pointer still holds the previous program's names at this point, so null shows that the
    // call overwrites it.
    EXPECT_EQ(names, nullptr);
    // A program of the wrong kind is fatal to look up.
    EXPECT_EXIT(DdiStageProgramGetInfo(Of(a)->GetId(), &bytes, &data, &count, &names), testing::ExitedWithCode(1),
                "");
}

TEST_F(Programs, ReleasedWithTheirLastHandle) {
    // Create is bypassed because the test closes the handle itself, and TearDown would otherwise
    // close it a second time.
    HGrMaterialProgram a = GrMaterialProgramCreate(0, 1, "x", 0, nullptr);
    // The id is read while the handle is open, since the object may be gone after the close.
    const int id = Of(a)->GetId();
    GrMaterialProgramClose(a);
    EXPECT_FALSE(GrIdMgrIsValid(DDI_STAGE_PROGRAM, id));
    EXPECT_EXIT(GrMaterialProgramCreate(0, 0, "x", 0, nullptr), testing::ExitedWithCode(1), "size");
}

class Validation : public testing::Test {
protected:
    void SetUp() override {
        m_dev = CreateQuietDevice();
        m_tex = MakeTexture();
        const int op = GR_TEXOP_LOAD;
        m_material = GrMaterialCreate(1, &m_tex, &op, nullptr, nullptr, nullptr, 0, 0);
        GrMaterialGetRenderInfo(m_material, &m_info);
        // Creating the device and material may leave records behind, so the recorder is cleared
        // last and a test sees only its own traffic.
        Recorder::Reset();
    }
    void TearDown() override {
        // The material is closed before its texture, and the device after both. The final reset
        // keeps this test's records away from the next one.
        GrMaterialClose(m_material);
        HandleClose(HandleToRec(m_tex));
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    HGrDevice m_dev = nullptr;
    HGrTexture m_tex = nullptr;
    HGrMaterial m_material = nullptr;
    GrMaterialRenderInfo m_info = {};
};

TEST_F(Validation, AsksTheBackEndWithTheShaderId) {
    EXPECT_TRUE(GrDeviceValidateMaterial(m_dev, m_material));
    // The whole message is one 12-byte record: its size, the command and the shader id. The exact
    // comparison also rules out extra commands.
    EXPECT_EQ(Recorder::Sent(DeviceIndex(m_dev)), Bytes().U32(12).U32(DDI_CMD_VALIDATE_PROGRAM).U32(m_info.shaderId).Get());
    // What the back-end refuses answers false (a real entry reports a lost device as 0).
    for (int answer : {DDI_FAILED, DDI_NO_DEVICE}) {
        // The recorder plays back this value as the back-end's answer, so both refusals can be
        // tried without a real device.
        Recorder::s_results = {answer};
        EXPECT_FALSE(GrDeviceValidateMaterial(m_dev, m_material)) << answer;
    }
    EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, m_material));  // the default device
}

TEST_F(Validation, NotInsideASubFrame) {
    const uint32_t black = 0;
    // The clear opens a sub-frame, the state in which validation must be refused.
    GrDeviceClear(m_dev, 0, &black);
    EXPECT_EXIT(GrDeviceValidateMaterial(m_dev, m_material), testing::ExitedWithCode(1),
                "!devicePtr->InSubFrame\\(\\)");
    // Flushing ends the sub-frame. Without it the next check would stop at the sub-frame test and
    // not at the null material.
    GrDeviceFlush(m_dev);
    EXPECT_EXIT(GrDeviceValidateMaterial(m_dev, nullptr), testing::ExitedWithCode(1), "materialPtr");
}

TEST_F(Validation, AnInvalidMaterialIsNotSent) {
    // A correct header with nothing after it: the signature passes but there is no parameter
    // chunk, so the material is invalid.
    const uint8_t noParameters[8] = {'A', 'M', 'A', 'T', 4, 0, 0, 0};
    HGrMaterial invalid = GrMaterialCreateFromData(8, noParameters, 1, &m_tex, 0, nullptr, 0);
    // Cleared after the creation, so an empty call list means that validation itself sent nothing.
    Recorder::Reset();
    EXPECT_FALSE(GrDeviceValidateMaterial(m_dev, invalid));
    EXPECT_TRUE(Recorder::s_calls.empty());
    GrMaterialClose(invalid);
}

}  // namespace
