// The project database object: everything the card-design program knows about
// the open project (names, folder and paths, project-file settings, fields,
// columns, bindings, sequence state) and the two SQLite connections (the
// project's card database and the message database BRELO.db).
#pragma once
#include <QByteArray>
#include <QRect>
#include <QString>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "database/DatabaseUser.h"
#include "database/FixedText.h"
#include "platform/FileLock.h"
#include "platform/Profile.h"
#include "printlib/BreloTypes.h"
#include "database/SQLiteWrapper.h"
#include "database/RecordGrid.h"

class CBreloCommander;
class CBreloComm2Commander;

constexpr int kLanguageCount = 11;
constexpr int kMaxDesignFields = 100;
// A card table of kMaxDesignFields fields: the three fixed columns, one column
// per field and a settings column per picture field.
constexpr int kMaxTableColumns = 2 * kMaxDesignFields + 3;
constexpr int kMaxSeqItems = 10;

// Column suffix of a language index ("eng", "kor", ...); empty outside 0..10.
QString LanguageSuffix(int language);

struct DesignFieldEntry {
    int unit_id = 0;
    int kind = 0;  // 16 picture, 32 text, 64 barcode, 0 other
    FixedText<256> name;
    int x = 0, y = 0, height = 0, width = 0;
    std::uint8_t side = 0;
    int picture[10] = {};
};

struct TableColumnEntry {
    FixedText<256> name;
    FixedText<1024> value;
    std::int16_t type = 0;  // 10 TEXT, 11 BLOB, 4 INTEGER, 0 other
    int reserved1 = 0;
    int reserved2 = 0;
};

struct BindingEntry {
    int kind = 0;
    int column_kind = 0;
    int grid_flag = 0;
    int col_width = 0;
    FixedText<256> field_name;
    FixedText<256> column_name;
    FixedText<1024> value;
};

struct SeqItem {
    FixedText<256> name;
    FixedText<1024> format;
    int current = 0;
    int end = 0;
    int step = 0;
    int start = 0;
};

struct PrinterSelection {
    FixedText<1024> device;
    FixedText<1024> state;
    int value1 = 0;
    int value2 = 0;
};

class CBreloDB {
public:
    CBreloDB();
    ~CBreloDB();
    CBreloDB(const CBreloDB&) = delete;
    CBreloDB& operator=(const CBreloDB&) = delete;

    // Open state.
    int m_open_type = 2;
    int m_open_state = 1;
    int m_db_type = 0;

    // Counts.
    int m_dao_fieldcnt = 0;
    // Columns of m_dao_fieldcnt that the column list holds.
    int ColumnCount() const { return std::clamp(m_dao_fieldcnt, 0, kMaxTableColumns); }
    int m_cbd_imagecnt = 0;
    int m_prev_fieldcnt = 0;
    int m_binding_len = 0;

    // Settings and language.
    int m_language = 0;
    int m_ic_setup = 0;
    int m_rf_setup = 0;
    // "Skip electricity supply" of the chip and contactless plug-ins (their
    // settings files keep it; not saved with the project).
    int m_ic_power_skip = 0;
    int m_rf_power_skip = 0;
    int m_pwd_flag = 0;
    int m_backup_flag = 0;

    // Sequence formula state.
    int m_seq_start = 0;
    int m_seq_end = 0;
    int m_seq_step = 0;
    QString m_seq_format;
    std::array<SeqItem, kMaxSeqItems> m_seq_items{};
    int m_seq_count = 0;

    // Fixed text buffers (cleared by ResetProject).
    FixedText<256> m_uid;
    FixedText<256> m_prtmark_fname;
    FixedText<256> m_prtinfo_fname;
    FixedText<256> m_project_name;
    FixedText<256> m_cbp_name;
    FixedText<1024> m_project_dir;  // ends with '/'
    FixedText<1024> m_cbd_path;
    FixedText<1024> m_cbp_path;
    FixedText<256> m_db_name;
    FixedText<1024> m_db_path;
    FixedText<256> m_tbl_name;
    FixedText<1024> m_backup_dir;
    FixedText<1024> m_backup_cbd;
    FixedText<1024> m_backup_cbp;
    FixedText<1024> m_backup_db;
    FixedText<1024> m_ic_type;
    FixedText<1024> m_rf_type;
    // Settings files of the chosen chip and contactless plug-ins (not saved).
    FixedText<1024> m_ic_ini_path;
    FixedText<1024> m_rf_ini_path;

