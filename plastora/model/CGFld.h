// Data fields of a card design and the one global field list. Text,
// barcode and picture objects and magnetic cells bind to a field by index.
#pragma once
#include <cstdint>
#include <QString>
#include <list>

namespace brelo {
class Archive;
struct ArchiveClass;
}

struct _tagFieldProp {
    int32_t m_index = -1;          // -1 until numbered
    char16_t m_name[32] = {};      // at most 31 characters
    int32_t m_valueLength = 0;     // characters in the value
    char16_t m_value[1024] = {};   // at most 1023 characters
};

class CGFld : public _tagFieldProp {
public:
    CGFld() = default;
    CGFld(const CGFld& other);
    CGFld& operator=(const CGFld& other);
    virtual ~CGFld() = default;

    // The 2120-byte form: index, 64-byte name, value length, 2048-byte value.
    // Loading refuses (fails the archive) a value length outside 0..1023;
    // the texts are always terminated inside their buffers.
    virtual bool Serialize(brelo::Archive& ar);

    void SetName(const char16_t* name);
    void SetValue(const char16_t* value);  // also sets the value length
    QString GetName() const;
    QString GetValue() const;  // at most value length characters

    static const brelo::ArchiveClass& Class();  // "CGFld", schema 0
};
inline constexpr int kFieldSerialSize = 2120;

// The list owns its fields.
class FieldPtrList {
public:
    FieldPtrList() = default;
    FieldPtrList(const FieldPtrList&) = delete;
    FieldPtrList& operator=(const FieldPtrList&) = delete;
    ~FieldPtrList();

    void AddTail(CGFld* field) { m_items.push_back(field); }
    int GetCount() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    std::list<CGFld*>::iterator begin() { return m_items.begin(); }
    std::list<CGFld*>::iterator end() { return m_items.end(); }
    std::list<CGFld*>::const_iterator begin() const { return m_items.begin(); }
    std::list<CGFld*>::const_iterator end() const { return m_items.end(); }

    // Deletes the first field `field` and its node; false when absent.
    bool Remove(CGFld* field);
    void DeleteAll();

    // The framework's object-list form: the count, then each field as an
    // object of class "CGFld" followed by its 2120 bytes. Loading appends.
    bool Serialize(brelo::Archive& ar);

private:
    std::list<CGFld*> m_items;
};

FieldPtrList& GetFieldList();
int GetFieldCount();       // the highest index handed out, -1 when none
void IncFieldCount();
CGFld* FindFieldByIndex(int index);
CGFld* FindFieldByName(const char16_t* name);
void RemoveFieldByIndex(int index);
void RemoveField(CGFld* field);
void ClearFieldList();     // the counter is left as it is
void RenumberFields();     // counter = largest index in the list, -1 when empty
