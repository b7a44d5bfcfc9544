// The one-format data object the text store hands out.
#include "base/os/win32/ime/imetsfdata.h"

#include <gtest/gtest.h>

namespace {

// Creates a data object over three characters, reads them back as Unicode text in global memory,
// and checks the refusals for a medium that is too small or of the wrong kind and for a wrong
// aspect or clipboard format.
TEST(ImeTsfData, OneFormat) {
    IDataObject* data = TsfDataObjectCreate(L"abc", 3);
    FORMATETC format = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    // Three characters and the terminator, at 2 bytes each.
    EXPECT_EQ(GlobalSize(medium.hGlobal), 8u);
    EXPECT_STREQ((const wchar_t*)GlobalLock(medium.hGlobal), L"abc");
    GlobalUnlock(medium.hGlobal);
    HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, 4);
    STGMEDIUM here = {TYMED_HGLOBAL, {}, nullptr};
    here.hGlobal = small;
    EXPECT_EQ(data->GetDataHere(&format, &here), STG_E_MEDIUMFULL);
    // The small handle is still in place, so this answer shows that the medium kind is judged
    // before the size.
    here.tymed = TYMED_ISTREAM;
    EXPECT_EQ(data->GetDataHere(&format, &here), DV_E_TYMED);
    GlobalFree(small);
    ReleaseStgMedium(&medium);
    FORMATETC wrong = format;
    wrong.dwAspect = DVASPECT_ICON;
    EXPECT_EQ(data->QueryGetData(&wrong), DV_E_DVASPECT);
    wrong = format;
    wrong.cfFormat = CF_TEXT;
    EXPECT_EQ(data->QueryGetData(&wrong), DV_E_FORMATETC);
    // The medium is still a stream here: the format is judged first.
    EXPECT_EQ(data->GetDataHere(&wrong, &here), DV_E_FORMATETC);
    FORMATETC canonical;
    EXPECT_EQ(data->GetCanonicalFormatEtc(&format, &canonical), DATA_S_SAMEFORMATETC);
    void* out = nullptr;
    EXPECT_EQ(data->QueryInterface(IID_IDataObject, &out), S_OK);
    EXPECT_EQ(data->QueryInterface(IID_IStream, &out), E_NOINTERFACE);
    // The successful QueryInterface added one reference; the refused one added none.
    EXPECT_EQ(data->Release(), 1u);
    EXPECT_EQ(data->Release(), 0u);

    // An empty range answers with the terminator alone.
    data = TsfDataObjectCreate(L"", 0);
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    EXPECT_EQ(*(const wchar_t*)GlobalLock(medium.hGlobal), 0);
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(data->Release(), 0u);
}

}  // namespace