    // Project password: memory only, never written, kept across ResetProject.
    FixedText<1024> m_password;
    // Capture and plug-in paths used by the shell, record dialogs and issuing.
    FixedText<256> m_capture_plugin;
    FixedText<1024> m_capture_path;
    FixedText<1024> m_plugin_path;

    // Growable texts.
    QString m_pwd_text;
    QString m_cbd_fields;
    QString m_tbl_fields;
    QString m_col_widths;
    QString m_ic_fields;
    QString m_ic_outputs;
    QString m_rf_fields;
    QString m_rf_outputs;
    QString m_printer_name;

    // Tables of 100 entries.
    std::array<UnitInfo2, kMaxDesignFields> m_unit_info{};
    std::array<DesignFieldEntry, kMaxDesignFields> m_field_info{};
    std::array<TableColumnEntry, kMaxTableColumns> m_columns{};
    std::array<BindingEntry, kMaxDesignFields> m_bindings{};

    // Preview pictures of pages 0..3 (owned by the printer library).
    std::array<const void*, 4> m_preview{};

    // The two connections.
    std::unique_ptr<SQLiteWrapper> m_card_db;
    std::unique_ptr<SQLiteWrapper> m_msg_db;

    // Grids of the database view and of the preview pane (owned by the views).
    RecordGrid* m_grid = nullptr;
    RecordGrid* m_pane_grid = nullptr;

    // The main frame's printer libraries, through which the design's fields
    // are read (set by the frame; the issuing engine has its own).
    CBreloCommander* m_commp = nullptr;
    CBreloComm2Commander* m_comm2 = nullptr;

    int m_model_code = 0;
    int m_model_2 = 0;       // the queue mode found with the model code
    int m_mag_encoding = 0;
    // The new-project wizard's card layout 1-4 (landscape or portrait,
    // one- or two-sided).
    int m_card_layout = 1;
    PrinterSelection m_printer;

    // Message texts by key (UTF-8 bytes) and resource texts by number, per language.
    std::array<std::unordered_map<std::string, QString>, kLanguageCount> m_msg_maps;
    std::array<std::unordered_map<std::int32_t, QString>, kLanguageCount> m_res_maps;
    // The message text of a key and the resource text of a number in the
    // current language ("\r\n" escapes turned into line breaks); empty when
    // the tables lack it. The shell's lookups read these.
    QString MsgText(const std::string& key) const;
    QString ResText(std::int32_t number) const;

    // Record view state words.
    int m_page_first = 1;
    int m_page_last = 50;
    int m_prev_first = 1;
    int m_prev_last = 50;
    int m_fill_down = 1;
    int m_print_filter = 0;
    int m_cur_row = 0;
    int m_cur_col = 0;
    int m_recordset_loaded = 0;
    int m_print_done = 0;
    int m_laser_on = 0;
    int m_requested_row = 0;
    int m_reload_flag = 0;
    int m_filling = 0;
    int m_active_row_pos = 0;
    QString m_base_query;
    // The concatenation dialog's result ("=CON(A,B)"), emptied by its caller.
    QString m_concat_expr;

    // Paths and lifecycle.
    void MakeProjectPaths();
    void ResetProject();
    // The design's magnetic tracks to and from the magnetic part of the
    // design's printer setup (defined with the design document).
    void MakeMagneticData();
    void MakeMagneticSetup();
    void SetTableName();
    bool OpenDB();
    bool ReOpenDB(const QString& path);
    bool CloseDB();
    bool OpenMsgDB(const QString& path);
    bool CloseMsgDB();
    // With the card database missing and the project's older Access card
    // database present, runs the conversion offer first (the user's
    // OfferAccessConversion) and gives up unless it converted.
    bool CreateDatabase(const QString& fieldList);
    // What the conversion drives while it runs: the progress range and
    // position, the status text, and pump, which dispatches pending window
    // events and answers false when the user abandoned the conversion.
    struct ConversionProgress {
        std::function<void(int)> setRange;
        std::function<void(int)> setPosition;
        std::function<void(const QString&)> setStatus;
        std::function<bool()> pump;
    };
    // Converts the Access card database at `mdbPath` into the card database
    // `dbPath`: built in a scratch file beside it and moved into place only
    // when every record came over; the Access file is only read. Non-zero on
    // success; otherwise nothing is left at `dbPath` and `error` says why.
    int MDBConvertToSQLite_For32(const QString& mdbPath, const QString& dbPath, const ConversionProgress& progress,
                                 QString* error = nullptr);
    bool CheckTable(const QString& table);
    bool RenameTable(const QString& oldName, const QString& newName);
    void SetLanguage(int commandId);
    bool SaveCBPPath();
    bool DeleteFolderFiles(const QString& folder, const QString& filter);
    // Remembers the data grid of the database view and the pane's field grid.
    void AttachGrid(RecordGrid* grid) { m_grid = grid; }
    void AttachPaneGrid(RecordGrid* grid) { m_pane_grid = grid; }
    // Prepares the data grid's columns from the bindings.
    void SetupGridColumns();
    // Grid column widths of the bindings from m_col_widths (0 or empty -> 16).
    std::vector<int> BindingColumnWidths() const;

