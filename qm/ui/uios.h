// The platform calls of the UI, apart from the frame system's headers (the
// Windows headers name a FrameRect of their own): the game window as the
// device reports it, the installation's territory and the crash reports'
// sender.
#pragma once

void UiWindowMinimize(void* window);
void UiWindowRestore(void* window);
void UiWindowSetApp(const wchar_t name[], void* window);
int UiInstallGetTerritory();
void UiInstallSetTerritory(int territory);
void UiSetCrashMailFrom(const wchar_t address[]);
