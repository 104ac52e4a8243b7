// Pictures of windows as the user sees them on the screen, and the checks
// every such picture must pass: the window is drawn (neither black nor
// blank), it fits the screen, and no text in it is cut.
#pragma once
#include <QImage>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "testing/ScreenPictures.h"

class QWidget;

namespace brelo::testing {

// The whole screen as the X server has it, read by another process
// (ImageMagick's import); a null picture, and a test failure, when that fails.
QImage ScreenFromOutside();

// The screen read as ScreenFromOutside reads it, again and again with the
// event loop running between, until `drawn` takes the picture or
// `ceilingMs` passes (a window the X server has not drawn yet shows black
// or what lay below it); the last picture.
QImage ScreenFromOutsideUntil(const std::function<bool(const QImage&)>& drawn, int ceilingMs = kScreenWaitCeilingMs);

// The window's part of the screen (in device pixels, read as
// ScreenFromOutside does) when running on a display, else the window's own
// picture.
QImage GrabOnScreen(QWidget* window);

// Shows `window` (a top-level widget) if it is hidden, lets it paint, keeps
// its picture from the screen as ScreenArtifactsDir()/name, and adds a test
// failure when it is black or blank, larger than the screen or partly off
// it, or when ClippedTexts lists a cut text or a control its parent cuts.
// Returns the picture. `settleMs` is the time it is given to paint (less
// for a window that soon closes itself); a window still black or blank on
// the screen then is looked at again until it is drawn, up to the ceiling.
QImage ExpectCleanWindow(QWidget* window, const QString& name, int settleMs = 500);

// Runs `open`, which opens a modal window (a message box, a dialog run with
// exec()), there or from an event it posts; once the window is up, checks
// it as ExpectCleanWindow does and closes it: a message box with No, Cancel
// or its only button, another window with reject(). Fails when no modal
// window opens before the ceiling (kScreenWaitCeilingMs).
void ExpectCleanModal(const std::function<void()>& open, const QString& name);

// How many pixels a control may stick out of its parent before the checks
// above call it cut (10 unless set; rounding of dialog units at a smaller
// font may take a frame's last pixels). Returns the former value.
int SetControlSlack(int px);

// One line per input control (button, check box, combo box, field, slider)
// of `window` that covers another by more than a pixel's line, or lies on
// the frame line of a group box beside it.
std::vector<std::string> ControlsOverOthers(const QWidget* window);

// True when the picture is all but one colour, or mostly black.
bool LooksBlackOrBlank(const QImage& picture);

}  // namespace brelo::testing
