#include "console/keydecode.h"

#include <cstring>

#include "console/console.h"
#include "text/cp437.h"

namespace con {

namespace {

constexpr uint8_t kEsc = 0x1b;
// A sequence longer than this is no key; it is dropped to its final byte.
constexpr size_t kMaxSequence = 32;

void Ext(std::vector<Event>& out, int scan) {
  out.push_back(Event::Key(0));
  out.push_back(Event::Key(scan));
}

void Ext(std::vector<int>& out, int scan) {
  out.push_back(0);
  out.push_back(scan);
}

// PC scan codes of Alt+letter, by letter.
int AltScan(uint8_t letter) {
  static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const int first[] = {16, 30, 44};
  char up = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
  for (int r = 0; r < 3; ++r)
    if (const char* p = std::strchr(rows[r], up); p && up) return first[r] + static_cast<int>(p - rows[r]);
  return -1;
}

bool IsLetter(uint8_t b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

// Final letters shared by the CSI and SS3 forms (arrows, Home, End, F1..F4).
int LetterScan(uint8_t final) {
  switch (final) {
    case 'A': return key::Up;
    case 'B': return key::Down;
    case 'C': return key::Right;
    case 'D': return key::Left;
    case 'H': return key::Home;
    case 'F': return key::End;
    case 'P': return key::F1;
    case 'Q': return key::F1 + 1;
    case 'R': return key::F1 + 2;
    case 'S': return key::F1 + 3;
    default: return -1;
  }
}

// The number in `ESC [ n ~` (xterm, Linux console, rxvt, PuTTY forms).
int TildeScan(int n) {
  switch (n) {
    case 1: case 7: return key::Home;
    case 4: case 8: return key::End;
    case 2: return key::Ins;
    case 3: return key::Del;
    case 5: return key::PgUp;
    case 6: return key::PgDn;
    case 11: case 12: case 13: case 14: case 15: return key::F1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return key::F1 + 5 + (n - 17);
    default: return -1;
  }
}

// The keypad's digit and point keys in application mode. rxvt and st send
// these only with NumLock off (with it on, the digits themselves), so they
// are the PC's cursor keys on the keypad; 5 (`ESC O u`) is none.
int KeypadScan(uint8_t final) {
  static const char from[] = "pqrstvwxyn";
  static const int scan[] = {key::Ins, key::End, key::Down, key::PgDn, key::Left,
                             key::Right, key::Home, key::Up, key::PgUp, key::Del};
  if (const char* p = std::strchr(from, final); p && final) return scan[p - from];
  return -1;
}

// The keypad in application mode: Enter and the characters on its keys.
int KeypadChar(uint8_t final) {
  if (final == 'M') return key::Enter;
  static const char from[] = "jklmoX", to[] = "*+,-/=";
  if (const char* p = std::strchr(from, final); p && final) return to[p - from];
  return -1;
}

}  // namespace

namespace {

std::vector<int> KeysOf(const std::vector<Event>& events) {
  std::vector<int> keys;
  for (const Event& e : events)
    if (!e.is_mouse) keys.push_back(e.key);
  return keys;
}

}  // namespace

std::vector<int> KeyDecoder::feed(std::string_view bytes) { return KeysOf(feed_events(bytes)); }

std::vector<Event> KeyDecoder::feed_events(std::string_view bytes) {
  std::vector<Event> out;
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    if (x10_left_ > 0) {
      --x10_left_;
      continue;
    }
    if (skip_report_) {
      skip_report_ = b != 'M' && b != 'm' && ((b >= '0' && b <= '9') || b == ';');
      if (b == 'M' || b == 'm' || skip_report_) continue;
    }
    if (skipping_) {
      if (b >= 0x20 && b < 0x7F) {
        skipping_ = b < 0x40;  // the final byte ends the dropped sequence
        continue;
      }
      skipping_ = false;  // a control byte aborts it and counts itself
    }
    buf_.push_back(static_cast<char>(b));
    while (!buf_.empty()) {
      size_t used = 0;
      Step s = Parse(out, used);
      if (s == Step::kNeedMore) break;
      if (s == Step::kOverflow) {
        buf_.clear();
        skipping_ = true;
        break;
      }
      buf_.erase(0, used);
    }
  }
  return out;
}

std::vector<int> KeyDecoder::timeout() {
  std::vector<Event> out;
  if (buf_ == "\x1b") out.push_back(Event::Key(key::Esc));
  if (buf_ == "\x1bO") Ext(out, AltScan('O'));
  // The rest of a mouse report cut short must not arrive as typed text.
  if (buf_.rfind("\x1b[<", 0) == 0) skip_report_ = true;
  else if (buf_.rfind("\x1b[M", 0) == 0) x10_left_ = 6 - buf_.size();
  buf_.clear();
  skipping_ = false;
  return KeysOf(out);
}

// One step over the front of buf_: a whole key (or dropped bytes) taken
// off the front (`used` bytes), or more bytes needed.
KeyDecoder::Step KeyDecoder::Parse(std::vector<Event>& out, size_t& used) {
  uint8_t b = static_cast<uint8_t>(buf_[0]);
  bool cr = after_cr_;
  after_cr_ = false;
  if (b == kEsc) return ParseEscape(out, used);
  if (b >= 0x80) return ParseUtf8(out, used);
  used = 1;
  if (b == '\r') after_cr_ = true;
  if (!(b == '\n' && cr)) Plain(b, out);
  return Step::kDone;
}

void KeyDecoder::Plain(uint8_t b, std::vector<Event>& out) {
  if (b == 0) return;  // a lone 0 would pair with the next key as a scan code
  if (b == 127 || b == 8) out.push_back(Event::Key(key::Backspace));
  else if (b == '\r' || b == '\n') out.push_back(Event::Key(key::Enter));
  else out.push_back(Event::Key(b));
}

KeyDecoder::Step KeyDecoder::ParseEscape(std::vector<Event>& out, size_t& used) {
  if (buf_.size() < 2) return Step::kNeedMore;
  uint8_t b = static_cast<uint8_t>(buf_[1]);
  if (b == '[') return ParseCsi(out, used);
  if (b == 'O') return ParseSs3(out, used);
  used = IsLetter(b) ? 2 : 1;
  if (IsLetter(b)) Ext(out, AltScan(b));
  else out.push_back(Event::Key(key::Esc));  // the next byte is read as a key of its own
  return Step::kDone;
}

namespace {

// The first parameter of a CSI or SS3 body ("1;5" gives 1), 0 when none.
int FirstParam(std::string_view params) {
  int n = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 9999) return -1;
  }
  return n;
}

}  // namespace

