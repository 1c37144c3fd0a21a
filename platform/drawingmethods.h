/*
 * Passes drawing calls to a DrawingSurface and scale queries to a ScaleSystem, both obtained from
 * the derived class through pure virtual accessors. It keeps no state of its own, so what a setter
 * stores is found again only through the surface. Coordinates go on unconverted.
 */
#pragma once
// The drawing methods and properties that the window and the picture box share: each owns a
// drawing surface and its scale and hands them here.
#include "platform/scale.h"
#include "platform/surface.h"
#include <optional>

namespace vb {

class DrawingMethods {
public:
  // Asked for again at each call, so no reference is held here. The const and non-const versions
  // must give the same surface, or a getter would not see what its setter wrote.
  virtual DrawingSurface& surface() = 0;
  virtual const DrawingSurface& surface() const = 0;
  virtual const ScaleSystem& scaleSystem() const = 0;

  bool AutoRedraw() const { return surface().AutoRedraw(); }
  void setAutoRedraw(bool v) { surface().setAutoRedraw(v); }
  Single CurrentX() const { return surface().CurrentX(); }
  Single CurrentY() const { return surface().CurrentY(); }
  void setCurrentX(Single v) { surface().setCurrentX(v); }
  void setCurrentY(Single v) { surface().setCurrentY(v); }
  int DrawMode() const { return surface().DrawMode(); }
  void setDrawMode(int mode) { surface().setDrawMode(mode); }
  int DrawStyle() const { return surface().DrawStyle(); }
  void setDrawStyle(int style) { surface().setDrawStyle(style); }
  int DrawWidth() const { return surface().DrawWidth(); }
  void setDrawWidth(int pixels) { surface().setDrawWidth(pixels); }
  Colour FillColor() const { return surface().FillColor(); }
  void setFillColor(Colour c) { surface().setFillColor(c); }
  int FillStyle() const { return surface().FillStyle(); }
  void setFillStyle(int style) { surface().setFillStyle(style); }
  bool FontTransparent() const { return surface().FontTransparent(); }
  void setFontTransparent(bool v) { surface().setFontTransparent(v); }

  void Cls() { surface().Cls(); }
  void Print(const String& text) { surface().Print(text); }
  // An empty optional is passed on as it is, so the surface can tell a colour left out from any
  // real colour value, 0 included.
  void PSet(Single x, Single y, std::optional<Colour> colour = {}) { surface().PSet(x, y, colour); }
  void Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour = {}, bool box = false,
            bool fill = false) {
    surface().Line(x1, y1, x2, y2, colour, box, fill);
  }
  void Circle(Single x, Single y, Single radius, std::optional<Colour> colour = {}, std::optional<Single> start = {},
              std::optional<Single> end = {}, Single aspect = 1) {
    surface().Circle(x, y, radius, colour, start, end, aspect);
  }
  Colour Point(Single x, Single y) const { return surface().Point(x, y); }

  // The scale can only be read here, since scaleSystem() gives const access; changing it is left
  // to the class that owns it.
  int ScaleMode() const { return scaleSystem().mode(); }
  Single ScaleLeft() const { return scaleSystem().left(); }
  Single ScaleTop() const { return scaleSystem().top(); }
  Single ScaleWidth() const { return scaleSystem().width(); }
  Single ScaleHeight() const { return scaleSystem().height(); }

protected:
  // Protected and not virtual: an object cannot be deleted through a DrawingMethods pointer, only
  // as its own type.
  ~DrawingMethods() = default;
};

} // namespace vb
