// What the design view asks of the frame it sits in: the ribbon's colour
// popups, font combos, zoom box and tool gallery, the panes, the field
// manager and the dialogs of the rooms above. The program implements it
// and hands it to each view (CDesignView::SetFrame); a view without a
// frame uses NullDesignViewFrame, where nothing is chosen and nothing is
// shown.
#pragma once
#include <QString>
#include <cstdint>

class CDesignView;
class QMenu;

class IDesignViewFrame {
public:
    virtual ~IDesignViewFrame() = default;

    // The ribbon's colour popups; colours keep red in the low byte.
    virtual uint32_t GetFontColor() = 0;
    virtual uint32_t GetBackColor() = 0;
    virtual uint32_t GetLineColor() = 0;
    virtual void SetFontColor(uint32_t colour) = 0;
    virtual void SetBackColor(uint32_t colour) = 0;
    virtual void SetLineColor(uint32_t colour) = 0;
    // The item chosen in the line-style (1264) or line-width (1265)
    // gallery, -1 when none was chosen.
    virtual int GetLineGalleryChoice(int id) = 0;
    // The font combos: the face text as it stands, the size (0 for none).
    virtual QString GetFontFaceText() = 0;
    virtual int GetFontSizeValue() = 0;
    virtual void RefreshTabCaptions(int tab) = 0;
    // The ribbon's panel captions follow the printer setup of the current side.
    virtual void UpdatePrinterCaptions() = 0;
    // The zoom box: shows the zoom in use; the number typed into it (100
    // when it holds none).
    virtual void SetZoomText(int percent) = 0;
    virtual int GetZoomValue() = 0;
    // The tool gallery follows the view's tool; its chosen item (a tool
    // command id, 0 for none).
    virtual void UpdateToolButtons() = 0;
    virtual int ChosenToolItem() = 0;
    virtual void SetLanguage(int id) = 0;
    virtual int GetLanguageId() = 0;
    // A command of the view's accelerators, routed as the frame routes its
    // commands; false when the frame does not route it (the view runs it
    // itself then).
    virtual bool SendCommand(int id) = 0;

    // The frame's settings file and project.
    virtual void WriteConfig() = 0;
    virtual void SaveProject() = 0;
    virtual void NewProjectDialog() = 0;
    // The frame makes its card-data view when it has none yet.
    virtual void EnsureDataView() = 0;

    // The panes and rulers: the field and preview pane shown or hidden and
    // whether shown; the rulers likewise; the rulers follow the view after
    // each screen paint.
    virtual void ToggleSidePanes() = 0;
    virtual bool IsPaneVisible() = 0;
    virtual void ToggleRulers() = 0;
    virtual bool AreRulersVisible() = 0;
    virtual void SyncRulers() = 0;

    // The property pane: refreshed after a change; the idle update's
    // refresh (its values only); the data of the property item's constraint
    // whose text is `text` (-1 when none matches, or without a catalogue).
    virtual void RefreshPropertiesPane() = 0;
    virtual void IdleRefreshPropertiesPane() = 0;
    virtual std::intptr_t PropertyConstraintData(int id, const QString& text) = 0;
    // The design's data fields checked against the project's card table
    // (the table follows a changed field list), after a field change.
    virtual void CheckCBDInfo() = 0;

    // The field manager: opened in a mode, its list refreshed, rebuilt for
    // the design now in the view, and ended; the Add New Field dialog.
    virtual void ShowFieldDialog(int mode) = 0;
    virtual void RefreshFieldDialog() = 0;
    virtual void RebuildFieldDialog() = 0;
    virtual void CloseFieldDialog() = 0;
    virtual void AddFieldDialog() = 0;

    // The design's whole context menu captioned with the interface texts of
    // the current language (the caller owns it).
    virtual QMenu* DesignContextMenu() = 0;

    // The dialogs. Whether the frame has an object property dialog; the
    // dialog over the view's selection (IDOK or IDCANCEL).
    virtual bool HasPropertyDialog() = 0;
    virtual int RunPropertyDialog(CDesignView& view) = 0;
    // The input value dialog: text (and for MaxiCode the postal code);
    // IDOK or IDCANCEL.
    virtual int InputValueDialog(QString& text, QString& extra, bool maxiCode) = 0;
    // The picture step dialog: three scale and three move steps, changed
    // in place; false on Cancel.
    virtual bool PictureStepsDialog(int scale[3], int move[3]) = 0;
    // Offers to save the modified design before a print; false when the
    // user cancels.
    virtual bool OfferSaveDesign() = 0;
    // The print-and-continue dialog on the laser printer (modal).
    virtual void PrintAndContinue() = 0;
    virtual void LaserSetupDialog() = 0;
    // The magnetic set-up dialog; true on OK.
    virtual bool MagneticSetupDialog() = 0;
};

// The frame of a view that sits in none: nothing chosen in the ribbon
// (black text and lines, a white fill, the zoom box at 100, no language),
// panes and rulers shown, no dialog (each answers Cancel).
class NullDesignViewFrame : public IDesignViewFrame {
public:
    uint32_t GetFontColor() override { return 0; }
    uint32_t GetBackColor() override { return 0xFFFFFF; }
    uint32_t GetLineColor() override { return 0; }
    void SetFontColor(uint32_t) override {}
    void SetBackColor(uint32_t) override {}
    void SetLineColor(uint32_t) override {}
    int GetLineGalleryChoice(int) override { return -1; }
    QString GetFontFaceText() override { return {}; }
    int GetFontSizeValue() override { return 0; }
    void RefreshTabCaptions(int) override {}
    void UpdatePrinterCaptions() override {}
    void SetZoomText(int) override {}
    int GetZoomValue() override { return 100; }
    void UpdateToolButtons() override {}
    int ChosenToolItem() override { return 0; }
    void SetLanguage(int) override {}
    int GetLanguageId() override { return 0; }
    bool SendCommand(int) override { return false; }
    void WriteConfig() override {}
    void SaveProject() override {}
    void NewProjectDialog() override {}
    void EnsureDataView() override {}
    void ToggleSidePanes() override {}
    bool IsPaneVisible() override { return true; }
    void ToggleRulers() override {}
    bool AreRulersVisible() override { return true; }
    void SyncRulers() override {}
    void RefreshPropertiesPane() override {}
    void IdleRefreshPropertiesPane() override {}
    std::intptr_t PropertyConstraintData(int, const QString&) override { return -1; }
    void CheckCBDInfo() override {}
    void ShowFieldDialog(int) override {}
    void RefreshFieldDialog() override {}
    void RebuildFieldDialog() override {}
    void CloseFieldDialog() override {}
    void AddFieldDialog() override {}
    QMenu* DesignContextMenu() override;
    bool HasPropertyDialog() override { return false; }
    int RunPropertyDialog(CDesignView&) override;
    int InputValueDialog(QString&, QString&, bool) override;
    bool PictureStepsDialog(int*, int*) override { return false; }
    bool OfferSaveDesign() override { return false; }
    void PrintAndContinue() override {}
    void LaserSetupDialog() override {}
    bool MagneticSetupDialog() override { return false; }
};
// The one NullDesignViewFrame (it keeps no state).
IDesignViewFrame& NoDesignViewFrame();