KeyDecoder::Step KeyDecoder::ParseCsi(std::vector<Event>& out, size_t& used) {
  if (buf_.size() < 3) return Step::kNeedMore;
  if (buf_[2] == 'M') {  // the mouse's old form: ESC [ M and three bytes
    if (buf_.size() < 6) return Step::kNeedMore;
    auto at = [this](size_t i) { return static_cast<uint8_t>(buf_[i]) - 32; };
    MouseReport(at(3), at(4), at(5), true, out);
    used = 6;
    return Step::kDone;
  }
  if (buf_[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (buf_.size() < 4) return Step::kNeedMore;
    uint8_t f = static_cast<uint8_t>(buf_[3]);
    if (f >= 'A' && f <= 'E') Ext(out, key::F1 + (f - 'A'));
    used = 4;
    return Step::kDone;
  }
  for (size_t i = 2; i < buf_.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(buf_[i]);
    if (b < 0x20 || b >= 0x7F) {  // not part of a sequence: drop what came before
      used = i;
      return Step::kDone;
    }
    // rxvt ends its shifted keys with '$' where other terminals have '~'.
    bool rxvt_shift = b == '$' && FirstParam(std::string_view(buf_).substr(2)) > 0;
    if (b < 0x40 && !rxvt_shift) continue;
    used = i + 1;
    std::string_view params = std::string_view(buf_).substr(2, i - 2);
    bool private_form = !params.empty() && params[0] >= '<' && params[0] <= '?';
    if (private_form && params[0] == '<' && (b == 'M' || b == 'm')) SgrMouse(params.substr(1), b == 'M', out);
    if (private_form) return Step::kDone;
    int first = FirstParam(params);
    // A letter key's first number is 1 when modifiers follow; other numbers
    // are reports (a cursor position report ends in R, like F3).
    int scan = (b == '~' || b == '$' || b == '^' || b == '@') ? TildeScan(first)
               : (first == 0 || first == 1)                   ? LetterScan(b)
                                                              : -1;
    if (scan > 0) Ext(out, scan);
    return Step::kDone;
  }
  return buf_.size() >= kMaxSequence ? Step::kOverflow : Step::kNeedMore;
}

// --- mouse reports ------------------------------------------------------------

namespace {

// The parameters of an SGR report, "b;x;y"; false unless there are three.
bool ThreeNumbers(std::string_view params, int (&n)[3]) {
  int i = 0;
  n[0] = n[1] = n[2] = 0;
  for (char c : params) {
    if (c == ';') {
      if (++i > 2) return false;
    } else if (c >= '0' && c <= '9') {
      n[i] = n[i] * 10 + (c - '0');
      if (n[i] > 9999) return false;
    } else {
      return false;
    }
  }
  return i == 2;
}

constexpr int kMotion = 32, kWheel = 64;

}  // namespace

// `cb` as both forms give it: the button in the low two bits (3 a release
// of the old form, which does not say which), Shift, Alt and Ctrl as 4, 8
// and 16, motion 32, the wheel 64. Modifiers are not told apart: with them
// the terminal usually keeps the click for itself.
void KeyDecoder::MouseReport(int cb, int x, int y, bool press, std::vector<Event>& out) {
  if (cb < 0 || x < 1 || y < 1 || (cb & kMotion)) return;
  const int low = cb & 3;
  Mouse m{Mouse::Press, x, y, low + 1};
  if (cb & kWheel) {
    if (low > 1 || !press) return;  // sideways
    m.kind = low == 0 ? Mouse::WheelUp : Mouse::WheelDown;
    m.button = 0;
  } else if (!press || low == 3) {
    m.kind = Mouse::Release;
    if (low == 3) m.button = 0;
  }
  out.push_back(Event::Of(m));
}

void KeyDecoder::SgrMouse(std::string_view params, bool press, std::vector<Event>& out) {
  int n[3];
  if (ThreeNumbers(params, n)) MouseReport(n[0], n[1], n[2], press, out);
}

std::vector<Event> OneReportPerNotch(std::vector<Event> events) {
  auto wheel = [](const Event& e) {
    return e.is_mouse && (e.mouse.kind == Mouse::WheelUp || e.mouse.kind == Mouse::WheelDown);
  };
  std::vector<Event> out;
  for (const Event& e : events)
    if (!(wheel(e) && !out.empty() && out.back() == e)) out.push_back(e);
  return out;
}

Mouse DoubleClicks::Mark(Mouse m, long long now_ms) {
  if (m.kind != Mouse::Press) return m;
  const bool second = armed_ && m.button == first_.button && m.x == first_.x && m.y == first_.y &&
                      now_ms - at_ >= 0 && now_ms - at_ <= kDoubleClickMs;
  armed_ = !second;
  first_ = m;
  at_ = now_ms;
  if (second) m.kind = Mouse::DoubleClick;
  return m;
}

KeyDecoder::Step KeyDecoder::ParseSs3(std::vector<Event>& out, size_t& used) {
  for (size_t i = 2; i < buf_.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(buf_[i]);
    if ((b >= '0' && b <= '9') || b == ';') continue;  // modifiers, as in ESC O 5 A
    used = i + 1;
    if (b < 0x20 || b >= 0x7F) {
      used = i;
      return Step::kDone;
    }
    if (int scan = LetterScan(b); scan > 0) Ext(out, scan);
    else if (int pad = KeypadScan(b); pad > 0) Ext(out, pad);
    else if (int c = KeypadChar(b); c > 0) out.push_back(Event::Key(c));
    return Step::kDone;
  }
  return buf_.size() >= kMaxSequence ? Step::kOverflow : Step::kNeedMore;
}

KeyDecoder::Step KeyDecoder::ParseUtf8(std::vector<Event>& out, size_t& used) {
  uint8_t lead = static_cast<uint8_t>(buf_[0]);
  used = 1;
  if (!utf8_) {
    if (int c = UnicodeToCp437(lead); c >= 0) out.push_back(Event::Key(c));  // Latin-1
    return Step::kDone;
  }
  size_t len = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (len == 0) return Step::kDone;  // a stray continuation or invalid lead
  char32_t u = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < len; ++i) {
    if (i >= buf_.size()) return Step::kNeedMore;
    uint8_t b = static_cast<uint8_t>(buf_[i]);
    // The second byte's range also rules out overlong forms and surrogates.
    uint8_t lo = 0x80, hi = 0xBF;
    if (i == 1 && lead == 0xE0) lo = 0xA0;
    if (i == 1 && lead == 0xED) hi = 0x9F;
    if (i == 1 && lead == 0xF0) lo = 0x90;
    if (i == 1 && lead == 0xF4) hi = 0x8F;
    if (b < lo || b > hi) {
      used = i;  // drop the broken start; the byte is read afresh
      return Step::kDone;
    }
    u = (u << 6) | (b & 0x3F);
  }
  used = len;
  if (int c = UnicodeToCp437(u); c > 0) out.push_back(Event::Key(c));
  return Step::kDone;
}

