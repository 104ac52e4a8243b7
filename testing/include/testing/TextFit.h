// Finds the texts a window shows cut: captions, labels, buttons, check
// boxes, group titles, tab and column captions and the current entry of a
// combo box whose text is wider (or, wrapped, taller) than the room its
// control gives it. It measures with each widget's own font and style, so
// it needs no pixels and holds at any scale factor.
#pragma once
#include <string>
#include <vector>

class QWidget;

namespace brelo::testing {

// One line per cut text: the widget's class and object name, its text,
// the room it needs and the room it has. Only widgets visible in `root`
// are measured. A widget whose property "textMayClip" is true (a text that
// is elided on purpose) is left out.
std::vector<std::string> ClippedTexts(const QWidget* root);

// ClippedTexts of every visible top-level window of the application.
std::vector<std::string> ClippedTextsOfAllWindows();

}  // namespace brelo::testing
