// The containers: one child window per found module over the main window's
// tab page, with its own tabs holding the module's pages. A two-page
// container keeps one page's link open at a time (the module's port takes
// one link); the multi-input hopper's container owns one link that its
// three pages share.
#pragma once
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

#include "ModulePages.h"
#include "QlmDiscovery.h"
#include "SubDlgBase.h"
#include "TabCtrl.h"

namespace pendor {

// The page size, in dialog units, that a module type's pages need.
QSize ModulePageSize(int moduleType);

class CContainerBase : public CSubDlgBase {
public:
    // The template holds the tab control around a page of `pageSize`
    // dialog units.
    CContainerBase(int templateId, int tabId, QWidget* parent, QSize pageSize = {kPageCx, kPageCy});
    ~CContainerBase() override;

    // Fills the container's client area with its tab control and places the
    // pages; the main window calls it after moving the container.
    void Relayout();
    // How many pixels the highest page lacks of its template's height (0
    // when all fit): tab rows do not shrink in step with a dialog font made
    // smaller for the screen, so the window grows by it.
    int PageShortfall() const;
    CTabCtrl* Tabs() const { return m_pTab; }
    virtual int PageCount() const = 0;
    virtual CModulePage* Page(int i) const = 0;

protected:
    bool OnInitDialog() override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    virtual void OnTabSelChange() = 0;
    virtual void OnClose() = 0;
    virtual QString PageLabel(int i) const = 0;
    // The page area of this container's class (computed by the first one).
    virtual QRect& ClassPageArea() = 0;
    QRect ComputePageArea() const;
    void PlacePages();

    int m_nTabId;
    CTabCtrl* m_pTab = nullptr;
};

class CTwoPageContainer : public CContainerBase {
public:
    using SetupMaker = std::function<CSetupPage*(QWidget*)>;
    using TestMaker = std::function<CTestPage*(QWidget*)>;
    // The pages are made as children of the container's window.
    CTwoPageContainer(int templateId, int tabId, QWidget* parent, SetupMaker setup, TestMaker test,
                      QString setupLabel, QString testLabel, const ModuleList* mainList,
                      QSize pageSize = {kPageCx, kPageCy});
    ~CTwoPageContainer() override;

    int Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) override;
    int PageCount() const override { return 2; }
    CModulePage* Page(int i) const override;
    CSetupPage* SetupPage() const { return m_pSetup.get(); }
    CTestPage* TestPage() const { return m_pTest.get(); }
    // The tab handler's work, also callable directly.
    void ShowTab(int tab);

protected:
    bool OnInitDialog() override;
    void OnTabSelChange() override;
    void OnClose() override;
    QString PageLabel(int i) const override { return i == 0 ? m_setupLabel : m_testLabel; }
    // The laminator reads its information again on the way back.
    virtual void AfterSetupShown() {}

    SetupMaker m_makeSetup;
    TestMaker m_makeTest;
    std::unique_ptr<CSetupPage> m_pSetup;
    std::unique_ptr<CTestPage> m_pTest;
    QString m_setupLabel, m_testLabel;
    const ModuleList* m_pMainList;
    ModuleList m_ModuleList;
    int m_nShown = 0;
};

class CDispenser : public CTwoPageContainer {
public:
    CDispenser(QWidget* parent, const ModuleList* mainList);

protected:
    QRect& ClassPageArea() override;
};

class CFlipper : public CTwoPageContainer {
public:
    CFlipper(QWidget* parent, const ModuleList* mainList);

protected:
    QRect& ClassPageArea() override;
};

class CLaminator : public CTwoPageContainer {
public:
    CLaminator(QWidget* parent, const ModuleList* mainList);

protected:
    QRect& ClassPageArea() override;
    void AfterSetupShown() override;
};

class CStacker : public CTwoPageContainer {
public:
    CStacker(QWidget* parent, const ModuleList* mainList);

protected:
    QRect& ClassPageArea() override;
};

class CMultiDispenser : public CContainerBase {
public:
    explicit CMultiDispenser(QWidget* parent);
    ~CMultiDispenser() override;

    int Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) override;
    int PageCount() const override { return 3; }
    CModulePage* Page(int i) const override;
    void ShowTab(int tab);

protected:
    bool OnInitDialog() override;
    void OnTabSelChange() override;
    void OnClose() override;
    QString PageLabel(int i) const override;
    QRect& ClassPageArea() override;

    std::unique_ptr<CDlgMulti_Dispenser> m_pSetup;
    std::unique_ptr<CDlgMulti_Dispenser_Test> m_pTest;
    std::unique_ptr<CDlgMulti_Dispenser_Diag> m_pDiag;
    QRect m_area;
};

}  // namespace pendor
