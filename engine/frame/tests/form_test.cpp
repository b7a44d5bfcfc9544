// Forms: loading form files, placing controls by their anchors, forms from
// code, and damaged files refused without a read past their end.
#include <algorithm>
#include <string>

// windows.h declares a FrameRect of its own; the frame system's is meant here.
#define FrameRect WinFrameRect
#include "base/rtl/exe/tests/filetest.h"
#undef FrameRect
#include "engine/frame/frmform.h"
#include "engine/frame/tests/frmtexttest.h"
#include "engine/frame/tests/textvariants.h"
#include "engine/gr/img/tests/imgtest_guard.h"

namespace {

// A form file's bytes: UTF-16 little-endian with its byte-order mark.
Bytes FormBytes(const std::wstring& text) {
    Bytes bytes = {0xFF, 0xFE};
    for (wchar_t ch : text) {
        bytes.push_back((uint8_t)ch);
        bytes.push_back((uint8_t)(ch >> 8));
    }
    return bytes;
}

void LoadForms(const std::wstring& text, const wchar_t name[] = L"test form") {
    const Bytes bytes = FormBytes(text);
    FrameLoadFormData(bytes.data(), (unsigned)bytes.size(), name);
}

class FrameForms : public FrameTextTest {
protected:
    // A parent of the given size with children named by the form's keys.
    FrameId Parent(FrameVec2 size, std::initializer_list<const wchar_t*> children) {
        FrameId parent = Create();
        FrameSetRect(parent, {0, 0}, size);
        for (const wchar_t* name : children)
            m_children[name] = Create(parent, 0, 0, name);
        return parent;
    }
    FrameRect Placed(const wchar_t name[]) {
        FrameVec2 position, size;
        FrameGetGeometry(m_children[name], &position, &size, nullptr, nullptr);
        return {position.x, position.y, position.x + size.x, position.y + size.y};
    }
    std::map<std::wstring, FrameId> m_children;
};

const wchar_t DIALOG[] =
    L"; a dialog of 400 x 300\r\n"
    L"[Dialog]\r\n"
    L"DefSize=400,300\r\n"
    L"Right=300,20,80,30,TR\r\n"
    L"Wide=50,60,100,30,lt r\r\n"
    L"Centred=150,100,100,50\r\n"
    L"Bottom=10,250,40,20,bL\r\n"
    L"Tall=5,5,20,100,TBLX\r\n";

}  // namespace

// Positions are y down from the parent's top in the form, y up in the frame tree.
TEST_F(FrameForms, ControlsKeepTheirAnchoredMargins) {
    LoadForms(DIALOG);
    FrameId parent = Parent({600, 500}, {L"Right", L"Wide", L"Centred", L"Bottom", L"Tall", L"Unplaced"});
    FrameApplyForm(parent, L"dialog");
    FrameLayoutPass();
    // Right: the margin to the right edge stays (300 + 80 + 600 - 400 - 80).
    EXPECT_EQ(Placed(L"Right"), (FrameRect{500, 500 - 20 - 30, 580, 480}));
    // Left and right: 200 wider with the parent.
    EXPECT_EQ(Placed(L"Wide"), (FrameRect{50, 500 - 60 - 30, 350, 440}));
    // No anchors: the centre's offset stays (50 + 300 + 150 - 200 - 50 across).
    EXPECT_EQ(Placed(L"Centred"), (FrameRect{250, 500 - 200 - 50, 350, 300}));
    // Bottom: the margin to the lower edge stays (250 + 20 + 500 - 300 - 20 down).
    EXPECT_EQ(Placed(L"Bottom"), (FrameRect{10, 500 - 450 - 20, 50, 50}));
    // Top and bottom: 200 taller.
    EXPECT_EQ(Placed(L"Tall"), (FrameRect{5, 500 - 5 - 300, 25, 495}));
    EXPECT_EQ(Placed(L"Unplaced"), (FrameRect{0, 0, 0, 0}));
}

