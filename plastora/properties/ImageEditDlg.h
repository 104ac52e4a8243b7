// The "Image Edit" dialog: how one card record's picture sits in the
// picture object its field is bound to (brightness, contrast, zoom,
// rotation, position, portrait finding and automatic effect). The printer
// library is the authority on the object; the result is the record's
// "<field>_CONFIG" text of ten integers, and optionally the picture file
// rendered again.
#pragma once
#include <QDialog>
#include <QImage>
#include <array>
#include <cstdint>

#include "printlib/BreloTypes.h"
#include "properties/CxxImage.h"

class CBreloCommander;
class CIEdit;
class CIButton;
class QCheckBox;
class QFrame;
class QScrollBar;

using ImageSettingsBlock = std::array<int32_t, 18>;

class CImageEditDlg : public QDialog {
public:
    explicit CImageEditDlg(QWidget* parent = nullptr);
    ~CImageEditDlg() override;

    // 1 when the library showed the record's picture in the field's object.
    int Init(const QString& designPath, const QString& fieldName, const QString& picturePath,
             const ImageSettingsBlock& block);
    // The record the configuration text is written to (its INDEX_ value).
    void SetRecordIndex(int index) { recordIndex_ = index; }
    // Opens the window: loads the picture (M0067 and a cancel when it
    // cannot be read) and shows the values. False when it cancelled.
    bool Open();

    // The value texts and their readings.
    static QString ZoomText(int zoom);
    static int ParseZoom(const QString& text);
    static int SnapEditRotation(int degrees);
    static int SnapApplyRotation(int degrees);
    static int BrightnessToBar(int v) { return (v + 255) * 100 / 510; }
    static int BrightnessFromBar(int pos) { return pos * 5 - 256; }
    static int ContrastToBar(int v) { return (v + 100) * 100 / 200; }
    static int ContrastFromBar(int pos) { return 2 * pos - 100; }
    static QString ConfigText(const ImageSettingsBlock& block);

    // Controls and their handlers (also driven by the tests).
    CIEdit* Edit(int id) const;
    QScrollBar* Bar(int id) const;
    QCheckBox* Box(int id) const;
    void OnEditApplied(int id);
    void OnScroll(int id, int position);
    void OnAutoPortrait();
    void OnAutoEffect();
    void OnSetAsSaved();
    void OnSetAsDefault();
    void OnApply();
    void OnApplyAll();

    const UnitInfo2& DesignRecord() const { return design_; }
    const UnitInfo2& WorkingRecord() const { return working_; }
    const ImageSettingsBlock& WorkingBlock() const { return block_; }
    const QRect& FrameRect() const { return frame_; }
    const QRect& PictureRect() const { return picture_; }
    int PreviewScale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void EffectiveZoom();
    void DisplayValues();
    void Adjust();
    void Layout();
    void ShowValues();
    void SendAndRead();
    void ZoomAboutCentre(int zx, int zy);
    int PortraitZoom() const;
    void PositionToOffsets();
    QRect PreviewArea() const;
    void RenderFile();
    void WriteText(const QList<int>& indexes, bool stayOnFail);
    void Release();

    CBreloCommander* lib_ = nullptr;
    QString SettingsColumn() const;
    QString field_, path_;
    UnitInfo2 design_{}, saved_{}, working_{}, display_{};
    ImageSettingsBlock orig_{}, block_{};
    CxxImage kit_;
    QImage pixels_;   // the picture as loaded
    QImage working_picture_;
    QRect frame_, picture_;
    int scale_ = 10000;
    int portraitZoom_ = 0;
    int recordIndex_ = 0;
    bool drag_ = false;
    QPoint dragStart_;
    int dragOffX_ = 0, dragOffY_ = 0;
    QFrame* top_ = nullptr;
    QFrame* bottom_ = nullptr;
};
