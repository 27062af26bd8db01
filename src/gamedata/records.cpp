// The shared records and the conversions between stored attribute bytes and
// the skills and averages the user sees and types.
#include "gamedata/records.h"

#include <climits>
#include <cmath>
#include <cstring>


namespace {

// The game works in 16-bit signed integers; the intermediates are held the
// same way so that out-of-range bytes show as the game would show them.
using i16 = int16_t;

constexpr int16_t PlayerRecord::*kAttr[23] = {
    nullptr,         &PlayerRecord::byte1,  &PlayerRecord::byte2,  &PlayerRecord::bat_skill,
    &PlayerRecord::byte4,  &PlayerRecord::bat_average_low,  &PlayerRecord::bat_average_high,  &PlayerRecord::bowl_skill,
    &PlayerRecord::byte8,  &PlayerRecord::bowl_average_low,  &PlayerRecord::bowl_average_high, &PlayerRecord::field_skill,
    &PlayerRecord::byte12, &PlayerRecord::field_position, &PlayerRecord::byte14, &PlayerRecord::run_skill,
    &PlayerRecord::byte16, &PlayerRecord::run_speed, &PlayerRecord::byte18, &PlayerRecord::photo_number,
    &PlayerRecord::byte20, &PlayerRecord::bowler_type, &PlayerRecord::flags};

i16 Limit(i16 v) { return v < 1 ? i16(1) : v > 14 ? i16(14) : v; }

// A remainder of 0 would give 10; it shows as 1, not as a carry.
i16 Tenth(i16 span, i16 r) {
  i16 t = i16((i16((span - r) * 100) / span + 5) / 10);
  return t > 9 ? i16(t / 10) : t;
}

}  // namespace

int16_t& Attr(PlayerRecord& p, int n) { return p.*kAttr[n]; }
int16_t Attr(const PlayerRecord& p, int n) { return p.*kAttr[n]; }

void UnpackRecord(const uint8_t* rec, PlayerRecord& p) {
  for (int n = 1; n <= attr::kCount; ++n) Attr(p, n) = rec[n - 1];
  std::memset(p.name, 0, sizeof p.name);
  std::memcpy(p.name, rec + 22, 20);
}

void PackRecord(const PlayerRecord& p, uint8_t* rec) {
  for (int n = 1; n <= attr::kCount; ++n) rec[n - 1] = uint8_t(Attr(p, n) & 0xFF);
  std::memcpy(rec + 22, p.name, 20);
}

Skill BatShown(int v) {
  i16 d = i16(v - 5), q = i16(d / 14), r = i16(d % 14);
  return {Limit(i16(17 - q)), Tenth(13, r)};
}

int BatStored(int a, int b) {
  return i16(i16((14 - a) * 14) + 47 + 13 - i16(13 * b + 5) / 10);
}

Skill BowlShown(int v) {
  i16 d = i16(v - 6), q = i16(d / 13), r = i16(d % 13);
  return {Limit(q), Tenth(12, r)};
}

int BowlStored(int a, int b) {
  return i16(i16(13 * a) + 6 + 12 - i16(12 * b + 5) / 10);
}

Skill FieldShown(int v) {
  i16 d = i16(v - 71);
  int tenth = v < 71 ? 0 : (d % 2) * 5;
  return {Limit(i16(d / 2)), tenth};
}

int FieldStored(int a, int b) { return i16(2 * a + 71 + (b >= 5 ? 1 : 0)); }

// Below 61 the remainder would be a negative tenth; the editor never stores
// such a value, so it shows as the lowest skill, 1.0.
Skill RunShown(int v) {
  i16 d = i16(v - 61);
  return {Limit(i16(d / 9)), d < 0 ? 0 : d % 9};
}

int RunStored(int a, int b) { return i16(9 * a + 61 + b); }

unsigned AverageTenths(int low, int high) { return unsigned(high * 256 + low); }

void AverageStore(unsigned tenths, int16_t& low, int16_t& high) {
  high = int16_t(tenths / 256);
  low = int16_t(tenths % 256);
}

// A short text such as "1e30" or "inf" is a float too large for a long;
// such values saturate (NaN gives 0) instead of an undefined conversion.
long TypedTenths(float f) {
  double t = double(f) * 10.0;
  if (std::isnan(t)) return 0;
  // long is 64 bits on Linux and 32 on Windows; both limits are exact doubles.
  if (t >= double(LONG_MAX)) return LONG_MAX;
  if (t <= double(LONG_MIN)) return LONG_MIN;
  return long(t);
}

const char* FieldPositionName(int v) {
  static const char* const names[13] = {
      "Wicket-keeper", "Slip",     "Cover",  "Short leg", "Mid wicket",
      "Gully",         "Square leg", "Fine leg", "Point", "Mid off",
      "Mid on",        "Silly mid off", "Third man"};
  return v >= 0 && v < 13 ? names[v] : nullptr;
}

const char* FieldPositionShort(int v) {
  static const char* const names[13] = {
      "Keeper   ", "Slip     ", "Cover    ", "S leg    ", "M wicket ",
      "Gully    ", "Sq leg   ", "F leg    ", "Point    ", "Mid off  ",
      "Mid on   ", "S mid off", "Third man"};
  return v >= 0 && v < 13 ? names[v] : nullptr;
}

const char* SpeedName(int v) {
  static const char* const names[5] = {"Very Slow", "Slow", "Medium", "Fast",
                                       "Very Fast"};
  return v >= 0 && v < 5 ? names[v] : nullptr;
}
