// Where and how the game is installed, the rights to install, and the
// installation and uninstallation themselves. The texts and the product key
// are in instring.h; the folder choice in infolder.h.
#pragma once

#include <windows.h>

// Scopes of a registration.
const unsigned INSTALL_SCOPE_NONE = 0;
const unsigned INSTALL_SCOPE_ALL_USERS = 1;  // all users
const unsigned INSTALL_SCOPE_CURRENT_USER = 2;     // the current user

// A string value from the current user's key, else from the local machine's:
// true and the scope that gave it, or false, an empty dest and scope 0.
bool InstallReadScoped(unsigned chars, wchar_t dest[], const wchar_t keyName[], const wchar_t valueName[],
                       unsigned* scope);
// The installed program's full path; false with an empty dest when the game
// is not installed.
bool InstallGetPath(unsigned chars, wchar_t dest[]);
void InstallGetCdPath(wchar_t dest[], unsigned chars);
// Before Vista the program's folder; later the documents folder with the
// game name appended (the program's folder when there is none).
void InstallGetUserDataPath(wchar_t dest[], unsigned chars);
// The current user's territory, else the local machine's (0 when missing);
// -1 when neither key opens.
int InstallGetTerritory();

// 1 when installing may go on. Otherwise 0, and either the elevated restart
// is requested or the player was told that the rights are missing.
int OsIsUserAdmin();
// At the end of the run: starts the program again with administrator rights
// when OsIsUserAdmin asked for it.
void InstallRelaunchElevated();

// Both write in the scope where the installation was found, and do nothing
// when the game is not installed.
void InstallSetTerritory(unsigned value);
void InstallSetChapter(unsigned chapter);

// Installs the image at the target with its registrations and hands over to
// the self-update to start it: 1, and the caller ends the process. On a
// failure, or when the self-update refuses the image, every change is rolled
// back: 0.
int InstallRun(const void* image, unsigned imageBytes, const wchar_t targetPath[], unsigned startFlag);
// Removes the installation found through "Path" and tells the player.
void InstallUninstall();

// Internals, for tests.
// The command line after the program name and the blanks that follow it.
const wchar_t* IInstallSkipProgramName(const wchar_t commandLine[]);
enum EInstallAdmin { INSTALL_ADMIN_YES, INSTALL_ADMIN_ELEVATE, INSTALL_ADMIN_REFUSE };
// The rights verdict for a non-member from the system's facts.
EInstallAdmin IInstallAdminVerdict(unsigned version, bool enableLua, const wchar_t exePath[]);
bool IInstallElevationRequested();