// S: the entry was placed on the screen, whatever the parent's place.
TEST_F(FrameForms, AControlPlacedOnTheScreen) {
    LoadForms(L"[Screen]\nDefSize=400,300\nPinned=100,50,80,30,LTS\n");
    FrameId parent = Create();
    FrameSetRect(parent, {200, 100}, {600, 500});
    m_children[L"Pinned"] = Create(parent, 0, 0, L"Pinned");
    FrameApplyForm(parent, L"Screen");
    FrameLayoutPass();
    FrameVec2 parentPos, position, size;
    FrameGetGeometry(parent, &parentPos, nullptr, nullptr, nullptr);
    FrameGetGeometry(m_children[L"Pinned"], &position, &size, nullptr, nullptr);
    EXPECT_EQ(size, (FrameVec2{80, 30}));
    // 100 from the screen's left edge and 50 down from its top.
    EXPECT_EQ(parentPos.x + position.x, 100.0f);
    EXPECT_EQ(FrameGetRootSize().y - (parentPos.y + position.y + size.y), 50.0f);
}

// Form values are pixels: on a screen of larger pixels they shrink in root units.
TEST_F(FrameForms, FormPixelsAreRootUnitsTimesThePixelSize) {
    FrameSetScreenSize(800, 600);
    const float pixel = FrameGetPixelSize();
    ASSERT_GT(pixel, 1.1f);
    LoadForms(DIALOG);
    FrameId parent = Parent({540 * pixel, 450 * pixel}, {L"Right"});
    FrameApplyForm(parent, L"Dialog");
    FrameLayoutPass();
    const FrameRect placed = Placed(L"Right");
    // 300 + 80 + 540 - 400 - 80 pixels across, 20 down.
    EXPECT_FLOAT_EQ(placed.x0, 440 * pixel);
    EXPECT_FLOAT_EQ(placed.x1 - placed.x0, 80 * pixel);
    EXPECT_FLOAT_EQ(placed.y1, 430 * pixel);
}

TEST_F(FrameForms, AStretchedControlKeepsAtLeastOnePixel) {
    LoadForms(DIALOG);
    // The dialog fills a parent narrower than its DefSize, which would raise its own size.
    FrameId outer = Create();
    FrameSetRect(outer, {0, 0}, {110, 300});
    FrameId dialog = Create(outer, FRAME_STYLE_FILL);
    m_children[L"Wide"] = Create(dialog, 0, 0, L"wide");
    FrameApplyForm(dialog, L"Dialog");
    FrameLayoutPass();
    EXPECT_EQ(Placed(L"Wide").x1 - Placed(L"Wide").x0, 1.0f);
}

TEST_F(FrameForms, AFormFileOnDiskLoadsAndAgainCollidesForEveryForm) {
    W9xInstall();
    const std::wstring path = FileTestPath(L"forms.txt");
    FileTestWriteDisk(path, FormBytes(std::wstring(DIALOG) + L"[Other]\r\nDefSize=10,10\r\n"));
    FrameLoadFormFile(path.c_str());
    EXPECT_EQ(FrFormCount(), 2u);
    CFileTestLog log;
    FrameLoadFormFile(path.c_str());
    EXPECT_EQ(log.Count(L"hashes to same value as an existing form."), 2u);
    EXPECT_TRUE(log.Saw(L"Frame: Form 'Dialog' hashes to same value as an existing form."));
    EXPECT_EQ(FrFormCount(), 2u);
    FrameLoadFormFile(FileTestPath(L"missing.txt").c_str());
    EXPECT_EQ(log.Count(L"Frame: Failed to load form file"), 1u);
    EXPECT_TRUE(FileTestWaitClosed(path));
    FileTestDeleteAll(path);
}

TEST_F(FrameForms, ControlsThatNeedADefaultSizeAreLoggedAndKept) {
    CFileTestLog log;
    LoadForms(L"[NoSize]\r\nLeft=1,1,1,1,LT\r\nFree=1,1,1,1\r\nShown=1,1,1,1,RBS\r\n");
    EXPECT_EQ(log.Count(L"Control 'Free' in form 'NoSize' requires a non-zero 'DefSize' width value"), 1u);
    EXPECT_EQ(log.Count(L"Control 'Free' in form 'NoSize' requires a non-zero 'DefSize' height value"), 1u);
    EXPECT_EQ(log.Count(L"requires a non-zero"), 2u);
    FrameId parent = Parent({100, 100}, {L"Free"});
    FrameApplyForm(parent, L"NoSize");
    FrameLayoutPass();
    EXPECT_EQ(Placed(L"Free").x1 - Placed(L"Free").x0, 1.0f);
}

