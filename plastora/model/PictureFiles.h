// Temporary files of picture elements ("cbd*.tmp") in the private per-user
// temp folder. An in-process registry counts who holds each file open, so a
// file shared by copies of a picture lives until its last holder lets go,
// and the clean-up removes only files this process made and nobody holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PictureTempFile {
public:
    PictureTempFile() = default;
    ~PictureTempFile() { Close(); }
    PictureTempFile(const PictureTempFile&) = delete;
    PictureTempFile& operator=(const PictureTempFile&) = delete;

    // Makes a new empty file; the path is kept even when that fails.
    bool Create();
    // Opens an existing file of this process by path (read and write).
    bool Open(const std::string& path);
    // Unmaps nothing (views never outlive a call) and lets go of the file.
    void Close();
    // Closes, then deletes the file when no other holder has it open; the
    // path is forgotten when the file is gone.
    void Delete();

    // Each call maps the file, copies and unmaps again.
    bool Write(const void* data, size_t size);
    bool Read(std::vector<uint8_t>& out) const;
    int64_t Size() const;

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};

// Deletes this process's picture temp files that no picture holds open.
void DeleteDesignTempFiles();
// Number of holders of a file (for tests); 0 when nobody holds it.
int PictureTempFileHolders(const std::string& path);
