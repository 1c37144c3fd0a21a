#pragma once
// The run time's pens, shared by the Line control and the drawing methods: the sixteen drawing
// modes as binary raster operations of the pen against the pixels beneath, and the classic dashes.
#include <QPainter>
#include <QPen>

namespace vb {

// DrawMode 1..16 as the painter's composition; 11 (Nop) leaves the pixels as they are.
QPainter::CompositionMode drawModeComposition(int drawMode);
// A pen in pixels; dashes 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot. Wider than one pixel
// only solid remains, with round ends reaching half the width past each end point.
QPen classicPen(const QColor& colour, int width, int dashes);

} // namespace vb
