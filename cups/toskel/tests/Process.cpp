/*
 * Starts child programs for the tests and makes sure they end. RunProgram() drains both output
 * pipes until they close or a deadline passes, then gives the child whatever time is left to exit.
 * Start() leaves its child running and hands out the pid, which the caller passes to Stop().
 * Argument arrays are built before the fork, so the child allocates nothing before exec.
 */
#include "Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace toskel_test {
namespace {

// The pointers refer to the strings in `items`, which must outlive the result and stay unchanged.
// exec needs the closing null.
std::vector<char*> CArgs(const std::vector<std::string>& items) {
    std::vector<char*> out;
    for (const auto& s : items) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Waits for the child up to `timeoutMs`; kills it when the time is up.
int WaitBounded(pid_t pid, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be ignored, so this wait ends, and it keeps the child from remaining
            // a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& stdinPath, const std::string& stdoutPath, int timeoutMs) {
    RunResult result;
    int outPipe[2], errPipe[2];
    // Close-on-exec drops the original pipe ends in the new program; the copies made by dup2 stay
    // open.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) return result;
    auto args = CArgs(argv);
    auto envs = CArgs(env);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(stdinPath.c_str(), O_RDONLY);
        int out = stdoutPath.empty() ? outPipe[1] : open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(errPipe[1], 2);
        execve(args[0], args.data(), envs.data());
        _exit(127);
    }
    // While the parent held a write end, its read would never see the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Both pipes are watched together, as a child blocked on a full one would never finish the
    // other.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buf[65536];
    while (open > 0 && std::chrono::steady_clock::now() < end) {
        if (poll(fds, 2, 100) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof(buf));
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll() skips entries with a negative descriptor.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    // Both phases share one limit: after 1200 of 30000 ms, 28800 remain.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    result.status = WaitBounded(pid, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    return result;
}

pid_t Start(const std::vector<std::string>& argv, const std::string& logPath) {
    auto args = CArgs(argv);
    pid_t pid = fork();
    if (pid == 0) {
        // A server left behind by a test that was killed ends with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (log < 0 || in < 0) _exit(127);
        dup2(in, 0);
        dup2(log, 1);
        dup2(log, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    // kill() with 0 or -1 would signal a whole group of processes.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    WaitBounded(pid, 10000);  // kills and reaps it when it does not end in time
}

}  // namespace toskel_test
