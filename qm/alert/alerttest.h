// What the native dialogs offer tests.
#pragma once

#include <cstdint>

// The dialog is built and shown, then handed to the proc instead of
// the pump until it closes (null restores the pump).
class CDlg;
using FAlertTestRun = void (*)(CDlg* dlg);
void AlertTestSetRunProc(FAlertTestRun proc);

// Called after every paint with the surface as it goes to the window
// (3 bytes a pixel, blue first, rows top first). Null removes it.
using FDlgTestPaint = void (*)(CDlg* dlg, const uint8_t* bits, unsigned width, unsigned height);
void DlgTestSetPaintHook(FDlgTestPaint hook);
