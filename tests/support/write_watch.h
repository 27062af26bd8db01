// Counts the separate changes a file goes through while an operation runs,
// where the system can watch a file (inotify on Linux).
#pragma once

#include <functional>
#include <optional>
#include <string>

// How many times `path` was closed after writing while `op` ran: each
// close ends one separate change of the file. Nothing when the system
// cannot watch files; `op` is then not run.
std::optional<int> WrittenCloses(const std::string& path, const std::function<void()>& op);
