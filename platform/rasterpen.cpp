#include "platform/rasterpen.h"
#include <QList>

namespace vb {

QPainter::CompositionMode drawModeComposition(int drawMode) {
  // Pen P against the pixels D beneath.
  static const QPainter::CompositionMode modes[17] = {
      QPainter::CompositionMode_SourceOver,
      QPainter::RasterOp_ClearDestination,             // 1 black
      QPainter::RasterOp_NotSourceAndNotDestination,   // 2 not (P or D)
      QPainter::RasterOp_NotSourceAndDestination,      // 3 not P and D
      QPainter::RasterOp_NotSource,                    // 4 not P
      QPainter::RasterOp_SourceAndNotDestination,      // 5 P and not D
      QPainter::RasterOp_NotDestination,               // 6 not D
      QPainter::RasterOp_SourceXorDestination,         // 7 P xor D
      QPainter::RasterOp_NotSourceOrNotDestination,    // 8 not (P and D)
      QPainter::RasterOp_SourceAndDestination,         // 9 P and D
      QPainter::RasterOp_NotSourceXorDestination,      // 10 not (P xor D)
      QPainter::CompositionMode_Destination,           // 11 nop
      QPainter::RasterOp_NotSourceOrDestination,       // 12 not P or D
      QPainter::CompositionMode_SourceOver,            // 13 copy pen
      QPainter::RasterOp_SourceOrNotDestination,       // 14 P or not D
      QPainter::RasterOp_SourceOrDestination,          // 15 P or D
      QPainter::RasterOp_SetDestination};              // 16 white
  return modes[drawMode >= 1 && drawMode <= 16 ? drawMode : 13];
}

QPen classicPen(const QColor& colour, int width, int dashes) {
  // The classic pens' runs in pixels (on, off, ...).
  static const QList<qreal> runs[5] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
  QPen pen(colour, width, Qt::SolidLine, width > 1 ? Qt::RoundCap : Qt::FlatCap);
  if (width == 1 && dashes > 0 && dashes < 5) pen.setDashPattern(runs[dashes]);
  return pen;
}

} // namespace vb
