// The project database object: the open project's paths and scratch
// folder, the project-file settings it reads and saves, the card and
// message databases it opens, the project lock, and the backup copies it
// compares by digest, refreshes and restores.
#include "database/CBreloDB.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "core/CommandIds.h"
#include "core/Utils.h"
#include "database/DbMessages.h"
#include "platform/FormatQt.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

CBreloDB g_BreloDB;

namespace {

const char16_t* const kSuffixes[kLanguageCount] = {u"eng", u"kor", u"chs", u"cht", u"fra", u"esp",
                                                   u"per", u"ptb", u"rus", u"jpn", u"are"};

// Digests are equal when their lengths and digits are (two unreadable files
// have length 0 and so compare as equal).
bool SameDigest(const char* a, int la, const char* b, int lb) {
    return la == lb && std::memcmp(a, b, static_cast<size_t>(la)) == 0;
}

bool Exists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// Copies a file over another through a temp file and a rename, so the
// target is never left half-written.
bool CopyFileOver(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile()) return false;
    const QString tmp = to + QStringLiteral(".part");
    QFile::remove(tmp);
    if (!QFile::copy(from, tmp)) return false;
    {
        QFile f(tmp);
        if (f.open(QIODevice::ReadWrite)) {
            f.flush();
            ::fsync(f.handle());
        }
    }
    std::error_code ec;
    std::filesystem::rename(Local(tmp), Local(to), ec);
    if (ec) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}


QString LanguageSuffix(int language) {
    if (language < 0 || language >= kLanguageCount) return {};
    return QString::fromUtf16(kSuffixes[language]);
}

CBreloDB::CBreloDB() : m_card_db(std::make_unique<SQLiteWrapper>()), m_msg_db(std::make_unique<SQLiteWrapper>()),
      m_owner_thread(std::this_thread::get_id()) {
    m_card_db->SetCardDatabase(true);
    m_printer.device = QStringLiteral("NONE");
    m_printer.state = QStringLiteral("IDLE");
}

IDatabaseUser& CBreloDB::NullUser() {
    static NullDatabaseUser user;
    return user;
}

void CBreloDB::SetUser(IDatabaseUser* user) { m_user = user ? user : &NullUser(); }

CBreloDB::~CBreloDB() {
    if (m_card_db) CloseDB();
    ReleaseScratchFolder();
}

void CBreloDB::ClaimScratchFolder(const QString& folder) {
    if (m_scratch_lock >= 0 && m_scratch_folder == folder) return;
    ReleaseScratchFolder();
    const QByteArray lock = QFile::encodeName(folder + QStringLiteral(".inuse"));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // No program has the project open: what is left in the folder are the
    // scratch files of a run that ended without closing it (killed, or a
    // crash). They go now instead of piling up.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(Local(folder), ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fec;
            if (it->path().filename() == ".inuse" || it->is_directory(fec)) continue;
            std::filesystem::remove(it->path(), fec);
        }
    }
    // Shared while open: another program opening the project keeps our files.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_scratch_lock = fd;
    m_scratch_folder = folder;
}

void CBreloDB::ReleaseScratchFolder() {
    if (m_scratch_lock >= 0) ::close(m_scratch_lock);
    m_scratch_lock = -1;
    m_scratch_folder.clear();
}

// ---------------------------------------------------------------- paths

void CBreloDB::MakeProjectPaths() {
    const QString d = m_project_dir;
    const QString n = m_project_name;
    m_cbp_name = n + QStringLiteral(".cbp");
    m_cbd_path = d + n + QStringLiteral(".cbd");
    m_cbp_path = d + n + QStringLiteral(".cbp");
    m_db_name = n + QStringLiteral(".db");
    m_db_path = d + m_db_name.str();
    // Table names keep ASCII letters, Hangul syllables and '_' only.
    QString tbl;
    for (QChar c : n + QStringLiteral("_tbl")) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0xAC00 && u <= 0xD7A3) || u == u'_')
            tbl += c;
    }
    m_tbl_name = tbl;
    m_backup_dir = d + QStringLiteral("Backup/");
    m_backup_cbp = d + QStringLiteral("Backup/") + n + QStringLiteral(".cbp");
    m_backup_cbd = d + QStringLiteral("Backup/") + n + QStringLiteral(".cbd");
    m_backup_db = d + QStringLiteral("Backup/") + n + QStringLiteral(".db");
    QDir().mkpath(d + QStringLiteral("ImageTmp/"));
    if (!d.isEmpty()) ClaimScratchFolder(d + QStringLiteral("ImageTmp/"));
    m_card_db->SetBeforeQuery(SqlQuery());
}

