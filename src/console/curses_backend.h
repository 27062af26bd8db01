// The terminal backend's class, shared by its files: the backend itself
// (curses_backend.cpp) and its key pump (curses_keys.cpp). Only the
// terminal backend includes this; everyone else opens it through terminal.h.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "console/curses_glyphs.h"
#include "console/curses_signals.h"
#include "console/curses_size.h"
#include "console/device_backend.h"
#include "console/keydecode.h"

namespace con::curses {

// A terminfo string without its padding ("$<5>"); empty when the terminal
// has none.
std::string Cap(const char* name);

// The ESCDELAY of the environment, or our own.
int EscapeDelayMs();

class CursesBackend : public DeviceBackend {
 public:
  CursesBackend(SCREEN* scr, std::unique_ptr<SignalGuard> signals, bool utf8, bool mouse, bool terminal_palette);
  ~CursesBackend() override;
  CursesBackend(const CursesBackend&) = delete;
  CursesBackend& operator=(const CursesBackend&) = delete;

  void present(const Screen& s) override;
  Date date() override;
  Time time() override;
  void bell() override {
    Writing w;
    beep();
  }
  bool mouse() const override { return mouse_; }
  const char* selection_hint() const override { return "Shift+drag selects text"; }

 private:
  bool Pump(Clock::time_point until, bool stop_on_key) override;
  void Read();
  // Keys typed while the screen cannot be shown would act on it unseen.
  void Queue(const std::vector<int>& codes) {
    if (!too_small_) QueueKeys(codes);
  }
  void Queue(const std::vector<Event>& events);
  void MouseOn();
  void DropWaitingInput();
  void Suspend();
  void HandleWakeups();
  void Resume();
  void CheckSize();
  void Draw(bool all);

  SCREEN* scr_;
  std::unique_ptr<SignalGuard> signals_;
  bool utf8_;
  bool mouse_;
  KeyDecoder decoder_;
  DoubleClicks double_clicks_;
  Clock::time_point pending_until_{};  // when unfinished key bytes give up
  std::chrono::milliseconds escape_delay_;

  Screen wanted_;            // the last frame presented
  Screen shown_;             // what the terminal shows now
  bool shown_valid_ = false;
  bool too_small_ = false;
  int cursor_vis_ = -1;
  bool can_hide_cursor_;
  Colours colours_;
  SizeAsked size_;
};

}  // namespace con::curses
