// The one door of every call that changes a file, the same on every system.
#include <cerrno>
#include <utility>

#include "platform/platform.h"

namespace plat {

namespace {

StepHook hook;
bool killed = false;
bool no_syncs = false;

}  // namespace

void SetStepHook(StepHook h) {
  hook = std::move(h);
  killed = false;
}

bool IsKilled() { return killed; }

void SkipSyncs(bool on) { no_syncs = on; }

bool SyncsSkipped() { return no_syncs; }

bool StepAllowed(Step step) {
  if (killed) {
    errno = EIO;
    return false;
  }
  if (!hook) return true;
  switch (hook(step)) {
    case StepFault::None: return true;
    case StepFault::Fail: errno = ENOSPC; return false;
    case StepFault::Kill: killed = true; throw Killed{};
  }
  return true;
}

}  // namespace plat
