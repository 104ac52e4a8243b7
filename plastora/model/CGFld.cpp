// A data field's name and value, its archive form, and the list of fields
// that owns and deletes them.
#include "model/CGFld.h"

#include <platform/Archive.h>
#include <platform/Text.h>

#include <algorithm>
#include <cstring>

namespace {
const brelo::ArchiveClass kFieldClass{"CGFld", 0};
// Starts at -1 so that the first IncFieldCount gives index 0. Loading, removing or clearing fields
// leaves it alone; RenumberFields sets it from the list.
int g_fieldCounter = -1;
}  // namespace

CGFld::CGFld(const CGFld& other) : _tagFieldProp() { *this = other; }

CGFld& CGFld::operator=(const CGFld& other) {
    if (this == &other) return *this;
    m_index = other.m_index;
    // Both buffers are zeroed before the copy because Serialize writes them whole; otherwise old
    // text would stay behind a shorter new one.
    std::memset(m_name, 0, sizeof m_name);
    std::memset(m_value, 0, sizeof m_value);
    brelo::U16CopyTo(m_name, 32, brelo::U16FromFixed(other.m_name, 32));
    brelo::U16CopyTo(m_value, 1024, brelo::U16FromFixed(other.m_value, 1024));
    m_valueLength = other.m_valueLength;
    return *this;
}

const brelo::ArchiveClass& CGFld::Class() { return kFieldClass; }

void CGFld::SetName(const char16_t* name) {
    std::memset(m_name, 0, sizeof m_name);
    if (name) brelo::U16CopyTo(m_name, 32, name);
}

void CGFld::SetValue(const char16_t* value) {
    std::memset(m_value, 0, sizeof m_value);
    // A null value empties the text and gives length 0; otherwise the length is the count the copy
    // returns.
    m_valueLength = value ? int32_t(brelo::U16CopyTo(m_value, 1024, value)) : 0;
}

QString CGFld::GetName() const {
    return QString::fromUtf16(m_name, qsizetype(brelo::U16Length(m_name, 32)));
}

QString CGFld::GetValue() const {
    // The shorter of two lengths wins: the text up to its terminator, and the stored length held
    // to 0..1023. For "ABCDE" a stored length of 3 gives "ABC", and 9 gives "ABCDE".
    const size_t n = std::min<size_t>(brelo::U16Length(m_value, 1024), size_t(std::clamp(m_valueLength, 0, 1023)));
    return QString::fromUtf16(m_value, qsizetype(n));
}

bool CGFld::Serialize(brelo::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteI32(m_index);
        ar.WriteBytes(m_name, sizeof m_name);
        ar.WriteI32(m_valueLength);
        ar.WriteBytes(m_value, sizeof m_value);
        return ar.Ok();
    }
    // Loading goes through a separate struct, so a short read or a refused length leaves this
    // field as it was.
    _tagFieldProp read;
    read.m_index = ar.ReadI32();
    ar.ReadBytes(read.m_name, sizeof read.m_name);
    read.m_valueLength = ar.ReadI32();
    ar.ReadBytes(read.m_value, sizeof read.m_value);
    if (!ar.Ok()) return false;
    if (read.m_valueLength < 0 || read.m_valueLength > 1023) {
        ar.Fail("field value length out of range");
        return false;
    }
    // Readers rely on the terminators.
    read.m_name[31] = 0;
    read.m_value[1023] = 0;
    static_cast<_tagFieldProp&>(*this) = read;
    return true;
}

FieldPtrList::~FieldPtrList() { DeleteAll(); }

bool FieldPtrList::Remove(CGFld* field) {
    auto it = std::find(m_items.begin(), m_items.end(), field);
    if (it == m_items.end()) return false;
    delete *it;
    m_items.erase(it);
    return true;
}

void FieldPtrList::DeleteAll() {
    for (CGFld* f : m_items) delete f;
    decltype(m_items)().swap(m_items);  // the capacity too
}

bool FieldPtrList::Serialize(brelo::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(m_items.size());
        for (CGFld* f : m_items) {
            if (ar.WriteObjectTag(f, kFieldClass)) f->Serialize(ar);
        }
        return ar.Ok();
    }
    // The count is checked against a quotient, which cannot overflow as count times 2120 could.
    // With 5000 bytes left, 5000 / 2120 = 2, so a count of 3 is refused.
    const uint64_t count = ar.ReadCount();
    // Each field needs at least its 2120 bytes: a larger count is damage.
    if (!ar.Ok() || count > ar.Remaining() / kFieldSerialSize) {
        ar.Fail("field list count beyond the data");
        return false;
    }
    const brelo::ArchiveClass* known[] = {&kFieldClass};
    // New fields collect here and join m_items once the whole list has been read; after a failure
    // they are deleted and the existing fields stay.
    std::list<CGFld*> loaded;
    for (uint64_t i = 0; i < count; ++i) {
        const brelo::Archive::ObjectTag tag = ar.ReadObjectTag(known, 1);
        if (tag.kind != brelo::Archive::TagKind::NewObject) {
            // A list owns its fields: null entries and back references
            // are not part of a valid field list.
            ar.Fail("field list entry is not a new field");
            break;
        }
        auto* f = new CGFld;
        ar.MapLoadedObject(f);
        if (!f->Serialize(ar)) {
            delete f;
            break;
        }
        loaded.push_back(f);
    }
    if (!ar.Ok()) {
        for (CGFld* f : loaded) delete f;
        return false;
    }
    m_items.splice(m_items.end(), loaded);
    return true;
}

FieldPtrList& GetFieldList() {
    // Built on the first call and destroyed at program exit, which deletes the fields still in it.
    static FieldPtrList list;
    return list;
}

int GetFieldCount() { return g_fieldCounter; }
void IncFieldCount() { ++g_fieldCounter; }

CGFld* FindFieldByIndex(int index) {
    for (CGFld* f : GetFieldList())
        if (f->m_index == index) return f;
    return nullptr;
}

CGFld* FindFieldByName(const char16_t* name) {
    if (!name) return nullptr;
    for (CGFld* f : GetFieldList())
        if (brelo::U16EqualsNoCase(brelo::U16FromFixed(f->m_name, 32), name)) return f;
    return nullptr;
}

// Deletes the first field with this index, so pointers to it held elsewhere become invalid. An
// unknown index does nothing.
void RemoveFieldByIndex(int index) {
    CGFld* f = FindFieldByIndex(index);
    if (!f) return;
    f->m_valueLength = 0;
    GetFieldList().Remove(f);
}

void RemoveField(CGFld* field) {
    // The lookup goes by index, not by address, so indices must be unique for this to delete the
    // field passed.
    if (field) RemoveFieldByIndex(field->m_index);
}

void ClearFieldList() { GetFieldList().DeleteAll(); }

// Fields keep their indices; just the counter moves. Indices 0, 3 and 5 give 5, so the next number
// is 6.
void RenumberFields() {
    g_fieldCounter = -1;
    for (CGFld* f : GetFieldList()) g_fieldCounter = std::max(g_fieldCounter, int(f->m_index));
}
