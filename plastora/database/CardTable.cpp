// The card table: the design's fields as read from the printer library, the
// table's columns, the bindings between them, and bringing the table in
// line with a changed design.
#include <QStringList>
#include <algorithm>

#include "core/TraceLog.h"
#include "database/CBreloDB.h"
#include "database/DbMessages.h"
#include "platform/FormatQt.h"
#include "platform/Profile.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"

namespace {

const QString kFixedDefinition = QStringLiteral("INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT");

QString ConfigName(const QString& column) { return column + QStringLiteral("_CONFIG"); }
QString TextDef(const QString& column) { return QuoteIdent(column) + QStringLiteral(" TEXT"); }
QString BlobDef(const QString& column) { return QuoteIdent(column) + QStringLiteral(" BLOB"); }

void Trace(const char* tag, const QString& format, const QString& arg = QString()) {
    WriteTraceLog(QString::fromLatin1(tag), format, arg);
}

// The design's document calls: field work needs no device, so the library
// is called with the binder's handle, whatever it is (0 without a device).
template <class Binder>
struct DocLib {
    Binder* b;
    bool Usable() const { return b && b->m_pfnGetFieldCount && b->m_pfnGetFieldName && b->m_pfnGetFieldLinkedUnitInfo2; }
    std::int32_t FieldCount(std::int32_t* n) const { return b->m_pfnGetFieldCount(b->DeviceHandle(), n); }
    std::int32_t FieldName(std::int32_t i, char16_t* buf, std::int32_t len) const {
        return b->m_pfnGetFieldName(b->DeviceHandle(), i, buf, len);
    }
    std::int32_t Unit(const char16_t* name, UnitInfo2* u) const {
        return b->m_pfnGetFieldLinkedUnitInfo2(b->DeviceHandle(), name, u, 0);
    }
    void Close() const {
        if (b->m_pfnCloseDocument) b->m_pfnCloseDocument(b->DeviceHandle());
    }
};

template <class Binder>
int ReadFields(CBreloDB& db, const DocLib<Binder>& lib, QString& out) {
    if (!lib.Usable()) return 0;
    std::int32_t count = 0;
    lib.FieldCount(&count);
    Trace("CBreloDB::CheckFieldInfo", QStringLiteral("iFieldCount = %s"), QString::number(count));
    // The tables hold 100 fields: a design with more is read as far as they go.
    count = std::clamp<std::int32_t>(count, 0, kMaxDesignFields);
    db.m_cbd_imagecnt = count;
    UnitInfo2 unit{};
    for (int i = 0; i < count; ++i) {
        unit = UnitInfo2{};
        unit.request = 2;
        char16_t name[256] = {};
        if (lib.FieldName(i, name, 256) != 0) {
            lib.Close();
            return 0;
        }
        name[255] = 0;
        if (lib.Unit(name, &unit) != 0) {
            lib.Close();
            return 0;
        }
        const QString fieldName = QString::fromUtf16(name);
        out += fieldName + QLatin1Char('|');
        DesignFieldEntry& f = db.m_field_info[static_cast<size_t>(i)];
        f = DesignFieldEntry{};
        f.kind = (unit.kind == 16 || unit.kind == 32 || unit.kind == 64) ? unit.kind : 0;
        f.name = fieldName;
        f.unit_id = unit.unitId;
        f.x = unit.x;
        f.y = unit.y;
        f.height = unit.height;
        f.width = unit.width;
        f.side = unit.side;
        if (unit.kind == 16) {
            f.picture[0] = unit.brightness;
            f.picture[1] = unit.contrast;
            f.picture[2] = unit.rotation;
            f.picture[3] = unit.zoomX;
            f.picture[4] = unit.arrangement;
            f.picture[5] = unit.offsetX;
            f.picture[6] = unit.offsetY;
            f.picture[7] = unit.zoomMethod;
            f.picture[8] = unit.autoPortrait;
            f.picture[9] = unit.autoEffect;
        }
        db.m_unit_info[static_cast<size_t>(i)] = unit;
    }
    if (!out.isEmpty()) out.chop(1);
    return 1;
}

void ClearBinding(BindingEntry& b) { b = BindingEntry{}; }

// The fixed columns and the picture settings columns are never a field's.
bool IsFixedOrConfigColumn(const QString& name) {
    return name.compare(QLatin1String("INDEX_"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("PRTMARK"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("PRTINFO"), Qt::CaseInsensitive) == 0 || name.contains(QLatin1String("_CONFIG"));
}

}  // namespace

int CBreloDB::CheckFieldInfo(QString& fieldList) {
    Trace("CBreloDB::CheckFieldInfo", QStringLiteral("START"));
    fieldList.clear();
    if (!RefreshCBD()) return 0;
    if (UseCommP()) return ReadFields(*this, DocLib<CBreloCommander>{m_commp}, fieldList);
    return ReadFields(*this, DocLib<CBreloComm2Commander>{m_comm2}, fieldList);
}

int CBreloDB::VerifyFieldInfo() {
    QString scratch;
    if (CheckFieldInfo(scratch)) return 1;
    ShowDbMessage("M0034");
    return 0;
}

int CBreloDB::IsReservedFieldName(const QString& name) {
    static const QString forbidden = QStringLiteral("!@#$%^&*()-+=`~{}[]\\|<>,.?/'\"\r\n\t");
    for (QChar c : name)
        if (forbidden.contains(c)) return 0;
    const QString upper = name.toUpper();
    if (upper == QLatin1String("INDEX") || upper == QLatin1String("PRTINFO") || upper == QLatin1String("PRTMARK"))
        return 0;
    return 1;
}

int CBreloDB::CreateCardTable() {
    if (!m_card_db) {
        m_card_db = std::make_unique<SQLiteWrapper>();
        m_card_db->SetCardDatabase(true);
    }
    if (!m_card_db->ReOpen(m_db_path)) return 0;
    if (!m_card_db->CreateTable(m_tbl_name, kFixedDefinition)) return 0;
    // Both lists in one rewrite of the project file.
    const std::string path = QString(m_cbp_path).toLocal8Bit().toStdString();
    brelo::WritePrivateProfileStrings({{u"BIND", u"CBD_Fields", u""}, {u"BIND", u"TBL_Fields", u""}}, path,
                                      brelo::ProfileEncoding::Utf16LE);
    return 1;
}

int CBreloDB::SQLite_GetFieldListInTable() {
    Trace("CBreloDB::SQLite_GetFieldListInTable", QStringLiteral("START"));
    for (auto& c : m_columns) c = TableColumnEntry{};
    if (!OpenDB()) return 0;
    if (!m_card_db->LoadColumns(m_tbl_name)) return 0;
    const auto& defs = m_card_db->GetTableColumns();
    m_dao_fieldcnt = static_cast<int>(defs.size());
    Trace("CBreloDB::SQLite_GetFieldListInTable", QStringLiteral("m_dao_fieldcnt = %s"), QString::number(m_dao_fieldcnt));
    // Readers stop at the first empty name.
    const int n = ColumnCount();
    for (int i = 0; i < n; ++i) {
        m_columns[static_cast<size_t>(i)].name = defs[static_cast<size_t>(i)]->GetName();
        m_columns[static_cast<size_t>(i)].type = static_cast<std::int16_t>(defs[static_cast<size_t>(i)]->GetTypeCode());
    }
    return 1;
}

int CBreloDB::GetColumnTypes() {
    if (!OpenDB() || !SQLite_GetFieldListInTable()) return 0;
    m_card_db->ClearColumns();
    const int n = ColumnCount();
    for (int i = 0; i < n; ++i) {
        const TableColumnEntry& c = m_columns[static_cast<size_t>(i)];
        SQLiteColumn* col = m_card_db->AddColumnRecord(c.name, c.type == kTypeBlob ? QStringLiteral("BLOB") : QStringLiteral("TEXT"));
        if (col) col->AddValue(QString());
    }
    return 1;
}

int CBreloDB::FindBinding(const QString& fieldName) const {
    for (int b = 0; b < std::clamp(m_binding_len, 0, kMaxDesignFields); ++b)
        if (QString(m_bindings[static_cast<size_t>(b)].field_name) == fieldName) return b;
    return -1;
}

QString CBreloDB::BoundColumn(const QString& fieldName) const {
    const int b = FindBinding(fieldName);
    return b < 0 ? QString() : m_bindings[static_cast<size_t>(b)].column_name.str();
}

int CBreloDB::BuildCBDFieldBinding(bool keepFilterList) {
    // The lists as the bindings last left them: TBL_Fields item by item
    // with CBD_Fields, in binding order.
    const QStringList boundFields = m_cbd_fields.isEmpty() ? QStringList() : m_cbd_fields.split(u'|');
    m_cbd_fields.clear();
    const int count = std::clamp(m_cbd_imagecnt, 0, kMaxDesignFields);
    for (int i = 0; i < count; ++i) {
        BindingEntry& b = m_bindings[static_cast<size_t>(i)];
        const DesignFieldEntry& f = m_field_info[static_cast<size_t>(i)];
        b.field_name = QString(f.name);
        if (f.kind == 16) b.kind = 11;
        else if (f.kind == 32 || f.kind == 64) b.kind = 10;
        m_cbd_fields += QString(f.name) + QLatin1Char('|');
    }
    m_binding_len = count;
    auto bindOwnNames = [this] {
        m_tbl_fields = m_cbd_fields;
        for (int j = 0; j < m_binding_len; ++j) {
            BindingEntry& b = m_bindings[static_cast<size_t>(j)];
            b.column_name = QString(b.field_name);
            b.column_kind = b.kind;
            b.value.Clear();
        }
    };
    if (m_binding_len == 0) {
        m_cbd_fields.clear();
        m_tbl_fields.clear();
        for (auto& b : m_bindings) ClearBinding(b);
    } else {
        m_cbd_fields.chop(1);
        if (m_tbl_fields.isEmpty()) m_tbl_fields = m_cbd_fields;
        QStringList items = m_tbl_fields.split(QLatin1Char('|'));
        const QStringList fieldNames = m_cbd_fields.split(QLatin1Char('|'));
        // Bindings kept in another order than the design's (the reconciliation
        // appends the fields it binds) are paired with their fields by name.
        if (boundFields.size() == items.size() && items.size() == fieldNames.size() && boundFields != fieldNames) {
            const QStringList widths = m_col_widths.split(u'|');
            QStringList paired, pairedWidths;
            for (const QString& name : fieldNames) {
                const qsizetype at = boundFields.indexOf(name);
                if (at < 0) break;
                paired << items[at];
                if (widths.size() == boundFields.size()) pairedWidths << widths[at];
            }
            if (paired.size() == items.size()) {
                items = paired;
                m_tbl_fields = paired.join(u'|');
                if (pairedWidths.size() == paired.size()) m_col_widths = pairedWidths.join(u'|');
            }
        }
        // A binding is checked against the table's columns: read them when
        // they are not known yet.
        if (ColumnCount() == 0 || m_columns[0].name.IsEmpty()) SQLite_GetFieldListInTable();
        const int columns = ColumnCount();
        if (items.size() == m_binding_len) {
            for (int j = 0; j < m_binding_len; ++j) {
                const QString& item = items[j];
                // A binding holds when it names a column of the table; before
                // the table's columns are known, when it names a design field.
                // Whole names only: a part of another name binds to nothing.
                // An empty item is a field the user left unbound.
                bool valid = item.isEmpty() || (columns == 0 && fieldNames.contains(item));
                for (int c = 0; !valid && c < columns; ++c)
                    valid = QString(m_columns[static_cast<size_t>(c)].name) == item;
                if (!valid) {
                    bindOwnNames();
                    break;
                }
                BindingEntry& b = m_bindings[static_cast<size_t>(j)];
                b.column_name = item;
                b.column_kind = b.kind;
            }
        } else {
            bindOwnNames();
        }
    }
    SaveCBPOrTell();
    if (!keepFilterList) m_user->FillFilterCombos();
    return 1;
}

int CBreloDB::BuildColumnWidths(const QString& storedFields, const QString& storedWidths) {
    const QStringList names = storedFields.isEmpty() ? QStringList() : storedFields.split(u'|');
    const QStringList widths = storedWidths.isEmpty() ? QStringList() : storedWidths.split(u'|');
    const bool measured = m_grid && m_grid->GetMaxRows() >= 1;
    for (int i = 0; i < m_binding_len; ++i) {
        BindingEntry& b = m_bindings[static_cast<size_t>(i)];
        m_cbd_fields += QString(b.field_name) + QLatin1Char('|');
        m_tbl_fields += QString(b.column_name) + QLatin1Char('|');
        const qsizetype at = names.indexOf(QString(b.field_name));
        const bool known = at >= 0 && at < widths.size();
        const QString stored = known ? widths[at].trimmed() : QString();
        const int storedWidth = stored.toInt() > 0 ? stored.toInt() : 16;  // 0 or empty: the default
        const int shown = measured ? m_grid->GetColValue(i + 2) : 0;
        if (known && (!measured || shown == storedWidth)) {
            b.col_width = stored.toInt();
            m_col_widths += stored + QLatin1Char('|');
        } else {
            b.col_width = shown;
            m_col_widths += QString::number(shown) + QLatin1Char('|');
        }
    }
    if (!m_cbd_fields.isEmpty()) m_cbd_fields.chop(1);
    if (!m_tbl_fields.isEmpty()) m_tbl_fields.chop(1);
    if (!m_col_widths.isEmpty()) m_col_widths.chop(1);
    return 1;
}

int CBreloDB::VerifyAndQuery(const SqlQuery& query) {
    VerifyFieldInfo();
    SQLite_GetRecordSet(query);
    return 1;
}

void CBreloDB::SetupGridColumns() {
    m_user->FillFilterCombos();
    if (m_binding_len > 0) {
        m_user->SetRibbonState(3);
        if (m_grid) m_grid->SetMaxCols(m_binding_len + 1);
    }
    const std::vector<int> widths = BindingColumnWidths();
    for (int i = 0; i < m_binding_len; ++i) {
        BindingEntry& b = m_bindings[static_cast<size_t>(i)];
        b.grid_flag = 0;
        if (!m_grid) continue;
        m_grid->SetColWidth(i + 2, i < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(i)] : 16);
        m_grid->SetCol(i + 2);
        m_grid->SetRow(-32767);
        m_grid->SetText(QString(b.field_name) + QStringLiteral("   "));
        m_grid->SetRow(-32766);
        m_grid->SetText(QString(b.column_name) + QStringLiteral("   "));
    }
}

// ---------------------------------------------------------------------------
// Field list change.

int CBreloDB::AddMissingPrintColumns() {
    for (const char* name : {"PRTMARK", "PRTINFO"}) {
        const QString column = QString::fromLatin1(name);
        bool present = false;
        for (int c = 0; c < ColumnCount() && !present; ++c)
            present = QString(m_columns[static_cast<size_t>(c)].name).compare(column, Qt::CaseInsensitive) == 0;
        if (present) continue;
        m_card_db->ClearLastError();
        if (!m_card_db->AddColumn(m_tbl_name, TextDef(column)) || !SQLite_GetFieldListInTable()) {
            const QString cause = m_card_db->LastErrorText();
            ShowDbText(
                brelo::QFormat(MsgText("M0203"), m_tbl_name.str(), column, cause.isEmpty() ? MsgText("M0033") : cause));
            return 0;
        }
    }
    return 1;
}

void CBreloDB::RestoreSavedBindings() {
    if (m_binding_len != 0 || m_cbd_fields.isEmpty() || m_tbl_fields.isEmpty()) return;
    const QStringList fields = m_cbd_fields.split(u'|');
    const QStringList columns = m_tbl_fields.split(u'|');
    if (fields.size() != columns.size()) return;
    const int fieldCount = std::clamp(m_cbd_imagecnt, 0, kMaxDesignFields);
    for (int fi = 0; fi < fieldCount && m_binding_len < kMaxDesignFields; ++fi) {
        const DesignFieldEntry& f = m_field_info[static_cast<size_t>(fi)];
        const qsizetype at = fields.indexOf(f.name.str());
        if (at < 0 || columns[at].isEmpty() || IsFixedOrConfigColumn(columns[at])) continue;
        const int kind = f.kind == 16 ? kTypeBlob : kTypeText;
        bool fits = false;
        for (int c = 0; c < ColumnCount() && !fits; ++c) {
            const TableColumnEntry& col = m_columns[static_cast<size_t>(c)];
            fits = QString(col.name) == columns[at] && col.type == kind;
        }
        if (!fits) continue;
        BindingEntry& b = m_bindings[static_cast<size_t>(m_binding_len++)];
        ClearBinding(b);
        b.field_name = f.name.str();
        b.column_name = columns[at];
        b.kind = kind;
        b.column_kind = kind;
    }
}

int CBreloDB::SQLite_ChangeFieldList() {
    const char* tag = "CBreloDB::SQLite_ChangeFieldList";
    Trace(tag, QStringLiteral("m_cbd_imagecnt = %s"), QString::number(m_cbd_imagecnt));
    if (!SQLite_GetFieldListInTable()) return 0;
    if (!AddMissingPrintColumns()) return 0;
    RestoreSavedBindings();
    const QString table = m_tbl_name;
    const int fieldCount = std::clamp(m_cbd_imagecnt, 0, kMaxDesignFields);
    auto reread = [this] { return SQLite_GetFieldListInTable() != 0; };
    auto drop = [&](const QString& column) { return m_card_db->DropColumns(table, column) && reread(); };

    if (fieldCount == 0) {
        for (int i = 0; i < m_binding_len && i < kMaxDesignFields; ++i) ClearBinding(m_bindings[static_cast<size_t>(i)]);
        m_binding_len = 0;
    } else {
        Trace(tag, QStringLiteral("m_binding_len = %s"), QString::number(m_binding_len));
        // Bindings of fields that left the design go; the others close up.
        int kept = 0;
        for (int i = 0; i < m_binding_len && i < kMaxDesignFields; ++i) {
            const QString name = m_bindings[static_cast<size_t>(i)].field_name;
            bool inDesign = false;
            for (int f = 0; f < fieldCount && !inDesign; ++f) inDesign = QString(m_field_info[static_cast<size_t>(f)].name) == name;
            if (inDesign) {
                if (kept != i) m_bindings[static_cast<size_t>(kept)] = m_bindings[static_cast<size_t>(i)];
                ++kept;
            }
        }
        for (int i = kept; i < m_binding_len && i < kMaxDesignFields; ++i) ClearBinding(m_bindings[static_cast<size_t>(i)]);
        m_binding_len = kept;

        for (int fi = 0; fi < fieldCount; ++fi) {
            const DesignFieldEntry& f = m_field_info[static_cast<size_t>(fi)];
            const QString fname = f.name;
            bool bound = false;
            for (int i = 0; i < m_binding_len; ++i) {
                BindingEntry& b = m_bindings[static_cast<size_t>(i)];
                if (QString(b.field_name) != fname) continue;
                bound = true;
                const int kind = f.kind == 16 ? 11 : (f.kind == 32 || f.kind == 64) ? 10 : 0;
                if (kind == 0 || kind == b.kind) continue;
                const QString c = b.column_name;
                if (!drop(c) || !drop(ConfigName(c))) return 0;
                if (kind == 10) {
                    if (!m_card_db->AddColumn(table, TextDef(c))) return 0;
                } else if (!m_card_db->AddColumn(table, BlobDef(c)) || !m_card_db->AddColumn(table, TextDef(ConfigName(c)))) {
                    return 0;
                }
                b.kind = kind;
                b.column_kind = kind;
            }
            if (bound) continue;
            if (m_binding_len >= kMaxDesignFields) break;
            const int kind = f.kind == 16 ? 11 : 10;
            int match = -1;
            for (int c = 0; c < ColumnCount(); ++c) {
                const QString cname = m_columns[static_cast<size_t>(c)].name;
                if (cname.isEmpty()) break;
                if (cname.compare(fname, Qt::CaseInsensitive) == 0) {
                    match = c;
                    break;
                }
            }
            QString column = fname;
            if (match >= 0) {
                column = m_columns[static_cast<size_t>(match)].name;
                if (m_columns[static_cast<size_t>(match)].type != kind) {
                    if (!drop(column) || !drop(ConfigName(column))) return 0;
                    if (kind == 10) {
                        if (!m_card_db->AddColumn(table, TextDef(column))) return 0;
                    } else if (!m_card_db->AddColumn(table, BlobDef(fname)) ||
                               !m_card_db->AddColumn(table, TextDef(ConfigName(fname)))) {
                        return 0;
                    }
                }
            } else if (kind == 11) {
                if (!m_card_db->AddColumn(table, BlobDef(fname)) || !m_card_db->AddColumn(table, TextDef(ConfigName(fname))))
                    return 0;
            } else if (!m_card_db->AddColumn(table, TextDef(fname))) {
                return 0;
            }
            BindingEntry& b = m_bindings[static_cast<size_t>(m_binding_len)];
            ClearBinding(b);
            b.field_name = fname;
            b.column_name = column;
            b.kind = kind;
            b.column_kind = kind;
            ++m_binding_len;
            if (match < 0 && !reread()) return 0;
        }
    }

    const QString storedFields = m_cbd_fields, storedWidths = m_col_widths;
    m_cbd_fields.clear();
    m_tbl_fields.clear();
    m_col_widths.clear();
    for (int i = 0; i < m_binding_len; ++i) {
        BindingEntry& b = m_bindings[static_cast<size_t>(i)];
        if (!QString(b.column_name).isEmpty()) continue;
        bool found = false;
        for (int c = 0; c < ColumnCount() && !found; ++c) {
            if (QString(m_columns[static_cast<size_t>(c)].name) == QString(b.field_name)) {
                b.column_name = QString(b.field_name);
                b.column_kind = b.kind;
                found = true;
            }
        }
        if (!found) return 0;
    }
    BuildColumnWidths(storedFields, storedWidths);
    m_user->FillFilterCombos();
    SaveCBPOrTell();
    ResetRecordView();
    if (!SQLite_GetFieldListInTable()) return 0;
    SQLite_GetRecordSetThroughScope();
    return 1;
}
