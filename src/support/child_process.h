// Running a helper program to completion: from an argument vector (never
// through a shell), with its output collected and a bounded wait.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace jorvabel::support::child_process {

struct Finished {
  int exit_status = -1;  // the exit code; -1 when the child died of a signal
  std::string output;    // what it wrote to standard output (standard error is discarded)
};

// Runs argv[0] (looked up on $PATH when it has no "/") with the rest as its
// arguments and no input. None when it cannot be started or has not ended
// within `bound`, in which case it is killed and reaped.
std::optional<Finished> run(const std::vector<std::string>& argv,
                            std::chrono::milliseconds bound = std::chrono::seconds(5));

}  // namespace jorvabel::support::child_process
