#include "platform/convert.h"
#include "platform/errors.h"
#include <cfloat>
#include <cmath>

namespace vb {
namespace {

String normalised(const String& text) {
  // Full-width digits, signs and points read as their ASCII forms; blanks and line breaks around
  // the number are ignored (an Enter in a multi-line box leaves a CR LF behind).
  String s = text.normalized(QString::NormalizationForm_KC);
  return s.trimmed();
}

bool isDigitIn(QChar c, int base) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0' < base;
  return base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
}

// The digits of "&H1F" or "&O17" (an ending "&" allowed, the letter in either case) when s is
// such a number; empty otherwise.
String prefixedDigits(const String& s, char16_t letter, int base) {
  if (s.size() < 3 || s[0] != u'&' || (s[1] != letter && s[1] != char16_t(letter + 32))) return {};
  String digits = s.mid(2);
  if (digits.endsWith(u'&')) digits.chop(1);
  if (digits.isEmpty()) return {};
  for (QChar c : digits)
    if (!isDigitIn(c, base)) return {};
  return digits;
}

// The value of &H or &O digits: at most 32 bits, else an overflow.
quint32 prefixedValue(const String& digits, int base) {
  bool ok = false;
  const qulonglong u = digits.toULongLong(&ok, base);
  if (!ok || u > 0xFFFFFFFFull) throw RuntimeError::overflow();
  return quint32(u);
}

// A decimal number: sign, digits with at most one point (at least one digit), and an exponent
// with E or D. The locale's group separator "," may stand between two digits before the point.
bool isDecimal(const String& s) {
  qsizetype i = 0;
  auto digits = [&](bool grouped) {
    const qsizetype from = i;
    while (i < s.size() && isDigitIn(s[i], 10)) {
      ++i;
      if (grouped && i + 1 < s.size() && s[i] == u',' && isDigitIn(s[i + 1], 10)) ++i;
    }
    return i - from;
  };
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  qsizetype mantissa = digits(true);
  if (i < s.size() && s[i] == u'.') {
    ++i;
    mantissa += digits(false);
  }
  if (mantissa == 0) return false;
  if (i < s.size() && QStringView(u"EeDd").contains(s[i])) {
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    if (digits(false) == 0) return false;
  }
  return i == s.size();
}

double parseNumber(const String& text) {
  const String s = normalised(text);
  if (const String digits = prefixedDigits(s, u'H', 16); !digits.isEmpty()) {
    // &H numbers of up to four digits are Integers, longer ones Longs: both read signed.
    const quint32 u = prefixedValue(digits, 16);
    if (digits.size() <= 4) return double(qint16(quint16(u)));
    return double(qint32(u));
  }
  if (const String digits = prefixedDigits(s, u'O', 8); !digits.isEmpty()) {
    const quint32 u = prefixedValue(digits, 8);
    return u <= 0xFFFF ? double(qint16(quint16(u))) : double(qint32(u));
  }
  if (!isDecimal(s)) throw RuntimeError::typeMismatch();
  String c = s;
  c.remove(QLatin1Char(',')).replace(QLatin1Char('D'), QLatin1Char('E')).replace(QLatin1Char('d'), QLatin1Char('e'));
  bool ok = false;
  const double v = c.toDouble(&ok);
  if (!ok || !std::isfinite(v)) throw RuntimeError::overflow();
  return v;
}

double roundHalfEven(double v) { return std::nearbyint(v); } // default rounding mode is to-nearest-even

} // namespace

Single CSng(const String& text) {
  const double v = parseNumber(text);
  if (std::fabs(v) > FLT_MAX) throw RuntimeError::overflow();
  return Single(v);
}

Integer CInt(double value) {
  const double r = roundHalfEven(value);
  if (!(r >= -32768.0 && r <= 32767.0)) throw RuntimeError::overflow();
  return Integer(r);
}

Long CLng(double value) {
  const double r = roundHalfEven(value);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw RuntimeError::overflow();
  return Long(r);
}

Integer CInt(const String& text) { return CInt(parseNumber(text)); }
Long CLng(const String& text) { return CLng(parseNumber(text)); }

Boolean CBool(const String& text) {
  const String s = normalised(text);
  if (s.compare(TrueText, Qt::CaseInsensitive) == 0) return true;
  if (s.compare(FalseText, Qt::CaseInsensitive) == 0) return false;
  return parseNumber(s) != 0.0;
}

String CStr(double value) {
  if (value == 0.0) return QStringLiteral("0");
  String s = String::number(value, 'g', 15);
  if (s.contains(QLatin1Char('e'))) {
    // The run time writes 1.5E+20 and 1E-07.
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
  }
  return s;
}

String CStr(Single value) {
  if (value == 0.0f) return QStringLiteral("0");
  String s = String::number(double(value), 'g', 7);
  s.replace(QLatin1Char('e'), QLatin1Char('E'));
  return s;
}

String CStr(int value) { return String::number(value); }
String CStr(Boolean value) { return value ? String(TrueText) : String(FalseText); }

} // namespace vb
