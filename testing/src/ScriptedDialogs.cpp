// The scripted dialogs: message boxes and file dialogs answered from the
// queued answers while the object lives, every request recorded, and the
// unexpected ones counted.
#include "testing/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace brelo::testing {

// The handlers hold a pointer to this object and the earlier ones are kept for the destructor, so
// nested objects must end in the reverse order of their making.
ScriptedDialogs::ScriptedDialogs() {
    oldBox_ = SetMessageBoxHandler([this](const MessageBoxRequest& r) { return OnMessageBox(r); });
    oldFile_ = SetFileDialogHandler([this](const FileDialogRequest& r) { return OnFileDialog(r); });
}

// Puts the earlier handlers back, then fails the test for each kind of answer still queued: a
// dialog the test expected did not come.
ScriptedDialogs::~ScriptedDialogs() {
    SetMessageBoxHandler(std::move(oldBox_));
    SetFileDialogHandler(std::move(oldFile_));
    std::lock_guard<std::mutex> lk(m_);
    if (!boxAnswers_.empty())
        ADD_FAILURE() << boxAnswers_.size() << " scripted message-box answer(s) were never asked for";
    if (!fileAnswers_.empty())
        ADD_FAILURE() << fileAnswers_.size() << " scripted file-dialog answer(s) were never asked for";
}

// Answers are used in the order they were queued. An empty textContains accepts any text.
void ScriptedDialogs::AnswerMessageBox(int answer, std::u16string textContains) {
    std::lock_guard<std::mutex> lk(m_);
    boxAnswers_.push_back({answer, std::move(textContains)});
}

void ScriptedDialogs::AnswerFileDialog(QStringList paths, int filterIndex) {
    FileDialogResult r;
    r.ok = true;
    r.paths = std::move(paths);
    r.filterIndex = filterIndex;
    std::lock_guard<std::mutex> lk(m_);
    fileAnswers_.push_back(std::move(r));
}

// Queues a default result, without the ok mark that AnswerFileDialog sets.
void ScriptedDialogs::CancelFileDialog() {
    std::lock_guard<std::mutex> lk(m_);
    fileAnswers_.push_back(FileDialogResult{});
}

// Turns off only the test failure; unexpected requests are still recorded and counted.
void ScriptedDialogs::AllowUnexpected(bool allow) {
    std::lock_guard<std::mutex> lk(m_);
    allowUnexpected_ = allow;
}

std::vector<MessageBoxRequest> ScriptedDialogs::MessageBoxes() const {
    std::lock_guard<std::mutex> lk(m_);
    return boxes_;
}

std::vector<FileDialogRequest> ScriptedDialogs::FileDialogs() const {
    std::lock_guard<std::mutex> lk(m_);
    return files_;
}

int ScriptedDialogs::UnexpectedCount() const {
    std::lock_guard<std::mutex> lk(m_);
    return unexpected_;
}

int ScriptedDialogs::PendingAnswers() const {
    std::lock_guard<std::mutex> lk(m_);
    return static_cast<int>(boxAnswers_.size() + fileAnswers_.size());
}

// The request is recorded first, so it is listed whether or not an answer is queued. Without one
// the default answer for the box's flags is returned, and the program under test goes on.
int ScriptedDialogs::OnMessageBox(const MessageBoxRequest& req) {
    std::lock_guard<std::mutex> lk(m_);
    boxes_.push_back(req);
    if (boxAnswers_.empty()) {
        ++unexpected_;
        if (!allowUnexpected_)
            ADD_FAILURE() << "unexpected message box: caption \"" << U16ToUtf8(req.caption) << "\", text \""
                          << U16ToUtf8(req.text) << "\", flags 0x" << std::hex << req.flags;
        return DefaultMessageBoxAnswer(req.flags);
    }
    BoxAnswer a = boxAnswers_.front();
    boxAnswers_.pop_front();
    // A text that does not match fails the test, but the answer is used up and returned all the
    // same, so later answers stay in step.
    if (!a.textContains.empty() && req.text.find(a.textContains) == std::u16string::npos)
        ADD_FAILURE() << "message box text \"" << U16ToUtf8(req.text) << "\" does not contain \""
                      << U16ToUtf8(a.textContains) << "\"";
    return a.answer;
}

FileDialogResult ScriptedDialogs::OnFileDialog(const FileDialogRequest& req) {
    std::lock_guard<std::mutex> lk(m_);
    files_.push_back(req);
    // With nothing queued the caller gets the same default result as from CancelFileDialog.
    if (fileAnswers_.empty()) {
        ++unexpected_;
        if (!allowUnexpected_)
            ADD_FAILURE() << "unexpected file dialog: \"" << req.title.toStdString() << "\"";
        return {};
    }
    FileDialogResult r = fileAnswers_.front();
    fileAnswers_.pop_front();
    return r;
}

}  // namespace brelo::testing
