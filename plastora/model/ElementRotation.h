// Turning an element's frame by quarter turns about its centre, and keeping
// a picture's placement sensible when its frame turns or it is rescaled.
#pragma once
#include "model/CGBase.h"

class CWObj;
class CGImg;

// Turns the frame for a rotation by `angle` degrees: an odd number of
// quarter turns exchanges width and height about the centre. The resulting
// frame is returned in `out`.
void RotateElementFrame(RectRecord* out, CWObj* element, int angle, int notify);
// Gives the picture a new explicit scale (1/10000) keeping the frame's
// centre on the same point of the picture.
void ScaleImageAboutCenter(CGImg* picture, int scaleX, int scaleY, int rebuild);
// Maps the arrangement flags through a rotation, stores and returns them.
int RotatedImageArrange(CGImg* picture, unsigned flags, int angle, int rebuild);
// Exchanges fit-to-width and fit-to-height for a quarter turn.
void SwapImageFitForRotation(CGImg* picture, int zoomMethod, int angle, int rebuild);
// The arrangement table alone (angle 0, 90, 180 or 270; other angles are
// taken modulo a full turn).
unsigned RotateArrangeFlags(unsigned flags, int angle);