    // The lock beside the open project (its folder, its name, ".lock") that
    // keeps a second Plastora from opening it. False, with the message text
    // in `refusal`, when another process holds it; a folder where no lock
    // can be made does not stop the open.
    bool TakeProjectLock(QString& refusal);
    void ReleaseProjectLock() { m_project_lock.Release(); }
    QString ProjectLockPath() const;

    // A project whose folder or files cannot be written opens read-only:
    // nothing is written into it (no backups, no project-file rewrites).
    // ProbeReadOnly decides it for the paths just made; the text tells the
    // user why and what can be done.
    bool ProbeReadOnly();
    bool IsReadOnly() const { return m_read_only; }
    QString ReadOnlyCause() const;
    QString ReadOnlyText() const;

    // Project file. SaveCBP is false when the file could not be written
    // (the previous file stays whole); CBPWriteErrorText says why.
    bool SaveCBP();
    QString CBPWriteErrorText() const;
    // SaveCBP, with a failure told to the user with its cause.
    bool SaveCBPOrTell();
    // Removes the temp files of interrupted saves of the design and project
    // files (their writers are gone).
    void RemoveOrphanTempFiles();
    bool LoadCBP(const QString& path, bool project);
    // An open that failed after LoadCBP: the project file's backup mark
    // goes back to what it was, so the project is not taken later for one
    // that was left open.
    void UndoOpenMark();
    bool CopyProjectSettings(const QString& otherCbp);

    // Backup and restore.
    int GetFileMD5(char* digest, int& length, const QString& path);
    bool IsCBDChanged();
    bool IsCBPChanged();
    bool IsDBChanged();
    bool BackupProject();
    // True while the project has an Access card file and no card database yet.
    bool AwaitsAccessConversion() const;
    // After the opening of a project has written its project file: the
    // backup copy takes what the open wrote, when the open refreshed the
    // backup copies (a user who kept the files of an interrupted run keeps
    // the old copies). True when nothing failed.
    bool BackupCBPAfterOpen();
    bool BackupCBD();
    bool RestoreProject();
    bool RestoreCBD();
    // Copies `file` into the Backup folder under its name with its time
    // ("Staff.20240131-142502.cbd"), before something replaces it. The path
    // of the copy, empty when it could not be made.
    QString KeepBesideBackup(const QString& file);
    // Before an open refreshes the backups: every copy that differs from
    // its file (it may be the last good one) is kept beside the backups.
    // False when one could not be kept (the backups then stay).
    bool KeepCopiesAboutToBeReplaced();
    // The notice of files that differ from their backups at an open: the
    // interrupted run's when the project file says it was left open.
    const char* BackupNoticeKey() const;
    // One line for each project file that differs from its backup copy:
    // which of the two is newer, with both times.
    QString BackupComparisonText();

    // The card table: design fields, columns, bindings.
    int CheckFieldInfo(QString& fieldList);
    int VerifyFieldInfo();
    static int IsReservedFieldName(const QString& name);
    int CreateCardTable();
    int SQLite_GetFieldListInTable();
    int GetColumnTypes();
    int BuildCBDFieldBinding(bool keepFilterList);
    // The binding of a design field: its index, -1 for none; the card-table
    // column it is bound to, empty for none.
    int FindBinding(const QString& fieldName) const;
    QString BoundColumn(const QString& fieldName) const;
    // Appends every binding's names and data-grid width to the three BIND
    // lists (emptied by the caller). A field's width as it was stored
    // (`storedFields`/`storedWidths`, the lists before they were emptied)
    // stays as written while the grid shows that same width, and whenever
    // the grid has no rows to measure.
    int BuildColumnWidths(const QString& storedFields = {}, const QString& storedWidths = {});
    int VerifyAndQuery(const SqlQuery& query);
    // Brings bindings and columns in line with the design's fields.
    int SQLite_ChangeFieldList();
    // Adds the print columns PRTMARK and PRTINFO when the card table lacks
    // them (a table made elsewhere); 0, told with SQLite's reason, when one
    // cannot be added.
    int AddMissingPrintColumns();
    // With no binding in place (a project just opened), the bindings the
    // project file keeps: each design field named in CBD_Fields is bound to
    // its TBL_Fields column when the table has that column with the field's
    // type, so a field bound to a column of another name keeps it.
    void RestoreSavedBindings();

