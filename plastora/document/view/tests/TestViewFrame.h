// The frame a test hands its design view: the ribbon's face, size and
// colours as the test sets them, the dialogs as the test scripts them, and
// what the view told the frame. The rest is NullDesignViewFrame's.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

#include "document/view/DesignViewFrame.h"

struct TestViewFrame : NullDesignViewFrame {
    // The ribbon.
    QString face;
    int size = 0;
    uint32_t backColor = 0xFFFFFF, lineColor = 0;
    int languageId = 0;
    int chosenTool = 0;
    // What the view told the frame: the last zoom shown, language set and
    // tab refreshed, and how often it wrote the settings or offered a new
    // project.
    int zoomShown = 0, languageSet = 0, tabRefreshed = 0;
    int configWrites = 0, newProjectOffers = 0;
    // The context menu (unset: an empty one) and the dialogs (unset, each
    // answers Cancel).
    std::function<QMenu*()> contextMenu;
    std::function<int(QString& text, QString& extra, bool maxiCode)> inputValue;
    std::function<int(CDesignView& view)> propertyDialog;
    std::function<bool(int scale[3], int move[3])> pictureSteps;
    std::function<bool()> offerSave;
    std::function<void()> printAndContinue;

    QString GetFontFaceText() override { return face; }
    int GetFontSizeValue() override { return size; }
    uint32_t GetBackColor() override { return backColor; }
    uint32_t GetLineColor() override { return lineColor; }
    int GetLanguageId() override { return languageId; }
    int ChosenToolItem() override { return chosenTool; }
    void SetZoomText(int percent) override { zoomShown = percent; }
    void SetLanguage(int id) override { languageSet = id; }
    void RefreshTabCaptions(int tab) override { tabRefreshed = tab; }
    void WriteConfig() override { ++configWrites; }
    void NewProjectDialog() override { ++newProjectOffers; }
    QMenu* DesignContextMenu() override {
        return contextMenu ? contextMenu() : NullDesignViewFrame::DesignContextMenu();
    }
    bool HasPropertyDialog() override { return bool(propertyDialog); }
    int RunPropertyDialog(CDesignView& view) override {
        return propertyDialog ? propertyDialog(view) : NullDesignViewFrame::RunPropertyDialog(view);
    }
    int InputValueDialog(QString& text, QString& extra, bool maxiCode) override {
        return inputValue ? inputValue(text, extra, maxiCode) : NullDesignViewFrame::InputValueDialog(text, extra, maxiCode);
    }
    bool PictureStepsDialog(int scale[3], int move[3]) override { return pictureSteps && pictureSteps(scale, move); }
    bool OfferSaveDesign() override { return offerSave && offerSave(); }
    void PrintAndContinue() override {
        if (printAndContinue) printAndContinue();
    }
};
