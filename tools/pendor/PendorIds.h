// Template and control ids of the module test program's windows.
#pragma once

namespace pendor {

enum : int {
    // Main dialog.
    IDD_PENDOR_DIALOG = 419,
    IDR_MENU_MAIN = 433,
    ID_DEVICE_FINDQLMDEVICES = 100,
    IDC_BTN_CLEARLOG = 102,
    IDC_BTN_FINDDEVICE = 159,
    IDC_EDIT_LOG = 300,
    IDC_TAB_MAIN = 410,
    // Status window.
    IDD_DLG_STATUS = 412,
    IDC_EDIT_FLAGS = 315,
    IDC_LIST_FLAGS = 367,
    IDC_STATIC_MODE = 393,
    // Containers and their tab controls.
    IDD_DISPENSER = 413,
    IDD_FLIPPER = 415,
    IDD_LAMINATOR = 416,
    IDD_MULTI_DISPENSER = 417,
    IDD_STACKER = 418,
    IDC_TAB_DISPENSER = 202,
    IDC_TAB_FLIPPER = 341,
    IDC_TAB_LAMINATOR = 363,
    IDC_TAB_MULTI_DISPENSER = 370,
    IDC_TAB_STACKER = 392,
    // Pages.
    IDD_DLG_DISPENSER = 420,
    IDD_DLG_DISPENSER_TEST = 422,
    IDD_DLG_FLIPPER = 424,
    IDD_DLG_FLIPPER_TEST = 425,
    IDD_DLG_LAMINATOR = 426,
    IDD_DLG_LAMINATOR_TEST = 427,
    IDD_DLG_MULTI_DISPENSER = 428,
    IDD_DLG_MULTI_DISPENSER_TEST = 429,
    IDD_DLG_STACKER = 430,
    IDD_DLG_STACKER_TEST = 431,
    IDD_DLG_MULTI_DISPENSER_DIAG = 433,
    // Setup page actions the containers run at attach.
    IDC_BTN_GETCONFIG = 116,
    IDC_BTN_READINFO = 164,
    IDC_BTN_VERSION = 177,
};

// Timers of the test pages.
enum : unsigned {
    TIMER_REALTIME_ECHO = 1,
    TIMER_REALTIME_STATUS = 2,
    TIMER_DIAG_REFRESH = 4660,
};

}  // namespace pendor