TEST_F(FrameForms, ApplyingAFormWithoutItsChildrenChangesNothing) {
    LoadForms(DIALOG);
    FrameId parent = Parent({600, 500}, {L"Stranger"});
    FrameSetRect(m_children[L"Stranger"], {7, 8}, {9, 10});
    FrameApplyForm(parent, L"Dialog");
    FrameApplyForm(parent, L"NoSuchForm");
    FrameLayoutPass();
    EXPECT_EQ(Placed(L"Stranger"), (FrameRect{7, 8, 16, 18}));
}

TEST_F(FrameForms, AFormFromCodePlacesChildrenByCode) {
    const FrameFormControl controls[] = {
        {1, 300, 20, 80, 30, FRAME_FORM_RIGHT | FRAME_FORM_TOP, 0, 0},
        {2, 10, 10, 0, 0, FRAME_FORM_LEFT | FRAME_FORM_TOP, 120, 40},
    };
    FrameId parent = Create();
    FrameSetRect(parent, {0, 0}, {600, 500});
    FrameId one = Create(parent, 0, 1), two = Create(parent, 0, 2);
    FrameRegisterForm(parent, L"Coded", {400, 300}, 2, controls);
    FrameLayoutPass();
    FrameVec2 position, size;
    FrameGetGeometry(one, &position, &size, nullptr, nullptr);
    EXPECT_EQ(position, (FrameVec2{500, 450}));
    // No size of its own: the control's default size.
    FrameGetGeometry(two, &position, &size, nullptr, nullptr);
    EXPECT_EQ(size, (FrameVec2{120, 40}));
    EXPECT_EQ(position, (FrameVec2{10, 450}));
    // The form keeps its first registration; the frame its DefSize.
    FrameRegisterForm(parent, L"coded", {1, 1}, 1, controls);
    EXPECT_EQ(FrameGetDefSize(parent), (FrameVec2{400, 300}));
}

// Every truncation of a good file, and files with hostile values, are read
// from buffers that end at a no-access page.
TEST_F(FrameForms, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
    const Bytes good = FormBytes(DIALOG);
    for (size_t bytes = 0; bytes <= good.size(); ++bytes) {
        FrFormShutdown();
        imgtest::CGuarded buffer(bytes);
        memcpy(buffer.Ptr(), good.data(), bytes);
        FrameLoadFormData(buffer.Ptr(), (unsigned)bytes, L"cut");
        EXPECT_LE(FrFormCount(), 1u);
    }
    EXPECT_EQ(FrFormCount(), 1u);

    struct Case {
        const char* name;
        std::wstring text;
        unsigned forms;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"x beyond 16 bits", L"[A]\nDefSize=9,9\nC=40000,0,1,1,LT\n", 1,
         L"Control 'C' in form 'A' has a value out of range"},
        {"negative width", L"[A]\nDefSize=9,9\nC=0,0,-1,1,LT\n", 1, L"has a value out of range"},
        {"huge default", L"[A]\nDefSize=9,9\nC=0,0,1,1,LT,99999999999,1\n", 1, L"has a value out of range"},
        {"huge DefSize", L"[A]\nDefSize=70000,9\n", 0, L"Frame: Form 'A' has a 'DefSize' out of range"},
        {"not numbers", L"[A]\nDefSize=wide,tall\nC=a,b,c\n", 1, nullptr},
        {"embedded zero", std::wstring(L"[A]\nDefSize=1,1\n\0[B]\n", 21), 1, nullptr},
        {"too many values", L"[A]\nDefSize=9,9\nC=1,2,3,4,LT,5,6,7,8,9\n", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrFormShutdown();
        CFileTestLog log;
        const Bytes bytes = FormBytes(c.text);
        imgtest::CGuarded buffer(bytes.size());
        memcpy(buffer.Ptr(), bytes.data(), bytes.size());
        FrameLoadFormData(buffer.Ptr(), (unsigned)bytes.size(), L"hostile");
        EXPECT_EQ(FrFormCount(), c.forms);
        if (c.logged) {
            EXPECT_TRUE(log.Saw(c.logged));
        }
    }

    // Without the byte-order mark, or in half a character, there is no text.
    CFileTestLog log;
    const uint8_t plain[] = {'[', 'A', ']'};
    imgtest::CGuarded buffer(3);
    memcpy(buffer.Ptr(), plain, 3);
    FrameLoadFormData(buffer.Ptr(), 3, L"plain.txt");
    FrameLoadFormData(buffer.Ptr() + 2, 1, L"one byte");
    EXPECT_EQ(log.Count(L"Frame: Failed to load form file plain.txt"), 1u);
    EXPECT_EQ(log.Count(L"Frame: Failed to load form file one byte"), 1u);
}

