#include <gtest/gtest.h>

#include <string>

#include "management/parameters.h"

namespace vorn {
namespace {

TEST(ParameterNumbers, NumberFieldsReadWholeNumbersAndEverythingElseAsZero) {
  const struct {
    std::string text;
    int16_t expected;
  } cases[] = {
      {"9", 9},       {" 9", 9},        {"13", 13},      {"", 0},          {"  ", 0},
      {"x", 0},       {"1x", 0},        {"9 ", 0},       {"-3", -3},       {"+4", 4},
      {"-", 0},       {"32767", 32767}, {"32768", 0},    {"-32768", -32768}, {"99999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeNumberOrZero(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace vorn
