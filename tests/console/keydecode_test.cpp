// The key decoder: terminal byte strings and the PC key codes they give,
// unfinished sequences with the Escape wait, and code page 437.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keydecode.h"

using con::KeyDecoder;
using Codes = std::vector<int>;
namespace key = con::key;

namespace {

Codes Ext(int scan) { return {0, scan}; }

Codes Decode(const std::string& bytes) {
  KeyDecoder d;
  Codes out = d.feed(bytes);
  Codes rest = d.timeout();
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

struct Case {
  std::string bytes;
  Codes codes;
};

TEST(KeyDecoder, Table) {
  const Case cases[] = {
      // xterm CSI and application forms, Linux console, rxvt, screen/tmux
      {"\x1b[A", Ext(key::Up)},       {"\x1b[B", Ext(key::Down)},
      {"\x1b[C", Ext(key::Right)},    {"\x1b[D", Ext(key::Left)},
      {"\x1bOA", Ext(key::Up)},       {"\x1bOB", Ext(key::Down)},
      {"\x1bOC", Ext(key::Right)},    {"\x1bOD", Ext(key::Left)},
      {"\x1b[H", Ext(key::Home)},     {"\x1b[F", Ext(key::End)},
      {"\x1bOH", Ext(key::Home)},     {"\x1bOF", Ext(key::End)},
      {"\x1b[1~", Ext(key::Home)},    {"\x1b[4~", Ext(key::End)},
      {"\x1b[7~", Ext(key::Home)},    {"\x1b[8~", Ext(key::End)},
      {"\x1b[2~", Ext(key::Ins)},     {"\x1b[3~", Ext(key::Del)},
      {"\x1b[5~", Ext(key::PgUp)},    {"\x1b[6~", Ext(key::PgDn)},
      {"\x1bOP", Ext(59)},  {"\x1bOQ", Ext(60)},  {"\x1bOR", Ext(61)},  {"\x1bOS", Ext(62)},
      {"\x1b[[A", Ext(59)}, {"\x1b[[B", Ext(60)}, {"\x1b[[C", Ext(61)}, {"\x1b[[D", Ext(62)},
      {"\x1b[[E", Ext(63)},
      {"\x1b[11~", Ext(59)}, {"\x1b[12~", Ext(60)}, {"\x1b[13~", Ext(61)}, {"\x1b[14~", Ext(62)},
      {"\x1b[15~", Ext(63)}, {"\x1b[17~", Ext(64)}, {"\x1b[18~", Ext(65)}, {"\x1b[19~", Ext(66)},
      {"\x1b[20~", Ext(67)}, {"\x1b[21~", Ext(68)},
      // modified keys read as the plain key
      {"\x1b[1;5A", Ext(key::Up)}, {"\x1b[1;2D", Ext(key::Left)}, {"\x1bO5C", Ext(key::Right)},
      {"\x1b[1;3H", Ext(key::Home)}, {"\x1b[5;5~", Ext(key::PgUp)}, {"\x1b[1;2P", Ext(59)},
      {"\x1b[7$", Ext(key::Home)}, {"\x1b[3^", Ext(key::Del)},
      // Alt+letter, both cases
      {"\x1b" "f", Ext(key::AltF)}, {"\x1b" "F", Ext(key::AltF)}, {"\x1bh", Ext(key::AltH)},
      {"\x1bq", Ext(16)}, {"\x1bp", Ext(25)}, {"\x1b" "a", Ext(30)}, {"\x1bl", Ext(38)},
      {"\x1bz", Ext(44)}, {"\x1bm", Ext(50)}, {"\x1bO", Ext(24)},
      // Escape alone, doubled, and before a non-letter
      {"\x1b", {27}}, {"\x1b\x1b", {27, 27}}, {"\x1b\x1b[A", {27, 0, key::Up}},
      {"\x1b" "1", {27, '1'}}, {"\x1b\r", {27, 13}},
      // control keys
      {"\x7f", {8}}, {"\b", {8}}, {"\r", {13}}, {"\n", {13}}, {"\r\n", {13}},
      {"\r\r", {13, 13}}, {"\n\n", {13, 13}}, {"\r\n\r\n", {13, 13}}, {"\rx\n", {13, 'x', 13}},
      {"\t", {9}}, {"\x01\x1a", {1, 26}}, {std::string("\0a", 2), {'a'}},
      // printable ASCII and UTF-8 mapped to code page 437
      {"Az ~", {'A', 'z', ' ', '~'}}, {"\xc3\xa9", {0x82}}, {"\xc3\x87", {0x80}},
      {"\xe2\x96\x88", {0xDB}}, {"\xe2\x94\x80", {0xC4}}, {"\xc2\xa0", {0xFF}},
      {"\xe2\x98\xba", {0x01}}, {"\xe2\x8c\x82", {0x7F}},
      {"\xe2\x82\xac", {}},             // the euro sign has no byte
      {"\xf0\x9f\x98\x80x", {'x'}},      // nor has an emoji
      // invalid UTF-8 is dropped, the byte after it is read afresh
      {"\x80x", {'x'}}, {"\xc3x", {'x'}}, {"\xc0\xafx", {'x'}}, {"\xe0\x80\xafx", {'x'}},
      {"\xed\xa0\x80x", {'x'}}, {"\xf5x", {'x'}}, {"\xff", {}}, {"\xe2\x96", {}},
      {"\xc3\x1b[A", Ext(key::Up)},
      // unknown sequences go whole
      {"\x1b[99~x", {'x'}}, {"\x1b[?1;2cx", {'x'}}, {"\x1b[200~ab", {'a', 'b'}}, {"\x1b[Zx", {'x'}},
      {"\x1bOZx", {'x'}}, {"\x1b[[Zx", {'x'}}, {"\x1b[1;2\x1b[B", Ext(key::Down)},
      {"\x1b[12", {}}, {"\x1b[", {}}, {"\x1b[12;40Rx", {'x'}}, {"\x1b[2Ax", {'x'}}, {"\x1b[99999Ax", {'x'}},
      // keypad in application mode
      {"\x1bOM", {13}}, {"\x1bOk\x1bOm", {'+', '-'}},
      // its digits as rxvt sends them with NumLock off: the cursor keys
      {"\x1bOp\x1bOy", {0, key::Ins, 0, key::PgUp}}, {"\x1bOux", {'x'}},
      // several keys at once
      {"ab\x1b[Ac", {'a', 'b', 0, key::Up, 'c'}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.codes) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, EscapeWaitsForMoreBytes) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed("\x1b").empty());
  EXPECT_TRUE(d.escape_pending());
  EXPECT_TRUE(d.feed("[").empty());
  EXPECT_TRUE(d.feed("1").empty());
  EXPECT_TRUE(d.feed(";5").empty());
  EXPECT_EQ(d.feed("A"), Ext(key::Up));
  EXPECT_FALSE(d.pending());

  EXPECT_TRUE(d.feed("\x1b").empty());
  EXPECT_EQ(d.timeout(), Codes{27});
  EXPECT_EQ(d.feed("f"), Codes{'f'});  // after the wait, a letter is just a letter

  EXPECT_TRUE(d.feed("\xe2").empty());
  EXPECT_TRUE(d.pending());
  EXPECT_FALSE(d.escape_pending());
  EXPECT_TRUE(d.feed("\x96").empty());
  EXPECT_EQ(d.feed("\x91"), Codes{0xB0});
  EXPECT_TRUE(d.timeout().empty());
}

TEST(KeyDecoder, CrThenLfAcrossFeeds) {
  KeyDecoder d;
  EXPECT_EQ(d.feed("\r"), Codes{13});
  EXPECT_TRUE(d.feed("\n").empty());
  EXPECT_EQ(d.feed("\n"), Codes{13});
}

TEST(KeyDecoder, OverlongSequenceDroppedToItsEnd) {
  KeyDecoder d;
  std::string junk = "\x1b[" + std::string(500, '1');
  EXPECT_TRUE(d.feed(junk).empty());
  EXPECT_EQ(d.feed("~x"), Codes{'x'});
  EXPECT_FALSE(d.pending());
  EXPECT_TRUE(d.feed("\x1b[" + std::string(100, ';')).empty());
  EXPECT_EQ(d.feed("\r"), Codes{13});  // a control byte breaks it off
}

TEST(KeyDecoder, Latin1WhenNotUtf8) {
  KeyDecoder d(false);
  EXPECT_EQ(d.feed("\xe9\xa7z"), (Codes{0x82, 0x15, 'z'}));  // e acute, section sign
}

TEST(KeyDecoder, RandomBytesStayBounded) {
  std::mt19937 rng(7);
  const std::string alphabet = std::string("\x1b[O;~1259AZaz\r\n\x7f\xc3\xa9\xe2\x94\xf0\x80\xff<Mm\0", 27);
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d(round % 2 == 0);
    std::string bytes;
    for (int i = 0; i < 64; ++i) {
      bytes.push_back(round % 3 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng()));
    }
    Codes out = d.feed(bytes);
    Codes rest = d.timeout();
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_FALSE(d.pending());
    KeyDecoder split(round % 2 == 0);  // one read per byte gives the same keys
    Codes one_by_one;
    for (char c : bytes) {
      Codes got = split.feed(static_cast<uint8_t>(c));
      one_by_one.insert(one_by_one.end(), got.begin(), got.end());
    }
    rest = split.timeout();
    one_by_one.insert(one_by_one.end(), rest.begin(), rest.end());
    ASSERT_EQ(one_by_one, out) << testing::PrintToString(bytes);
    EXPECT_LE(out.size(), 2 * bytes.size());
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_GE(out[i], 0);
      ASSERT_LE(out[i], 255);
      if (out[i] == 0) {  // every 0 is followed by a scan code
        ASSERT_LT(i + 1, out.size());
        ++i;
      }
    }
  }
}

