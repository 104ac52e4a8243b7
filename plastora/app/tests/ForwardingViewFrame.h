// A design view frame that hands every request on to another one, for a
// test that watches some of them in a running program.
#pragma once
#include "document/view/DesignViewFrame.h"

// Passes each request it overrides straight to the frame held in inner and returns that frame's
// answer unchanged, keeping no state of its own beyond the reference. A test derives from it,
// overrides just the requests it wants to watch, and calls inner or the base version there if the
// real action should still happen. Only calls made through this object are seen: when inner calls
// one of its own methods, the call does not come back here. A virtual with a default body added to
// IDesignViewFrame needs a forwarder here too, or the default runs instead of inner's version.
struct ForwardingViewFrame : IDesignViewFrame {
    // Given another ForwardingViewFrame, overload resolution picks the copy constructor, so the
    // result shares that object's inner and does not wrap it. To stack two watchers, pass the
    // first as an IDesignViewFrame&.
    explicit ForwardingViewFrame(IDesignViewFrame& to) : inner(to) {}
    // Not owned: the wrapped frame must outlive this object. Being a reference, it cannot be
    // pointed at another frame later.
    IDesignViewFrame& inner;

    uint32_t GetFontColor() override { return inner.GetFontColor(); }
    uint32_t GetBackColor() override { return inner.GetBackColor(); }
    uint32_t GetLineColor() override { return inner.GetLineColor(); }
    void SetFontColor(uint32_t colour) override { inner.SetFontColor(colour); }
    void SetBackColor(uint32_t colour) override { inner.SetBackColor(colour); }
    void SetLineColor(uint32_t colour) override { inner.SetLineColor(colour); }
    int GetLineGalleryChoice(int id) override { return inner.GetLineGalleryChoice(id); }
    QString GetFontFaceText() override { return inner.GetFontFaceText(); }
    int GetFontSizeValue() override { return inner.GetFontSizeValue(); }
    void RefreshTabCaptions(int tab) override { inner.RefreshTabCaptions(tab); }
    void UpdatePrinterCaptions() override { inner.UpdatePrinterCaptions(); }
    void SetZoomText(int percent) override { inner.SetZoomText(percent); }
    int GetZoomValue() override { return inner.GetZoomValue(); }
    void UpdateToolButtons() override { inner.UpdateToolButtons(); }
    int ChosenToolItem() override { return inner.ChosenToolItem(); }
    void SetLanguage(int id) override { inner.SetLanguage(id); }
    int GetLanguageId() override { return inner.GetLanguageId(); }
    bool SendCommand(int id) override { return inner.SendCommand(id); }
    void WriteConfig() override { inner.WriteConfig(); }
    void SaveProject() override { inner.SaveProject(); }
    void NewProjectDialog() override { inner.NewProjectDialog(); }
    void EnsureDataView() override { inner.EnsureDataView(); }
    void ToggleSidePanes() override { inner.ToggleSidePanes(); }
    bool IsPaneVisible() override { return inner.IsPaneVisible(); }
    void ToggleRulers() override { inner.ToggleRulers(); }
    bool AreRulersVisible() override { return inner.AreRulersVisible(); }
    void SyncRulers() override { inner.SyncRulers(); }
    void RefreshPropertiesPane() override { inner.RefreshPropertiesPane(); }
    void IdleRefreshPropertiesPane() override { inner.IdleRefreshPropertiesPane(); }
    void CheckCBDInfo() override { inner.CheckCBDInfo(); }
    std::intptr_t PropertyConstraintData(int id, const QString& text) override {
        return inner.PropertyConstraintData(id, text);
    }
    void ShowFieldDialog(int mode) override { inner.ShowFieldDialog(mode); }
    void RefreshFieldDialog() override { inner.RefreshFieldDialog(); }
    void RebuildFieldDialog() override { inner.RebuildFieldDialog(); }
    void CloseFieldDialog() override { inner.CloseFieldDialog(); }
    void AddFieldDialog() override { inner.AddFieldDialog(); }
    QMenu* DesignContextMenu() override { return inner.DesignContextMenu(); }
    bool HasPropertyDialog() override { return inner.HasPropertyDialog(); }
    int RunPropertyDialog(CDesignView& view) override { return inner.RunPropertyDialog(view); }
    // Both strings go on by reference, so whatever inner writes is in the caller's variables on
    // return.
    int InputValueDialog(QString& text, QString& extra, bool maxiCode) override {
        return inner.InputValueDialog(text, extra, maxiCode);
    }
    // The arrays arrive as pointers, so inner works on the caller's own integers, and the compiler
    // does not check the length of 3.
    bool PictureStepsDialog(int scale[3], int move[3]) override { return inner.PictureStepsDialog(scale, move); }
    bool OfferSaveDesign() override { return inner.OfferSaveDesign(); }
    void PrintAndContinue() override { inner.PrintAndContinue(); }
    void LaserSetupDialog() override { inner.LaserSetupDialog(); }
    bool MagneticSetupDialog() override { return inner.MagneticSetupDialog(); }
};
