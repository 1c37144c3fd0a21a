/*
 * Writes Qt values as readable text for googletest's failure messages; QRect(2, 3, 16, 9) becomes
 * 16x9 at (2, 3).
 */
#include "tests/support/printers.h"

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

void PrintTo(const QVariant& v, std::ostream* os) {
  *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}

void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.width() << 'x' << r.height() << " at (" << r.x() << ", " << r.y() << ')';
}
