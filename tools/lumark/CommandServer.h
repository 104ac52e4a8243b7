// The program around the command handling: single instance, the hidden
// command window published to clients, the shared block, the message loop.
#pragma once
#include <QDialog>
#include <string>

#include "Lumark.h"

namespace lumark {

// The About box (command 104), with the version of the program file.
class AboutDialog : public QDialog {
public:
    explicit AboutDialog(const std::string& programFile, QWidget* parent = nullptr);
};

// Runs the program; returns its exit code.
int RunLumark(int argc, char** argv);

}  // namespace lumark
