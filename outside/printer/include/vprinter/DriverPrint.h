// Pages that the family driver hands to the virtual printer: each page is
// the sequence of panel bitmaps announced by their letters ("m" side mask,
// "r" monochrome, "i" colour, "o" black panel, "u" overlay). Every panel is
// written as a PNG into the output folder and the job, page and letters
// are logged. An encode-only job writes the magnetic tracks of the
// settings instead (logged). Safe from any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace brelo::vprinter::driverprint {

struct Panel {
    char letter = 0;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top down
};

// The folder the panels are written to: the one set here, else the virtual
// printer's [Printers] Output= folder, else $BRELO_ROOT/printed, else none
// (nothing is written). A job that printed a page or wrote tracks adds a
// line to cards.log there when it ends.
void SetOutputFolder(const std::string& folder);
std::string OutputFolder();

void StartJob(const std::string& queue, std::int32_t job, const std::string& docName);
// One printed page; returns the files written.
std::vector<std::string> Page(const std::string& queue, std::int32_t job, std::int32_t page,
                              const std::vector<Panel>& panels);
void EndJob(const std::string& queue, std::int32_t job);
// The magnetic write of an encode-only job.
void WriteTracks(const std::string& queue, std::int32_t job, const std::vector<std::string>& tracks);

// "job 1 start Card", "job 1 page 1 mri", "job 1 tracks T1|T2|T3", "job 1 end".
std::vector<std::string> Log();
void Reset();

}  // namespace brelo::vprinter::driverprint
