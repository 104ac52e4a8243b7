// The colour gallery popup of the property pages, its buttons, and the
// colour tables the ribbon's colour galleries share: theme colours with
// their tints, standard colours, tint names.
#pragma once
#include <QAbstractButton>
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/Messages.h"

using GalleryColor = std::uint32_t;  // 0x00BBGGRR

struct NamedColor {
    GalleryColor color;
    const char* name;
};
struct ThemeColumn {
    GalleryColor color;
    const char* name;
    const char* slot;
};

extern const std::array<ThemeColumn, 10> ThemeColorTable;
extern const std::array<std::array<int, 10>, 6> ThemeTintTable;  // [row][column], percent
// The popup's standard colours; the ribbon galleries differ in "Light Green".
extern const std::array<NamedColor, 10> StandardColorTable;
extern const std::array<NamedColor, 10> RibbonStandardColorTable;

QColor ColorOf(GalleryColor c);
GalleryColor RefOf(const QColor& c);
void RGBtoHSL(GalleryColor c, double* h, double* s, double* l);
GalleryColor HSLtoRGB(double h, double s, double l);
GalleryColor TintColor(GalleryColor color, int percent);
QString BuildTintName(const QString& colorName, const QString& slotName, int percent);

// The 16-pixel icon of a command (the main frame's command bars supply them).
using CommandIcons = std::function<QPixmap(int commandId)>;

// One swatch of the popup.
class CXTPColorButton : public QAbstractButton {
public:
    CXTPColorButton(GalleryColor color, const QString& name, bool trimTop, bool trimBottom, QWidget* parent);
    void SetSelected(bool selected);
    bool IsSelected() const { return selected_; }
    GalleryColor GetColor() const { return color_; }
    const QString& Name() const { return name_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool selected_ = false;
    GalleryColor color_;
    QString name_;
    bool trimTop_, trimBottom_;
};

// A command row at the foot of the popup; it never clicks by itself.
class CXTPMenuButton : public QAbstractButton {
public:
    CXTPMenuButton(int commandId, QWidget* parent);
    void SetCommandBars(CommandIcons icons) { icons_ = std::move(icons); }
    void SetChecked(bool checked) {
        checked_ = checked;
        update();
    }
    bool GetChecked() const { return checked_; }
    int GetCommandId() const { return id_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int id_;
    QFont font_;
    CommandIcons icons_;
    bool checked_ = false;
};

class CDlgGalleryColor : public QDialog {
public:
    explicit CDlgGalleryColor(QWidget* parent = nullptr);
    ~CDlgGalleryColor() override;

    void SetPosition(int x, int y) { pos_ = QPoint(x, y); }
    void SetCommandBars(CommandIcons icons) { icons_ = std::move(icons); }
    void SetColor(GalleryColor c) { color_ = c; }
    GalleryColor GetColor() const { return color_; }
    void SetColorOn(bool on) { colorOn_ = on; }
    bool IsColorOn() const { return colorOn_; }

    // Builds the popup and runs it: IDOK when a colour or "no colour" was
    // chosen, IDCANCEL otherwise.
    int DoModal();
    // Builds the children and places the popup (what DoModal does first).
    void OnInitDialog();

    const std::vector<CXTPColorButton*>& ThemeSwatches() const { return theme_; }  // column by column
    const std::vector<CXTPColorButton*>& StandardSwatches() const { return standard_; }
    CXTPMenuButton* NoColorRow() const { return noColor_; }
    CXTPMenuButton* MoreColorsRow() const { return moreColors_; }

    // Marks the child under a point (popup client coordinates) as pushed.
    void HoverAt(const QPoint& p);
    // A release of the left button: the pushed child decides.
    void ReleaseLeft();
    void OnCommand(int id);

protected:
    bool event(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* AddLabel(const QString& text, int y);
    std::vector<QAbstractButton*> Hoverables() const;

    CommandIcons icons_;
    QPoint pos_;
    GalleryColor color_ = 0;
    bool colorOn_ = true;
    QFont bold_;
    std::vector<QWidget*> statics_;
    std::vector<CXTPColorButton*> theme_;
    std::vector<CXTPColorButton*> standard_;
    CXTPMenuButton* noColor_ = nullptr;
    CXTPMenuButton* moreColors_ = nullptr;
    bool built_ = false;
};

// The colour button of a property page: shows the current colour (or a
// checkerboard for none) and reports a press on its drop-down part to its
// owner as WM_COMMAND with notification code 7.
class CXTPColorPopupButton : public QPushButton {
public:
    explicit CXTPColorPopupButton(QWidget* parent = nullptr);
    void SetColor(GalleryColor c) { color_ = c; }
    GalleryColor GetColor() const { return color_; }
    void SetColorOn(bool on) { colorOn_ = on; }
    bool IsColorOn() const { return colorOn_; }
    void SetModified(bool m) { modified_ = m; }
    bool IsModified() const { return modified_; }
    void SetNotify(brelo::HWND owner, int id) {
        owner_ = owner;
        id_ = id;
    }
    void SetOnDropDown(std::function<void()> fn) { onDropDown_ = std::move(fn); }
    QRect ColorBar() const { return rect().adjusted(4, 4, -24, -4); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool colorOn_ = true;
    GalleryColor color_ = 0xFFD9C7;
    bool modified_ = false;
    brelo::HWND owner_ = nullptr;
    int id_ = 0;
    std::function<void()> onDropDown_;
};