void CBreloDB::ResetProject() {
    // The project is no longer open here: another Plastora may open it.
    m_project_lock.Release();
    for (auto* t : {&m_uid, &m_prtmark_fname, &m_prtinfo_fname, &m_project_name, &m_cbp_name, &m_db_name, &m_tbl_name})
        t->Clear();
    for (auto* t : {&m_project_dir, &m_cbd_path, &m_cbp_path, &m_db_path, &m_backup_dir, &m_backup_cbd, &m_backup_cbp,
                    &m_backup_db, &m_ic_type, &m_rf_type, &m_ic_ini_path, &m_rf_ini_path})
        t->Clear();
    m_dao_fieldcnt = m_cbd_imagecnt = m_prev_fieldcnt = m_binding_len = 0;
    m_db_type = 0;
    m_print_filter = 0;
    m_cur_row = m_cur_col = 0;
    m_ic_setup = m_rf_setup = m_pwd_flag = m_backup_flag = 0;
    m_card_db_unusable = false;
    m_read_only = false;
    m_read_only_error = 0;
    m_card_db->Reset();
    m_user->ClosePrintDialogs();
    m_columns.fill(TableColumnEntry{});
    m_bindings.fill(BindingEntry{});
    m_field_info.fill(DesignFieldEntry{});
    m_unit_info.fill(UnitInfo2{});
    m_pwd_text.clear();
    m_password.Clear();  // a password belongs to the project that set it
    m_cbd_fields.clear();
    m_tbl_fields.clear();
    m_col_widths.clear();
    m_preview.fill(nullptr);
    CloseDB();
    ReleaseScratchFolder();
    m_user->ResetDataGrids();
}

void CBreloDB::SetTableName() {
    m_tbl_name = m_project_name.str() + QStringLiteral("_tbl");
    brelo::WritePrivateProfileString(u"DB", u"TableName", m_tbl_name.str().toStdU16String(), Local(m_cbp_path),
                                     brelo::ProfileEncoding::Utf16LE);
}

bool CBreloDB::OpenDB() {
    if (m_card_db_unusable || !Exists(m_db_path)) return false;
    return m_card_db->ReOpen(m_db_path);
}

bool CBreloDB::ReOpenDB(const QString& path) { return m_card_db->ReOpen(path); }

bool CBreloDB::CloseDB() { return m_card_db->Close(); }

bool CBreloDB::OpenMsgDB(const QString& path) { return m_msg_db->ReOpen(path); }

bool CBreloDB::CloseMsgDB() { return m_msg_db->Close(); }

bool CBreloDB::CreateDatabase(const QString& /*fieldList*/) {
    const QString d = m_project_dir;
    QDir().mkpath(d + QStringLiteral("Preview/"));
    QDir().mkpath(d + QStringLiteral("ImageTmp/"));
    DeleteFolderFiles(d + QStringLiteral("ImageTmp"), QString());
    if (m_db_path.IsEmpty()) return false;
    // An older project keeps its cards in an Access file: offer to convert it.
    if (!Exists(m_db_path) && Exists(m_project_dir.str() + m_project_name.str() + QStringLiteral(".mdb")) &&
        m_user->OfferAccessConversion() != 1) {
        CloseDB();
        m_card_db->ClearColumns();
        return false;
    }
    if (Exists(m_db_path)) {
        CloseDB();
        m_card_db->ClearColumns();
        if (!OpenDB()) return false;
        CloseDB();
        return true;
    }
    CloseDB();
    m_card_db->ClearColumns();
    return false;
}

