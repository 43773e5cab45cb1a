/*
 * Plays back a test's scripted keys and keeps a virtual clock. Delay and an unanswered WaitForKey
 * add their length to the elapsed time, and Now adds that time to the start reading, carrying it
 * through the calendar.
 */
#include "platform/fake_console.h"

#include <cstdio>
#include <cstdlib>

namespace vorn {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int MonthLength(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Leap years: February has 29 days in a year divisible by 4, except in a century year not
  // divisible by 400.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

FakeConsole::FakeConsole() {
  // A fixed start reading, so tests see the same clock on every run.
  start_ = ClockReading{2026, 12, 12, 9, 0, 0, 0};
}

void FakeConsole::AddKeys(std::string_view bytes) {
  for (char b : bytes) keys_.push_back(static_cast<uint8_t>(b));
}

void FakeConsole::AddScan(uint8_t scanCode) {
  keys_.push_back(0);
  keys_.push_back(scanCode);
}

void FakeConsole::SetClock(const ClockReading& now) {
  start_ = now;
  // Setting the clock restarts the elapsed time, so Now answers exactly `now` until a wait passes.
  elapsedMs_ = 0;
}

uint8_t FakeConsole::ReadKey() {
  if (keys_.empty()) {
    std::fprintf(stderr, "FakeConsole: the program asked for a key, but the script has none left\n");
    std::fflush(stderr);
    std::abort();
  }
  const uint8_t b = keys_.front();
  keys_.pop_front();
  return b;
}

bool FakeConsole::WaitForKey(int milliseconds) {
  // A waiting key ends the wait at once without moving the clock.
  if (!keys_.empty()) return true;
  Advance(milliseconds);
  return false;
}

ClockReading FakeConsole::Now() {
  // The start reading plus the virtual time that has passed, carried through the calendar.
  long long total = start_.hundredths * 10LL + start_.second * 1000LL + start_.minute * 60000LL +
                    start_.hour * 3600000LL + elapsedMs_;
  ClockReading r = start_;
  long long days = total / 86400000LL;
  total %= 86400000LL;
  r.hour = static_cast<uint16_t>(total / 3600000LL);
  r.minute = static_cast<uint16_t>(total / 60000LL % 60);
  r.second = static_cast<uint16_t>(total / 1000LL % 60);
  r.hundredths = static_cast<uint16_t>(total / 10LL % 100);
  // Each whole day moves the date on by one, rolling over at the end of a month and of a year.
  while (days-- > 0) {
    if (++r.day > MonthLength(r.year, r.month)) {
      r.day = 1;
      if (++r.month > 12) { r.month = 1; ++r.year; }
    }
  }
  return r;
}

void FakeConsole::PlainWrite(std::string_view bytes) {
  for (char b : bytes) {
    if (b == '\r') continue;
    // BEL in plain text is counted as a bell and kept out of the collected output, as CR is.
    if (b == '\a') { ++bells_; continue; }
    plain_.push_back(b);
  }
}

}  // namespace vorn
