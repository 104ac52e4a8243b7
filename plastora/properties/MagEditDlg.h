// The "Magnetic Setup" dialog: coercivity, mode, character standard, fill
// character and, per track, use, format, density and the characters in a
// cell editor. It works on the design's magnetic track set; Apply & Close
// keeps the changes, Esc and the close command bring the set back to its
// state at opening.
#pragma once
#include <QDialog>
#include <QString>
#include <array>
#include <map>
#include <memory>

#include "model/MagTrack.h"

class CInputWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// What the dialog reads of the design's printer and how it asks for a
// magnetic-only print.
class IMagDialogPrinter {
public:
    virtual ~IMagDialogPrinter() = default;
    // 1 BRELO-J ... 8 BRELO-T; 0 none.
    virtual int PrinterModel() const = 0;
    virtual QString PrinterName() const = 0;
    virtual bool IsBreloPName(const QString& name) const = 0;
    // The magnetic-only print (command 1149 to the active view).
    virtual void Encode() = 0;
};

class CDlgMagEdit : public QDialog {
public:
    // The printer outlives the dialog.
    explicit CDlgMagEdit(IMagDialogPrinter& printer, QWidget* parent = nullptr);
    ~CDlgMagEdit() override;

    // A control by its id.
    QWidget* Control(int id) const;
    QComboBox* Combo(int id) const;
    QCheckBox* Check(int id) const;
    QLineEdit* Edit(int id) const;
    CInputWidget* Editor(int trackIndex) const { return editors_[size_t(trackIndex & 3)]; }

    // Control handlers, also driven by the tests.
    void OnTrackCheck(int trackIndex);
    void OnModeChange();
    void OnAutoFill();
    void OnFillKillFocus();
    void OnEncoding();
    // Writes the dialog's settings into the track set.
    void SaveSettings();

    void accept() override;
    void reject() override;

private:
    void FillFormats(int mode);
    void FillModes(bool normalOnly, bool misspelt);
    void ShowFill(uint8_t c);
    QCheckBox* TrackBox(int trackIndex) const;
    QComboBox* FormatList(int trackIndex) const;
    QLineEdit* DensityEdit(int trackIndex) const;

    IMagDialogPrinter& printer_;
    std::map<int, QWidget*> controls_;
    std::array<CInputWidget*, 4> editors_{};
    // The track set at opening, for Cancel.
    std::array<std::unique_ptr<MagTrack>, 4> saved_;
    int savedJis_ = 0;
    uint8_t savedCoercivity_ = 0, savedMode_ = 0;
    bool saved_done_ = false;
};