bool CBreloDB::CheckTable(const QString& table) {
    if (m_card_db->IsTableExist(table)) return true;
    if (!m_card_db->GetTableCount()) return false;
    QString first;
    if (!m_card_db->GetFirstUserTable(first)) return false;
    return m_card_db->RenameTable(first, table);
}

bool CBreloDB::RenameTable(const QString& oldName, const QString& newName) {
    if (!OpenDB()) return false;
    return m_card_db->RenameTable(oldName, newName);
}

void CBreloDB::SetLanguage(int commandId) {
    struct Entry {
        int id, index;
    };
    static const Entry table[] = {{ID_LANGUAGE_ARABIC, 10},
                                  {ID_LANGUAGE_CHINESE_SIMPLIFIED, 2},
                                  {ID_LANGUAGE_CHINESE_TRADITIONAL, 3},
                                  {ID_LANGUAGE_ENGLISH, 0},
                                  {ID_LANGUAGE_SPANISH, 5},
                                  {ID_LANGUAGE_FRENCH, 4},
                                  {ID_LANGUAGE_JAPANESE, 9},
                                  {ID_LANGUAGE_KOREAN, 1},
                                  {ID_LANGUAGE_PERSIAN, 6},
                                  {ID_LANGUAGE_PORTUGUESE, 7},
                                  {ID_LANGUAGE_RUSSIAN, 8}};
    for (const auto& e : table) {
        if (e.id == commandId) {
            m_language = e.index;
            return;
        }
    }
}

namespace {
QString WithLineBreaks(QString text) {
    text.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
    return text;
}
}  // namespace

QString CBreloDB::MsgText(const std::string& key) const {
    if (m_language < 0 || m_language >= kLanguageCount) return {};
    const auto& map = m_msg_maps[static_cast<size_t>(m_language)];
    const auto it = map.find(key);
    return it == map.end() ? QString() : WithLineBreaks(it->second);
}

QString CBreloDB::ResText(std::int32_t number) const {
    if (m_language < 0 || m_language >= kLanguageCount) return {};
    const auto& map = m_res_maps[static_cast<size_t>(m_language)];
    const auto it = map.find(number);
    return it == map.end() ? QString() : WithLineBreaks(it->second);
}

bool CBreloDB::SaveCBPPath() {
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\") + ResText(2319);
    if (ResText(2319).isEmpty() || !brelo::reg::KeyExists(key.toStdU16String())) return false;
    return brelo::reg::SetString((key + QStringLiteral("\\Config")).toStdU16String(), u"CBPPath",
                                 m_project_dir.str().toStdU16String());
}

bool CBreloDB::DeleteFolderFiles(const QString& folder, const QString& filter) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Local(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (it->is_directory(fec)) continue;
        const QString full = QFile::decodeName(QByteArray::fromStdString(it->path().string()));
        if (filter.isEmpty() || full.contains(filter)) std::filesystem::remove(it->path(), fec);
    }
    return true;
}

std::vector<int> CBreloDB::BindingColumnWidths() const {
    std::vector<int> widths(static_cast<size_t>(std::max(0, std::min(m_binding_len, kMaxDesignFields))), 0);
    if (!m_col_widths.isEmpty()) {
        const QStringList pieces = m_col_widths.split(u'|');
        for (int i = 0; i < pieces.size() && i < kMaxDesignFields && i < static_cast<int>(widths.size()); ++i)
            widths[static_cast<size_t>(i)] = pieces[i].trimmed().toInt();
    }
    for (int& w : widths)
        if (w == 0) w = 16;
    return widths;
}

// ---------------------------------------------------------------- project file

