// Resource identifiers shared by Quelmo.rc and the C++ code.
// Plain #defines only, so windres's preprocessor can read this file too.
#ifndef QUELMO_RESOURCE_H
#define QUELMO_RESOURCE_H

// System-menu commands must be multiples of 16 below 0xF000.
#define IDM_ABOUTBOX            0x0010

#define IDD_ABOUTBOX            100
#define IDS_ABOUTBOX            101
#define IDD_QUELMO_DIALOG       102
#define IDR_MAINFRAME           128
#define IDR_TRAY_MENU           129

#define IDC_CHECK_LOCK          1000
#define IDC_CHECK_RUN           1002
#define IDC_LINK_SITE           1003
#define IDC_LINK_MAIL           1004
#define IDC_COMBO_HOT           1008
#define IDC_BUTTON_MINIMIZE     1009
#define IDC_EDIT_SPIN           1013
#define IDC_SPIN_DELAY          1014

#define ID_TRAY_MONITOR_OFF     32772
#define ID_TRAY_SETTINGS        32774
#define ID_TRAY_EXIT            32776

#ifndef IDC_STATIC
#define IDC_STATIC              (-1)
#endif

#endif
