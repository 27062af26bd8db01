// The wait for a key in the screens that animate while they wait (the
// player editor and the help screen): the console's idle polls are
// counted, and effects are due at multiples of their steps.
#pragma once

#include <functional>
#include <initializer_list>

// The spinner after the prompt of those screens: its frames, the next one
// every kSpinStep polls.
constexpr char kSpinner[] = "|\\-/";
constexpr int kSpinnerFrames = sizeof kSpinner - 1;
constexpr long kSpinStep = 1500;

// Sleeps through the polls between two effects until `waiting` says an
// event is there. `polls` is the count so far; at each multiple of a step
// (or at `wrap`) `effects` runs with the count, which then starts again
// from 0 once it reaches `wrap`.
void IdleUntil(long& polls, std::initializer_list<long> steps, long wrap, bool (*waiting)(),
               const std::function<void(long polls)>& effects);
