// Template and control ids of Travik's main dialog and pages.
#pragma once

namespace travik {

enum : int {
    // Templates (the pages' ids are their page ids).
    IDD_TRAVIK_DIALOG = 102,
    IDD_PAGE_MOVE = 129,
    IDD_PAGE_BARCODE = 130,
    IDD_PAGE_PRINT = 131,
    IDD_PAGE_MAGNETIC = 132,
    IDD_PAGE_RF = 133,
    IDD_PAGE_IC = 134,
    IDD_PAGE_EXPERT = 136,
    IDD_PAGE_MACRO = 137,
    IDD_MACRO_RECORD = 138,

    // Main dialog.
    IDC_DEVICE_LIST = 1000,
    IDC_REFRESH = 1001,
    IDC_CONNECT = 1002,
    IDC_TEST_LOG = 1003,
    IDC_MODULE_STRIP = 1006,
    IDC_DEVICE_STATUS = 1023,
    IDC_TABS = 1045,
    IDC_PREEMPT_REQUEST = 1060,
    IDC_PREEMPT_ID = 1061,
    IDC_PREEMPT_RELEASE = 1062,
    IDC_MANUAL_CHECK = 1063,
    IDC_MANUAL_MODE = 1064,
    IDC_MANUAL_TOGGLE = 1065,
    IDC_BATCH = 1066,
    IDC_ITER_CURRENT = 1067,
    IDC_ITER_TOTAL = 1068,
    IDC_ITER_FINISHED = 1069,
    IDC_ITER_ERRORS = 1070,
    IDC_ITER_RETRIES = 1071,
    IDC_RETRY_LIMIT = 1072,
    IDC_ITER_INSERT = 1099,
    IDC_ITER_EJECT = 1100,
    IDC_ITER_PROMPT = 1101,
    IDC_ITER_RETRY = 1102,
};

// Edit focus lost (the notification the builder does not send itself).
constexpr unsigned EN_KILLFOCUS = 0x0200;

}  // namespace travik
