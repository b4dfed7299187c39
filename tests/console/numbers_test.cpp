/*
 * Checks how numbers are read from text and rounded to sixteen-bit integers, with tables of inputs
 * and expected results. Blanks are skipped even inside a number, reading stops at the first
 * character that cannot continue it, and a text without digits gives 0 instead of failing.
 */
#include "console/numbers.hpp"

#include <gtest/gtest.h>

#include "base/failure.hpp"
#include "support/failure_of.hpp"

namespace qp {
namespace {

TEST(TextToNumber, Syntax) {
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c :
       {Case{"12", 12}, {" 1 2 ", 12},    {"2.5", 2.5},  {"-3", -3},    {"+4", 4},
        {"1.2.3", 1.2}, {"3 . 5", 3.5},   {"\t7\n", 7},  {"1e3", 1000}, {"1D2", 100},
        {"2E-1", 0.2},  {"5 E + 2", 500}, {"12abc", 12}, {"abc", 0},    {"", 0},
        {"-", 0},       {".", 0},         {"E5", 0},     {"7E", 7},     {"-1e-999", 0},
        {".5", 0.5},    {"-0.25", -0.25}}) {
    EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(ScanNumber, EndSkipsTheBlanksBehindTheNumber) {
  // The x stands at index 4, so the two blanks behind 12 count as read.
  EXPECT_EQ(ScanNumber("12  x").end, 4u);
  EXPECT_EQ(ScanNumber("abc").end, 0u);
  EXPECT_EQ(ScanNumber(" 1 2 ").end, 5u);
}

TEST(RoundToInteger, HalvesGoAwayFromZero) {
  EXPECT_EQ(RoundToInteger(2.5), 3);
  EXPECT_EQ(RoundToInteger(-2.5), -3);
  EXPECT_EQ(RoundToInteger(1.49), 1);
  EXPECT_EQ(RoundToInteger(32767.4), 32767);
  EXPECT_EQ(RoundToInteger(-32768.4), -32768);
}

TEST(RoundToInteger, OutsideSixteenBitsFailsWith6) {
  // The range is checked after rounding: 32767.4 still gives 32767, but 32767.5 becomes 32768 and
  // fails. 1e308 * 10 is infinity.
  for (double number : {32767.5, -32768.5, 9e9, 1e308 * 10, TextToNumber("1e999")}) {
    EXPECT_EQ(test::FailureCodeOf([&] { RoundToInteger(number); }), ErrorCode::Overflow) << number;
  }
}

}  // namespace
}  // namespace qp
