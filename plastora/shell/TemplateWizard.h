// "New Design" wizard: a new project in four steps (card type, encoding,
// design template, name, folder and printer). A template is a ready-made
// project in the program folder's Templates folder, copied into the new
// project; the built-in "Empty" template saves the design in the view.
#pragma once
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "framework/Dialog.h"
#include "framework/Messages.h"

class CImageViewer;
class CImageButton;
class CMainFrame;
class CTemplateDlg;
class QTabBar;

struct TemplateInfo {
    int orientation = 2;  // 1 portrait, 2 landscape
    QString posterDir;    // with its trailing '/'
    QString posterOn;
    QString posterOff;
    QString fieldList;    // data field names joined by '|'
    QString designPath;
    QString name;
};

// Step 1: four card types in the quadrants of the page.
class CTemplateTypeDlg : public QWidget {
public:
    CTemplateTypeDlg(CTemplateDlg* wizard, QWidget* parent);
    // 1 landscape one side, 2 portrait one side, 3 landscape two sides,
    // 4 portrait two sides.
    int m_type = 1;
    // Selects the type of the quadrant holding `p`.
    void SelectAt(const QPoint& p);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    CTemplateDlg* wizard_;
};

// A page holding one thumbnail strip, told of clicks by its buttons.
class CTemplateStripPage : public QWidget, public brelo::MessageWindow {
public:
    CTemplateStripPage(CTemplateDlg* wizard, QWidget* parent);
    ~CTemplateStripPage() override;
    CImageViewer* Strip() const { return strip_; }

protected:
    virtual void OnItemClicked(CImageButton* button) = 0;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    void resizeEvent(QResizeEvent*) override;
    CTemplateDlg* wizard_;
    CImageViewer* strip_;
};

// Step 2: the encoding kind.
class CTemplateEncodeDlg : public CTemplateStripPage {
public:
    CTemplateEncodeDlg(CTemplateDlg* wizard, QWidget* parent);
    // 1 none, 2 contact, 3 contact + contactless, 4 contactless, 5 magnetic,
    // 6 magnetic + contact, 7 all three, 8 magnetic + contactless; 0 none chosen.
    int m_code = 0;

protected:
    void OnItemClicked(CImageButton* button) override;
};

// Step 3: the design template.
class CTemplateDesignDlg : public CTemplateStripPage {
public:
    CTemplateDesignDlg(CTemplateDlg* wizard, QWidget* parent);
    // Lists the "Empty" template and every usable template folder (a
    // template whose project file lacks its description is inspected once
    // through the printer library and described in its project file).
    void LoadTemplates();
    // Fills the gallery with the templates of one orientation; nothing
    // when it already shows them.
    void SetOrientation(int orientation);
    const TemplateInfo* FindTemplate(const QString& name) const;

    std::vector<TemplateInfo> m_templates;  // [0] is "Empty"
    int m_orientation = 0;
    int m_selected = -1;
    QString m_selected_name;

protected:
    void OnItemClicked(CImageButton* button) override;
};

// Step 4: the project's name, folder and printer, and the summary.
class CTemplateFinishDlg : public brelo::Dialog {
public:
    CTemplateFinishDlg(CTemplateDlg* wizard, QWidget* parent);
    // Takes the earlier steps' choices and shows them.
    void SetChoices(int type, int code, const TemplateInfo& info);
    // Makes the project: 1 when it is open, 0 after a failed step, -1 when
    // the user kept the open project at its save question.
    int CreateProject();
    // Empties both encoding field lists of the project and fills the chosen
    // ones: the default field, or one entry per template field.
    void BuildEncodingFieldSpecs(bool defaults);
    void FillPrinterList();
    void OnBnClickedBrowse();

    int m_type = 1;
    int m_code = 1;
    QString m_design_path;
    QString m_template_name;
    QString m_field_list;
    bool m_contact = false;
    bool m_contactless = false;
    bool m_magnetic = false;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(int id, int code) override;

private:
    CTemplateDlg* wizard_;
};

class CTemplateDlg : public brelo::Dialog {
public:
    explicit CTemplateDlg(CMainFrame* frame, QWidget* parent = nullptr);
    ~CTemplateDlg() override;

    void OnNext();
    void OnBack();
    void ShowStep(int step);
    void OnEnableNext(bool enable);
    void OnAutoStartClicked();

    int Step() const { return step_; }
    CMainFrame* Frame() const { return frame_; }
    CTemplateTypeDlg* TypePage() const { return type_; }
    CTemplateEncodeDlg* EncodePage() const { return encode_; }
    CTemplateDesignDlg* DesignPage() const { return design_; }
    CTemplateFinishDlg* FinishPage() const { return finish_; }
    static QString SettingsFile();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter does nothing
    bool OnCommand(int id, int code) override;

private:
    CMainFrame* frame_;
    int step_ = 1;
    QTabBar* tabs_ = nullptr;
    CTemplateTypeDlg* type_ = nullptr;
    CTemplateEncodeDlg* encode_ = nullptr;
    CTemplateDesignDlg* design_ = nullptr;
    CTemplateFinishDlg* finish_ = nullptr;
};

// The encoding flags of a code: contact, contactless, magnetic.
struct EncodingFlags {
    bool contact, contactless, magnetic;
};
EncodingFlags EncodingFlagsOf(int code);
