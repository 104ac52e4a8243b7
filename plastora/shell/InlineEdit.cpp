// The in-place edit over a list cell: grows as the user types, ends on the
// keys that leave the cell or on loss of focus, hands the text to its
// owner and deletes itself.
#include "shell/InlineEdit.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include "framework/Keys.h"

using namespace brelo;

CInlineEdit::CInlineEdit(QWidget* parent, HWND owner, const QRect& rect, std::uint32_t styles, int id, int item,
                         int subItem, const QString& text)
    : QLineEdit(parent),
      m_nItem(item),
      m_nSubItem(subItem),
      m_strOriginal(text),
      m_rect(rect),
      owner_(owner),
      id_(id),
      styles_(styles) {
    setFrame(true);
    setGeometry(rect);
    if (parent) setFont(parent->font());
    setText(text);
    show();
    setFocus(Qt::OtherFocusReason);
    deselect();
    setCursorPosition(static_cast<int>(text.size()));
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (styles_ & (ES_UPPERCASE | ES_LOWERCASE)) {
            QString c = (styles_ & ES_UPPERCASE) ? t.toUpper() : t.toLower();
            if (c != t) {
                int pos = cursorPosition();
                setText(c);
                setCursorPosition(pos);
            }
        }
        Grow();
    });
}

CInlineEdit::~CInlineEdit() = default;

void CInlineEdit::Grow() {
    QFontMetrics fm(font());
    int width = fm.horizontalAdvance(text() + QStringLiteral("  "));
    if (width <= m_rect.width()) return;
    int right = m_rect.left() + width;
    if (parentWidget()) right = std::min(right, parentWidget()->rect().right());
    m_rect.setRight(std::max(m_rect.right(), right));
    setGeometry(m_rect);
}

bool CInlineEdit::event(QEvent* e) {
    // The edit wants every key: Tab, Enter and Esc end it rather than move
    // through the dialog or press its buttons.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
            (k->modifiers() & Qt::AltModifier)) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CInlineEdit::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: EndBy(9); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: EndBy(13); return;
        case Qt::Key_Escape:
            setText(m_strOriginal);
            EndBy(27);
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (e->modifiers() & Qt::ControlModifier) {
                EndBy(static_cast<int>(VirtualKeyFromQt(e->key())));
                return;
            }
            break;
        default: break;
    }
    if (e->modifiers() & Qt::AltModifier) {
        e->accept();  // Alt characters reach neither the edit nor a menu
        return;
    }
    QLineEdit::keyPressEvent(e);
    e->accept();
}

void CInlineEdit::EndBy(int key) {
    m_nEndKey = key;
    if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
    if (!ended_) {
        // The parent could not take the focus: end all the same.
        QFocusEvent lost(QEvent::FocusOut, Qt::OtherFocusReason);
        focusOutEvent(&lost);
    }
}

void CInlineEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (ended_) return;
    ended_ = true;
    INLINEEDITINFO info;
    info.editFrom = this;
    info.idFrom = static_cast<std::uint32_t>(id_);
    info.item = m_nItem;
    info.subItem = m_nSubItem;
    info.text = text();
    info.endKey = m_nEndKey;
    if (owner_) brelo::SendMessage(owner_, WM_INLINEEDIT_END, 0, reinterpret_cast<LPARAM>(&info));
    hide();
    deleteLater();
}
