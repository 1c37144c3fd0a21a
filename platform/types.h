#pragma once
// The value types of the forms-and-controls run time, as the lessons name them.
#include <QString>
#include <QtGlobal>

namespace vb {
using String = QString;
using Single = float;
using Integer = qint16;
using Long = qint32;
using Boolean = bool;
using Colour = Long; // &H00BBGGRR, or &H80000000 + i for system colour i

// Adds to a 16-bit counter; it stops at the largest Integer instead of overflowing.
inline void countUp(Integer& counter, int step = 1) { counter = Integer(counter + step > 32767 ? 32767 : counter + step); }

// The beginning of a text, at most `most` UTF-16 units of it, cut on a whole character: never
// between the halves of a surrogate pair nor between CR and LF (the cut goes before the CR).
inline String leftWhole(const String& text, qsizetype most) {
  qsizetype cut = qBound<qsizetype>(0, most, text.size());
  if (cut > 0 && cut < text.size()) {
    const QChar before = text.at(cut - 1), after = text.at(cut);
    if ((before.isHighSurrogate() && after.isLowSurrogate()) || (before == u'\r' && after == u'\n')) --cut;
  }
  return text.left(cut);
}
} // namespace vb