namespace {

// A key of a project file read once (brelo::ProfileSnapshot), cut to `limit` - 1 characters.
QString ReadKey(const brelo::ProfileSnapshot& file, const char16_t* section, const char16_t* key, int limit) {
    return QString::fromStdU16String(file.Get(section, key, u"")).left(limit - 1);
}

// One key of a project file, read on its own.
QString ReadKey(const QString& path, const char16_t* section, const char16_t* key, int limit) {
    return ReadKey(brelo::ProfileSnapshot(Local(path)), section, key, limit);
}

void WriteKey(const QString& path, const char16_t* section, const char16_t* key, const QString& value) {
    brelo::WritePrivateProfileString(section, key, value.toStdU16String(), Local(path), brelo::ProfileEncoding::Utf16LE);
}

brelo::ProfileEntry Entry(const char16_t* section, const char16_t* key, const QString& value) {
    return brelo::ProfileEntry{section, key, value.toStdU16String()};
}

// Several keys in one rewrite of the file, so a failure never leaves it half updated.
bool WriteKeys(const QString& path, const std::vector<brelo::ProfileEntry>& entries) {
    return brelo::WritePrivateProfileStrings(entries, Local(path), brelo::ProfileEncoding::Utf16LE);
}

// The size and time of a file as it is on disk (-1 and 0 when it is missing).
std::pair<qint64, qint64> FileStamp(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? std::pair{info.size(), info.lastModified().toMSecsSinceEpoch()} : std::pair<qint64, qint64>{-1, 0};
}

bool SameEntries(const std::vector<brelo::ProfileEntry>& a, const std::vector<brelo::ProfileEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].section != b[i].section || a[i].key != b[i].key || a[i].value != b[i].value) return false;
    return true;
}

const char* Flag(int f) { return f ? "TRUE" : "FALSE"; }

}  // namespace

bool CBreloDB::SaveCBP() {
    const std::vector<brelo::ProfileEntry> entries{
            Entry(u"CBD", u"CBD_Name", m_project_name.str() + QStringLiteral(".cbd")),
            Entry(u"DB", u"UID", m_uid),
            Entry(u"DB", u"SQLiteDBPath", m_db_path),
            Entry(u"DB", u"SQLiteDBName", m_db_name),
            Entry(u"DB", u"TableName", m_tbl_name),
            Entry(u"DB", u"PWD", QLatin1String(Flag(m_pwd_flag))),
            Entry(u"BIND", u"CBD_Fields", m_cbd_fields),
            Entry(u"BIND", u"TBL_Fields", m_tbl_fields),
            Entry(u"BIND", u"Col_Widths", m_col_widths),
            Entry(u"PRINT", u"PRTMARK_FName", m_prtmark_fname),
            Entry(u"PRINT", u"PRTINFO_FName", m_prtinfo_fname),
            Entry(u"ICEncoding", u"Setup", QLatin1String(Flag(m_ic_setup))),
            Entry(u"ICEncoding", u"Type", m_ic_type),
            Entry(u"ICEncoding", u"Fields", m_ic_fields),
            Entry(u"ICEncoding", u"Outputs", m_ic_outputs),
            Entry(u"RFEncoding", u"Setup", QLatin1String(Flag(m_rf_setup))),
            Entry(u"RFEncoding", u"Type", m_rf_type),
            Entry(u"RFEncoding", u"Fields", m_rf_fields),
            Entry(u"RFEncoding", u"Outputs", m_rf_outputs),
            Entry(u"BACKUP", u"Backup", QLatin1String(Flag(m_backup_flag))),
        };
    // The same keys into the file as this object last left it change
    // nothing: the file is not read and parsed again for every record set.
    const QString path = m_cbp_path;
    // A read-only project is not written to: the write would only fail.
    if (m_read_only) {
        m_cbp_write_error = m_read_only_error ? m_read_only_error : EROFS;
        return false;
    }
    if (m_saved_cbp.valid && m_saved_cbp.path == path && FileStamp(path) == m_saved_cbp.stamp &&
        SameEntries(entries, m_saved_cbp.entries))
        return true;
    errno = 0;
    m_saved_cbp.valid = WriteKeys(path, entries);
    m_cbp_write_error = m_saved_cbp.valid ? 0 : (errno ? errno : EIO);
    m_saved_cbp.path = path;
    m_saved_cbp.stamp = FileStamp(path);
    m_saved_cbp.entries = entries;
    return m_saved_cbp.valid;
}

