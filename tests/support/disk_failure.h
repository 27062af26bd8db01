// Which disk error report an operation ended with, for tests of failures.
#pragma once

#include <functional>
#include <optional>

#include "gamedata/diskerror.h"

// The DiskError `op` raised; none when it returned normally.
inline std::optional<DiskError> Raised(const std::function<void()>& op) {
  try {
    op();
  } catch (const DiskError& e) {
    return e;
  }
  return std::nullopt;
}

// The phase of the DiskError `op` raised; none when it returned normally.
inline std::optional<DiskPhase> Failure(const std::function<void()>& op) {
  std::optional<DiskError> e = Raised(op);
  if (!e) return std::nullopt;
  return e->phase;
}
