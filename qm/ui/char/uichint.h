// What the select screen's files share among themselves.
#pragma once

#include "qm/net/cli/netcliapi.h"
#include "qm/ui/char/uichdlg.h"
#include "qm/ui/controls/uictl.h"

// A dialog's name entry takes the focus (once the modal stack has taken it).
void UiCharFocusEntry(FrameId dialog, unsigned entryCode);

// The rename dialogs' common part: the old name, the new one from the name
// entry, and the request's result.
class CUiCharRenameBase : public CUiCtl {
protected:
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
