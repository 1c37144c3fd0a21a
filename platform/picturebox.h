#pragma once
// PictureBox: a bordered area to draw and print on (the drawing surface on its own scale), showing
// a Picture, holding other controls, docking to an edge of the window (Align), fitting itself to
// its picture (AutoSize), taking the data of a DDE link and the picture of a bound data field.
#include "platform/control.h"
#include "platform/data/binding.h"
#include "platform/drawingmethods.h"
#include "platform/dde/link.h"
#include "platform/scale.h"
#include "platform/surface.h"
#include <QRegion>

class QFrame;

namespace vb {

class PictureBox : public WindowedControl,
                   public ContainerArea,
                   public data::BoundControl,
                   public dde::Destination,
                   public DrawingMethods {
  Q_OBJECT
  Q_PROPERTY(int Align READ Align WRITE setAlign)
  Q_PROPERTY(bool AutoRedraw READ AutoRedraw WRITE setAutoRedraw)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(bool ClipControls READ ClipControls WRITE setClipControls)
  Q_PROPERTY(bool HasDC READ HasDC)
  Q_PROPERTY(int hDC READ hDC)
  Q_PROPERTY(int ScaleMode READ ScaleMode WRITE setScaleMode)
  Q_PROPERTY(float ScaleLeft READ ScaleLeft WRITE setScaleLeft)
  Q_PROPERTY(float ScaleTop READ ScaleTop WRITE setScaleTop)
  Q_PROPERTY(float ScaleWidth READ ScaleWidth WRITE setScaleWidth)
  Q_PROPERTY(float ScaleHeight READ ScaleHeight WRITE setScaleHeight)
  Q_PROPERTY(float CurrentX READ CurrentX WRITE setCurrentX)
  Q_PROPERTY(float CurrentY READ CurrentY WRITE setCurrentY)
  Q_PROPERTY(int DrawMode READ DrawMode WRITE setDrawMode)
  Q_PROPERTY(int DrawStyle READ DrawStyle WRITE setDrawStyle)
  Q_PROPERTY(int DrawWidth READ DrawWidth WRITE setDrawWidth)
  Q_PROPERTY(int FillColor READ FillColor WRITE setFillColor)
  Q_PROPERTY(int FillStyle READ FillStyle WRITE setFillStyle)
  Q_PROPERTY(bool FontTransparent READ FontTransparent WRITE setFontTransparent)
  Q_PROPERTY(int IMEMode READ IMEMode WRITE setIMEMode)
  Q_PROPERTY(int OLEDragMode READ OLEDragMode WRITE setOLEDragMode)
  Q_PROPERTY(QString PicturePath READ PicturePath)
  Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
  Q_PROPERTY(QString DataMember READ DataMember WRITE setDataMember)
  Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)
  Q_PROPERTY(QString LinkTopic READ LinkTopic WRITE setLinkTopic)
  Q_PROPERTY(QString LinkItem READ LinkItem WRITE setLinkItem)
  Q_PROPERTY(int LinkMode READ LinkMode WRITE setLinkMode)
  Q_PROPERTY(int LinkTimeout READ LinkTimeout WRITE setLinkTimeout)
  Q_PROPERTY(QString Text READ Text WRITE setText)
public:
  PictureBox(Form* form, const String& name);
  ~PictureBox() override;

  // 0 none, 1 top, 2 bottom, 3 left, 4 right: docked to that edge of the window, as wide (or as
  // high) as the window's inner area; the other dimension stays as written. Docking holds only
  // while the window is the container; writes of what it governs are overruled.
  int Align() const { return m_align; }
  void setAlign(int v);
  // True: the outer size follows the picture (now and whenever the picture changes).
  bool AutoSize() const { return m_autoSize; }
  void setAutoSize(bool v);
  int BorderStyle() const { return m_borderStyle; } // 0 none, 1 fixed single
  void setBorderStyle(int v);
  // False: a Paint handler's new background colours only what came into view.
  bool ClipControls() const { return m_clipControls; }
  void setClipControls(bool v) { m_clipControls = v; }
  bool HasDC() const { return true; }
  int hDC() const; // a stable synthetic handle
  int IMEMode() const { return m_imeMode; }
  void setIMEMode(int v);
  int OLEDragMode() const { return m_oleDragMode; }
  void setOLEDragMode(int v);

  // The picture shown at the top-left corner beneath the drawing; Image is what AutoRedraw keeps.
  Picture picture() const { return m_picture; }
  void setPicture(const Picture& p);
  String PicturePath() const { return m_picture.path; }
  Picture Image() const;
  int ImageHandle() const; // the Handle of Image, synthetic and stable

  // The scale of the inner area.
  void Scale(Single x1, Single y1, Single x2, Single y2);
  void Scale();
  void setScaleMode(int mode) { rescale([&] { m_scale.setMode(mode); }); }
  void setScaleLeft(Single v) { rescale([&] { m_scale.setLeft(v); }); }
  void setScaleTop(Single v) { rescale([&] { m_scale.setTop(v); }); }
  void setScaleWidth(Single v) { rescale([&] { m_scale.setWidth(v); }); }
  void setScaleHeight(Single v) { rescale([&] { m_scale.setHeight(v); }); }
  Single ScaleX(Single width, int from, int to) const { return m_scale.convertX(width, from, to); }
  Single ScaleY(Single height, int from, int to) const { return m_scale.convertY(height, from, to); }
  Single TextWidth(const String& text) const;
  Single TextHeight(const String& text) const;

  // Drawing.
  DrawingSurface& surface() override { return m_surface; }
  const DrawingSurface& surface() const override { return m_surface; }
  const ScaleSystem& scaleSystem() const override { return m_scale; }
  void PaintPicture(const Picture& p, Single x, Single y, std::optional<Single> width = {},
                    std::optional<Single> height = {});
  // Repaints now: what was drawn with AutoRedraw False is lost, and Paint is raised.
  void Refresh();
  std::function<void()> onPaint;

  // Data binding (BoundControl): the picture of a field (its bytes), DataChanged when the picture
  // changes. DDE destination (Destination): the data of the item is shown as the picture of its text.
  // The text the link last brought (and what a form serving its controls offers of this box).
  String Text() const { return m_text; }
  void setText(const String& text);

  // ContainerArea: the inner area, on the box's scale.
  QWidget* area() const override;
  QRectF unitsToPixels(const QRectF& units) const override { return m_scale.toPixels(units); }
  QPointF pixelsToUnits(const QPointF& pixels) const override { return m_scale.toUnits(pixels); }
  QObject* containerObject() override { return this; }

  void relayout() override;
  // The inner area changed size: the controls in it are placed again, and a growth is repainted.
  void innerResized(const QSize& before);
  void paintInner(class QPainter& painter);

protected:
  void applyColours() override;
  void applyFont() override;
  void applyAppearance() override { applyBorder(); }
  int maxOLEDropMode() const override { return 2; }

private:
  QFrame* frame() const;
  void applyBorder();
  void fitToPicture();
  void relayoutChildren();
  // A new scale leaves the controls in the box where they stand: their places are given again in
  // the new unit.
  void rescale(const std::function<void()>& change);
  void raisePaint(const QRegion& exposed);
  void colourExposed();

  QWidget* m_inner;
  ScaleSystem m_scale;
  DrawingSurface m_surface;
  Picture m_picture;
  String m_text;
  int m_align = 0, m_borderStyle = 1, m_imeMode = 0, m_oleDragMode = 0;
  bool m_autoSize = false, m_clipControls = true;
  bool m_docking = false, m_painting = false;
  QRegion m_exposed; // what the Paint being raised brings into view
};

} // namespace vb