QString CBreloDB::CBPWriteErrorText() const {
    return brelo::QFormat(MsgText("M0170"), QDir::toNativeSeparators(m_cbp_path.str()),
                          QString::fromLocal8Bit(std::strerror(m_cbp_write_error)));
}

bool CBreloDB::SaveCBPOrTell() {
    if (SaveCBP()) {
        m_cbp_failure_told = false;
        return true;
    }
    // Told once: the open told it for a read-only project, and the writes
    // one step makes after a first failure fail the same way.
    if (m_read_only || m_cbp_failure_told) return false;
    m_cbp_failure_told = true;
    ShowDbText(CBPWriteErrorText());
    return false;
}

QString CBreloDB::ProjectLockPath() const {
    return m_project_dir.str() + m_project_name.str() + QStringLiteral(".lock");
}

bool CBreloDB::TakeProjectLock(QString& refusal) {
    const std::string path = Local(ProjectLockPath());
    const std::string holder = std::to_string(::getpid());
    if (m_project_lock.Take(path, holder) != brelo::HeldFileLock::Result::Busy) return true;
    const QString other = QString::fromStdString(brelo::HeldFileLock::Holder(path)).trimmed();
    refusal = brelo::QFormat(MsgText("M0174"), QDir::toNativeSeparators(m_project_dir.str() + m_project_name.str()),
                             other.isEmpty() ? QStringLiteral("?") : other);
    return false;
}

void CBreloDB::RemoveOrphanTempFiles() {
    for (const QString& path : {m_cbp_path.str(), m_cbd_path.str()})
        if (!path.isEmpty()) brelo::RemoveStaleTempFiles(Local(path));
}

// Reads the open project's settings from its project file (the UID, the
// database kind, the password flag text, the bindings, the print and
// encoding settings and the backup flag).
void CBreloDB::ReadProjectSettings() {
    const QString p = m_cbp_path;
    // The file is parsed once for all its keys.
    const brelo::ProfileSnapshot file(Local(p));
    m_uid = ReadKey(file, u"DB", u"UID", 256);
    const QString base = m_project_dir.str() + m_project_name.str();
    if (Exists(base + QStringLiteral(".db")))
        m_db_type = 2;
    else if (Exists(base + QStringLiteral(".mdb")))
        m_db_type = 1;
    else
        m_db_type = 2;
    m_pwd_text = ReadKey(file, u"DB", u"PWD", 1024);
    if (m_pwd_text.isEmpty()) {
        m_pwd_text = QStringLiteral("FALSE");
        if (!m_read_only) WriteKey(p, u"DB", u"PWD", m_pwd_text);
    }
    m_cbd_fields = ReadKey(file, u"BIND", u"CBD_Fields", 1024);
    m_tbl_fields = ReadKey(file, u"BIND", u"TBL_Fields", 1024);
    m_col_widths = ReadKey(file, u"BIND", u"Col_Widths", 1024);
    m_prtmark_fname = ReadKey(file, u"PRINT", u"PRTMARK_FName", 256);
    m_prtinfo_fname = ReadKey(file, u"PRINT", u"PRTInfo_FName", 256);
    auto flag = [&](const char16_t* section, const char16_t* key) {
        return ReadKey(file, section, key, 1024) == QLatin1String("TRUE") ? 1 : 0;
    };
    m_ic_setup = flag(u"ICEncoding", u"Setup");
    m_ic_type = ReadKey(file, u"ICEncoding", u"Type", 1024);
    m_ic_fields = ReadKey(file, u"ICEncoding", u"Fields", 1024);
    m_ic_outputs = ReadKey(file, u"ICEncoding", u"Outputs", 1024);
    m_rf_setup = flag(u"RFEncoding", u"Setup");
    m_rf_type = ReadKey(file, u"RFEncoding", u"Type", 1024);
    m_rf_fields = ReadKey(file, u"RFEncoding", u"Fields", 1024);
    m_rf_outputs = ReadKey(file, u"RFEncoding", u"Outputs", 1024);
    m_backup_flag = flag(u"BACKUP", u"Backup");
}