// --- the Windows console's key events ----------------------------------------

namespace {

// Virtual keys of the extended keys, with their scan codes.
struct VirtualKey { uint16_t vk; int scan; };
constexpr VirtualKey kExtended[] = {
    {0x26, key::Up},   {0x28, key::Down}, {0x25, key::Left}, {0x27, key::Right},
    {0x24, key::Home}, {0x23, key::End},  {0x21, key::PgUp}, {0x22, key::PgDn},
    {0x2D, key::Ins},  {0x2E, key::Del},
};
constexpr uint16_t kVkF1 = 0x70, kVkF10 = 0x79;
constexpr uint16_t kVkBack = 0x08, kVkReturn = 0x0D, kVkEscape = 0x1B;

int ExtendedScan(uint16_t vk) {
  for (const VirtualKey& e : kExtended)
    if (e.vk == vk) return e.scan;
  if (vk >= kVkF1 && vk <= kVkF10) return key::F1 + (vk - kVkF1);
  return -1;
}

// Without a virtual key (as some consoles send), a scan code that is one of
// the extended keys' and no character.
bool IsExtendedScan(int scan) {
  for (const VirtualKey& e : kExtended)
    if (e.scan == scan) return true;
  return scan >= key::F1 && scan < key::F1 + 10;
}

}  // namespace