    // The record set and its windows in the data grid.
    int SQLite_GetRecordSet(const SqlQuery& query);
    int SQLite_GetRecordSetThroughScope();
    int SQLite_ViewRecordSet(int clear);
    int LoadRecordPage(int row);
    int RefreshRecordPage();
    int ResetRecordView();
    int ResetFieldGrid();
    int GoToRecord(int row);
    // The found record of Go To Record and the searches: its row selected
    // alone, in the middle of the grid, the rows around it filled.
    void ShowFoundRecord(int row);
    int FindNextByPrintMark(int printed);
    int FindNextString(const QString& text);
    SqlQuery MakePrintMarkQuery() const;
    // The record set of a print filter as the ribbon's filter buttons open
    // it: 0 every record, 1 the printed, 2 the unprinted.
    SqlQuery PrintFilterQuery(int kind) const;
    // The number of records of the stored record set: for the whole table
    // and the print filters (sorted or not) from counts kept until the
    // table changes, otherwise from the set's key list.
    int RecordSetCount();
    int SortRecordSet(int binding);
    int OnGridHeaderClick(int row, int col);
    // Moves the window for a scroll of the grid to top row `top`.
    int ScrollRecordWindow(int top, bool down);
    // The INDEX_ of the record at grid row `row` of the loaded window (0
    // when the window has no such row or no INDEX_ column).
    std::int64_t RowKey(int row) const;

    // Record changes and print marks.
    int MarkSelectedRecords(int mark);
    int MarkRecords(int count, const int* rows, int mark);
    int DeleteRecords();
    int SaveRecords(int mark);
    int UpdateRecord(int row, int mark);
    int UpdateGridCell(int row, int col, const QString& value);
    // The grid rows a mark or delete command works on.
    std::vector<int> SelectedRecordRows() const;

    // Cards out at a printer. NoteCardSent leaves the trace of a card about
    // to be sent in its record's print information; WriteCardResult writes
    // the print mark ("*" or empty) and ends the trace in one step. False,
    // with the database's cause in m_card_db->LastErrorText(), when the
    // record could not be written.
    bool NoteCardSent(std::int64_t key, const QString& printer);
    bool WriteCardResult(std::int64_t key, const QString& mark);
    // A card whose trace outlived the program: sent, never confirmed.
    struct SentCard {
        std::int64_t key = 0;
        QString when, printer;  // as the trace tells them
        QString mark;           // the record's print mark now
        QString label;          // the record's first bound text column
    };
    std::vector<SentCard> UnconfirmedCards();
    // The user's answer for such a card: printed marks it, not printed
    // leaves its mark as it was; either way its trace ends.
    bool SettleSentCard(std::int64_t key, bool printed);

    // The laser unit: calibration into the controller's settings file, connection.
    int InitLaserPX(const QString& description);
    int SaveLaserPXConfig(int kind, const std::int32_t field[4], const std::int32_t galvo[11]);
    QString LaserConfigPath() const;
    // The taken magnetic tracks into the driver's private settings area of
    // the printer model (`size` bytes at `area`).
    void FillMagneticTracks(int modelCode, std::uint8_t* area, std::size_t size);

    // The current record on the design and in the preview pane.
    bool RefreshCBD();
    bool ShowRecord(int row);
    bool ApplyRecordToDesign(int row);
    QString FindPictureFieldAt(int x, int y);
    bool SaveSelectedPreviews(int flag);
    bool SavePreviewImages(const std::vector<std::int64_t>& keys);
    bool SaveDIBToFile(const QString& path, const BreloBitmapInfoHeader* dib);
    // False when column `col`'s value is too long for the EAN-13 barcode it feeds.
    bool CheckEAN13Length(int col);
    int m_cfg_applied = 0;
    int m_pane_tab = 0;  // the preview pane's page (0..3)
    int m_pane_field_tab = 0;  // the pane's field list: 0 design fields, 1 table columns

    // Sequence formulas.
    bool ParseSEQ(const QString& text);
    QString ComputeSEQ(const QString& formula);

