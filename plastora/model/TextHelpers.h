// Small text helpers shared by the object model.
#pragma once
#include <QString>
#include <cstdint>

// Keeps only the characters in `allowed` (when given), then removes those
// in `forbidden` (when given). Returns 0.
int FilterChars(QString& text, const char16_t* allowed, const char16_t* forbidden);
// Position of c in set; -1 when absent, set is null or c is 0.
int IndexOfChar(const char16_t* set, char16_t c);
// Splits a path into drive, folder (with its trailing separator), name and
// extension (with its dot). Both '/' and '\' separate folders.
void SplitPath(const char16_t* path, QString& drive, QString& folder, QString& name, QString& extension);
// Converts to Windows-1252 without best-fit characters: a character the
// code page lacks fails the conversion. Returns the bytes written, 0 when
// the output does not fit or cannot be converted. A negative length converts
// up to the terminator, which is not written.
int WideToAnsi(const char16_t* text, int length, char* out, int capacity);
// The framework's message box with the text and style.
int ShowMessageBox(const char16_t* text, uint32_t style);
