// What the card database's views and dialogs need of the parts of the
// program around them: the main frame's commands and previews, the
// sequence and picture dialogs, the capture plug-ins and the print dialog.
// The program fills one set for each frame and hands it to the views and
// dialogs it makes; an unset entry means the service is not available in
// this build, and the button that needs it does nothing.
#pragma once
#include <QString>
#include <array>
#include <functional>

#include "framework/Messages.h"

class QMenu;
class QWidget;

struct DbViewHooks {
    // Runs one of the frame's commands (1166 add record, 1168 edit record,
    // 1179 save project).
    std::function<void(int)> frame_command;
    // The data grid's context menu; the caller deletes it.
    std::function<QMenu*()> context_menu;
    // Re-checks the design and redraws every preview page.
    std::function<void()> update_preview_page;
    // The sequence dialog: true on OK with the formula it produced.
    std::function<bool(QWidget* owner, QString& formula)> seq_dialog;
    // The picture editor of one record's picture: table, field, working
    // picture file and the ten picture settings; runs modally.
    std::function<int(const QString& table, const QString& field, const QString& file,
                      const std::array<int, 10>& settings)>
        image_editor;
    // The camera capture dialog: -1 failure or no capture plug-in, 0 nothing
    // taken, another value a file stored in `folder` under the name it sets.
    std::function<int(brelo::HWND owner, const QString& folder, QString& name)> show_capture;
    // The image-capture plug-in chosen in the ribbon (empty: none) and its
    // three steps; the release fills `out` (`size` bytes) when it is given.
    std::function<QString()> capture_plugin;
    std::function<int(const QString& name, const QString& folder)> plugin_ready;
    std::function<int(const QString& name)> plugin_start;
    std::function<int(const QString& name, void* out, int size)> plugin_release;
    // The frame's check of the printer chosen for printing; true when
    // printing may go on.
    std::function<bool()> select_printer_for_print;
    // The print-and-continue dialog, run modally.
    std::function<void()> run_print_cont;
};

// The frame's commands that open the card database's dialogs: 1070 field
// management, 1168 edit record (with `hooks`), 1180 go to position, 1182
// find text. False for other commands.
bool RunDatabaseCommand(const DbViewHooks& hooks, int id);
