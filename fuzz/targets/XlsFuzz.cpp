// .xls (BIFF8 in a compound file) through the reader the import uses: the
// sheet list, each sheet's size and every cell.
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "FuzzSupport.h"
#include "workbook/Workbook.h"

namespace {

// The reader has the outside library parse each workbook in a child
// process first (the library crashes on some damaged files, and a crash
// refuses the file). A child forked from the fuzzer for each input would
// cost most of the time of an input (the kernel copies its page tables and
// tears them down again); instead a worker process runs the same child step
// for input after input, and a small keeper forked at the start makes a new
// worker when one has crashed (the answer for that input: the child failed)
// or has served its share. Requests and answers carry a number, so that an
// answer for an earlier input is never taken for the one asked.
constexpr int kShare = 2000;     // inputs a worker serves before a fresh one takes over
constexpr int kServedShare = 3;  // the exit status of a worker that did

int g_link = -1;
std::uint32_t g_asked = 0;

bool Exactly(bool writing, int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = writing ? ::write(fd, p, size) : ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;  // the fuzzer's timer ticks every second
        if (n <= 0) return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

struct Answer {
    std::uint32_t number = 0;
    int value = 0;
};

// Each of the two ends with the process that made it, even in the midst of
// a parse that hangs.
void EndWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);  // it ended before the call
}

[[noreturn]] void Work(int fd, pid_t keeper) {
    EndWithParent(keeper);
    for (int served = 0; served < kShare; ++served) {
        // The number, the length of the path, the path.
        std::uint32_t head[2];
        if (!Exactly(false, fd, head, sizeof head)) ::_exit(0);  // the fuzzer has ended
        std::string path(head[1], '\0');
        if (!Exactly(false, fd, path.data(), path.size())) ::_exit(0);
        Answer a{head[0], wb::XlsChildStep(path)};
        if (!Exactly(true, fd, &a, sizeof a)) ::_exit(0);
    }
    ::_exit(kServedShare);
}

// The keeper: the last number asked is not known here, so the answer of a
// crashed worker carries none (0) and stands for the one in flight.
[[noreturn]] void Keep(int fd, pid_t fuzzer) {
    EndWithParent(fuzzer);
    const pid_t keeper = ::getpid();
    for (;;) {
        const pid_t worker = ::fork();
        if (worker == 0) Work(fd, keeper);
        if (worker < 0) ::_exit(1);
        int status = 0;
        pid_t ended = -1;
        do ended = ::waitpid(worker, &status, 0);
        while (ended < 0 && errno == EINTR);
        if (ended < 0) ::_exit(1);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ::_exit(0);  // the fuzzer has ended
        if (WIFEXITED(status) && WEXITSTATUS(status) == kServedShare) continue;
        // Died of a signal, or ended by a sanitizer's report: the answers
        // the reader takes from a child that did so.
        Answer failed{0, WIFEXITED(status) ? -WEXITSTATUS(status) : wb::kXlsChildFailed};
        if (!Exactly(true, fd, &failed, sizeof failed)) ::_exit(0);
    }
}

// The answer of the reader's child step for `path`, from the worker (or
// from a child of the fuzzer's own, when there is no keeper).
int FirstReadThroughWorker(const std::string& path) {
    if (g_link < 0) return wb::XlsFirstReadInChild(path);
    const std::uint32_t number = ++g_asked;
    std::uint32_t head[2] = {number, std::uint32_t(path.size())};
    std::string request(reinterpret_cast<const char*>(head), sizeof head);
    request += path;
    if (!Exactly(true, g_link, request.data(), request.size())) std::abort();
    for (;;) {
        Answer a;
        if (!Exactly(false, g_link, &a, sizeof a)) std::abort();  // the keeper is gone
        if (a.number == number || a.number == 0) return a.value;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
    const pid_t fuzzer = ::getpid();
    const pid_t keeper = ::fork();
    if (keeper == 0) {
        ::close(ends[0]);
        Keep(ends[1], fuzzer);
    }
    ::close(ends[1]);
    if (keeper > 0) g_link = ends[0];
    else ::close(ends[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = brelo::fuzz::ScratchPath("book.xls");
    if (!brelo::fuzz::WriteBytes(path, data, size)) return 0;
    wb::XlsWorkbook book;
    if (!book.load(path, FirstReadThroughWorker)) return 0;
    for (int s = 0; s < book.sheet_count() && s < 16; ++s) {
        if (!book.select_sheet(s)) continue;
        book.select_sheet(book.sheet_names()[std::size_t(s)]);
        const std::uint32_t rows = std::min<std::uint32_t>(book.total_rows(), 2000);
        const std::uint32_t cols = std::min<std::uint32_t>(book.total_cols(), 200);
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c) book.cell(r, c);
        book.cell(rows + 5, cols + 5);
    }
    book.close();
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    const std::string path = brelo::fuzz::ScratchPath("seed.xls");
    auto w = wb::NewXlsWriter(path, "Cards");
    const std::vector<std::vector<std::string>> rows = {
        {"NAME", "NUMBER", "PHOTO"}, {"Jane", "1001", "jane.jpg"}, {"Kim \xEB\xB8\x8C", "1002", ""}};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) w->write(std::uint32_t(r), std::uint32_t(c), rows[r][c]);
    return w->save() && brelo::fuzz::WriteSeed(folder, "cards.xls", brelo::fuzz::ReadBytes(path)) ? 0 : 1;
}
