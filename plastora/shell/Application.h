// CDApp: the program's start-up and shut-down around the main frame, the
// loading dialog shown while the frame is built, and the About box.
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

#include "shell/Neighbours.h"

class CMainFrame;
class QProgressBar;

// The splash shown while the frame is built: picture 1494 over the whole
// dialog, a running progress line along its bottom, no taskbar button.
class LoadingDlg : public QDialog {
public:
    LoadingDlg();
    // One pass of the loading loop: moves the progress bar.
    void Step();
    bool m_running = true;
    int Passes() const { return passes_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QProgressBar* progress_ = nullptr;
    int passes_ = 0;
};

class CAboutDesignDlg : public QDialog {
public:
    CAboutDesignDlg();
    QString VersionText() const;
    QString LegalText() const;
};

class CDApp {
public:
    // The frame it makes gets what `neighbours` makes for it.
    explicit CDApp(FrameNeighboursMaker neighbours = {});
    ~CDApp();

    // Design-file format version.
    int m_ver_major = 1, m_ver_minor = 0, m_ver_build = 31;
    // The most recent project of the recent-file list (the open command's
    // starting folder).
    QString m_last_project;

    // Start-up: returns true when the program is to run. `args` are the
    // command-line arguments after the program name.
    bool InitInstance(const QStringList& args);
    int ExitInstance();
    CMainFrame* MainFrame() const { return frame_.get(); }
    // The order of the start-up's visible steps, for tests.
    const QStringList& Steps() const { return steps_; }
    bool LoadingClosedBeforeShow() const { return loading_closed_before_show_; }
    // The command-line file handed to the frame, if any.
    const QString& CommandLineFile() const { return command_line_file_; }
    void OnAppAbout();

private:
    FrameNeighboursMaker neighbours_;
    std::unique_ptr<CMainFrame> frame_;
    QStringList steps_;
    QString command_line_file_;
    bool loading_closed_before_show_ = false;
};

CDApp& TheApp();
