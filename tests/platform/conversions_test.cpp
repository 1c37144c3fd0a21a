/*
 * Pins down how text, numbers and Booleans convert into one another, and which run-time error a
 * failed conversion raises. Tables of cases go through CSng, which shows the number syntax
 * accepted; CInt, CLng and CBool add their own rounding, ranges and words. Failures are caught
 * with errorOf and compared by number: 13 for text that is no number, 6 for a number too large.
 */
#include "tests/support/errorof.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include <gtest/gtest.h>

using namespace vb;

TEST(Conversions, TextToNumbers) {
  struct Case { const char* text; double single; };
  // Four hex digits are read as a signed 16-bit value, so &H8000 is 32768 - 65536 = -32768, while
  // the longer &H00000FFFF stays 65535 and its leading zeros cause no overflow.
  const Case cases[] = {{"60", 60},       {" 400 ", 400},    {"12.5", 12.5},  {"-3", -3},
                        {"1e3", 1000},    {"120\r\n", 120},  {"１２０", 120}, {"&HFF", 255},
                        {"&H8000", -32768}, {".5", 0.5},     {"+7", 7},      {"&h1f&", 31},
                        {"&O17", 15},     {"1.", 1},         {"1D2", 100},    {"-.5e-1", -0.05},
                        // the Japanese locale's group separator, between digits before the point
                        {"1,000", 1000},  {"-12,345.5", -12345.5}, {"１，０００", 1000}, {"1,0", 10},
                        {"&H00000FFFF", 65535}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(CSng(QString::fromUtf8(c.text)), float(c.single)) << c.text;
  EXPECT_EQ(CInt(QStringLiteral("2.5")), 2); // half to even
  EXPECT_EQ(CInt(QStringLiteral("3.5")), 4);
  // Written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(CLng(QStringLiteral("-2147483648")), -2147483647 - 1);
}

TEST(Conversions, FailuresAreRuntimeErrors) {
  struct Case { const char* text; int error; };
  // A separator needs a digit on both sides and may not follow a point or exponent.
  const Case typeOrOverflow[] = {{"", 13},    {"abc", 13}, {"12abc", 13}, {"1 2", 13},      {"--1", 13},
                                 {"1e999", 6}, {".", 13},   {"1e", 13},    {"&H", 13},       {"&H123456789", 6},
                                 {"&O8", 13},  {"1.2.3", 13},
                                 {"&HFFFFFFFFF", 6}, {"&O77777777777", 6}, {",1", 13}, {"1,", 13},
                                 {"1,,000", 13}, {"1.0,0", 13}, {"1,.5", 13}, {"1e1,0", 13}, {",", 13},
                                 {"&H1,0", 13}};
  for (const Case& c : typeOrOverflow)
    EXPECT_EQ(errorOf([&] { CSng(QString::fromUtf8(c.text)); }), c.error) << c.text;
  EXPECT_EQ(errorOf([] { CInt(QStringLiteral("32768")); }), 6);
  EXPECT_EQ(errorOf([] { CInt(QStringLiteral("-32769")); }), 6);
  EXPECT_EQ(errorOf([] { CLng(QStringLiteral("99999999999")); }), 6);
  // Fits a double but exceeds the largest Single, about 3.4e38.
  EXPECT_EQ(errorOf([] { CSng(QStringLiteral("1e39")); }), 6);
  EXPECT_EQ(errorOf([] { CBool(QStringLiteral("yes")); }), 13);
  EXPECT_EQ(errorOf([] { CBool(QString()); }), 13);
}

TEST(Conversions, Booleans) {
  EXPECT_TRUE(CBool(QStringLiteral("True")));
  EXPECT_TRUE(CBool(QStringLiteral("true")));
  EXPECT_FALSE(CBool(QStringLiteral("False")));
  EXPECT_TRUE(CBool(QStringLiteral("-1")));
  EXPECT_FALSE(CBool(QStringLiteral("0")));
  EXPECT_EQ(CStr(true), QStringLiteral("True"));
  EXPECT_EQ(CStr(false), QStringLiteral("False"));
}

TEST(Conversions, NumbersToText) {
  EXPECT_EQ(CStr(60.0f), QStringLiteral("60"));
  EXPECT_EQ(CStr(12.5f), QStringLiteral("12.5"));
  EXPECT_EQ(CStr(0.1f), QStringLiteral("0.1")); // seven digits, as a Single shows
  EXPECT_EQ(CStr(-0.0f), QStringLiteral("0"));
  // Eight digits are one too many, so the value is rounded to seven and takes an exponent.
  EXPECT_EQ(CStr(12345678.0f), QStringLiteral("1.234568E+07"));
  // 0x8000000F is 2147483663, less 4294967296.
  EXPECT_EQ(CStr(int(0x8000000F)), QStringLiteral("-2147483633"));
}

TEST(Conversions, RuntimeErrorPrompt) {
  // Fixture::boxNumbers in the data tests cuts the number out from between these apostrophes.
  EXPECT_EQ(runtimeErrorPrompt(13), QStringLiteral("実行時エラー '13':\r\n\r\n型が一致しません。"));
  EXPECT_EQ(RuntimeError::overflow().description(), QStringLiteral("オーバーフローしました。"));
}
