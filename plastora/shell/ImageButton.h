// A picture button that shows one of two picture files (normal and
// checked), lifts itself by two pixels while the mouse is over it, and
// reports left and right clicks to a window of its owner's choosing by
// registered window messages.
#pragma once
#include <QImage>
#include <QString>
#include <QWidget>

#include "framework/Messages.h"

class CImageButton : public QWidget {
public:
    CImageButton(const QString& folder, const QString& normalFile, const QString& checkedFile, int width,
                 int height, QWidget* parent = nullptr);

    bool HasImage() const { return !picture_.isNull(); }
    void SetText(const QString& text) {
        text_ = text;
        setToolTip(text);
    }
    const QString& Text() const { return text_; }
    void SetId(int id) { id_ = id; }
    int GetId() const { return id_; }
    void SetNotifyWindow(brelo::HWND hwnd) { notify_ = hwnd; }
    void SetChecked(bool checked) {
        checked_ = checked;
        update();
    }
    bool IsChecked() const { return checked_; }
    const QString& LoadedPath() const { return loaded_; }
    void StopHoverTracking();

    // The registered messages of a left and a right click (wParam: the
    // button, lParam 0).
    static brelo::UINT LeftClickMessage();
    static brelo::UINT RightClickMessage();

    // What a press of the left button does (also used to click from the
    // program).
    void PressLeft();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void leaveEvent(QEvent*) override;

private:
    void Load(const QString& file);
    void Lift(int d);
    void Send(brelo::UINT msg);

    bool tracking_ = false;
    bool pressed_ = false;
    bool checked_ = false;
    bool drawnChecked_ = false;
    int width_, height_;
    int id_ = 0;
    brelo::HWND notify_ = nullptr;
    QString folder_, normal_, checkedName_, loaded_;
    QString text_;
    QImage picture_;
};
