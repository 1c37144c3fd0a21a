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
} // namespace vb
