// A project in a folder that cannot be written (a read-only mount, a
// folder without write permission) opens read-only: nothing is written
// into it, so its files stay as they are, and the user is told once, at
// the open, why and what can be done, instead of a failure for each write
// the program would otherwise try.
#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "database/CBreloDB.h"
#include "database/MsgTexts.h"

namespace {

bool IsWriteRefusal(int error) { return error == EROFS || error == EACCES || error == EPERM; }

// 0 when a file can be made in `folder` (it is removed again), else why not.
int FolderWriteError(const QString& folder) {
    const std::string probe =
        QFile::encodeName(folder + QStringLiteral(".write-probe.%1").arg(::getpid())).toStdString();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return 0;
}

// 0 when an existing file may be opened for writing (nothing is written).
int FileWriteError(const QString& path) {
    const std::string p = QFile::encodeName(path).toStdString();
    if (::access(p.c_str(), F_OK) != 0) return 0;
    const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

}  // namespace

bool CBreloDB::ProbeReadOnly() {
    m_read_only = false;
    m_read_only_error = 0;
    if (m_project_dir.IsEmpty()) return false;
    int error = FolderWriteError(m_project_dir);
    for (const QString& file : {m_cbp_path.str(), m_cbd_path.str(), m_db_path.str()})
        if (!IsWriteRefusal(error) && !file.isEmpty()) error = FileWriteError(file);
    if (!IsWriteRefusal(error)) return false;
    m_read_only = true;
    m_read_only_error = error;
    return true;
}

QString CBreloDB::ReadOnlyCause() const {
    return QString::fromLocal8Bit(std::strerror(m_read_only_error ? m_read_only_error : EROFS));
}

QString CBreloDB::ReadOnlyText() const {
    return LookupMsgTextF("M0216", QDir::toNativeSeparators(m_project_dir.str()), ReadOnlyCause());
}