std::vector<int> ConsoleKeyCodes(const ConsoleKey& k) {
  std::vector<int> out;
  if (int scan = ExtendedScan(k.vk); scan > 0) {
    Ext(out, scan);
    return out;
  }
  if (k.vk == 0 && k.ch == 0 && IsExtendedScan(k.scan)) {
    Ext(out, k.scan);
    return out;
  }
  if (k.vk == kVkEscape) out.push_back((key::Esc));
  else if (k.vk == kVkReturn) out.push_back((key::Enter));
  else if (k.vk == kVkBack) out.push_back((key::Backspace));
  // Right Alt with Ctrl is AltGr, which types a character of the layout.
  else if ((k.state & kAltKeys) && !(k.state & kCtrlKeys) && k.vk >= 'A' && k.vk <= 'Z')
    Ext(out, AltScan(static_cast<uint8_t>(k.vk)));
  else if (k.ch >= 0xD800 && k.ch <= 0xDFFF) {
    // Half of a character beyond code page 437's reach.
  } else if (k.ch > 0 && k.ch < 0x20) out.push_back((k.ch));  // Tab, Ctrl+letter
  else if (k.ch != 0) {
    if (int c = UnicodeToCp437(k.ch); c > 0) out.push_back((c));
  }
  return out;
}

// --- the Windows console's mouse records ----------------------------------------

std::vector<Mouse> ConsoleMouseEvents(const ConsoleMouse& m, uint32_t& held) {
  std::vector<Mouse> out;
  const int x = m.x + 1, y = m.y + 1;
  if (m.flags & kWheeled) {
    const auto turn = static_cast<int16_t>(m.buttons >> 16);  // away from the user is up
    if (turn != 0) out.push_back({turn > 0 ? Mouse::WheelUp : Mouse::WheelDown, x, y, 0});
    return out;
  }
  if (m.flags & kHWheeled) return out;
  const uint32_t now = m.buttons & (kLeftButton | kRightButton | kMiddleButton);
  // A move while buttons are held says nothing new; its state is taken as it is.
  if (!(m.flags & kMouseMoved)) {
    static const struct { uint32_t bit; int button; } kButtons[] = {
        {kLeftButton, 1}, {kMiddleButton, 2}, {kRightButton, 3}};
    for (const auto& b : kButtons) {
      const bool was = held & b.bit, is = now & b.bit;
      if (is && !was) out.push_back({(m.flags & kDoubleClick) ? Mouse::DoubleClick : Mouse::Press, x, y, b.button});
      if (was && !is) out.push_back({Mouse::Release, x, y, b.button});
    }
  }
  held = now;
  return out;
}

}  // namespace con
