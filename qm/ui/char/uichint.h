// What the select screen's files share among themselves.
#pragma once

#include <cstring>

#include "engine/frame/frmdraw.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/char/uichdlg.h"
#include "qm/ui/controls/uictl.h"

// A posted result's record, copied out; false when the event holds less.
template <class T>
bool UiCharEventRecord(const FrameMsgEvent& event, T* out) {
    if (!event.data || event.bytes < sizeof(T))
        return false;
    memcpy(out, event.data, sizeof(T));
    return true;
}

// A dialog's name entry takes the focus (once the modal stack has taken it).
void UiCharFocusEntry(FrameId dialog, unsigned entryCode);

// A window that places its children and measures itself by one walk.
class CUiCharArranged : public CUiCtl {
public:
    void OnLayout(void* p1) final;

protected:
    ~CUiCharArranged() = default;
    // Places (or only measures) the children in width by height; returns
    // the size they take.
    virtual FrameVec2 Arrange(float width, float height, bool place) = 0;
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
};

// The rename dialogs' common part: the old name, the new one from the name
// entry, and the request's result.
class CUiCharRenameBase : public CUiCharArranged {
protected:
    ~CUiCharRenameBase() = default;
    void Button(unsigned code, unsigned style, unsigned textId);
    // Takes the old name from the create parameter (a UiCharNameRef).
    void TakeOldName(void* createParam);
    // The name the entry holds (empty when it has none).
    void EnteredName(unsigned entryCode, wchar_t out[NETCLI_NAME_CHARS]) const;
    // Disables the dialog and opens the network wait under waitCode.
    void BeginRequest(unsigned waitCode);
    // The rename result the network client posted with the event of that
    // code: on success the dialog counts a paid rename used, reports the
    // names and destroys itself; a refusal shows an error box.
    void OnResult(const void* p1, unsigned code, unsigned entryCode, unsigned waitCode, unsigned errorCode,
                  bool paid);
    void Cancel();

    wchar_t m_oldCharacterName[NETCLI_NAME_CHARS] = {};
};
