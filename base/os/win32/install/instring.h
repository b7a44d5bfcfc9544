// The installation texts, the product's registry key and the games-list
// identity: handed over once at start-up, read by the rest of the module.
#pragma once

#include <windows.h>

#include <cstdint>

const unsigned INSTALL_STRINGS = 15;

// Indexes of the installation texts.
const unsigned INSTALL_STR_GAME_NAME = 0;       // captions, shortcut and folder names
const unsigned INSTALL_STR_LOCATION = 1;        // folder dialog: location label
const unsigned INSTALL_STR_FOLDERS = 2;         // folder dialog: folders label
const unsigned INSTALL_STR_DIALOG_CAPTION = 3;  // folder dialog: caption
const unsigned INSTALL_STR_INVALID_FOLDER = 4;
const unsigned INSTALL_STR_CANNOT_CREATE = 5;   // also: administrator rights missing
const unsigned INSTALL_STR_OK = 6;
const unsigned INSTALL_STR_CANCEL = 7;
const unsigned INSTALL_STR_DEFAULT_BASE = 8;
const unsigned INSTALL_STR_WEB_NAME = 9;
const unsigned INSTALL_STR_SUPPORT_NAME = 10;
const unsigned INSTALL_STR_WEB_URL = 11;
const unsigned INSTALL_STR_SUPPORT_URL = 12;
const unsigned INSTALL_STR_NO_SPACE = 13;       // two %u: required and available
const unsigned INSTALL_STR_UNINSTALLED = 14;

// Keeps the pointers (the texts must live as long as the program) and sets
// the product key. Runs once.
void InstallInit(const char* const strings[INSTALL_STRINGS], const uint8_t guid[16]);

const char* InstallGetString(unsigned index);
void InstallGetStringW(unsigned index, unsigned chars, wchar_t dest[]);
// Control 0 is the dialog itself.
void InstallSetDialogTexts(HWND window, unsigned count, const int controlIds[], const unsigned stringIndexes[]);
// The game name in UTF-16; empty before InstallInit.
const wchar_t* IInStrGetLocalizedGameName();

// "Software\Karnwork\<product>"; asserts that InstallInit ran.
const wchar_t* InstallGetRegistryFolder();
// The product's name as the uninstall entry's key uses it.
const wchar_t* InstallGetProductName();
// The games-list GUID braced ("{...}", 39 characters with the terminator).
void InstallGetGuidString(wchar_t dest[39]);
const uint8_t* InstallGetGuid();

// The registry roots of the all-users and the current-user scope.
HKEY InstallRootMachine();
HKEY InstallRootUser();

// The window that owns the module's message boxes and dialogs.
HWND InstallGetOwnerWindow();
