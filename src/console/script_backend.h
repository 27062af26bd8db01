// A backend for tests: key codes, mouse events and idle pauses come from a
// script, time is a virtual clock, and the cells are read back from
// con::screen().
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "console/console.h"

namespace con {

class ScriptBackend : public Backend {
 public:
  // Thrown when a screen waits for a key after the script has run out.
  struct ScriptEnd {};

  ScriptBackend();

  void key(int code);                 // one key code
  void keys(const std::string& s);    // each byte one key code
  void ext(int scan);                 // an extended key: 0, then its scan code
  void pause(long polls);             // idle polls before the next key
  // The mouse, at column x, row y: a click is a press and its release; a
  // double click is a click and then a double-click press and a release,
  // as the Windows console reports one.
  void mouse(Mouse m);
  void click(int x, int y, int button = 1);
  void double_click(int x, int y);
  void wheel(bool up, int x = 40, int y = 13);
  void write_request();               // as the page's Download sends it
  void set_mouse(bool on) { mouse_ = on; }  // what mouse() answers
  void set_selection_hint(std::string hint) { hint_ = std::move(hint); }

  void set_clock(Date d, Time t);     // the virtual clock's start
  long long micros() const { return micros_; }  // virtual time passed
  int presents() const { return presents_; }
  size_t pending() const { return script_.size(); }
  long polls() const { return polls_; }    // idle polls granted so far
  std::string beeps() const;               // one '*' per bell

  void present(const Screen& s) override;
  bool event_waiting() override;
  Event read_event() override;
  // The key codes of read_event, for tests that watch key reads.
  virtual int read_key();
  long idle(long polls) override;
  void sleep_ms(int ms) override;
  Date date() override;
  Time time() override;
  void bell() override { ++bells_; }
  bool mouse() const override { return mouse_; }
  const char* selection_hint() const override { return hint_.c_str(); }

 private:
  struct Item { bool is_pause; long value; Event event; };
  void SkipPauses();
  std::deque<Item> script_;
  long long micros_ = 0;
  long polls_ = 0;
  int presents_ = 0;
  int bells_ = 0;
  bool mouse_ = true;
  std::string hint_ = "Shift+drag selects text";  // as a terminal's
  long long start_secs_ = 0;  // seconds since midnight at micros_ == 0
  Date start_date_{22, 12, 2026};
};

}  // namespace con
