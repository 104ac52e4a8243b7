// The entry points of the laser controller library (MarkEzd.so), shared by
// its stand-in and by Lumark's binder so the two cannot drift apart. Every
// entry answers an int, 0 for success; texts are UTF-16; positions and
// sizes are millimetres with the card centre as origin and y up; angles of
// entity turns are degrees counter-clockwise.
#pragma once
#include <cstdint>

extern "C" {
using lmc1_Initial_t = int(const char16_t* folder, int testMode, std::uintptr_t window);
using lmc1_Close_t = int();
using lmc1_LoadEzdFile_t = int(const char16_t* file);
using lmc1_Mark_t = int(int fly);
using lmc1_MarkEntity_t = int(const char16_t* name);
using lmc1_ReadPort_t = int(int* port);
using lmc1_WritePort_t = int(int port);
using lmc1_SetDevCfg_t = int();
using lmc1_SetHatchParam_t = int(int enableContour, int enableHatch, int pen, int attrib, double edgeDist,
                                 double lineDist, double startOffset, double endOffset, double angle,
                                 int enableHatch2, int pen2, int attrib2, double edgeDist2, double lineDist2,
                                 double startOffset2, double endOffset2, double angle2);
using lmc1_SetFontParam_t = int(const char16_t* face, double height, double width, double charAngle,
                                double spacing, double lineSpacing, int equalDistance);
using lmc1_SetFontParam3_t = int(const char16_t* face, double height, double width, double charAngle,
                                 double spacing, double lineSpacing, int equalDistance, int fixedWidth, int bold,
                                 int italic);
using lmc1_GetPenParam_t = int(int pen, double* speed, double* power, int* frequency);
using lmc1_SetPenParam_t = int(int pen, int markLoop, double speed, double current, double power, int frequency,
                               double pulseWidth, int startTc, int laserOffTc, int endTc, int polyTc,
                               double jumpSpeed, int jumpPosTc, int jumpDistTc, double endComp, double accDist,
                               double pointTime, int pulsePointMode, int pulseNum, double flySpeed);
using lmc1_ClearEntLib_t = int();
using lmc1_AddTextToLib_t = int(const char16_t* text, const char16_t* name, double x, double y, double z,
                                int align, double angle, int pen, int hatch);
using lmc1_AddFileToLib_t = int(const char16_t* file, const char16_t* name, double x, double y, double z,
                                int align, double ratio, int pen, int hatch);
using lmc1_AddBarCodeToLib_t = int(const char16_t* data, const char16_t* name, double x, double y, double z,
                                   int align, int pen, int hatch, int type, int attrib, double height,
                                   double narrowWidth, const double* barScales, const double* spaceScales,
                                   double midCharSpaceScale, double quietLeft, double quietMid,
                                   double quietRight, double quietTop, double quietBottom, int rows, int columns,
                                   int checkLevel, int sizeMode, double textHeight, double textWidth,
                                   double textOffsetX, double textOffsetY, double textSpace, double reserved,
                                   const char16_t* textFont);
using lmc1_ChangeTextByName_t = int(const char16_t* name, const char16_t* text);
using lmc1_AxisMoveTo_t = int(int axis, double goal);
using lmc1_AxisCorrectOrigin_t = int(int axis);
using lmc1_GetAxisCoor_t = int(int axis, double* coordinate);
using lmc1_MoveEnt_t = int(const char16_t* name, double dx, double dy);
using lmc1_GetEntSize_t = int(const char16_t* name, double* minX, double* minY, double* maxX, double* maxY,
                              double* z);
using lmc1_SaveEntLibToFile_t = int(const char16_t* path);
using lmc1_RedLightMark_t = int();
using lmc1_AddCurveToLib_t = int(const double* xy, int count, const char16_t* name, int pen, int hatch);
using lmc1_StopMark_t = int();
using lmc1_SetRotateParam_t = int(double cx, double cy, double angle);
using lmc1_DeleteEnt_t = int(const char16_t* name);
using lmc1_GetEntityCount_t = int();
using lmc1_GetEntityName_t = int(int index, char16_t* name);  // name: 256 units
using lmc1_RotateEnt_t = int(const char16_t* name, double cx, double cy, double angle);
using lmc1_SetBitmapEntParam2_t = int(const char16_t* name, const char16_t* file, int bmpAttrib, int scanAttrib,
                                      double brightness, double contrast, double pointTime, int dpi,
                                      int ditherMode, int reserved);
using lmc1_GetBitmapEntParam_t = int(const char16_t* name, int* bmpAttrib, int* scanAttrib, int* dpi);
using lmc1_SetBitmapEntParam3_t = int(const char16_t* name, double dpiX, double dpiY, const unsigned char* greyTable);
using lmc1_GetBitmapEntParam3_t = int(const char16_t* name, double* dpiX, double* dpiY, unsigned char* greyTable);
using lmc1_InitialReadFormCfgFile_t = int();
}

// Every entry, in binding order: X(name).
#define MARKEZD_ENTRIES(X)                                                                                   \
    X(lmc1_Initial) X(lmc1_Close) X(lmc1_LoadEzdFile) X(lmc1_Mark) X(lmc1_MarkEntity) X(lmc1_ReadPort)      \
    X(lmc1_WritePort) X(lmc1_SetDevCfg) X(lmc1_SetHatchParam) X(lmc1_SetFontParam) X(lmc1_SetFontParam3)   \
    X(lmc1_GetPenParam) X(lmc1_SetPenParam) X(lmc1_ClearEntLib) X(lmc1_AddTextToLib) X(lmc1_AddFileToLib)  \
    X(lmc1_AddBarCodeToLib) X(lmc1_ChangeTextByName) X(lmc1_AxisMoveTo) X(lmc1_AxisCorrectOrigin)          \
    X(lmc1_GetAxisCoor) X(lmc1_MoveEnt) X(lmc1_GetEntSize) X(lmc1_SaveEntLibToFile) X(lmc1_RedLightMark)   \
    X(lmc1_AddCurveToLib) X(lmc1_StopMark) X(lmc1_SetRotateParam) X(lmc1_DeleteEnt)                        \
    X(lmc1_GetEntityCount) X(lmc1_GetEntityName) X(lmc1_RotateEnt) X(lmc1_SetBitmapEntParam2)              \
    X(lmc1_GetBitmapEntParam) X(lmc1_SetBitmapEntParam3) X(lmc1_GetBitmapEntParam3)                        \
    X(lmc1_InitialReadFormCfgFile)
