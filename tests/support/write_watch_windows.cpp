#include "support/write_watch.h"

// Windows reports changes per directory and merges them; no count of
// separate changes of one file to rely on.
std::optional<int> WrittenCloses(const std::string&, const std::function<void()>&) { return std::nullopt; }
