#include "platform/convert.h"
#include "platform/errors.h"
#include <QRegularExpression>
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

double parseNumber(const String& text) {
  const String s = normalised(text);
  static const QRegularExpression hex(QStringLiteral("^&[Hh]([0-9A-Fa-f]{1,8})&?$"));
  static const QRegularExpression oct(QStringLiteral("^&[Oo]([0-7]{1,11})&?$"));
  static const QRegularExpression dec(
      QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([EeDd][+-]?\\d+)?$"));
  if (auto m = hex.match(s); m.hasMatch()) {
    // &H numbers of up to four digits are Integers, longer ones Longs: both read signed.
    const QString digits = m.captured(1);
    const quint32 u = digits.toUInt(nullptr, 16);
    if (digits.size() <= 4) return double(qint16(quint16(u)));
    return double(qint32(u));
  }
  if (auto m = oct.match(s); m.hasMatch()) {
    const quint64 u = m.captured(1).toULongLong(nullptr, 8);
    if (u > 0xFFFFFFFFull) throw RuntimeError::overflow();
    return u <= 0xFFFF ? double(qint16(quint16(u))) : double(qint32(quint32(u)));
  }
  if (!dec.match(s).hasMatch()) throw RuntimeError::typeMismatch();
  String c = s;
  c.replace(QLatin1Char('D'), QLatin1Char('E')).replace(QLatin1Char('d'), QLatin1Char('e'));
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
String CStr(Boolean value) { return value ? TrueText : FalseText; }

} // namespace vb