// Forms index their controls with 16 bits: a file of more controls than that
// keeps what fits and refuses the rest, and the forms after it.
TEST_F(FrameForms, MoreControlsThanTheTableHoldsAreRefused) {
    std::wstring text = L"[Many]\nDefSize=1,1\n";
    for (unsigned i = 0; i < 70000; ++i)
        text += L"c" + std::to_wstring(i) + L"=1,1,1,1,LT\n";
    text += L"[After]\nDefSize=1,1\n";
    CFileTestLog log;
    LoadForms(text);
    EXPECT_EQ(log.Count(L"does not fit in the control table"), 70000u - 0xFFFF + 1);
    EXPECT_TRUE(log.Saw(L"Frame: Form 'After' does not fit in the control table"));
    EXPECT_EQ(FrFormCount(), 1u);
    // The last control that fits is placed.
    FrameId parent = Parent({10, 10}, {L"c65534", L"c65535"});
    FrameApplyForm(parent, L"Many");
    FrameLayoutPass();
    EXPECT_EQ(Placed(L"c65534"), (FrameRect{1, 8, 2, 9}));
    EXPECT_EQ(Placed(L"c65535").x1, 0.0f);
    // Nor does a form from code fit any more.
    const FrameFormControl control = {1, 0, 0, 5, 5, FRAME_FORM_LEFT | FRAME_FORM_TOP, 0, 0};
    FrameRegisterForm(parent, L"Coded", {10, 10}, 1, &control);
    EXPECT_TRUE(log.Saw(L"Frame: Form 'Coded' does not fit in the control table"));
    EXPECT_EQ(FrFormCount(), 1u);
}

// Seeded variants of a form file: every other character overwritten with the
// format's punctuation, the ends of 16 and 32 bits spliced over its numbers,
// and pieces of it shuffled together. Each loads or is refused, and the forms
// it leaves place their controls.
TEST_F(FrameForms, SeededVariantsLoadOrAreRefusedAndPlace) {
    const wchar_t marks[] = {L'[', L']', L'=', L',', L';', L'\r', L'\n', L' ', L'-', L'0', L'9', 0, 0xFFFF};
    const std::vector<std::wstring> variants =
        MakeTextVariants(DIALOG, {false,
                                  std::wstring(marks, std::size(marks)),
                                  2,
                                  {L"0", L"-1", L"32767", L"32768", L"-32768", L"-32769", L"65535", L"65536",
                                   L"2147483647", L"2147483648", L"-2147483648", L"4294967295",
                                   L"99999999999999999999"},
                                  300,
                                  6,
                                  30});
    const FrameId parent = Parent({400, 300}, {L"Right", L"Wide", L"Centred", L"Bottom", L"Tall"});
    for (const std::wstring& v : variants) {
        FrFormShutdown();
        LoadForms(v, L"variant");
        ASSERT_LE(FrFormCount(), 1 + std::count(v.begin(), v.end(), L'[')) << testing::PrintToString(v);
        FrameApplyForm(parent, L"Dialog");
        FrameLayoutPass();
    }
}
