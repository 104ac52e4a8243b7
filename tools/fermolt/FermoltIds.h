// Dialog, control, timer and message numbers of the firmware downloader.
#pragma once
#include <cstdint>

#include "framework/Messages.h"

namespace fermolt {

enum : int {
    IDD_FERMOLT_DIALOG = 102,
    IDR_MAINFRAME = 128,
    IDD_MANUAL_UPDATE = 130,
    IDD_TRANSFER_PROGRESS = 134,
    IDD_DEV = 135,
    IDD_PASSWORD = 136,

    // main dialog
    IDC_DEVICES = 1008,
    IDC_DEVICE_COUNT = 1009,
    IDC_ALLOW_NETWORK = 1011,
    IDC_TAB = 1033,
    IDC_REFRESH = 1034,

    // module page
    IDC_READY = 1000,
    IDC_PATH = 1002,
    IDC_BROWSE = 1003,
    IDC_VERSION = 1005,
    IDC_LOG = 1006,
    IDC_UPDATE = 1007,
    IDC_PART = 1036,
    IDC_BINARY_LABEL = 1037,
    IDC_MANUAL_UPDATE = 3,
    IDC_CLOSE = 2,

    // password dialog
    IDC_PASSWORD = 1038,

    // transfer dialog
    IDC_PROGRESS = 1030,

    // manual update dialog
    IDC_STEP1 = 1024,
    IDC_STEP6 = 1029,
    IDC_TRANSFER = 1011,
};

// The pages' request to prepare the selected module for a download; the
// answer is 0 or an error code.
constexpr brelo::UINT WM_PREPARE_MODULE = brelo::WM_USER + 2;
// The transfer dialog's next block.
constexpr brelo::UINT WM_SEND_NEXT_CHUNK = 0x9234;

constexpr brelo::UINT_PTR kProgressTimer = 8244;
constexpr brelo::UINT_PTR kSendTimer = 8245;

// Preparation answer when the user cancelled the system password: the
// update stops without sending anything and without an error box.
constexpr std::int32_t kPrepareCancelled = -2;

}  // namespace fermolt
