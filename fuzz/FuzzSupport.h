// What the fuzz targets share: the two entry points every target defines,
// a private scratch folder for readers that take a path, and a cursor that
// splits one input into the several pieces a reader takes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" {
// One input; the engine calls it for every input it tries.
int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Once before the first input (optional).
int LLVMFuzzerInitialize(int* argc, char*** argv);
// Writes the target's seed inputs into `folder` with the project's writers
// (the replay program runs it with --write-seeds FOLDER); 0 on success.
int BreloFuzzWriteSeeds(const char* folder);
}

namespace brelo::fuzz {

// A folder of this process (0700), created on first use and removed at exit.
const std::string& ScratchFolder();
// ScratchFolder() + name.
std::string ScratchPath(std::string_view name);
// Writes bytes to a file whole; false when it cannot.
bool WriteBytes(const std::string& path, std::string_view bytes);
bool WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size);
// A whole file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
// A seed file `name` in `folder`; false (with a message) when it cannot be written.
bool WriteSeed(const char* folder, std::string_view name, std::string_view bytes);
// Sends what the readers print on standard output to /dev/null (the
// engine reports on standard error); BRELO_FUZZ_VERBOSE keeps it.
void SilenceOutput();

// Answers every message box the readers show with its default button.
void AnswerMessageBoxes();

// Takes pieces off the front of an input: a byte, or a piece ended by a
// separator line, the rest.
class Cursor {
public:
    Cursor(const std::uint8_t* data, std::size_t size)
        : m_data(reinterpret_cast<const char*>(data), size) {}
    bool Empty() const { return m_data.empty(); }
    std::uint8_t Byte() {
        if (m_data.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(m_data.front());
        m_data.remove_prefix(1);
        return b;
    }
    // The bytes up to the next `separator` (or the rest), and past it.
    std::string_view Piece(std::string_view separator) {
        const std::size_t at = m_data.find(separator);
        std::string_view piece = m_data.substr(0, at);
        m_data.remove_prefix(at == std::string_view::npos ? m_data.size() : at + separator.size());
        return piece;
    }
    // At most `n` bytes.
    std::string_view Take(std::size_t n) {
        std::string_view piece = m_data.substr(0, n);
        m_data.remove_prefix(piece.size());
        return piece;
    }
    std::string_view Rest() {
        std::string_view r = m_data;
        m_data = {};
        return r;
    }

private:
    std::string_view m_data;
};

// The separator of multi-part inputs (seeds write it, Cursor::Piece splits at it).
inline constexpr std::string_view kPartSeparator = "\n--brelo-fuzz-part--\n";

}  // namespace brelo::fuzz

namespace brelo::fuzz {
// Makes the process's QApplication (offscreen) if there is none; in
// brelo_fuzz_qt, for targets made with QT.
void EnsureGuiApplication();
}  // namespace brelo::fuzz
