// The chip and contactless encoding set-up: which project fields go to the
// chosen plug-in as input or come back as output, with their types, whether
// encoding through the plug-in is on, and the plug-in's "Skip electricity
// supply" option. The two dialogs differ in their ids, in the rule that every
// contactless plug-in field needs a ticked project field, and in the output
// types the contactless dialog writes back into the plug-in's settings file.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/Dialog.h"
#include "shell/SpreadList.h"

// The project's encoding set-up of one plug-in, as the dialogs read and
// store it (members of the project database object).
struct EncodingSetupRefs {
    int* setup;
    QString* inputs;
    QString* outputs;
    int* powerSkip;
    QString iniPath;
};

// List form of the stored field lists: "name|type|100" entries joined by "#".
QString JoinEncodingEntries(const QStringList& entries);
// The entries of a stored list, a trailing "#" taken as no entry.
QStringList SplitEncodingEntries(const QString& list);

// Opens a file in the desktop's text editor ($VISUAL, $EDITOR, else
// xdg-open), the path passed as one argument without a shell. Tests may
// replace the launcher; the previous one is returned.
using EditorLauncher = std::function<bool(const QString& path)>;
EditorLauncher SetEditorLauncher(EditorLauncher launcher);
bool OpenInTextEditor(const QString& path);

class CEncodingSetupDlg : public brelo::Dialog {
public:
    // Rules reached by the buttons and by tests.
    void OnSetup();
    // Closes with IDOK when the set-up was taken; stays open otherwise.
    void OnOKButton();
    int ValidateFields();
    SpreadList m_grid;

protected:
    CEncodingSetupDlg(bool contactless, QWidget* parent);
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter presses nothing
    bool OnCommand(int id, int code) override;
    virtual int AfterLists() { return 1; }

    EncodingSetupRefs Refs() const;
    bool m_contactless;
};

class CContactCardDlg : public CEncodingSetupDlg {
public:
    explicit CContactCardDlg(QWidget* parent = nullptr);
};

class CContactlessCardDlg : public CEncodingSetupDlg {
public:
    explicit CContactlessCardDlg(QWidget* parent = nullptr);
    int WriteOutputTypes();

protected:
    int AfterLists() override { return WriteOutputTypes(); }
};
