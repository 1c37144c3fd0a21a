#pragma once
// The run time's conversions between text and values. Text to number accepts surrounding blanks
// and line breaks, a sign, decimals, the locale's group separator ("1,000"), an exponent, &H/&O
// numbers and full-width digits; anything else fails with "型が一致しません。" (13) and a value out
// of the type's range with "オーバーフローしました。" (6).
#include "platform/types.h"

namespace vb {

Single CSng(const String& text);
Integer CInt(const String& text);
Long CLng(const String& text);
Boolean CBool(const String& text);

Integer CInt(double value); // rounds half to even, as the run time does
Long CLng(double value);

String CStr(Single value);
String CStr(double value);
String CStr(int value); // Integer and Long
String CStr(Boolean value);

inline constexpr QLatin1StringView TrueText{"True"};
inline constexpr QLatin1StringView FalseText{"False"};

} // namespace vb
