// The entries of BreloComm2, in member order: one table from which both
// the binder (printlib) and the stand-in library (outside/brelocomm2) are
// built, so names and signatures cannot drift apart.
#pragma once
#include "printlib/BreloTypes.h"

// X(number, exported name, member/forwarder name, kind, form, (argument types))
//   kind: REQ  required; the load fails without it
//         OPT  optional; its forwarder answers -1 when the library lacks it
//         OPTQ optional, and bound without the pointer trace line
//         REQ2 the second member of a name that is bound twice (required)
//   form: how the forwarder calls the entry (see BinderFrame.h)
//   argument types: exactly the library function's parameters, including
//   the device handle (BHANDLE) or its address (BHANDLE*) where it takes one
#define BRELO_COMM2_ENTRIES(X) \
    X(  1, BreloComm_GetDeviceList, GetDeviceList, REQ, LIST, (BreloDeviceList*)) \
    X(  2, BreloComm_GetDeviceList2, GetDeviceList2, REQ, LIST, (BreloDeviceList*, int32_t)) \
    X(  3, BreloCommEx_GetDeviceList2, ExGetDeviceList2, REQ, LIST, (BreloDeviceList*, int32_t)) \
    X(  4, BreloComm_GetDeviceInfo, GetDeviceInfo, REQ, LIST, (BreloDeviceInfo*, const char16_t*, int32_t)) \
    X(  5, BreloComm_GetDeviceInfo2, GetDeviceInfo2, REQ, LIST, (BreloDeviceInfo*, const char16_t*, int32_t)) \
    X(  6, BreloCommEx_GetDeviceInfo2, ExGetDeviceInfo2, REQ, HANDLE, (BHANDLE, BreloDeviceInfo*, const char16_t*, int32_t)) \
    X(  7, BreloComm_OpenDevice, OpenDevice, REQ, OPEN, (BHANDLE*, int32_t, int32_t)) \
    X(  8, BreloComm_OpenDevice2, OpenDevice2, REQ, OPEN, (BHANDLE*, int32_t, int32_t)) \
    X(  9, BreloCommEx_OpenDevice2, ExOpenDevice2, REQ, OPEN, (BHANDLE*, int32_t, int32_t)) \
    X( 10, BreloComm_OpenDevice4, OpenDevice4, REQ, OPEN, (BHANDLE*, const char16_t*, int32_t, int32_t)) \
    X( 11, BreloComm_CloseDevice, CloseDevice, REQ, CLOSE, (BHANDLE)) \
    X( 12, BreloComm_GetStatus, GetStatus, REQ, STD, (BHANDLE, uint64_t*)) \
    X( 13, BreloComm_GetRibbonType, GetRibbonType, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 14, BreloComm_GetRibbonRemain, GetRibbonRemain, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 15, BreloComm_GetRibbonInfo, GetRibbonInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 16, BreloComm_GetRibbonInfo2, GetRibbonInfo2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 17, BreloComm_SBSStart, SBSStart, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 18, BreloComm_SBSEnd, SBSEnd, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 19, BreloComm_CardIn, CardIn, REQ, STD, (BHANDLE)) \
    X( 20, BreloComm_CardIn2, CardIn2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 21, BreloComm_CardInBack, CardInBack, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 22, BreloComm_CardOut, CardOut, REQ, STD, (BHANDLE)) \
    X( 23, BreloComm_CardOut2, CardOut2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 24, BreloComm_CardOutBack, CardOutBack, REQ, STD, (BHANDLE)) \
    X( 25, BreloComm_CardOutBackAngle, CardOutBackAngle, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 26, BreloComm_Move, Move, REQ, STD, (BHANDLE, int32_t)) \
    X( 27, BreloComm_MoveFromIn, MoveFromIn, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 28, BreloComm_MoveFromOut, MoveFromOut, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 29, BreloComm_MoveFromRotateIn, MoveFromRotateIn, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 30, BreloComm_MoveSensor, MoveSensor, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 31, BreloComm_MovingScan, MovingScan, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 32, BreloComm_DoCleaning, DoCleaning, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 33, BreloComm_DoPrint, DoPrint, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 34, BreloComm_ExDoPrint, ExDoPrint, REQ, STD, (BHANDLE)) \
    X( 35, BreloComm_ICHContact, ICHContact, REQ, STD, (BHANDLE)) \
    X( 36, BreloComm_ICHDiscontact, ICHDiscontact, REQ, STD, (BHANDLE)) \
    X( 37, BreloComm_Rotate, Rotate, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 38, BreloComm_MagConfig, MagConfig, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 39, BreloComm_MagReadAction, MagReadAction, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 40, BreloComm_MagReadAction2, MagReadAction2, REQ, STD, (BHANDLE, int32_t, int32_t)) \
    X( 41, BreloComm_MagGetBuffer, MagGetBuffer, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 42, BreloComm_MagGetAllBuffer, MagGetAllBuffer, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 43, BreloComm_MagGetAllBufferEx, MagGetAllBufferEx, REQ, STD, (BHANDLE, int32_t, char*, int32_t*, int32_t, char*, int32_t*, int32_t, char*, int32_t*, int32_t, char*, int32_t*)) \
    X( 44, BreloComm_MagWriteAction, MagWriteAction, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 45, BreloComm_MagWriteAction2, MagWriteAction2, REQ, STD, (BHANDLE, int32_t, int32_t, int32_t, int32_t, int32_t)) \
    X( 46, BreloComm_MagSetBuffer, MagSetBuffer, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 47, BreloComm_MagSetAllBuffer, MagSetAllBuffer, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 48, BreloComm_MagSetAllBufferEx, MagSetAllBufferEx, REQ, STD, (BHANDLE, int32_t, const char*, int32_t, int32_t, const char*, int32_t, int32_t, const char*, int32_t, int32_t, const char*, int32_t)) \
    X( 49, BreloComm_MagGetCryptoBuffer, MagGetCryptoBuffer, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 50, BreloComm_MagGetAllCryptoBuffer, MagGetAllCryptoBuffer, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 51, BreloComm_MagSetCryptoBuffer, MagSetCryptoBuffer, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 52, BreloComm_MagSetAllCryptoBuffer, MagSetAllCryptoBuffer, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 53, BreloComm_MagBitModeGetBPI, MagBitModeGetBPI, REQ, NOHANDLE, (int32_t, int32_t*)) \
    X( 54, BreloComm_MagBitModeGetBPI2, MagBitModeGetBPI2, REQ, HANDLE, (BHANDLE, int32_t, int32_t*)) \
    X( 55, BreloComm_MagBitModeGetMaxSize, MagBitModeGetMaxSize, REQ, NOHANDLE, (int32_t, int32_t*)) \
    X( 56, BreloComm_MagBitModeGetMaxSize2, MagBitModeGetMaxSize2, REQ, HANDLE, (BHANDLE, int32_t, int32_t*)) \
    X( 57, BreloComm_ClearStatus, ClearStatus, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 58, BreloComm_Reboot, Reboot, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 59, BreloComm_SetLCDText, SetLCDText, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 60, BreloComm_Beep, Beep, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 61, BreloComm_OpenDocument, OpenDocument, REQ, STD, (BHANDLE, const char16_t*)) \
    X( 62, BreloComm_CloseDocument, CloseDocument, REQ, STD, (BHANDLE)) \
    X( 63, BreloComm_GetFieldCount, GetFieldCount, REQ, STD, (BHANDLE, int32_t*)) \
    X( 64, BreloComm_GetFieldName, GetFieldName, REQ, STD, (BHANDLE, int32_t, char16_t*, int32_t)) \
    X( 65, BreloComm_GetFieldValue, GetFieldValue, REQ, STD, (BHANDLE, const char16_t*, char16_t*)) \
    X( 66, BreloComm_SetFieldValue, SetFieldValue, REQ, STD, (BHANDLE, const char16_t*, const char16_t*)) \
    X( 67, BreloComm_GetPrinterSettings, GetPrinterSettings, REQ, STD, (BHANDLE, void*)) \
    X( 68, BreloComm_SetPrinterSettings, SetPrinterSettings, REQ, STD, (BHANDLE, const void*)) \
    X( 69, BreloComm_GetPrinterSettings2, GetPrinterSettings2, REQ, STD, (BHANDLE, void*, int32_t*)) \
    X( 70, BreloComm_SetPrinterSettings2, SetPrinterSettings2, REQ, STD, (BHANDLE, const void*, int32_t)) \
    X( 71, BreloComm_DrawImage, DrawImage, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 72, BreloCommEx_DrawImage, DrawImage2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 73, BreloComm_DrawBitmap, DrawBitmap, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 74, BreloCommEx_DrawBitmap, DrawBitmap2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 75, BreloComm_DrawText, DrawText, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 76, BreloComm_DrawText2, DrawText2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 77, BreloComm_DrawRect, DrawRect, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 78, BreloComm_DrawBarcode, DrawBarcode, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 79, BreloComm_GetBarcodeTypeCount, GetBarcodeTypeCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 80, BreloComm_GetBarcodeTypeName, GetBarcodeTypeName, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 81, BreloComm_DrawLine, DrawLine, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 82, BreloComm_Print, Print, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 83, BreloComm_SetICG, SetICG, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 84, BreloComm_GetICG, GetICG, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 85, BreloComm_GetVersion, GetVersion, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 86, BreloComm_IsBackEnable, IsBackEnable, REQ, STD, (BHANDLE, int32_t*)) \
    X( 87, BreloComm_GetCountParam, GetCountParam, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 88, BreloComm_GetCountParamEx, GetCountParamEx, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 89, BreloComm_GetDisplayInfo, GetDisplayInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 90, BreloComm_GetSystemInfo, GetSystemInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 91, BreloComm_GetVRInfo, GetVRInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 92, BreloComm_GetPreviewBitmap, GetPreviewBitmap, REQ, STD, (BHANDLE, int32_t, const BreloBitmapInfoHeader**)) \
    X( 93, BreloComm_GetUnitInfo, GetUnitInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 94, BreloComm_GetFieldLinkedUnitInfo, GetFieldLinkedUnitInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 95, BreloComm_SetUnitInfo, SetUnitInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 96, BreloComm_GetUnitInfo2, GetUnitInfo2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 97, BreloComm_GetFieldLinkedUnitInfo2, GetFieldLinkedUnitInfo2, REQ, STD, (BHANDLE, const char16_t*, UnitInfo2*, int32_t)) \
    X( 98, BreloComm_SetUnitInfo2, SetUnitInfo2, REQ, STD, (BHANDLE, const UnitInfo2*)) \
    X( 99, BreloComm_GetUnitInfo2Direct, GetUnitInfo2Direct, REQ, STD, (BHANDLE, UnitInfo2*)) \
    X(100, BreloCommEx_SerialCmdSend, ExSerialCmdSend, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(101, BreloCommEx_SerialCmdRecv, ExSerialCmdRecv, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(102, BreloCommEx_GetLastPrnId, ExGetLastPrnId, REQ, CONST0, (BHANDLE, int32_t*, int32_t)) \
    X(103, BreloCommEx_GetPrintPrnId, ExGetPrintPrnId, REQ, CONST0, (BHANDLE, int32_t*, int32_t)) \
    X(104, BreloComm_RFPowerOn, RFPowerOn, REQ, STD, (BHANDLE, int32_t, int32_t*, int32_t*, uint8_t*)) \
    X(105, BreloComm_RFPowerOff, RFPowerOff, REQ, STD, (BHANDLE, int32_t)) \
    X(106, BreloComm_RFTransmit, RFTransmit, REQ, STD, (BHANDLE, int32_t, int32_t, const uint8_t*, int32_t*, uint8_t*)) \
    X(107, BreloCommEx_RFPCSC_GetReaderName, GetRFPCSCReaderName, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(108, BreloComm_ICPowerOn, ICPowerOn, REQ, STD, (BHANDLE, int32_t, int32_t*, uint8_t*)) \
    X(109, BreloComm_ICPowerOff, ICPowerOff, REQ, STD, (BHANDLE, int32_t)) \
    X(110, BreloComm_ICTransmit, ICTransmit, REQ, STD, (BHANDLE, int32_t, int32_t, const uint8_t*, int32_t*, uint8_t*)) \
    X(111, BreloCommEx_IC_GetICReaderInfo, GetICReaderInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(112, BreloCommEx_IC_GetSIMReaderInfo, GetSIMReaderInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(113, BreloComm_ReadUserMemory, ReadUserMemory, OPT, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(114, BreloComm_WriteUserMemory, WriteUserMemory, OPT, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(115, BreloCommEx_GetSlowPrint, ExGetSlowPrint, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(116, BreloCommEx_SetSlowPrint, ExSetSlowPrint, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(117, BreloDCL_OpenDevice2, DCLOpenDevice2, REQ, DCLOPEN, (BHANDLE*, const char16_t*, int32_t, int32_t)) \
    X(118, BreloDCLEx_OpenDevice2, DCLExOpenDevice2, REQ, DCLOPEN, (BHANDLE*, const char16_t*, int32_t, int32_t)) \
    X(119, BreloDCL_OpenDevice3, DCLOpenDevice3, REQ, DCLOPEN, (BHANDLE*, const char16_t*, int32_t, int32_t)) \
    X(120, BreloDCL_OpenDevice4, DCLOpenDevice4, REQ, DCLOPEN, (BHANDLE*, const char16_t*, int32_t, int32_t, void*, int32_t, void*, int32_t)) \
    X(121, BreloDCL_OpenDeviceAsUser, DCLOpenDeviceAsUser, OPT, DCLOPEN, (BHANDLE*, const char16_t*, int32_t, int32_t)) \
    X(122, BreloDCL_OpenDevice2AsUser, DCLOpenDevice2AsUser, REQ, DCLOPEN, (BHANDLE*, const char16_t*, int32_t, int32_t)) \
    X(123, BreloDCL_CloseDevice, DCLCloseDevice, REQ, CLOSE, (BHANDLE)) \
    X(124, BreloDCL_GetSurface, DCLGetSurface, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(125, BreloDCL_Print, DCLPrint, REQ, STD, (BHANDLE, int32_t)) \
    X(126, BreloDCLEx_Print, DCLExPrint, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(127, BreloCommEx_AutoRibbonSet, ExAutoRibbonSet, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(128, BreloCommEx_Rotate180, ExRotate180, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(129, BreloCommEx_ToggleTestMode, ExToggleTestMode, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(130, BreloCommEx_ToggleRunTest, ExToggleRunTest, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(131, BreloCommEx_GetVersion, ExGetVersion, REQ, STD, (BHANDLE, char16_t*, int32_t*)) \
    X(132, BreloCommEx_GetSerial, ExGetSerial, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(133, BreloCommEx_SetSerial, ExSetSerial, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(134, BreloCommEx_GetHeadSerial, ExGetHeadSerial, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(135, BreloCommEx_SetHeadSerial, ExSetHeadSerial, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(136, BreloCommEx_GetDevParam, ExGetDevParam, REQ, STD, (BHANDLE, void*, int32_t*)) \
    X(137, BreloCommEx_SetDevParam, ExSetDevParam, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(138, BreloCommEx_GetDevParam2, ExGetDevParam2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(139, BreloCommEx_SetDevParam2, ExSetDevParam2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(140, BreloCommEx_GetDevParamSec, ExGetDevParamSec, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(141, BreloCommEx_SetDevParamSec, ExSetDevParamSec, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(142, BreloCommEx_GetDevExParam, ExGetDevExParam, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(143, BreloCommEx_SetDevExParam, ExSetDevExParam, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(144, BreloCommEx_SetPassword, ExSetPassword, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(145, BreloCommEx_SetUserPassword, ExSetUserPassword, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(146, BreloCommEx_GetDeviceID, ExGetDeviceID, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(147, BreloCommEx_SetDeviceID, ExSetDeviceID, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(148, BreloCommEx_SetPCName, ExSetPCName, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(149, BreloCommEx_UnlockPrinter, ExUnlockPrinter, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(150, BreloCommEx_UnlockPrinter2, ExUnlockPrinter2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(151, BreloCommEx_UnlockPrinter3, ExUnlockPrinter3, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(152, BreloCommEx_LockPrinter2, ExLockPrinter2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(153, BreloCommEx_HWLockCheck, ExHWLockCheck, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(154, BreloCommEx_HWLock, ExHWLock, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(155, BreloCommEx_SetMagCryptKey, ExSetMagCryptKey, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(156, BreloCommEx_VerifyPassword, ExVerifyPassword, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(157, BreloCommEx_GetTemperature, ExGetTemperature, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(158, BreloCommEx_GetUserIssueCount, ExGetUserIssueCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(159, BreloCommEx_SetUserIssueCount, ExSetUserIssueCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(160, BreloCommEx_GetFactIssueCount, ExGetFactIssueCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(161, BreloCommEx_SetFactIssueCount, ExSetFactIssueCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(162, BreloCommEx_IncreaseIntICCount, ExIncreaseIntICCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(163, BreloCommEx_IncreaseExtICCount, ExIncreaseExtICCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(164, BreloCommEx_IncreaseIntRFCount, ExIncreaseIntRFCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(165, BreloCommEx_IncreaseExtRFCount, ExIncreaseExtRFCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(166, BreloCommEx_PrintPRN, ExPrintPRN, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(167, BreloCommEx_SetConfig, ExSetConfig, REQ, STD, (BHANDLE, int32_t, int32_t)) \
    X(168, BreloCommEx_GetConfig, ExGetConfig, REQ, STD, (BHANDLE, int32_t, int32_t*)) \
    X(169, BreloCommEx_GetMonitorings, ExGetMonitorings, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(170, BreloCommEx_GetMonitoringsFast, ExGetMonitoringsFast, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(171, BreloCommEx_WriteBinary, ExWriteBinary, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(172, BreloCommEx_WriteData, ExWriteData, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(173, BreloCommEx_GetFieldIndex, ExGetFieldIndex, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(174, BreloCommEx_GetMagneticUsage, ExGetMagneticUsage, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(175, BreloCommEx__ChangeModelType, ExChangeModelType, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(176, BreloCommEx_SetBackImage, ExSetBackImage, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(177, BreloCommEx_HasBackImage, ExHasBackImage, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(178, BreloCommEx_SetBackColor, ExSetBackColor, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(179, BreloCommEx_GetBackColor, ExGetBackColor, REQ, STD, (BHANDLE, int32_t, uint32_t*)) \
    X(180, BreloCommEx_CreateObject, ExCreateObject, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(181, BreloCommEx_GetObjectInfo, ExGetObjectInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(182, BreloCommEx_ReleaseObjectInfo, ExReleaseObjectInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(183, BreloCommEx_UpdateObject, ExUpdateObject, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(184, BreloCommEx_DeleteObject, ExDeleteObject, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(185, BreloCommEx_RebirthObject, ExRebirthObject, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(186, BreloCommEx_CreateObject2, ExCreateObject2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(187, BreloCommEx_GetObjectInfo2, ExGetObjectInfo2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(188, BreloCommEx_ReleaseObjectInfo2, ExReleaseObjectInfo2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(189, BreloCommEx_UpdateObject2, ExUpdateObject2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(190, BreloCommEx_GetFirstObjectInfo2, ExGetFirstObjectInfo2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(191, BreloCommEx_GetNextObjectInfo2, ExGetNextObjectInfo2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(192, BreloCommEx_CreateField, ExCreateField, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(193, BreloCommEx_GetFieldInfo, ExGetFieldInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(194, BreloCommEx_ReleaseFieldInfo, ExReleaseFieldInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(195, BreloCommEx_UpdateField, ExUpdateField, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(196, BreloCommEx_DeleteField, ExDeleteField, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(197, BreloCommEx_SendDumpKey, ExSendDumpKey, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(198, BreloCommEx_GetStatus, ExGetStatus, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(199, BreloCommEx_GetStatus2, ExGetStatus2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(200, BreloCommEx_ToggleRibbonTagCheck, ExToggleRibbonTagCheck, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(201, BreloCommEx_ToggleRibbonTagSeek, ExToggleRibbonTagSeek, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(202, BreloCommEx_ToggleRibbonTagRead, ExToggleRibbonTagRead, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(203, BreloCommEx_ToggleRibbonTagWrite, ExToggleRibbonTagWrite, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(204, BreloCommEx_ToggleRibbonTagSubWrite, ExToggleRibbonTagSubWrite, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(205, BreloCommEx_RibbonTagStatus, ExRibbonTagStatus, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(206, BreloCommEx_CmdSend, ExCmdSend, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(207, BreloCommEx_CmdRecv, ExCmdRecv, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(208, BreloCommEx_AutoRotatorSet, ExAutoRotatorSet, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(209, BreloCommEx_DevDump, ExDevDump, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(210, BreloCommEx_SendTest, ExSendTest, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(211, BreloCommEx_IC_Init, ExIC_Init, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(212, BreloCommEx_IC_GetReaderCount, ExIC_GetReaderCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(213, BreloCommEx_IC_GetReaderName, ExIC_GetReaderName, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(214, BreloCommEx_IC_GetICReaderInfo, ExIC_GetICReaderInfo, REQ2, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(215, BreloCommEx_IC_GetSIMReaderInfo, ExIC_GetSIMReaderInfo, REQ2, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(216, BreloCommEx_IC_Contact, ExIC_Contact, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(217, BreloCommEx_IC_Uninit, ExIC_Uninit, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(218, BreloCommEx_IC_GetATR, ExIC_GetATR, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(219, BreloCommEx_IC_GetLastError, ExIC_GetLastError, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(220, BreloCommEx_IC_ClearLastError, ExIC_ClearLastError, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(221, BreloCommEx_RFPCSC_Init, ExRFPCSC_Init, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(222, BreloCommEx_RFPCSC_Connect, ExRFPCSC_Connect, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(223, BreloCommEx_RFPCSC_Uninit, ExRFPCSC_Uninit, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(224, BreloCommEx_RFPCSC_GetReaderCount, ExRFPCSC_GetReaderCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(225, BreloCommEx_RFPCSC_GetReaderName, ExRFPCSC_GetReaderName, REQ2, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(226, BreloCommEx_RFPCSC_GetDefaultReader, ExRFPCSC_GetDefaultReader, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(227, BreloNet_Reboot, NETReboot, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(228, BreloNet_Reload, NETReload, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(229, BreloNet_Reset, NETReset, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(230, BreloNet_Upgrade, NETUpgrade, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(231, BreloNet_GetSysConfig, NETGetSysConfig, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(232, BreloNet_SetSysConfig, NETSetSysConfig, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(233, BreloNet_GetSvcConfig, NETGetSvcConfig, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(234, BreloNet_SetSvcConfig, NETSetSvcConfig, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(235, BreloNet_GetUserList, NETGetUserList, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(236, BreloNet_AddUser, NETAddUser, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(237, BreloNet_DelUser, NETDelUser, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(238, BreloNet_PasswordUser, NETPasswordUser, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(239, BreloNet_GetOcpConfig, NETGetOcpConfig, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(240, BreloNet_SetOcpConfig, NETSetOcpConfig, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(241, BreloNet_GetVersion, NETGetVersion, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(242, BreloNet_GetUsbState, NETGetUsbState, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(243, BreloNet_Search, NETSearch, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(244, BreloNet_Connect, NETConnect, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(245, BreloNet_Close, NETClose, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(246, BreloNet_GetUSBmonitor, NETGetUSBmonitor, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(247, BreloNet_SetUSBmonitor, NETSetUSBmonitor, REQ, NOHANDLE, (BVAL, BVAL, BVAL, BVAL)) \
    X(248, BreloLami_GetStatus, LamiGetStatus, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(249, BreloLami_GetVersion, LamiGetVersion, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(250, BreloLami_SetMemorySlot, LamiSetMemorySlot, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(251, BreloLami_GetMemorySlot, LamiGetMemorySlot, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(252, BreloLami_SetMemoryData, LamiSetMemoryData, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(253, BreloLami_GetMemoryData, LamiGetMemoryData, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(254, BreloLami_ReadMemoryBank, LamiReadMemoryBank, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(255, BreloLami_WriteMemoryBank, LamiWriteMemoryBank, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(256, BreloLami_AutoLaminate, LamiAutoLaminate, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(257, BreloFlip_GetStatus, FlipGetStatus, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(258, BreloFront_GetDevice, FrontGetDevice, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(259, BreloFront_GetStatus, FrontGetStatus, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(260, BreloKiosk_CardIn, KioskCardIn, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(261, BreloKiosk_Hopper, KioskHopper, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(262, BreloKiosk_Status, KioskStatus, OPT, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(263, BreloKiosk_CardIn2, KioskCardIn2, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(264, BreloKiosk_TakeEject, KioskTakeEject, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL))
