/*
 * Puts two thread pools behind one interface, so that waiting work cannot use up the command
 * workers.
 */
#include "runtime/runtime.h"

namespace jorvabel::runtime {

Runtime::Runtime(std::size_t workers, std::size_t blocking_threads)
    : workers_("jorvabel-worker", workers), blocking_("jorvabel-blocking", blocking_threads) {}

Runtime::~Runtime() { shutdown(); }

bool Runtime::spawn(std::function<void()> task) { return workers_.submit(std::move(task)); }

bool Runtime::spawn_blocking(std::function<void()> job) { return blocking_.submit(std::move(job)); }

void Runtime::shutdown() {
  // While the workers drain, the blocking pool still accepts jobs, so queued tasks that call
  // run_blocking can finish.
  workers_.stop();
  blocking_.stop();
}

}  // namespace jorvabel::runtime