bool CBreloDB::LoadCBP(const QString& /*path*/, bool project) {
    // A save that was cut off before its rename left its temp file behind;
    // the file itself is whole (old or new).
    RemoveOrphanTempFiles();
    if (!project) {
        if (!m_read_only && !BackupCBD()) ShowDbMessage("M0115");
        return true;
    }
    const QString p = m_cbp_path;
    ReadProjectSettings();
    // Read-only, the project is shown as it is: nothing can be taken back
    // from the backups, refreshed or marked open.
    if (m_read_only) {
        SaveCBPPath();
        return true;
    }
    m_open_mark_before = ReadKey(p, u"BACKUP", u"Backup", 1024);
    m_open_mark_written = true;

    if (m_backup_flag == 0) {
        const bool changed = IsCBDChanged() || IsCBPChanged() || IsDBChanged();
        if (changed) {
            ShowDbText(brelo::QFormat(MsgText(BackupNoticeKey()), BackupComparisonText()), true);
            char before[32] = {}, after[32] = {};
            int beforeLen = 0, afterLen = 0;
            GetFileMD5(before, beforeLen, p);
            m_user->ShowBackupDialog();
            // A project file restored in the dialog is read again, so the
            // rewrite below keeps the restored settings instead of writing
            // back the ones of the interrupted run.
            GetFileMD5(after, afterLen, p);
            if (!SameDigest(before, beforeLen, after, afterLen)) ReadProjectSettings();
        }
    }
    // The files as they are now are what this run starts from, so the
    // backups take them (a later "discard the changes" comes back to them,
    // not to older copies): those the user kept after an interrupted run,
    // and those changed outside (or damaged) since a proper save. The
    // copies they replace are kept beside them with their times; when one
    // cannot be kept, no backup is refreshed.
    const bool keepBackups = !KeepCopiesAboutToBeReplaced();
    m_open_backed_up = !keepBackups && BackupProject();
    if (!keepBackups && !m_open_backed_up) ShowDbMessage("M0115");
    m_backup_flag = 0;
    SaveCBP();
    SaveCBPPath();
    return true;
}

bool CBreloDB::KeepCopiesAboutToBeReplaced() {
    // A card database the refresh will not take leaves its copy in place,
    // so that copy needs no keeping.
    const bool dbReplaces = IsDBChanged() && IsCopyableCardDatabase(m_db_path);
    const std::array<bool, 3> differ{IsCBDChanged(), IsCBPChanged(), dbReplaces};
    const std::array<QString, 3> copies{m_backup_cbd.str(), m_backup_cbp.str(), m_backup_db.str()};
    for (std::size_t i = 0; i < differ.size(); ++i)
        if (differ[i] && KeepBesideBackup(copies[i]).isEmpty()) return false;
    return true;
}

void CBreloDB::UndoOpenMark() {
    if (!m_open_mark_written) return;
    m_open_mark_written = false;
    const std::string path = Local(m_cbp_path);
    if (m_open_mark_before.isEmpty()) brelo::DeletePrivateProfileKey(u"BACKUP", u"Backup", path);
    else WriteKey(m_cbp_path, u"BACKUP", u"Backup", m_open_mark_before);
}

const char* CBreloDB::BackupNoticeKey() const {
    // Only an open marks the project file "FALSE" (a save marks it "TRUE"):
    // a file without the mark was never left open by this program, and its
    // differences from the backups are not an interrupted run's.
    const QString mark = ReadKey(m_cbp_path, u"BACKUP", u"Backup", 1024);
    return mark == QLatin1String("FALSE") ? "M0120" : "M0218";
}

