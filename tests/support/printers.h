#pragma once
// How a failing check shows Qt's values: texts as text, not as the bytes of the object.
#include <QRect>
#include <QString>
#include <QVariant>
#include <ostream>

void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QVariant& v, std::ostream* os);
void PrintTo(const QRect& r, std::ostream* os);
