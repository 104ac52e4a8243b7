// Runs a program the way the print system runs a filter: fork and exec with
// an explicit argument list and environment, standard input from a file,
// standard output and error captured (or standard output sent to a file).
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace toskel_test {

struct RunResult {
    int status = -1;  // exit status; -1 when killed by a signal or the time limit
    std::string out;  // standard output (empty when it went to a file)
    std::string err;  // standard error
};

RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& stdinPath = "/dev/null", const std::string& stdoutPath = "",
              int timeoutMs = 30000);

// Starts a program in the background with its output appended to `logPath`.
pid_t Start(const std::vector<std::string>& argv, const std::string& logPath);
// Ends a program started by Start(): SIGTERM, a bounded wait, then SIGKILL.
void Stop(pid_t pid);

}  // namespace toskel_test
