// Copy and paste of design elements through the system clipboard in the
// design block format "_BLDESIGN_CLIPFMT_", with text and bitmap pastes,
// and the element builders that other commands reuse.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

class CWObj;
class QImage;
struct ClipState;

inline constexpr char kDesignClipFormatName[] = "_BLDESIGN_CLIPFMT_";
// The 8-bit text form of the clipboard, in the system code page.
inline constexpr char kAnsiTextFormat[] = "text/plain;charset=windows-1252";

void RegisterDesignClipFormat();
void InitDesignClipFormat();
// The registered format name, empty before registration.
QString DesignClipFormat();

// The design block of a list of elements: 1, count, total size, records;
// the copy bounds of `clip` become the bounds of the records when given.
QByteArray BuildDesignClipBlock(const std::list<CWObj*>& elements, ClipState* clip = nullptr);
// Elements built from a design block (caller owns them). Records are read
// while at least 70 bytes remain; a block whose header or a record's size
// does not fit the bytes is read no further.
std::vector<CWObj*> ElementsFromDesignClipBlock(const QByteArray& block);

// The elements on the clipboard; their bounds become the copy bounds of `state`.
void CopySelectionToClipboard(const std::list<CWObj*>& elements, ClipState& state);
int PasteFromClipboard();
int CanPasteDesign();
CWObj* GetFirstPasted();
CWObj* GetNextPasted();
void ResetPasteList();

CWObj* CreateElementFromRecord(const void* record, int size);
CWObj* CreateTextElementFromText(const QString& text);
CWObj* CreatePictureFromBmpData(const void* bytes, std::size_t length);
CWObj* CreatePictureFromFile(const QString& path);
// The bytes of a 24-bit bottom-up bitmap file of an image.
QByteArray BmpFileBytes(const QImage& image);
// A 24-bit picture of the given size (null when a side is 0), rows padded
// to 4 bytes as in a bitmap file.
QImage CreateDisplayDib24(int width, int height);
