// The installation's changes to the system, one action object each. Apply
// makes the change; Undo takes it back. An action that was applied undoes
// exactly its own change and puts back what was there before; one that was
// never applied (an uninstallation) removes what an installation made.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/ospath.h"

// Action flags.
const unsigned INSTALL_FLAG_MACHINE = 1;   // belongs to the all-users scope
const unsigned INSTALL_FLAG_USER = 2;      // belongs to the current-user scope
const unsigned INSTALL_FLAG_OPTIONAL = 4;  // a failure does not stop the installation
const unsigned INSTALL_FLAG_NOTIFY = 8;    // tell the shell that a shortcut's folder changed
const unsigned INSTALL_FLAG_SCOPES = INSTALL_FLAG_MACHINE | INSTALL_FLAG_USER;

class InstallAction {
public:
    explicit InstallAction(unsigned flags) : m_flags(flags) {}
    virtual ~InstallAction() {}
    virtual bool Apply() = 0;
    virtual void Undo() = 0;

    unsigned m_flags;
};

using InstallActionList = TArray<InstallAction*>;

// A file's bytes kept to be put back, or the note that there was none.
class InstallFileBackup {
public:
    void Save(const wchar_t path[]);
    void Restore(const wchar_t path[]);

private:
    TArray<uint8_t> m_data;
    bool m_existed = false;
};

class InstallActionProgram : public InstallAction {
public:
    InstallActionProgram(unsigned flags, const void* image, unsigned imageBytes, const wchar_t path[]);
    bool Apply() override;
    void Undo() override;

private:
    const void* m_image;
    unsigned m_imageBytes;
    wchar_t m_path[PATH_MAX_CHARS];
    wchar_t m_backup[PATH_MAX_CHARS];  // where an existing file was moved
};

// An action that writes one file. Applied, it keeps what was there to put
// back; never applied, its undo deletes the file. The shell-object kinds ask
// for COM on this thread for their lifetime.
class InstallActionFileBacked : public InstallAction {
public:
    ~InstallActionFileBacked() override;
    bool Apply() final;
    void Undo() final;

protected:
    InstallActionFileBacked(unsigned flags, bool com);

    // A failed write that made no file leaves the path alone on undo; one
    // that may have changed it puts the old file back.
    enum WriteResult { WRITE_DONE, WRITE_FAILED, WRITE_NOT_MADE };
    virtual WriteResult Write() = 0;

    wchar_t m_path[PATH_MAX_CHARS];

private:
    bool m_comInit;
    bool m_applied = false;
    InstallFileBackup m_previous;
};

class InstallActionFile : public InstallActionFileBacked {
public:
    InstallActionFile(unsigned flags, const void* data, unsigned bytes, const wchar_t path[]);
    ~InstallActionFile() override;

private:
    WriteResult Write() override;

    uint8_t* m_data;
    unsigned m_bytes;
};

// Makes every folder along the path; undone, removes it and each parent
// that is then empty (after an Apply only the folders it made).
class InstallActionDirectory : public InstallAction {
public:
    InstallActionDirectory(unsigned flags, const wchar_t path[]) : InstallActionDirectory(flags, path, false) {}
    bool Apply() override;
    void Undo() override;

protected:
    InstallActionDirectory(unsigned flags, const wchar_t path[], bool keep);

private:
    wchar_t m_path[PATH_MAX_CHARS];
    wchar_t m_firstMade[PATH_MAX_CHARS];  // the outermost folder Apply made
    bool m_keep;
    bool m_applied = false;
};

// A folder that stays after an uninstallation; a failed installation still
// removes what it made.
class InstallActionDirectoryKeep : public InstallActionDirectory {
public:
    InstallActionDirectoryKeep(unsigned flags, const wchar_t path[]) : InstallActionDirectory(flags, path, true) {}
};

// A shell link "<folder>\<name>.lnk" to the target.
class InstallActionShortcut : public InstallActionFileBacked {
public:
    InstallActionShortcut(unsigned flags, const wchar_t folder[], const wchar_t name[], const wchar_t target[],
                          const wchar_t arguments[]);

private:
    WriteResult Write() override;

    wchar_t m_arguments[PATH_MAX_CHARS];
    wchar_t m_target[PATH_MAX_CHARS];
};

