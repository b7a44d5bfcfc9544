// The address page: names, two address lines, city, postal code and the
// country, checked on every change; the screen hears whether it is complete.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmform.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/const/constcountry.h"
#include "qm/ui/account/actaccount.h"
#include "qm/ui/account/actformint.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"

namespace {

const unsigned TEXT_EXPLAIN = 44, TEXT_ERROR = 43, TEXT_NO_COUNTRY = 79;
const unsigned CODE_EXPLAIN = 4, CODE_BORDER = 15;
const unsigned EXPLAIN_TEXT_STYLE = 8, COUNTRY_STYLE = 0x1000;
const float COUNTRY_LIST_HEIGHT = 160;

// Get and Set address these rows by position, so a row moved here must be moved there too. The
// country stays last because Set treats the first six rows as edits.
const ActFieldRow FIELDS[] = {
    {0, L"NameFirstText", 45, ACT_ADDRESS_CHILD_FIRST, L"NameFirstEdit", ACT_FIELD_EDIT, 28, 0},
    {2, L"NameLastText", 46, ACT_ADDRESS_CHILD_LAST, L"NameLastEdit", ACT_FIELD_EDIT, 28, 0},
    {5, L"Address1Text", 47, ACT_ADDRESS_CHILD_LINE1, L"Address1Edit", ACT_FIELD_EDIT, 32, 0},
    {7, L"Address2Text", 48, ACT_ADDRESS_CHILD_LINE2, L"Address2Edit", ACT_FIELD_EDIT, 32, 0},
    {9, L"CityText", 49, ACT_ADDRESS_CHILD_CITY, L"CityEdit", ACT_FIELD_EDIT, 28, 0},
    {11, L"PostalText", 50, ACT_ADDRESS_CHILD_POSTAL, L"PostalEdit", ACT_FIELD_EDIT, 12, 0},
    {13, L"CountryText", 51, ACT_ADDRESS_CHILD_COUNTRY, L"CountryDroplist", ACT_FIELD_DROPLIST, 0, COUNTRY_STYLE},
};
const unsigned FIELD_COUNT = sizeof(FIELDS) / sizeof(FIELDS[0]);
const ActCheckRow CHECK = {ACT_ADDRESS_CHILD_ERROR, L"ErrorAddress", TEXT_ERROR, ACT_ADDRESS_CHILD_ERROR_IMG,
                           L"ErrorAddressImg", ACT_ADDRESS_CHILD_FIRST};

// Shared by all address pages: each OnCreate acquires the images and the matching OnDestroy
// releases them.
CActIndicatorImages s_images;

// A country of the list with the name it shows, when its text came at once.
struct Listed {
    unsigned index;
    std::wstring name;
};
// Runs for a decoded name with the Listed entry as its parameter, so that entry must stay at its
// address until the decode is done or cancelled. A null text leaves the name empty, which sorts
// the country by its code.
void TakeName(const wchar_t text[], void* param) {
    ((Listed*)param)->name = text ? text : L"";
}

// Each accepted edit or country choice runs Check, which reads the controls back through Get,
// shows the one indicator and notifies the parent. The controls hold the address; the class itself
// keeps only whether the user has changed it.
class CAddress final : public CActColumnCtl {
public:
    void OnCreate(void*) override {
        const FrameId explain = FrameCreate(m_frameId, 0, CODE_EXPLAIN, CtlTextProc, 0, L"AddressExplainText");
        CtlTextSetCodedText(explain, TextEncodeId(TEXT_EXPLAIN));
        FrameSetTextStyle(explain, EXPLAIN_TEXT_STYLE);
        const FrameId border = FrameCreate(m_frameId, 0, CODE_BORDER, UiCtlBorderProc, 0, L"Border");
        FrameSetMouseFlags(border, 0, 0xFFFFFFFF);
        FrameSetDepthLayer(border, -1);
        ActFieldsCreate(m_frameId, FIELDS, FIELD_COUNT, nullptr);
        ActChecksCreate(m_frameId, &CHECK, 1, s_images.Acquire());
        // The list is filled after its control exists and before Check, which reads the data of
        // the selected item.
        FillCountries();
        FrameApplyForm(m_frameId, L"ActCrAddress");
        // m_changed is still false here, so this first report is INCOMPLETE whatever the fields
        // hold.
        Check();
        ActBackgroundPush(m_frameId, ACT_BACKGROUND_ADDRESS);
    }
    void OnDestroy() override { s_images.Release(); }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Of the notifications below FRAME_NOTIFY_EX only the click is of use, for the error line;
        // the rest are dropped before they can touch m_changed.
        if (n->notifyId < FRAME_NOTIFY_EX && n->notifyId != FRAME_NOTIFY_CLICK)
            return;
        if (n->childId == ACT_ADDRESS_CHILD_ERROR && n->notifyId == FRAME_NOTIFY_CLICK) {
            ActCheckClicked(m_frameId, &CHECK, 1, n->childId);
            return;
        }
        const bool edit = ActFieldChanged(FIELDS, FIELD_COUNT, *n);
        const bool country = n->childId == ACT_ADDRESS_CHILD_COUNTRY && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTION;
        m_changed = edit || country;
        if (m_changed)
            Check();
    }
    // Zeroes the whole record first, so nothing from the caller's memory remains in it. The sizes
    // passed are the room of each field in characters.
    void Get(ActAddressRecord* record) const {
        MemZero(record, sizeof(*record));
        NetCliAddress& a = record->address;
        ActFieldGet(m_frameId, FIELDS[0], a.field1, 28);
        ActFieldGet(m_frameId, FIELDS[1], a.field2, 28);
        ActFieldGet(m_frameId, FIELDS[2], a.field3, 32);
        ActFieldGet(m_frameId, FIELDS[3], a.field4, 32);
        // The record's order differs from the page's: the postal code, row 5, goes to field5 and
        // the city, row 4, to field6. Set makes the same swap in its values array.
        ActFieldGet(m_frameId, FIELDS[5], a.field5, 12);
        ActFieldGet(m_frameId, FIELDS[4], a.field6, 28);
        const FrameId list = Child(ACT_ADDRESS_CHILD_COUNTRY);
        // The record carries the country as the name shown in the list, while Check works with the
        // code behind the selected item.
        CtlDropListGetItemText(list, CtlDropListGetSelection(list), 28, a.field7);
    }
    // Fills the page from a record and marks it unchanged, so a filled-in address is reported as
    // INCOMPLETE until the user edits a field or picks a country.
    void Set(const ActAddressRecord& record) {
        const NetCliAddress& a = record.address;
        const wchar_t* values[] = {a.field1, a.field2, a.field3, a.field4, a.field6, a.field5};
        for (unsigned i = 0; i < 6; ++i) {
            wchar_t value[33] = {};
            // The limit is the field's characters plus the terminator, 29 for a name of 28, and
            // never more than the 33 the buffer holds.
            StrCopy(value, values[i], FIELDS[i].maxChars + 1 < 33 ? FIELDS[i].maxChars + 1 : 33);
            CtlEditSetText(Child(FIELDS[i].fieldCode), value);
        }
        // The record's country by its listed name, case ignored; the first item when none has it.
        wchar_t country[29] = {};
        StrCopy(country, a.field7, 29);
        const FrameId list = Child(ACT_ADDRESS_CHILD_COUNTRY);
        unsigned chosen = 0;
        for (unsigned i = 0; i < CtlDropListGetCount(list); ++i) {
            wchar_t name[64] = {};
            CtlDropListGetItemText(list, i, 64, name);
            // An empty country matches nothing, which leaves item 0, the entry for no country,
            // selected.
            if (country[0] && !StrCmpI(name, country)) {
                chosen = i;
                break;
            }
        }
        CtlDropListSetSelection(list, chosen);
        // Cleared after the controls are set, so that a change they reported meanwhile does not
        // count as the user's, and before Check, which reads it.
        m_changed = false;
        Check();
    }

private:
    // Puts the entry for no country first and the countries after it in sorted order. Each item's
    // data is the country's index in the constant table, since its place in the list says nothing
    // about it: a country with index 7 that sorts second stands at item 2 with data 7.
    void FillCountries() {
        const FrameId list = Child(ACT_ADDRESS_CHILD_COUNTRY);
        CtlDropListAddItem(list, TextEncodeId(TEXT_NO_COUNTRY), ACT_COUNTRY_NO_INDEX);
        std::vector<Listed> countries;
        // Entries with an empty code are left out. The vector is complete before any decode
        // starts, because growing it would move the entries whose addresses TakeName is given.
        for (unsigned i = 0; i < CONST_COUNTRIES; ++i)
            if (ConstCountryGetCode(i)[0])
                countries.push_back({i, {}});
        for (Listed& c : countries)
            TextDecode(TextEncodeId(ConstCountryGetName(c.index)), TakeName, &c);
        // Decodes still pending must be cancelled before the sort moves the entries and before the
        // vector goes at the end of the function; a late TakeName would write to the wrong entry
        // or to freed memory.
        for (Listed& c : countries)
            TextDecodeCancel(TakeName, &c);
        // Names still on their way sort by their code among the others.
        std::stable_sort(countries.begin(), countries.end(), [](const Listed& a, const Listed& b) {
            const wchar_t* nameA = a.name.empty() ? ConstCountryGetCode(a.index) : a.name.c_str();
            const wchar_t* nameB = b.name.empty() ? ConstCountryGetCode(b.index) : b.name.c_str();
            return ActCountryBefore(ConstCountryGetCode(a.index), nameA, ConstCountryGetCode(b.index), nameB);
        });
        for (const Listed& c : countries)
            CtlDropListAddItem(list, TextEncodeId(ConstCountryGetName(c.index)), c.index);
        CtlDropListSetListHeight(list, COUNTRY_LIST_HEIGHT);
        CtlDropListSetSelection(list, 0);
    }
    // Judges the address with the country's code, or ACT_COUNTRY_NONE for the first entry, whose
    // data is no table index and must not reach ConstCountryGetCode.
    void Check() {
        ActAddressRecord record;
        Get(&record);
        const FrameId list = Child(ACT_ADDRESS_CHILD_COUNTRY);
        const uint32_t index = CtlDropListGetItemData(list, CtlDropListGetSelection(list));
        const unsigned result = ActAddressCheck(record.address, index == ACT_COUNTRY_NO_INDEX
                                                                    ? ACT_COUNTRY_NONE
                                                                    : ConstCountryGetCode(index));
        // Both bits have to be set: correct fields without an accepted country are still
        // incomplete.
        const bool complete = result == (ACT_ADDRESS_FIELDS_OK | ACT_ADDRESS_COUNTRY_OK);
        ActCheckShow(m_frameId, CHECK, complete);
        // The indicator shows the plain result, but COMPLETE also needs a change by the user, so
        // the two can differ after Set.
        FrameNotify(m_frameId, complete && m_changed ? ACT_PAGE_NOTIFY_COMPLETE : ACT_PAGE_NOTIFY_INCOMPLETE, 0,
                    nullptr);
    }
    // Goes through the same rows to measure and to place, so that both passes agree on the height.
    // The border lies behind the column, adds nothing to its size and is set only when placing.
    FrameVec2 Arrange(float width, float height, bool place) override {
        CActColumn column(m_frameId, width, height, place);
        column.Row(Child(CODE_EXPLAIN));
        column.Gap(1);
        ActFieldsLayout(column, m_frameId, FIELDS, FIELD_COUNT);
        // The indicator is a square a little taller than the text: a font height of 14 gives 22,
        // and in a width of 300 the message keeps 278.
        const float side = column.FontHeight() + 8;
        column.Pair(Child(ACT_ADDRESS_CHILD_ERROR_IMG), side, Child(ACT_ADDRESS_CHILD_ERROR), width - side, side);
        if (place)
            FrameSetRect(Child(CODE_BORDER), {0, 0}, {width, height});
        return column.Size();
    }

    bool m_changed = false;
};

}  // namespace

// GET fills a record the caller owns and SET reads one; both need p1. Other messages go on to the
// instance handler.
int ActCrAddressProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefDlgProc; return 0;
    case ACT_PAGE_MSG_GET:
        ASSERT_TEXT(p1, "record");
        UiCtlInstance::Ptr<CAddress>(*hdr)->Get((ActAddressRecord*)p1);
        return 0;
    case ACT_PAGE_MSG_SET:
        ASSERT_TEXT(p1, "record");
        UiCtlInstance::Ptr<CAddress>(*hdr)->Set(*(const ActAddressRecord*)p1);
        return 0;
    default: return UiCtlInstanceProc<CAddress>(hdr, p1, p2);
    }
}