// --- the mouse ---------------------------------------------------------------

using con::Mouse;
using Events = std::vector<con::Event>;

}  // namespace

namespace con {
void PrintTo(const Mouse& m, std::ostream* os) {
  static const char* kinds[] = {"press", "release", "double", "wheel up", "wheel down"};
  *os << kinds[m.kind] << " " << m.x << "," << m.y << " button " << m.button;
}
void PrintTo(const Event& e, std::ostream* os) {
  if (e.is_mouse) PrintTo(e.mouse, os);
  else *os << "key " << e.key;
}
}  // namespace con

namespace {

con::Event M(Mouse::Kind kind, int x, int y, int button = 1) { return con::Event::Of({kind, x, y, button}); }
con::Event K(int code) { return con::Event::Key(code); }

Events DecodeEvents(const std::string& bytes) {
  KeyDecoder d;
  Events out = d.feed_events(bytes);
  for (int c : d.timeout()) out.push_back(K(c));
  return out;
}

struct MouseCase {
  std::string bytes;
  Events events;
};

// The reports as xterm documents them and its followers send them: SGR
// (CSI < b ; x ; y, M on press, m on release) and the old form (CSI M and
// three bytes of 32 plus the value) of terminals without SGR.
TEST(KeyDecoder, MouseReports) {
  const MouseCase cases[] = {
      {"\x1b[<0;1;1M", {M(Mouse::Press, 1, 1)}},
      {"\x1b[<0;1;1m", {M(Mouse::Release, 1, 1)}},
      {"\x1b[<1;10;5M", {M(Mouse::Press, 10, 5, 2)}},
      {"\x1b[<2;80;25M\x1b[<2;80;25m", {M(Mouse::Press, 80, 25, 3), M(Mouse::Release, 80, 25, 3)}},
      {"\x1b[<64;40;13M", {M(Mouse::WheelUp, 40, 13, 0)}},
      {"\x1b[<65;40;13M", {M(Mouse::WheelDown, 40, 13, 0)}},
      {"\x1b[<66;40;13M\x1b[<67;40;13M", {}},  // sideways
      {"\x1b[<4;3;3M", {M(Mouse::Press, 3, 3)}},    // Shift
      {"\x1b[<8;3;3M", {M(Mouse::Press, 3, 3)}},    // Alt
      {"\x1b[<16;3;3M", {M(Mouse::Press, 3, 3)}},   // Ctrl
      {"\x1b[<80;3;3M", {M(Mouse::WheelUp, 3, 3, 0)}},  // Ctrl and the wheel
      {"\x1b[<32;3;3M\x1b[<35;4;3M", {}},  // motion, with a button held and without
      {"\x1b[<0;200;100M", {M(Mouse::Press, 200, 100)}},  // beyond 223: what the old form cannot say
      // broken reports are dropped whole, and nothing of them is typed
      {"\x1b[<0;1Mx", {K('x')}}, {"\x1b[<0;1;1;1Mx", {K('x')}}, {"\x1b[<0;0;1Mx", {K('x')}},
      {"\x1b[<0;1;99999Mx", {K('x')}}, {"\x1b[<0;1;1Xx", {K('x')}},
      // the old form
      {"\x1b[M !!", {M(Mouse::Press, 1, 1)}},
      {"\x1b[M\"*%", {M(Mouse::Press, 10, 5, 3)}},
      {"\x1b[M#*%", {M(Mouse::Release, 10, 5, 0)}},
      {"\x1b[M`*%\x1b[Ma*%", {M(Mouse::WheelUp, 10, 5, 0), M(Mouse::WheelDown, 10, 5, 0)}},
      {"\x1b[M@*%", {}},  // motion
      // among keys, in order
      {"a\x1b[<0;5;6Mb\x1b[A", {K('a'), M(Mouse::Press, 5, 6), K('b'), K(0), K(key::Up)}},
  };
  for (const MouseCase& c : cases) {
    EXPECT_EQ(DecodeEvents(c.bytes), c.events) << testing::PrintToString(c.bytes);
    Codes keys;
    for (const con::Event& e : c.events)
      if (!e.is_mouse) keys.push_back(e.key);
    EXPECT_EQ(Decode(c.bytes), keys) << "the key codes alone: " << testing::PrintToString(c.bytes);
  }
}

// A report split over reads is one report; one cut short by the Escape
// wait is dropped, and so is the rest of it when it comes.
TEST(KeyDecoder, MouseReportsSplitOrCutShort) {
  const std::string report = "\x1b[<0;12;7M";
  KeyDecoder d;
  Events got;
  for (char c : report) {
    Events part = d.feed_events(std::string(1, c));
    got.insert(got.end(), part.begin(), part.end());
  }
  EXPECT_EQ(got, Events{M(Mouse::Press, 12, 7)});

  EXPECT_TRUE(d.feed_events("\x1b[<0;1").empty());
  EXPECT_TRUE(d.timeout().empty());
  EXPECT_EQ(d.feed_events("2;7Mx"), Events{K('x')});
  EXPECT_TRUE(d.feed_events("\x1b[<0").empty());
  EXPECT_TRUE(d.timeout().empty());
  EXPECT_EQ(d.feed_events(";12;7mq"), Events{K('q')});

  EXPECT_TRUE(d.feed_events("\x1b[M ").empty());
  EXPECT_TRUE(d.timeout().empty());
  EXPECT_EQ(d.feed_events("*%x"), Events{K('x')});
  EXPECT_FALSE(d.pending());
}

// alacritty's two reports for one notch, in one read, count once; reports
// of other reads (a trackpad's stream), of the other direction or of
// another cell each count.
TEST(OneReportPerNotch, RepeatsWithinOneReadCountOnce) {
  KeyDecoder d;
  const std::string up = "\x1b[<64;10;5M", down = "\x1b[<65;10;5M", up_moved = "\x1b[<64;11;5M";
  const Events one_up{M(Mouse::WheelUp, 10, 5, 0)};
  EXPECT_EQ(con::OneReportPerNotch(d.feed_events(up + up)), one_up);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(con::OneReportPerNotch(d.feed_events(up)), one_up) << "read " << i;
  EXPECT_EQ(con::OneReportPerNotch(d.feed_events(up + down + up + up_moved)),
            (Events{M(Mouse::WheelUp, 10, 5, 0), M(Mouse::WheelDown, 10, 5, 0), M(Mouse::WheelUp, 10, 5, 0),
                    M(Mouse::WheelUp, 11, 5, 0)}));
  EXPECT_EQ(con::OneReportPerNotch(d.feed_events("\x1b[<0;10;5M\x1b[<0;10;5mxx")),
            (Events{M(Mouse::Press, 10, 5), M(Mouse::Release, 10, 5), K('x'), K('x')}))
      << "clicks and keys are never merged";
}

// Terminals report presses one by one; the second on the same cell with
// the same button in time is the double click, a third starts again.
TEST(DoubleClicks, SecondPressInTimeOnTheSameCell) {
  struct Press {
    long long ms;
    Mouse m;
    Mouse::Kind kind;
  };
  const Mouse at{Mouse::Press, 5, 6, 1};
  Mouse moved = at, right = at, release = at;
  moved.x = 6;
  right.button = 3;
  release.kind = Mouse::Release;
  const std::vector<std::vector<Press>> cases = {
      {{0, at, Mouse::Press}, {10, release, Mouse::Release}, {300, at, Mouse::DoubleClick}},
      {{0, at, Mouse::Press}, {con::kDoubleClickMs, at, Mouse::DoubleClick}, {600, at, Mouse::Press}},
      {{0, at, Mouse::Press}, {con::kDoubleClickMs + 1, at, Mouse::Press}},
      {{0, at, Mouse::Press}, {100, moved, Mouse::Press}, {200, moved, Mouse::DoubleClick}},
      {{0, at, Mouse::Press}, {100, right, Mouse::Press}},
  };
  for (const auto& presses : cases) {
    con::DoubleClicks d;
    for (const Press& p : presses) EXPECT_EQ(d.Mark(p.m, p.ms).kind, p.kind) << p.ms;
  }
}

// Windows console key events as wine and Windows deliver them: virtual key,
// scan code, character, control key state.
TEST(ConsoleKeys, Table) {
  constexpr uint32_t kLeftAlt = 0x2, kLeftCtrl = 0x8, kRightAlt = 0x1, kShift = 0x10, kEnhanced = 0x100;
  struct WinCase {
    const char* what;
    con::ConsoleKey k;
    Codes codes;
  };
  const WinCase cases[] = {
      {"Up", {0x26, 0x48, 0, kEnhanced}, Ext(key::Up)},
      {"Down", {0x28, 0x50, 0, 0}, Ext(key::Down)},
      {"Left", {0x25, 0x4B, 0, 0}, Ext(key::Left)},
      {"Right", {0x27, 0x4D, 0, 0}, Ext(key::Right)},
      {"Home", {0x24, 0x47, 0, 0}, Ext(key::Home)},
      {"End", {0x23, 0x4F, 0, 0}, Ext(key::End)},
      {"PgUp", {0x21, 0x49, 0, 0}, Ext(key::PgUp)},
      {"PgDn", {0x22, 0x51, 0, 0}, Ext(key::PgDn)},
      {"Ins", {0x2D, 0x52, 0, 0}, Ext(key::Ins)},
      {"Del", {0x2E, 0x53, 0, 0}, Ext(key::Del)},
      {"Ctrl+Up is Up", {0x26, 0x48, 0, kLeftCtrl}, Ext(key::Up)},
      {"F1", {0x70, 0x3B, 0, 0}, Ext(key::F1)},
      {"F10", {0x79, 0x44, 0, 0}, Ext(key::F1 + 9)},
      {"F11 is no PC key here", {0x7A, 0x57, 0, 0}, {}},
      {"keypad 8 without NumLock", {0x26, 0x48, 0, 0}, Ext(key::Up)},
      {"keypad 8 with NumLock", {0x68, 0x48, u'8', 0x20}, {'8'}},
      {"no virtual key, scan code of Up", {0, 0x48, 0, 0}, Ext(key::Up)},
      {"no virtual key, a typed H", {0, 0x23, u'H', 0}, {'H'}},
      {"Escape under wine", {0x1B, 0x01, 0, 0}, {key::Esc}},
      {"Escape on Windows", {0x1B, 0x01, 27, 0}, {key::Esc}},
      {"Enter", {0x0D, 0x1C, 13, 0}, {key::Enter}},
      {"keypad Enter", {0x0D, 0x1C, 13, kEnhanced}, {key::Enter}},
      {"Backspace", {0x08, 0x0E, 8, 0}, {key::Backspace}},
      {"Tab", {0x09, 0x0F, 9, 0}, {9}},
      {"Alt+F", {'F', 0x21, u'f', kLeftAlt}, Ext(key::AltF)},
      {"Alt+H", {'H', 0x23, u'h', kLeftAlt}, Ext(key::AltH)},
      {"Alt+Q", {'Q', 0x10, u'q', kLeftAlt}, Ext(16)},
      {"Alt+M", {'M', 0x32, u'm', kLeftAlt}, Ext(50)},
      {"AltGr+Q types @ (German)", {'Q', 0x10, u'@', kRightAlt | kLeftCtrl}, {'@'}},
      {"Ctrl+A", {'A', 0x1E, 1, kLeftCtrl}, {1}},
      {"capital H is a character", {'H', 0x23, u'H', kShift}, {'H'}},
      {"e acute", {0, 0, u'\u00E9', 0}, {0x82}},
      {"box line typed", {0, 0, u'\u2554', 0}, {0xC9}},
      {"no such byte", {0, 0, u'\u20AC', 0}, {}},
      {"half a surrogate pair", {0, 0, char16_t(0xD83D), 0}, {}},
      {"Shift alone", {0x10, 0x2A, 0, kShift}, {}},
  };
  for (const WinCase& c : cases) EXPECT_EQ(con::ConsoleKeyCodes(c.k), c.codes) << c.what;
}

// Windows console mouse records as the console sends them: a press and its
// release are changes of the buttons held; a double click's second press
// has its flag; the wheel's turn is the high word of the button state
// (120 a notch, away from the user positive).
TEST(ConsoleMouse, Table) {
  using con::ConsoleMouse;
  constexpr uint32_t kLeft = con::kLeftButton, kRight = con::kRightButton, kMiddle = con::kMiddleButton;
  struct Step {
    ConsoleMouse rec;
    std::vector<Mouse> events;
  };
  struct WinCase {
    const char* what;
    std::vector<Step> steps;
  };
  const WinCase cases[] = {
      {"a click",
       {{{9, 4, kLeft, 0}, {{Mouse::Press, 10, 5, 1}}}, {{9, 4, 0, 0}, {{Mouse::Release, 10, 5, 1}}}}},
      {"a double click",
       {{{0, 0, kLeft, 0}, {{Mouse::Press, 1, 1, 1}}},
        {{0, 0, 0, 0}, {{Mouse::Release, 1, 1, 1}}},
        {{0, 0, kLeft, con::kDoubleClick}, {{Mouse::DoubleClick, 1, 1, 1}}},
        {{0, 0, 0, 0}, {{Mouse::Release, 1, 1, 1}}}}},
      {"right and middle buttons",
       {{{79, 24, kRight, 0}, {{Mouse::Press, 80, 25, 3}}},
        {{79, 24, kRight | kMiddle, 0}, {{Mouse::Press, 80, 25, 2}}},
        {{79, 24, 0, 0}, {{Mouse::Release, 80, 25, 2}, {Mouse::Release, 80, 25, 3}}}}},
      {"the wheel",
       {{{40, 12, 120u << 16, con::kWheeled}, {{Mouse::WheelUp, 41, 13, 0}}},
        {{40, 12, 0xFF88u << 16, con::kWheeled}, {{Mouse::WheelDown, 41, 13, 0}}},
        {{40, 12, 120u << 16, con::kHWheeled}, {}}}},
      {"moves say nothing, also with a button held",
       {{{3, 3, 0, con::kMouseMoved}, {}},
        {{3, 3, kLeft, 0}, {{Mouse::Press, 4, 4, 1}}},
        {{5, 3, kLeft, con::kMouseMoved}, {}},
        {{5, 3, 0, 0}, {{Mouse::Release, 6, 4, 1}}}}},
      {"the wheel turned with a button held keeps it held",
       {{{3, 3, kLeft, 0}, {{Mouse::Press, 4, 4, 1}}},
        {{3, 3, kLeft | (120u << 16), con::kWheeled}, {{Mouse::WheelUp, 4, 4, 0}}},
        {{3, 3, 0, 0}, {{Mouse::Release, 4, 4, 1}}}}},
  };
  for (const WinCase& c : cases) {
    uint32_t held = 0;
    for (const Step& s : c.steps) EXPECT_EQ(con::ConsoleMouseEvents(s.rec, held), s.events) << c.what;
  }
}

}  // namespace

