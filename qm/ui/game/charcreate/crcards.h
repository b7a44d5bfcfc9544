// What the card pages of creation share: a carousel as child 0, rebuilt
// with cards of art files, and the choice it reports.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/grmaterial.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/uicardselect.h"

struct CCrContext;

// A new carousel in place of the old one.
FrameId CrCardsCreate(FrameId page, const UiCardSelectParams& params);
// A selectable card of an art file's rectangle (u1, v1 from the origin).
void CrCardsAdd(FrameId cards, HGrMaterial material, float u1, float v1);
void CrCardsAddArt(FrameId cards, unsigned artFile, float u1, float v1);
// The carousel's choice notification: true with its activate flag and card index.
bool CrCardsChosen(const FrameMsgNotify& n, bool* activate, int* index);

// A card page: the carousel fades in when the page is shown, and a chosen
// card that the page takes asks the creation frame for the next state when
// it was activated.
class CCrCardPage : public CUiCtl {
public:
    void OnShow(void* p1) override;
    void OnChildNotify(const FrameMsgNotify* n) override;

protected:
    ~CCrCardPage() = default;
    // The card at the index was chosen.
    virtual void Choose(int index) = 0;
    CCrContext* m_context = nullptr;
};
