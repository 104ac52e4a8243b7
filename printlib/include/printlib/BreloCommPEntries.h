// The entries of BreloCommP, in binding order: one table from which both
// the binder (printlib) and the stand-in library (outside/brelocommp) are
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
#define BRELO_COMMP_ENTRIES(X) \
    X(  1, BreloP_GetDeviceList, GetDeviceList, REQ, LIST, (BreloDeviceList*)) \
    X(  2, BreloP_ExGetDeviceList, ExGetDeviceList, REQ, LIST, (BreloDeviceList*, int32_t)) \
    X(  3, BreloP_GetDeviceInfo, GetDeviceInfo, REQ, LIST, (BreloDeviceInfo*, const char16_t*, int32_t)) \
    X(  4, BreloP_OpenDevice, OpenDevice, REQ, OPEN, (BHANDLE*, int32_t, int32_t)) \
    X(  5, BreloP_ExOpenDevice, ExOpenDevice, REQ, OPEN, (BHANDLE*, int32_t, int32_t)) \
    X(  6, BreloP_CloseDevice, CloseDevice, REQ, CLOSE, (BHANDLE)) \
    X(  7, BreloP_ExSelectDevice, ExSelectDevice, REQ, NONE, (BHANDLE, uint8_t)) \
    X(  8, BreloP_GetRibbonInfo, GetRibbonInfo, REQ, STD, (BHANDLE, uint8_t, int32_t*, int32_t*, int32_t*)) \
    X(  9, BreloP_GetVRInfo, GetVRInfo, REQ, STD, (BHANDLE, uint8_t, BVAL, BVAL, BVAL)) \
    X( 10, BreloP_GetConnectedDevices, GetConnectedDevices, REQ, STD, (BHANDLE, BreloPModuleList*)) \
    X( 11, BreloP_GetConnectedModules, GetConnectedModules, REQ, STD, (BHANDLE, BVAL)) \
    X( 12, BreloP_ICHContact, ICHContact, REQ, STD, (BHANDLE, uint8_t)) \
    X( 13, BreloP_ICHDiscontact, ICHDiscontact, REQ, STD, (BHANDLE, uint8_t)) \
    X( 14, BreloP_OpenDocument, OpenDocument, REQ, STD, (BHANDLE, const char16_t*)) \
    X( 15, BreloP_CloseDocument, CloseDocument, REQ, STD, (BHANDLE)) \
    X( 16, BreloP_ClearDocument, ClearDocument, REQ, STD, (BHANDLE, BVAL)) \
    X( 17, BreloP_GetFieldCount, GetFieldCount, REQ, STD, (BHANDLE, int32_t*)) \
    X( 18, BreloP_GetFieldName, GetFieldName, REQ, STD, (BHANDLE, int32_t, char16_t*, int32_t)) \
    X( 19, BreloP_GetFieldValue, GetFieldValue, REQ, STD, (BHANDLE, const char16_t*, char16_t*)) \
    X( 20, BreloP_SetFieldValue, SetFieldValue, REQ, STD, (BHANDLE, const char16_t*, const char16_t*)) \
    X( 21, BreloP_DrawImage, DrawImage, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t, int32_t, int32_t, int32_t, const char16_t*, int32_t)) \
    X( 22, BreloP_ExDrawImage, DrawImage2, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL, BVAL, BVAL, BVAL, BVAL, uint8_t, BVAL, BVAL)) \
    X( 23, BreloP_DrawBitmap, DrawBitmap, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL)) \
    X( 24, BreloP_DrawText, DrawText, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t, int32_t, const char16_t*, int32_t, uint8_t, const char16_t*, int32_t)) \
    X( 25, BreloP_DrawText2, DrawText2, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL, BVAL)) \
    X( 26, BreloP_DrawRect, DrawRect, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL)) \
    X( 27, BreloP_DrawBarcode, DrawBarcode, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL)) \
    X( 28, BreloP_GetBarcodeTypeCount, GetBarcodeTypeCount, REQ, STD, (BHANDLE, BVAL)) \
    X( 29, BreloP_GetBarcodeTypeName, GetBarcodeTypeName, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X( 30, BreloP_Print, Print, REQ, STD, (BHANDLE)) \
    X( 31, BreloP_SetICG, SetICG, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 32, BreloP_GetICG, GetICG, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 33, BreloP_GetVersion, GetVersion, REQ, VERSION, (BHANDLE, char16_t*, int32_t*)) \
    X( 34, BreloP_IsBackEnable, IsBackEnable, REQ, STD, (BHANDLE, int32_t*)) \
    X( 35, BreloP_GetCountParam, GetCountParam, REQ, STD, (BHANDLE, BVAL)) \
    X( 36, BreloP_GetCountParamEx, GetCountParamEx, REQ, STD, (BHANDLE, BVAL)) \
    X( 37, BreloP_GetDisplayInfo, GetDisplayInfo, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 38, BreloP_GetSystemInfo, GetSystemInfo, REQ, STD, (BHANDLE, BVAL)) \
    X( 39, BreloP_GetPreviewBitmap, GetPreviewBitmap, REQ, STD, (BHANDLE, uint8_t, const BreloBitmapInfoHeader**)) \
    X( 40, BreloP_GetDocumentBitmap, GetDocumentBitmap, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL)) \
    X( 41, BreloP_GetUnitInfo, GetUnitInfo, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 42, BreloP_GetFieldLinkedUnitInfo, GetFieldLinkedUnitInfo, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X( 43, BreloP_SetUnitInfo, SetUnitInfo, REQ, STD, (BHANDLE, BVAL)) \
    X( 44, BreloP_GetUnitInfo2, GetUnitInfo2, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 45, BreloP_GetFieldLinkedUnitInfo2, GetFieldLinkedUnitInfo2, REQ, STD, (BHANDLE, const char16_t*, UnitInfo2*, int32_t)) \
    X( 46, BreloP_SetUnitInfo2, SetUnitInfo2, REQ, STD, (BHANDLE, const UnitInfo2*)) \
    X( 47, BreloP_GetUnitInfo2Direct, GetUnitInfo2Direct, REQ, STD, (BHANDLE, UnitInfo2*)) \
    X( 48, BreloP_RFPowerOn, RFPowerOn, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 49, BreloP_RFPowerOff, RFPowerOff, REQ, STD, (BHANDLE, int32_t)) \
    X( 50, BreloP_RFTransmit, RFTransmit, REQ, STD, (BHANDLE, int32_t, int32_t, const uint8_t*, int32_t*, uint8_t*)) \
    X( 51, BreloP_RFPowerOn2, RFPowerOn2, REQ, STD, (BHANDLE, uint8_t, int32_t*, uint8_t*)) \
    X( 52, BreloP_RFPowerOff2, RFPowerOff2, REQ, STD, (BHANDLE, uint8_t)) \
    X( 53, BreloP_RFTransmit2, RFTransmit2, REQ, STD, (BHANDLE, uint8_t, int32_t, const uint8_t*, int32_t*, uint8_t*)) \
    X( 54, BreloP_ExRFPCSC_GetReaderName, GetRFPCSCReaderName, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 55, BreloP_ICPowerOn, ICPowerOn, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X( 56, BreloP_ICPowerOff, ICPowerOff, REQ, STD, (BHANDLE, int32_t)) \
    X( 57, BreloP_ICTransmit, ICTransmit, REQ, STD, (BHANDLE, int32_t, int32_t, const uint8_t*, int32_t*, uint8_t*)) \
    X( 58, BreloP_ICPowerOn2, ICPowerOn2, REQ, STD, (BHANDLE, uint8_t, int32_t*, uint8_t*)) \
    X( 59, BreloP_ICPowerOff2, ICPowerOff2, REQ, STD, (BHANDLE, uint8_t)) \
    X( 60, BreloP_ICTransmit2, ICTransmit2, REQ, STD, (BHANDLE, uint8_t, int32_t, const uint8_t*, int32_t*, uint8_t*)) \
    X( 61, BreloP_ExIC_GetICReaderInfo, GetICReaderInfo, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 62, BreloP_ExIC_GetSIMReaderInfo, GetSIMReaderInfo, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 63, BreloP_ReadUserMemory, ReadUserMemory, OPT, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X( 64, BreloP_WriteUserMemory, WriteUserMemory, OPT, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X( 65, BreloPDCL_OpenDevice, DCLOpenDevice, REQ, DCLOPEN, (BHANDLE*, const char16_t*, int32_t, int32_t)) \
    X( 66, BreloPDCL_OpenDevice3, DCLOpenDevice3, REQ, DCLOPEN, (BHANDLE*, BVAL, BVAL, BVAL, BVAL)) \
    X( 67, BreloPDCL_OpenDeviceAsUser, DCLOpenDeviceAsUser, REQ, DCLOPEN, (BHANDLE*, BVAL, BVAL, BVAL, BVAL, BVAL)) \
    X( 68, BreloPDCL_ExOpenDevice, DCLExOpenDevice, REQ, DCLOPEN, (BHANDLE*, const char16_t*, int32_t, int32_t)) \
    X( 69, BreloPDCL_CloseDevice, DCLCloseDevice, REQ, CLOSE, (BHANDLE)) \
    X( 70, BreloPDCL_GetSurface, DCLGetSurface, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 71, BreloPDCL_Print, DCLPrint, REQ, STD, (BHANDLE, BVAL)) \
    X( 72, BreloPDCL_Print2, DCLPrint2, REQ, STD, (BHANDLE, int32_t, int32_t*)) \
    X( 73, BreloPDCL_ExPrint, DCLExPrint, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 74, BreloP_ExGetSerial, ExGetSerial, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 75, BreloP_ExSetSerial, ExSetSerial, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 76, BreloP_ExGetHeadSerial, ExGetHeadSerial, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 77, BreloP_ExSetHeadSerial, ExSetHeadSerial, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X( 78, BreloP_ExGetDevParam, ExGetDevParam, REQ, STD, (BHANDLE, void*, int32_t*)) \
    X( 79, BreloP_ExSetDevParam, ExSetDevParam, REQ, STD, (BHANDLE, const void*, int32_t, const char16_t*)) \
    X( 80, BreloP_ExGetDevExParam, ExGetDevExParam, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 81, BreloP_ExSetDevExParam, ExSetDevExParam, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X( 82, BreloP_ExGetDevParam2, ExGetDevParam2, REQ, STD, (BHANDLE, uint8_t, const char16_t*, int32_t, void*, int32_t)) \
    X( 83, BreloP_ExSetDevParam2, ExSetDevParam2, REQ, STD, (BHANDLE, uint8_t, const char16_t*, int32_t, const void*, int32_t)) \
    X( 84, BreloP_ExSetPassword, ExSetPassword, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 85, BreloP_ExSetUserPassword, ExSetUserPassword, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 86, BreloP_ExGetDeviceID, ExGetDeviceID, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 87, BreloP_ExSetDeviceID, ExSetDeviceID, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 88, BreloP_ExSetPCName, ExSetPCName, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X( 89, BreloP_ExUnlockPrinter, ExUnlockPrinter, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 90, BreloP_ExUnlockPrinter2, ExUnlockPrinter2, REQ, STD, (BHANDLE, BVAL)) \
    X( 91, BreloP_ExUnlockPrinter3, ExUnlockPrinter3, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 92, BreloP_ExLockPrinter2, ExLockPrinter2, REQ, STD, (BHANDLE, BVAL)) \
    X( 93, BreloP_ExSetMagCryptKey, ExSetMagCryptKey, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X( 94, BreloP_ExVerifyPassword, ExVerifyPassword, REQ, STD, (BHANDLE, BVAL)) \
    X( 95, BreloP_ExGetTemperature, ExGetTemperature, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 96, BreloP_ExGetUserIssueCount, ExGetUserIssueCount, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 97, BreloP_ExSetUserIssueCount, ExSetUserIssueCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X( 98, BreloP_ExGetFactIssueCount, ExGetFactIssueCount, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X( 99, BreloP_ExSetFactIssueCount, ExSetFactIssueCount, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(100, BreloP_ExIncreaseIntICCount, ExIncreaseIntICCount, REQ, STD, (BHANDLE)) \
    X(101, BreloP_ExIncreaseExtICCount, ExIncreaseExtICCount, REQ, STD, (BHANDLE)) \
    X(102, BreloP_ExIncreaseIntRFCount, ExIncreaseIntRFCount, REQ, STD, (BHANDLE)) \
    X(103, BreloP_ExIncreaseExtRFCount, ExIncreaseExtRFCount, REQ, STD, (BHANDLE)) \
    X(104, BreloP_ExPrintPRN, ExPrintPRN, REQ, STD, (BHANDLE, BVAL)) \
    X(105, BreloP_ExSetConfig, ExSetConfig, REQ, STD, (BHANDLE, int32_t, int32_t)) \
    X(106, BreloP_ExGetConfig, ExGetConfig, REQ, STD, (BHANDLE, int32_t, int32_t*)) \
    X(107, BreloP_ExGetMonitorings, ExGetMonitorings, REQ, STD, (BHANDLE, uint8_t*, int32_t*)) \
    X(108, BreloP_ExGetMonitoringsFast, ExGetMonitoringsFast, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(109, BreloP_ExWriteBinary, ExWriteBinary, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(110, BreloP_ExWriteData, ExWriteData, REQ, STD, (BHANDLE, const uint8_t*, int32_t)) \
    X(111, BreloP_ExToggleTestMode, ExToggleTestMode, REQ, STD, (BHANDLE)) \
    X(112, BreloP_ExGetFieldIndex, ExGetFieldIndex, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(113, BreloP_ExGetMagneticUsage, ExGetMagneticUsage, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(114, BreloP_ExGetMagneticString, ExGetMagneticString, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(115, BreloP_Ex_ChangeModelType, Ex_ChangeModelType, REQ, STD, (BHANDLE, BVAL)) \
    X(116, BreloP_ExSetBackImage, ExSetBackImage, REQ, STD, (BHANDLE, uint8_t, BVAL, BVAL)) \
    X(117, BreloP_ExHasBackImage, ExHasBackImage, REQ, STD, (BHANDLE, uint8_t, BVAL)) \
    X(118, BreloP_ExSetBackColor, ExSetBackColor, REQ, STD, (BHANDLE, uint8_t, BVAL)) \
    X(119, BreloP_ExGetBackColor, ExGetBackColor, REQ, STD, (BHANDLE, uint8_t, uint32_t*)) \
    X(120, BreloP_ExCreateObject, ExCreateObject, REQ, STD, (BHANDLE, BVAL)) \
    X(121, BreloP_ExGetObjectInfo, ExGetObjectInfo, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(122, BreloP_ExGetFirstObjectInfo, ExGetFirstObjectInfo, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL)) \
    X(123, BreloP_ExGetNextObjectInfo, ExGetNextObjectInfo, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL)) \
    X(124, BreloP_ExReleaseObjectInfo, ExReleaseObjectInfo, REQ, STD, (BHANDLE, BVAL)) \
    X(125, BreloP_ExUpdateObject, ExUpdateObject, REQ, STD, (BHANDLE, BVAL)) \
    X(126, BreloP_ExCreateObject2, ExCreateObject2, REQ, STD, (BHANDLE, BVAL)) \
    X(127, BreloP_ExGetObjectInfo2, ExGetObjectInfo2, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(128, BreloP_ExReleaseObjectInfo2, ExReleaseObjectInfo2, REQ, STD, (BHANDLE, BVAL)) \
    X(129, BreloP_ExUpdateObject2, ExUpdateObject2, REQ, STD, (BHANDLE, BVAL)) \
    X(130, BreloP_ExGetFirstObjectInfo2, ExGetFirstObjectInfo2, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL)) \
    X(131, BreloP_ExGetNextObjectInfo2, ExGetNextObjectInfo2, REQ, STD, (BHANDLE, uint8_t, uint8_t, BVAL)) \
    X(132, BreloP_ExDeleteObject, ExDeleteObject, REQ, STD, (BHANDLE, BVAL)) \
    X(133, BreloP_ExRebirthObject, ExRebirthObject, REQ, STD, (BHANDLE, BVAL)) \
    X(134, BreloP_ExCreateField, ExCreateField, REQ, STD, (BHANDLE, BVAL)) \
    X(135, BreloP_ExGetFieldInfo, ExGetFieldInfo, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(136, BreloP_ExReleaseFieldInfo, ExReleaseFieldInfo, REQ, STD, (BHANDLE, BVAL)) \
    X(137, BreloP_ExUpdateField, ExUpdateField, REQ, STD, (BHANDLE, BVAL)) \
    X(138, BreloP_ExDeleteField, ExDeleteField, REQ, STD, (BHANDLE, BVAL)) \
    X(139, BreloP_ExDrawImage, ExDrawImage, REQ2, STD, (BHANDLE, uint8_t, uint8_t, BVAL, BVAL, BVAL, BVAL, BVAL, uint8_t, BVAL, BVAL)) \
    X(140, BreloP_ExSendDumpKey, ExSendDumpKey, REQ, STD, (BHANDLE, uint8_t)) \
    X(141, BreloP_ExGetStatus, ExGetStatus, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(142, BreloP_ExGetStatus2, ExGetStatus2, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(143, BreloP_ExToggleRibbonTagCheck, ExToggleRibbonTagCheck, REQ, STD, (BHANDLE)) \
    X(144, BreloP_ExToggleRibbonTagSeek, ExToggleRibbonTagSeek, REQ, STD, (BHANDLE)) \
    X(145, BreloP_ExToggleRibbonTagRead, ExToggleRibbonTagRead, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(146, BreloP_ExToggleRibbonTagWrite, ExToggleRibbonTagWrite, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(147, BreloP_ExToggleRibbonTagSubWrite, ExToggleRibbonTagSubWrite, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(148, BreloP_ExRibbonTagStatus, ExRibbonTagStatus, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(149, BreloP_ExCmdSend, ExCmdSend, REQ, STD, (BHANDLE, const uint8_t*, int32_t)) \
    X(150, BreloP_ExCmdRecv, ExCmdRecv, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL)) \
    X(151, BreloP_ExSerialCmdSend, ExSerialCmdSend, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(152, BreloP_ExSerialCmdRecv, ExSerialCmdRecv, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(153, BreloP_ExAutoRotatorSet, ExAutoRotatorSet, REQ, STD, (BHANDLE)) \
    X(154, BreloP_ExSendTest, ExSendTest, REQ, STD, (BHANDLE)) \
    X(155, BreloP_ExIC_Init, ExIC_Init, REQ, STD, (BHANDLE, BVAL)) \
    X(156, BreloP_ExIC_GetReaderCount, ExIC_GetReaderCount, REQ, STD, (BHANDLE, BVAL)) \
    X(157, BreloP_ExIC_GetReaderName, ExIC_GetReaderName, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(158, BreloP_ExIC_GetICReaderInfo, ExIC_GetICReaderInfo, REQ2, STD, (BHANDLE, BVAL, BVAL)) \
    X(159, BreloP_ExIC_GetSIMReaderInfo, ExIC_GetSIMReaderInfo, REQ2, STD, (BHANDLE, BVAL, BVAL)) \
    X(160, BreloP_ExIC_Contact, ExIC_Contact, REQ, STD, (BHANDLE, BVAL)) \
    X(161, BreloP_ExIC_Uninit, ExIC_Uninit, REQ, STD, (BHANDLE, BVAL)) \
    X(162, BreloP_ExIC_GetATR, ExIC_GetATR, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(163, BreloP_ExIC_GetLastError, ExIC_GetLastError, REQ, STD, (BHANDLE, BVAL)) \
    X(164, BreloP_ExIC_ClearLastError, ExIC_ClearLastError, REQ, STD, (BHANDLE)) \
    X(165, BreloP_ExRFPCSC_Init, ExRFPCSC_Init, REQ, STD, (BHANDLE)) \
    X(166, BreloP_ExRFPCSC_Connect, ExRFPCSC_Connect, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL, BVAL, BVAL)) \
    X(167, BreloP_ExRFPCSC_Uninit, ExRFPCSC_Uninit, REQ, STD, (BHANDLE, BVAL)) \
    X(168, BreloP_ExRFPCSC_GetReaderCount, ExRFPCSC_GetReaderCount, REQ, STD, (BHANDLE, BVAL)) \
    X(169, BreloP_ExRFPCSC_GetReaderName, ExRFPCSC_GetReaderName, REQ2, STD, (BHANDLE, BVAL, BVAL)) \
    X(170, BreloP_ExRFPCSC_GetDefaultReader, ExRFPCSC_GetDefaultReader, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(171, BreloP_RequestPreemption, RequestPreemption, REQ, STD, (BHANDLE, uint16_t*)) \
    X(172, BreloP_ReleasePreemption, ReleasePreemption, REQ, STD, (BHANDLE, uint16_t)) \
    X(173, BreloP_GetModuleState, GetModuleState, REQ, STD, (BHANDLE, uint8_t, uint8_t*)) \
    X(174, BreloP_UpdateModuleState, UpdateModuleState, REQ, STD, (BHANDLE, uint8_t)) \
    X(175, BreloP_GetStatus, GetStatus, REQ, STD, (BHANDLE, uint8_t, uint64_t*)) \
    X(176, BreloP_GetStatusEx, GetStatusEx, REQ, STD, (BHANDLE, uint8_t, void*, int32_t*)) \
    X(177, BreloP_IsModuleReady, IsModuleReady, REQ, STD, (BHANDLE, uint8_t, BVAL)) \
    X(178, BreloP_IsReadyInsertJob, IsReadyInsertJob, REQ, STD, (BHANDLE, BVAL)) \
    X(179, BreloP_ToggleManualMode, ToggleManualMode, REQ, STD, (BHANDLE)) \
    X(180, BreloP_UpdateCurrPrintJob, UpdateCurrPrintJob, REQ, STD, (BHANDLE, uint8_t)) \
    X(181, BreloP_GetCurrPrintJob, GetCurrPrintJob, REQ, STD, (BHANDLE, uint8_t, int32_t*)) \
    X(182, BreloP_DeleteCurrPrintJob, DeleteCurrPrintJob, REQ, STD, (BHANDLE, uint8_t)) \
    X(183, BreloP_CardIn, CardIn, REQ, STD, (BHANDLE, uint8_t, int32_t, int32_t)) \
    X(184, BreloP_CardOut, CardOut, REQ, STD, (BHANDLE, uint8_t, int32_t, int32_t)) \
    X(185, BreloP_CardMove, CardMove, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t)) \
    X(186, BreloP_CardMove2, CardMove2, REQ, STD, (BHANDLE, uint8_t, uint8_t, uint8_t, uint8_t, int32_t)) \
    X(187, BreloP_CardListMove, CardListMove, REQ, STD, (BHANDLE, BVAL)) \
    X(188, BreloP_CardMoveQuick, CardMoveQuick, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t, int32_t)) \
    X(189, BreloP_CardPass, CardPass, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t, int32_t)) \
    X(190, BreloP_CardFlipPass, CardFlipPass, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t)) \
    X(191, BreloP_CardFlip, CardFlip, REQ, STD, (BHANDLE, uint8_t, uint8_t, uint8_t)) \
    X(192, BreloP_CardFlip2, CardFlip2, REQ, STD, (BHANDLE, uint8_t, uint8_t, uint8_t)) \
    X(193, BreloP_CardFlipStay, CardFlipStay, REQ, STD, (BHANDLE, uint8_t, uint8_t)) \
    X(194, BreloP_Flip, Flip, REQ, STD, (BHANDLE, uint8_t, int32_t, int32_t)) \
    X(195, BreloP_CardMoveSensor, CardMoveSensor, REQ, STD, (BHANDLE, uint8_t, int32_t, int32_t, int32_t)) \
    X(196, BreloP_CardMoveSensor2, CardMoveSensor2, REQ, STD, (BHANDLE, uint8_t, int32_t, int32_t, int32_t, int32_t)) \
    X(197, BreloP_CardMovePosition, CardMovePosition, REQ, STD, (BHANDLE, uint8_t, int32_t)) \
    X(198, BreloP_CardMovePosition2, CardMovePosition2, REQ, STD, (BHANDLE, uint8_t, int32_t, int32_t)) \
    X(199, BreloP_CardMovePosSec, CardMovePosSec, OPT, STD, (BHANDLE, uint8_t, int32_t, int32_t, int32_t, int32_t)) \
    X(200, BreloP_CardEject, CardEject, REQ, STD, (BHANDLE, uint8_t)) \
    X(201, BreloP_CardEjectBin, CardEjectBin, REQ, STD, (BHANDLE, uint8_t, uint8_t)) \
    X(202, BreloP_CardEject2, CardEject2, REQ, STD, (BHANDLE, uint8_t, int32_t, uint8_t, int32_t)) \
    X(203, BreloP_CardEjectAsJob, CardEjectAsJob, OPT, STD, (BHANDLE, uint8_t, int32_t, int32_t)) \
    X(204, BreloP_SetEncConfig, SetEncConfig, REQ, STD, (BHANDLE, uint8_t, int32_t, int32_t)) \
    X(205, BreloP_GetEncConfig2, GetEncConfig2, REQ, STD, (BHANDLE, uint8_t, int32_t, void*, int32_t*)) \
    X(206, BreloP_SetEncConfig2, SetEncConfig2, REQ, STD, (BHANDLE, uint8_t, int32_t, const void*, int32_t)) \
    X(207, BreloP_SetEncBuffer, SetEncBuffer, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t, const char16_t*)) \
    X(208, BreloP_SetCryptoEncBuffer, SetCryptoEncBuffer, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t, const char16_t*, const uint8_t*)) \
    X(209, BreloP_WriteEncoder, WriteEncoder, REQ, STD, (BHANDLE, uint8_t, uint8_t, uint8_t)) \
    X(210, BreloP_ReadEncoder, ReadEncoder, REQ, STD, (BHANDLE, uint8_t, uint8_t, uint8_t)) \
    X(211, BreloP_FetchEncoder, FetchEncoder, REQ, STD, (BHANDLE, uint8_t, uint8_t)) \
    X(212, BreloP_GetEncBuffer, GetEncBuffer, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t*, char16_t*)) \
    X(213, BreloP_GetCryptoEncBuffer, GetCryptoEncBuffer, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t*, char16_t*, const uint8_t*)) \
    X(214, BreloP_RunEncoder, RunEncoder, REQ, STD, (BHANDLE, uint8_t, uint8_t, int32_t, void*, int32_t*)) \
    X(215, BreloP_GetPrinterSettings, GetPrinterSettings, REQ, STD, (BHANDLE, uint8_t, void*)) \
    X(216, BreloP_SetPrinterSettings, SetPrinterSettings, REQ, STD, (BHANDLE, uint8_t, const void*)) \
    X(217, BreloP_PrintDocument, PrintDocument, REQ, STD, (BHANDLE, int32_t, int32_t*)) \
    X(218, BreloP_SetJobCallback, SetJobCallback, REQ, STD, (BHANDLE, BreloPJobCallback)) \
    X(219, BreloP_PrintStart, PrintStart, REQ, STD, (BHANDLE, uint8_t, int32_t, int32_t)) \
    X(220, BreloP_GetJobInfo, GetJobInfo, REQ, STD, (BHANDLE, BreloPJobInfo*)) \
    X(221, BreloP_GetJobInfoEx, GetJobInfoEx, REQ, STD, (BHANDLE, BVAL)) \
    X(222, BreloP_GetMyPrnId, GetMyPrnId, REQ, STD, (BHANDLE, int32_t, int32_t, int32_t*)) \
    X(223, BreloP_GetMyPrnData, GetMyPrnData, REQ, STD, (BHANDLE, int32_t, int32_t, const uint8_t**, int32_t*)) \
    X(224, BreloP_NewJobDescriptor, NewJobDescriptor, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(225, BreloP_FreeJobDescriptor, FreeJobDescriptor, REQ, STD, (BHANDLE, BVAL)) \
    X(226, BreloP_AddJobItem, AddJobItem, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(227, BreloP_AddJobItemMove, AddJobItemMove, REQ, STD, (BHANDLE, BVAL, uint8_t, uint8_t, uint8_t, uint8_t)) \
    X(228, BreloP_AddJobItemFlip, AddJobItemFlip, REQ, STD, (BHANDLE, BVAL, uint8_t, uint8_t, uint8_t, uint8_t)) \
    X(229, BreloP_AddJobItemMagnetic, AddJobItemMagnetic, REQ, STD, (BHANDLE, BVAL, uint8_t, BVAL, BVAL)) \
    X(230, BreloP_AddJobItemContact, AddJobItemContact, REQ, STD, (BHANDLE, BVAL, uint8_t, BVAL)) \
    X(231, BreloP_AddJobItemContactless, AddJobItemContactless, REQ, STD, (BHANDLE, BVAL, uint8_t, BVAL)) \
    X(232, BreloP_AddJobItemScanImage, AddJobItemScanImage, REQ, STD, (BHANDLE, BVAL, uint8_t, BVAL, BVAL, BVAL, BVAL, BVAL)) \
    X(233, BreloP_AddJobItemScanBarcode, AddJobItemScanBarcode, REQ, STD, (BHANDLE, BVAL, uint8_t, BVAL, BVAL, BVAL, BVAL, BVAL)) \
    X(234, BreloP_AddJobItemPrint, AddJobItemPrint, REQ, STD, (BHANDLE, BVAL, uint8_t, BVAL, BVAL)) \
    X(235, BreloP_AddJobItemLaminate, AddJobItemLaminate, REQ, STD, (BHANDLE, BVAL, uint8_t, BVAL, BVAL)) \
    X(236, BreloP_AddJobItemUser, AddJobItemUser, REQ, STD, (BHANDLE, BVAL, uint8_t, BVAL, BVAL)) \
    X(237, BreloP_InsertJob, InsertJob, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(238, BreloP_DeleteJob, DeleteJob, REQ, STD, (BHANDLE, BVAL, BVAL)) \
    X(239, BreloP_ClearJobs, ClearJobs, REQ, STD, (BHANDLE, BVAL)) \
    X(240, BreloP_GetRecentlyFinished, GetRecentlyFinished, OPTQ, STD, (BHANDLE, uint16_t*)) \
    X(241, BreloP_MagWrite, MagWrite, REQ, STD, (BHANDLE, uint8_t, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL)) \
    X(242, BreloP_MagRead, MagRead, REQ, STD, (BHANDLE, uint8_t, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL, BVAL)) \
    X(243, BreloP_SpoolPrint, SpoolPrint, REQ, STD, (BHANDLE, BVAL)) \
    X(244, BreloP_CheckSpoolPrint, CheckSpoolPrint, REQ, STD, (BHANDLE, BVAL)) \
    X(245, BreloP_IsReadySpoolPrint, IsReadySpoolPrint, REQ, STD, (BHANDLE, BVAL)) \
    X(246, BreloP_IsReadyToEject, IsReadyToEject, OPT, STD, (BHANDLE, uint8_t, uint8_t, BVAL)) \
    X(247, BreloP_LaserConnect, LaserConnect, REQ, NOHANDLE, ()) \
    X(248, BreloP_LaserDisconnect, LaserDisconnect, REQ, NOHANDLE, ()) \
    X(249, BreloP_LaserCheckPort, LaserCheckPort, OPTQ, NOHANDLE, ()) \
    X(250, BreloP_LDrawLine, LDrawLine, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(251, BreloP_LDrawRect, LDrawRect, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(252, BreloP_LDrawOval, LDrawOval, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(253, BreloP_LDrawRRect, LDrawRRect, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(254, BreloP_LDrawText, LDrawText, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(255, BreloP_LDrawBarcode, LDrawBarcode, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(256, BreloP_LDrawImage, LDrawImage, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL)) \
    X(257, BreloP_LDrawBitmap, LDrawBitmap, REQ, STD, (BHANDLE, BVAL, BVAL, BVAL))
