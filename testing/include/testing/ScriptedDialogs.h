// Scripted answers for message boxes and file dialogs in tests.
//
// While an object lives it answers every brelo::MessageBox and every
// ShowFileDialog from the queued answers, oldest first, on the calling
// thread, and records every request. A request nobody queued an answer for
// is a test failure: it gets the default answer (a file dialog: cancelled)
// and is recorded as unexpected. Answers still queued when the object ends
// are a failure too.
#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "framework/DialogServices.h"
#include "platform/MessageBox.h"

namespace brelo::testing {

class ScriptedDialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queues the answer of the next message box; when `textContains` is
    // given, the box's text must contain it.
    void AnswerMessageBox(int answer, std::u16string textContains = {});
    // Queues the next file dialog's answer: the chosen paths (and filter),
    // or a cancel.
    void AnswerFileDialog(QStringList paths, int filterIndex = 1);
    void CancelFileDialog();
    // Lets boxes nobody expected take their default answer without failing
    // (they are still recorded as unexpected).
    void AllowUnexpected(bool allow);

    std::vector<MessageBoxRequest> MessageBoxes() const;
    std::vector<FileDialogRequest> FileDialogs() const;
    int UnexpectedCount() const;
    int PendingAnswers() const;

private:
    struct BoxAnswer {
        int answer;
        std::u16string textContains;
    };
    int OnMessageBox(const MessageBoxRequest& req);
    FileDialogResult OnFileDialog(const FileDialogRequest& req);

    mutable std::mutex m_;
    std::deque<BoxAnswer> boxAnswers_;
    std::deque<FileDialogResult> fileAnswers_;
    std::vector<MessageBoxRequest> boxes_;
    std::vector<FileDialogRequest> files_;
    int unexpected_ = 0;
    bool allowUnexpected_ = false;
    MessageBoxHandler oldBox_;
    FileDialogHandler oldFile_;
};

}  // namespace brelo::testing
