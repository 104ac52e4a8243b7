// A short-lived edit laid over one cell of a list so the user can change
// its text in place. It grows to the right while the user types, ends on
// Enter, Tab, Esc, Ctrl with a navigation key or any loss of focus, sends
// its owner the end message with the final text and then deletes itself.
#pragma once
#include <QLineEdit>
#include <QRect>
#include <cstdint>

#include "framework/Messages.h"

class CInlineEdit;

// End message and its record (valid only during the message).
constexpr brelo::UINT WM_INLINEEDIT_END = 0xA049;
constexpr std::int32_t LVN_ENDLABELEDITW = -176;

struct INLINEEDITINFO {
    brelo::HWND hwndFrom = nullptr;
    CInlineEdit* editFrom = nullptr;  // the ending edit, still alive during the message
    std::uint32_t idFrom = 0;
    std::int32_t code = LVN_ENDLABELEDITW;
    std::int32_t item = 0;
    std::int32_t subItem = 0;
    std::uint32_t mask = 5;
    QString text;
    std::int32_t endKey = 0;
};

// Extra styles.
enum : std::uint32_t { ES_UPPERCASE = 0x0008, ES_LOWERCASE = 0x0010 };

class CInlineEdit : public QLineEdit {
public:
    // `owner` receives the end message (WM_INLINEEDIT_END, lParam: the
    // record's address).
    CInlineEdit(QWidget* parent, brelo::HWND owner, const QRect& rect, std::uint32_t styles, int id, int item,
                int subItem, const QString& text);
    ~CInlineEdit() override;

    int EndKey() const { return m_nEndKey; }
    const QRect& Rect() const { return m_rect; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    void EndBy(int key);
    void Grow();

    int m_nItem;
    int m_nSubItem;
    QString m_strOriginal;
    int m_nEndKey = 0;
    QRect m_rect;
    brelo::HWND owner_;
    int id_;
    std::uint32_t styles_;
    bool ended_ = false;
};