// An Internet shortcut "<folder>\<name>.url".
class InstallActionUrl : public InstallActionFileBacked {
public:
    InstallActionUrl(unsigned flags, const wchar_t folder[], const wchar_t name[], const char address[]);

private:
    WriteResult Write() override;

    char m_address[PATH_MAX_CHARS * 2];
};

// A registry value (or, with an empty value name, only the key).
class InstallActionReg : public InstallAction {
public:
    ~InstallActionReg() override;
    bool Apply() override;
    void Undo() override;

protected:
    InstallActionReg(unsigned flags, HKEY root, const wchar_t keyName[], const wchar_t valueName[]);
    virtual void Write() = 0;

    HKEY m_root;
    HKEY m_key = nullptr;
    wchar_t m_keyName[PATH_MAX_CHARS];
    wchar_t m_valueName[PATH_MAX_CHARS];

private:
    bool m_applied = false;
    bool m_madeKey = false;
    bool m_hadValue = false;
    DWORD m_oldType = 0;
    TArray<uint8_t> m_oldData;
};

class InstallActionRegString : public InstallActionReg {
public:
    InstallActionRegString(unsigned flags, HKEY root, const wchar_t keyName[], const wchar_t valueName[],
                           const wchar_t string[]);

private:
    void Write() override;
    wchar_t m_string[PATH_MAX_CHARS * 2];
};

class InstallActionRegDword : public InstallActionReg {
public:
    InstallActionRegDword(unsigned flags, HKEY root, const wchar_t keyName[], const wchar_t valueName[],
                          DWORD value);

private:
    void Write() override;
    DWORD m_value;
};

// Nothing to apply; undone, deletes every file the pattern matches.
class InstallActionRemoveFiles : public InstallAction {
public:
    InstallActionRemoveFiles(unsigned flags, const wchar_t pattern[]);
    bool Apply() override { return true; }
    void Undo() override;

private:
    wchar_t m_pattern[PATH_MAX_CHARS];
};

// Nothing to apply; undone, removes the game from the Windows games list.
class InstallActionGamesList : public InstallAction {
public:
    InstallActionGamesList(unsigned flags, const uint8_t guid[16], const wchar_t path[]);
    bool Apply() override { return true; }
    void Undo() override;

private:
    uint8_t m_guid[16];
    wchar_t m_path[PATH_MAX_CHARS];
};

// Folders made on the way to a path: the outermost one that is missing now
// (empty when the path exists), and the removal of the path and its parents
// up to that one, each only while it is empty.
void InstallFindFirstMissing(const wchar_t path[], wchar_t firstMissing[PATH_MAX_CHARS]);
void InstallRemoveMade(const wchar_t path[], const wchar_t firstMade[]);

// Deletes the registry key when it has no subkeys (the 9x family's
// RegDeleteKey would take the subkeys with it).
void InstallDeleteKeyIfLeaf(HKEY root, const wchar_t keyName[]);

// The uninstallation's leftover: a program that cannot delete its own file
// leaves that to a batch file run after it ends, which tries rounds times
// perRound attempts about a second apart. The text is in the ANSI code page;
// false when a path cannot stand in a script as it is.
bool InstallFormatUninstallBatch(const wchar_t program[], const wchar_t batch[], unsigned rounds,
                                 unsigned perRound, TArray<char>* text);
// Writes the batch under a new name in the temporary folder and starts it
// hidden at idle priority; false when it could not. The process handle goes
// to the caller when asked for, else it is closed.
bool InstallStartUninstallBatch(const wchar_t program[], HANDLE* process = nullptr);

// The Media Center program description (CR LF lines, narrow).
void InstallFormatMediaCenterXml(const wchar_t gameName[], const wchar_t runPath[], TArray<char>* text);
const uint8_t* InstallGetMediaCenterThumbnail(unsigned* bytes);

// The lists of an installation and of an uninstallation (no image, size 0).
void InstallBuildActions(InstallActionList* list, const wchar_t target[], const wchar_t writePath[],
                         const void* image, unsigned imageBytes);
bool InstallIsSkipped(unsigned flags, unsigned scope);
// Applies in order, rolling back on a required failure: true when the run
// went through. The scope it settled on comes back.
bool InstallApplyActions(InstallActionList* list, unsigned* scope);
void InstallUndoActions(InstallActionList* list, unsigned scope);
void InstallDestroyActions(InstallActionList* list);
