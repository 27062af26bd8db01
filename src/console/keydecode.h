// Turns the bytes a terminal sends into PC key codes (a character's code, or
// 0 and a scan code for an extended key). Pure: no terminal, no clock; the
// caller says when the short wait after a lone Escape has run out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace con {

class KeyDecoder {
 public:
  // utf8: the terminal sends UTF-8; otherwise bytes above 0x7F are Latin-1.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // The key codes completed by these bytes, in order.
  std::vector<int> feed(std::string_view bytes);
  std::vector<int> feed(uint8_t byte) { return feed(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }
  // No further byte came in time: a lone Escape becomes Escape, Escape O
  // becomes Alt+O, any other unfinished sequence is dropped.
  std::vector<int> timeout();

  // True while bytes wait for more to decide what they are.
  bool pending() const { return !buf_.empty() || skipping_; }
  // True when the waiting bytes start with Escape (the caller waits briefly).
  bool escape_pending() const { return !buf_.empty() && buf_[0] == '\x1b'; }

 private:
  enum class Step { kNeedMore, kDone, kOverflow };
  Step Parse(std::vector<int>& out, size_t& used);
  Step ParseEscape(std::vector<int>& out, size_t& used);
  Step ParseCsi(std::vector<int>& out, size_t& used);
  Step ParseSs3(std::vector<int>& out, size_t& used);
  Step ParseUtf8(std::vector<int>& out, size_t& used);
  void Plain(uint8_t b, std::vector<int>& out);

  bool utf8_;
  std::string buf_;        // bytes of an unfinished sequence, never long
  bool skipping_ = false;  // inside an over-long escape sequence being dropped
  bool after_cr_ = false;  // a LF right after CR is the same Return
};

// One key press of the Windows console (the fields of its key event that
// matter), as PC key codes. Keys are told by virtual key first: wine gives
// Escape without its character, and a layout's characters vary.
struct ConsoleKey {
  uint16_t vk = 0;     // virtual key code
  uint16_t scan = 0;   // the keyboard's scan code
  char16_t ch = 0;     // the UTF-16 character typed, 0 for none
  uint32_t state = 0;  // control key state, Windows' bits (kAltKeys, kCtrlKeys)
};
constexpr uint32_t kAltKeys = 0x0001 | 0x0002;   // RIGHT_ALT_PRESSED, LEFT_ALT_PRESSED
constexpr uint32_t kCtrlKeys = 0x0004 | 0x0008;  // RIGHT_CTRL_PRESSED, LEFT_CTRL_PRESSED
std::vector<int> ConsoleKeyCodes(const ConsoleKey& k);

}  // namespace con
