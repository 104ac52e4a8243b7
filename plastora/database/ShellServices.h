// What the card database needs of the shell: trace lines, the message boxes
// of message ids and the frame's wait cursor. The database does not link
// the shell; the shell installs these services at start-up
// (InstallShellServices). Until then traces are dropped, boxes still reach
// the message-box service with the database's own texts, and the wait
// cursor is left alone.
#pragma once
#include <QString>

namespace dbsvc {

struct Services {
    void (*trace)(const QString& tag, const QString& format, const QString& arg) = nullptr;
    // A message text in an error box (info false) or an information box.
    void (*box)(const QString& text, bool info) = nullptr;
    void (*begin_wait)() = nullptr;
    void (*end_wait)() = nullptr;
};

// Replaces the installed services (members left null fall back as above).
void InstallServices(const Services& services);

void Trace(const QString& tag, const QString& format, const QString& arg);
void BeginWait();
void EndWait();

}  // namespace dbsvc

// Shows the message of `id` in an error box (or an information box).
void ShowDbMessage(const char* id, bool info = false);
// Shows a text of its own (an exception's, a composed one) the same way.
void ShowDbText(const QString& text, bool info = false);
// An information box with OK and Cancel; true for OK.
bool AskDbOkCancel(const QString& text);
