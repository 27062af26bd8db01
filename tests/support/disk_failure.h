// Which disk error report an operation ended with, for tests of failures.
#pragma once

#include <functional>
#include <optional>

#include "gamedata/diskerror.h"

// The phase of the DiskError `op` raised; none when it returned normally.
inline std::optional<DiskPhase> Failure(const std::function<void()>& op) {
  try {
    op();
  } catch (const DiskError& e) {
    return e.phase;
  }
  return std::nullopt;
}