QString CBreloDB::KeepBesideBackup(const QString& file) {
    const QFileInfo info(file);
    if (!info.isFile() || m_backup_dir.IsEmpty()) return {};
    QDir().mkpath(m_backup_dir.str());
    const QString stamp = info.lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = info.completeBaseName() + QLatin1Char('.') + stamp;
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString dir = QDir(m_backup_dir.str()).absolutePath() + QLatin1Char('/');
    QString kept = dir + base + ext;
    for (int n = 2; QFileInfo::exists(kept); ++n) kept = dir + base + QLatin1Char('-') + QString::number(n) + ext;
    if (!CopyFileOver(file, kept)) return {};
    // The copy keeps the time of the file it was made from.
    QFile out(kept);
    if (out.open(QIODevice::ReadWrite)) out.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
    return kept;
}

QString CBreloDB::BackupComparisonText() {
    const std::array<bool, 3> differ{IsCBDChanged(), IsCBPChanged(), IsDBChanged()};
    const std::array<std::pair<QString, QString>, 3> pairs{std::pair{m_cbd_path.str(), m_backup_cbd.str()},
                                                           std::pair{m_cbp_path.str(), m_backup_cbp.str()},
                                                           std::pair{m_db_path.str(), m_backup_db.str()}};
    QStringList lines;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (!differ[i]) continue;
        const auto& [current, copy] = pairs[i];
        // Compared to the second, as the times are shown.
        const qint64 a = QFileInfo(current).lastModified().toSecsSinceEpoch();
        const qint64 b = QFileInfo(copy).lastModified().toSecsSinceEpoch();
        const QString name = QFileInfo(current).fileName();
        if (a == b)
            lines << brelo::QFormat(MsgText("M0173"), name, GetFileTimeText(current));
        else if (a > b)
            lines << brelo::QFormat(MsgText("M0171"), name, GetFileTimeText(current), GetFileTimeText(copy));
        else
            lines << brelo::QFormat(MsgText("M0172"), name, GetFileTimeText(copy), GetFileTimeText(current));
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool CBreloDB::CopyProjectSettings(const QString& otherCbp) {
    const QString p = m_cbp_path;
    const brelo::ProfileSnapshot other(Local(otherCbp));
    const QString pwd = ReadKey(other, u"DB", u"PWD", 1024);
    m_cbd_fields = ReadKey(other, u"BIND", u"CBD_Fields", 1024);
    m_tbl_fields = ReadKey(other, u"BIND", u"TBL_Fields", 1024);
    m_col_widths = ReadKey(other, u"BIND", u"Col_Widths", 1024);
    WriteKeys(p, {Entry(u"DB", u"PWD", pwd), Entry(u"BIND", u"CBD_Fields", m_cbd_fields),
                  Entry(u"BIND", u"TBL_Fields", m_tbl_fields), Entry(u"BIND", u"Col_Widths", m_col_widths)});
    return true;
}

// ---------------------------------------------------------------- backup

int CBreloDB::GetFileMD5(char* digest, int& length, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return errno ? errno : ENOENT;
    QCryptographicHash h(QCryptographicHash::Md5);
    char block[1024];
    for (;;) {
        const qint64 n = f.read(block, sizeof block);
        if (n < 0) return EIO;
        if (n == 0) break;
        h.addData(QByteArrayView(block, n));
    }
    const QByteArray hex = h.result().toHex();  // lower-case digits, high nibble first
    std::memcpy(digest, hex.constData(), 32);
    length = 32;
    return 0;
}

namespace {

bool DigestsDiffer(CBreloDB& db, const QString& a, const QString& b) {
    char da[32] = {}, dbuf[32] = {};
    int la = 0, lb = 0;
    // A file that cannot be read is never taken as equal to anything:
    // nothing is known about its content.
    if (db.GetFileMD5(da, la, a) != 0 || db.GetFileMD5(dbuf, lb, b) != 0) return true;
    return !SameDigest(da, la, dbuf, lb);
}

}  // namespace

bool CBreloDB::IsCBDChanged() {
    return Exists(m_cbd_path) && Exists(m_backup_cbd) && DigestsDiffer(*this, m_cbd_path, m_backup_cbd);
}

bool CBreloDB::IsCBPChanged() {
    return Exists(m_cbp_path) && Exists(m_backup_cbp) && DigestsDiffer(*this, m_cbp_path, m_backup_cbp);
}

bool CBreloDB::IsDBChanged() {
    CloseDB();
    return Exists(m_db_path) && Exists(m_backup_db) && DigestsDiffer(*this, m_db_path, m_backup_db);
}

bool CBreloDB::RefreshPair(const QString& source, const QString& copy, bool isDb, bool& lastResult) {
    if (!Exists(source)) return false;
    bool needCopy = !Exists(copy) || DigestsDiffer(*this, source, copy);
    if (!needCopy) return true;
    if (isDb && m_tbl_name.IsEmpty()) return false;
    // A card database with damaged pages or without its card table never
    // replaces the copy: that may be the last good one. The backup is then
    // not made.
    if (isDb && !IsCopyableCardDatabase(source)) {
        lastResult = false;
        return true;
    }
    // Every copy counts: one that failed is a backup that was not made.
    if (!CopyFileOver(source, copy)) lastResult = false;
    return true;
}

bool CBreloDB::IsCopyableCardDatabase(const QString& path) const {
    return IsSoundDatabase(path) && CardDatabaseProblem(path).isEmpty();
}

bool CBreloDB::AwaitsAccessConversion() const {
    return !Exists(m_db_path) && Exists(m_project_dir.str() + m_project_name.str() + QStringLiteral(".mdb"));
}

bool CBreloDB::BackupProject() {
    const QString dir = m_backup_dir;
    if (dir.isEmpty()) return false;
    // The card database is copied as a whole file, never while a connection
    // may still hold part of a change: the connection is closed first (the
    // next database step opens it again). A connection that cannot be
    // closed leaves no copy that could be trusted.
    if (m_card_db->IsOpen() && !CloseDB()) return false;
    // A project whose cards are still in an Access file has no card
    // database yet: it is copied once the conversion made it.
    const bool withDb = !AwaitsAccessConversion();
    if (!QFileInfo(dir).isDir()) {
        QDir().mkpath(dir);
        // A copy of a file that is there and could not be written fails
        // the backup; the card database must be there.
        const bool cbp = !Exists(m_cbp_path) || CopyFileOver(m_cbp_path, m_backup_cbp);
        const bool cbd = !Exists(m_cbd_path) || CopyFileOver(m_cbd_path, m_backup_cbd);
        const bool db = !withDb || (IsCopyableCardDatabase(m_db_path) && CopyFileOver(m_db_path, m_backup_db));
        return cbp && cbd && db;
    }
    bool last = true;
    if (!RefreshPair(m_cbp_path, m_backup_cbp, false, last)) return false;
    if (!RefreshPair(m_cbd_path, m_backup_cbd, false, last)) return false;
    if (withDb && !RefreshPair(m_db_path, m_backup_db, true, last)) return false;
    return last;
}

bool CBreloDB::BackupCBPAfterOpen() {
    if (!m_open_backed_up) return true;
    m_open_backed_up = false;
    bool last = true;
    return RefreshPair(m_cbp_path, m_backup_cbp, false, last) && last;
}

bool CBreloDB::BackupCBD() {
    const QString dir = m_backup_dir;
    if (dir.isEmpty()) return false;
    if (!QFileInfo(dir).isDir()) {
        QDir().mkpath(dir);
        return CopyFileOver(m_cbd_path, m_backup_cbd);
    }
    bool last = true;
    if (!RefreshPair(m_cbd_path, m_backup_cbd, false, last)) return false;
    return last;
}

bool CBreloDB::RestoreProject() {
    if (!QFileInfo(m_backup_dir.str()).isDir()) return false;
    // The card connection must not keep writing to the file being replaced.
    CloseDB();
    CopyFileOver(m_backup_cbp, m_cbp_path);
    CopyFileOver(m_backup_cbd, m_cbd_path);
    return CopyFileOver(m_backup_db, m_db_path);
}

bool CBreloDB::RestoreCBD() {
    if (!QFileInfo(m_backup_dir.str()).isDir()) return false;
    return CopyFileOver(m_backup_cbd, m_cbd_path);
}