    // Repair of a damaged card database; only the SQL layer calls it.
    bool RepairDatabase();
    bool IsRepairing() const { return m_repairing; }
    // What the last successful repair did: the records carried over, the
    // records it could not read (-1 when their number is not known), where
    // the damaged file was kept.
    struct RepairOutcome {
        long long kept = 0;
        long long unreadable = -1;
        QString damagedCopy;
        QString goodBackup;  // the last good backup copy, set aside; empty when there was none
    };
    // True when the file is a database whose pages SQLite finds sound.
    static bool IsSoundDatabase(const QString& path);
    // Why the card database at `path` cannot be used, in SQLite's words (it
    // cannot be opened or read, or it holds neither the card table nor a
    // user table the open renames to it); empty when its records can be read.
    QString CardDatabaseProblem(const QString& path) const;
    // At the project's check: a card database that cannot be used is told
    // with its cause and with the backup copy that can replace it (OK opens
    // the backup dialog). False while it stays unusable: until it is
    // replaced OpenDB does not open it.
    bool CardDatabaseUsableOrTold();
    const RepairOutcome& LastRepair() const { return m_last_repair; }
    // The bound on a repair's look-ups of single records across damaged
    // pages (a million; the fuzz target takes fewer to stay quick): the
    // records past it are not carried over.
    static constexpr long kRepairLookups = 1000000;
    void SetRepairLookupBound(long lookups) { m_repair_lookups = lookups; }
    // The text that tells the user what the last repair did and where the
    // damaged file and the last good backup copy are.
    QString RepairReportText() const;

    // What the database asks of the program around it; the null user
    // (NullDatabaseUser) until the program hands its own, and again after
    // SetUser(nullptr). The user outlives its time here.
    IDatabaseUser& User() const { return *m_user; }
    void SetUser(IDatabaseUser* user);
    // The library that fills fields and draws previews for the design's
    // printer is BreloCommP (otherwise BreloComm2).
    bool UseCommP() const { return m_user->DriverModelType() == 6; }

private:
    static IDatabaseUser& NullUser();
    IDatabaseUser* m_user = &NullUser();
    void ReadProjectSettings();
    int LoadWindow(int first, int last);
    void ClampWindow();
    // The project file as SaveCBP last left it, and the keys it wrote.
    struct SavedProjectFile {
        bool valid = false;
        QString path;
        std::pair<qint64, qint64> stamp;  // size, time
        std::vector<brelo::ProfileEntry> entries;
    } m_saved_cbp;
    bool RefreshPair(const QString& source, const QString& copy, bool isDb, bool& lastResult);
    // A card database that may become the backup copy: sound, with its card table.
    bool IsCopyableCardDatabase(const QString& path) const;
    // The last LoadCBP of a project refreshed the backup copies.
    bool m_open_backed_up = false;
    // The backup mark the last LoadCBP found ("" when there was none).
    QString m_open_mark_before;
    bool m_open_mark_written = false;
    int m_cbp_write_error = 0;  // errno of the last failed SaveCBP
    bool m_cbp_failure_told = false;  // told by SaveCBPOrTell since the last good write
    bool m_read_only = false;
    int m_read_only_error = 0;
    brelo::HeldFileLock m_project_lock;
    // The scratch folder of the open project, held (a shared lock on its
    // ".inuse" file) while the project is open in this program.
    void ClaimScratchFolder(const QString& folder);
    void ReleaseScratchFolder();
    int m_scratch_lock = -1;
    QString m_scratch_folder;
    bool m_card_db_unusable = false;       // set by CardDatabaseUsableOrTold
    std::atomic<bool> m_repairing{false};  // read by any thread that meets a corrupt file
    RepairOutcome m_last_repair;
    long m_repair_lookups = kRepairLookups;
    std::thread::id m_owner_thread;  // the user-interface thread
};

extern CBreloDB g_BreloDB;

// A field or column name as a plain file-name part: every character that
// is not a letter, a digit, '-' or '_' becomes '_', and the text is never
// empty, "." or "..".
QString SafeFileNamePart(const QString& name);

// Sequence formats: only "%d" with optional '0' / '-' flags and a width.
bool IsValidSeqFormat(const QString& format);
// Formats `value` with a format that passed IsValidSeqFormat (others give
// an empty text); bounded to `capacity - 1` characters.
QString FormatSeqValue(const QString& format, int value, int capacity = 4096);
// The same into a caller's buffer of `size` characters; returns 1.
int FormatText(char16_t* buffer, int size, const QString& format, int value);

// Copies a file over another through a temp file and a rename, so the
// target is never left half-written; false when the source is no file or
// the copy failed.
bool CopyFileOver(const QString& from, const QString& to);
