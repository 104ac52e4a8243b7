// The program's start and end around the main frame: CDApp builds the
// frame behind the loading dialog and tears it down on exit; the About box
// shows the version and legal texts.
#include "shell/Application.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include "database/CBreloDB.h"
#include "platform/Paths.h"
#include "framework/DialogServices.h"
#include "shell/MainFrame.h"
#include "shell/RecentFiles.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"
#include "core/Utils.h"

namespace {
CDApp* g_app = nullptr;
}

CDApp& TheApp() {
    static CDApp fallback;
    return g_app ? *g_app : fallback;
}

LoadingDlg::LoadingDlg() : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(QStringLiteral("loadingDialog"));
    // 415 x 230 dialog units at the dialog font's base units (6 x 12 / 4 x 8).
    const QSize size(415 * 6 / 4, 230 * 12 / 8);
    setFixedSize(size);
    picture_.load(QString::fromStdString(brelo::ProgramFolder()) + QStringLiteral("images/bitmap_1494.png"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress2388"));
    progress_->setTextVisible(false);
    progress_->setRange(0, 0);  // marquee
    progress_->setGeometry(1 * 6 / 4, 226 * 12 / 8, 413 * 6 / 4, 3 * 12 / 8);
    progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; }"
                                            "QProgressBar::chunk { background: #2f5d8a; }"));
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void LoadingDlg::Step() {
    progress_->setValue(passes_++);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LoadingDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect frame(0, 0, width(), 226 * 12 / 8);
    if (!picture_.isNull())
        p.drawPixmap(frame, picture_);
    else
        p.fillRect(frame, QColor(0x2f, 0x5d, 0x8a));
}

CAboutDesignDlg::CAboutDesignDlg() {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(LookupResText(2260, GetProductNameText()));
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QString::fromStdString(brelo::ProgramFolder()) + QStringLiteral("images/icon_1001.png"))
                        .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    auto* version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("ctl2106"));
    auto* legal = new QLabel(LegalText(), this);
    legal->setObjectName(QStringLiteral("ctl1968"));
    legal->setWordWrap(true);
    texts->addWidget(version);
    texts->addWidget(legal);
    row->addLayout(texts, 1);
    v->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    v->addWidget(buttons);
    setMinimumWidth(380);
}

QString CAboutDesignDlg::VersionText() const {
    return LookupResText(2261, GetProductNameText(), GetProductVersionText(), GetSpecialBuildText());
}

QString CAboutDesignDlg::LegalText() const { return LookupResText(2259, GetVersionLegalText()); }

CDApp::CDApp(FrameNeighboursMaker neighbours) : neighbours_(std::move(neighbours)) {
    if (!g_app) g_app = this;
}

CDApp::~CDApp() {
    frame_.reset();
    if (g_app == this) g_app = nullptr;
}

void CDApp::OnAppAbout() {
    CAboutDesignDlg dlg;
    dlg.exec();
}

bool CDApp::InitInstance(const QStringList& args) {
    // 1./2. The toolkit is up with QApplication.
    // 3. The loading dialog, shown on this thread and stepped between the
    // start-up's steps.
    LoadingDlg loading;
    loading.show();
    loading.Step();
    steps_ << QStringLiteral("loading shown");
    // 5./6. Profile: the recent-file list and the last project.
    RecentFiles().ReadList();
    m_last_project = RecentFiles().FindLastProject();
    loading.Step();
    // 8. The frame (with the empty document and the design view).
    frame_ = std::make_unique<CMainFrame>(neighbours_);
    const bool created = frame_->OnCreate();
    loading.Step();
    if (!created) {
        loading.m_running = false;
        loading.close();
        frame_.reset();
        return false;
    }
    steps_ << QStringLiteral("frame created");
    // 9. Title, colour popups, drops.
    frame_->UpdateTitle();
    if (frame_->DesignView()) frame_->DesignView()->ResetColorPopups();
    frame_->setAcceptDrops(true);
    // 10. The loading dialog ends.
    WriteTraceLog(u"CDApp::InitInstance", u"Close Loading");
    loading.m_running = false;
    loading.close();
    steps_ << QStringLiteral("loading closed");
    loading_closed_before_show_ = !frame_->isVisible();
    // 11. Shown maximised and active.
    WriteTraceLog(u"CDApp::InitInstance", u"UpdateWindow");
    if (const QScreen* s = QGuiApplication::primaryScreen()) frame_->setGeometry(CMainFrame::WorkAreaGeometry(*s));
    frame_->showMaximized();
    frame_->raise();
    frame_->activateWindow();
    steps_ << QStringLiteral("frame shown");
    // 12. A file named on the command line opens as a project.
    command_line_file_ = args.value(0);
    if (!command_line_file_.isEmpty() && !frame_->OpenProject(command_line_file_)) {
        // The frame stays usable on a free design; the box said why.
        steps_ << QStringLiteral("command-line file refused");
    }
    // 13. Without a file the wizard may start.
    if (command_line_file_.isEmpty()) frame_->CreateWizard();
    // 14. The icon.
    WriteTraceLog(u"CDApp::InitInstance", u"Set Icon");
    const QIcon icon(QString::fromStdString(brelo::ProgramFolder()) + QStringLiteral("images/icon_1001.png"));
    if (!icon.isNull()) {
        frame_->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    }
    return true;
}

int CDApp::ExitInstance() {
    RecentFiles().WriteList();
    frame_.reset();
    return 0;
}
