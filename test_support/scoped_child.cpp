/*
 * Starts child processes with posix_spawn; Kill sends SIGKILL and reaps the child. StoreLockHolder
 * uses one to run a Python script that opens an SQLite store, begins an exclusive transaction,
 * creates a marker file and sleeps. The holder waits up to 20 seconds for that marker.
 */
#include "test_support/scoped_child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace test_support {

ScopedChild::ScopedChild(std::vector<std::string> argv) {
  std::vector<char*> args;
  // The pointers refer to strings in argv, which the constructor owns by value, so they stay valid
  // through the spawn.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  // On failure pid_ is -1, so Alive returns false and Kill does nothing.
  if (args[0] == nullptr || posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
}

bool ScopedChild::Alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

void ScopedChild::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Start needs marker_, which is declared, and so initialized, before child_.
StoreLockHolder::StoreLockHolder(const std::filesystem::path& store)
    : marker_(store.string() + ".held"), child_(Start(store, marker_)) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (child_.Alive() && !std::filesystem::exists(marker_) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // False when the child died or timed out before creating the marker.
  held_ = std::filesystem::exists(marker_);
}

ScopedChild StoreLockHolder::Start(const std::filesystem::path& store, const std::filesystem::path& marker) {
  std::filesystem::create_directories(store.parent_path());
  // Removes any stale marker so an old file is not taken as the lock being held.
  std::filesystem::remove(marker);
  return ScopedChild({"/usr/bin/python3", "-c",
                      "import sqlite3, sys, time\n"
                      "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                      "c.execute('BEGIN EXCLUSIVE')\n"
                      "open(sys.argv[2], 'w').close()\n"
                      "time.sleep(600)\n",
                      store.string(), marker.string()});
}

}  // namespace test_support
