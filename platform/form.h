#pragma once
// The form: the program's window. Its inner area is addressed on a scale (Scale), it is drawn on
// through its drawing surface, and it owns every control on it.
#include "platform/contexthelp.h"
#include "platform/control.h"
#include "platform/dragging.h"
#include "platform/scale.h"
#include "platform/surface.h"
#include "platform/types.h"
#include "platform/validation.h"
#include <QFont>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace vb {

class FormWindow;
namespace dde {
class FormSource;
}

class Form : public Object, public ControlHost {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(float Width READ Width WRITE setWidth)
  Q_PROPERTY(float Height READ Height WRITE setHeight)
  Q_PROPERTY(int ScaleMode READ ScaleMode WRITE setScaleMode)
  Q_PROPERTY(float ScaleLeft READ ScaleLeft WRITE setScaleLeft)
  Q_PROPERTY(float ScaleTop READ ScaleTop WRITE setScaleTop)
  Q_PROPERTY(float ScaleWidth READ ScaleWidth WRITE setScaleWidth)
  Q_PROPERTY(float ScaleHeight READ ScaleHeight WRITE setScaleHeight)
  Q_PROPERTY(int BackColor READ BackColor WRITE setBackColor)
  Q_PROPERTY(int ForeColor READ ForeColor WRITE setForeColor)
  Q_PROPERTY(int FillColor READ FillColor WRITE setFillColor)
  Q_PROPERTY(int FillStyle READ FillStyle WRITE setFillStyle)
  Q_PROPERTY(bool AutoRedraw READ AutoRedraw WRITE setAutoRedraw)
  Q_PROPERTY(int DrawMode READ DrawMode WRITE setDrawMode)
  Q_PROPERTY(int DrawStyle READ DrawStyle WRITE setDrawStyle)
  Q_PROPERTY(int DrawWidth READ DrawWidth WRITE setDrawWidth)
  Q_PROPERTY(bool FontTransparent READ FontTransparent WRITE setFontTransparent)
  Q_PROPERTY(float CurrentX READ CurrentX WRITE setCurrentX)
  Q_PROPERTY(float CurrentY READ CurrentY WRITE setCurrentY)
  Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
  Q_PROPERTY(float FontSize READ FontSize WRITE setFontSize)
  Q_PROPERTY(bool MaxButton READ MaxButton WRITE setMaxButton)
  Q_PROPERTY(int HelpContextID READ HelpContextID WRITE setHelpContextID)
  Q_PROPERTY(int LinkMode READ LinkMode WRITE setLinkMode)
  Q_PROPERTY(QString LinkTopic READ LinkTopic WRITE setLinkTopic)

public:
  explicit Form(const String& name = QStringLiteral("Form1"));
  ~Form() override;

  QWidget* window() const;
  Control* control(const String& name) const;
  template <class T> T* find(const String& name) const { return qobject_cast<T*>(control(name)); }
  QList<Control*> controls() const override;

  String Caption() const;
  void setCaption(const String& caption);
  Single Width() const;  // outer size, twips
  Single Height() const;
  void setWidth(Single twips);
  void setHeight(Single twips);

  // Scale with the corners sets a user scale; without, twips from the top-left corner again.
  void Scale(Single x1, Single y1, Single x2, Single y2);
  void Scale();
  int ScaleMode() const { return m_scale.mode(); }
  void setScaleMode(int mode);
  Single ScaleLeft() const { return m_scale.left(); }
  Single ScaleTop() const { return m_scale.top(); }
  Single ScaleWidth() const { return m_scale.width(); }
  Single ScaleHeight() const { return m_scale.height(); }
  void setScaleLeft(Single v);
  void setScaleTop(Single v);
  void setScaleWidth(Single v);
  void setScaleHeight(Single v);
  // A width or height from one scale mode to another: from himetric (8) and to ScaleMode unless said.
  Single ScaleX(Single width, std::optional<int> from = {}, std::optional<int> to = {}) const;
  Single ScaleY(Single height, std::optional<int> from = {}, std::optional<int> to = {}) const;

  Colour BackColor() const { return m_surface.BackColor(); }
  void setBackColor(Colour c) { m_surface.setBackColor(c); }
  Colour ForeColor() const { return m_surface.ForeColor(); }
  void setForeColor(Colour c) { m_surface.setForeColor(c); }
  bool MaxButton() const { return m_maxButton; }
  void setMaxButton(bool v);
  int HelpContextID() const { return m_helpContextId; }
  void setHelpContextID(int v) { m_helpContextId = v; }
  // DDE source: 0 none, 1 source of the texts of its labels, text boxes and pictures.
  int LinkMode() const;
  void setLinkMode(int mode);
  String LinkTopic() const;
  void setLinkTopic(const String& topic);

  // Drawing and printing on the window.
  bool AutoRedraw() const { return m_surface.AutoRedraw(); }
  void setAutoRedraw(bool v) { m_surface.setAutoRedraw(v); }
  Single CurrentX() const { return m_surface.CurrentX(); }
  Single CurrentY() const { return m_surface.CurrentY(); }
  void setCurrentX(Single v) { m_surface.setCurrentX(v); }
  void setCurrentY(Single v) { m_surface.setCurrentY(v); }
  String FontName() const { return m_surface.FontName(); }
  void setFontName(const String& name) { m_surface.setFontName(name); }
  Single FontSize() const { return m_surface.FontSize(); }
  void setFontSize(Single size) { m_surface.setFontSize(size); }
  Colour FillColor() const { return m_surface.FillColor(); }
  void setFillColor(Colour c) { m_surface.setFillColor(c); }
  int FillStyle() const { return m_surface.FillStyle(); }
  void setFillStyle(int style) { m_surface.setFillStyle(style); }
  void Cls() { m_surface.Cls(); }
  void Print(const String& text) { m_surface.Print(text); }
  int DrawMode() const { return m_surface.DrawMode(); }
  void setDrawMode(int mode) { m_surface.setDrawMode(mode); }
  int DrawStyle() const { return m_surface.DrawStyle(); }
  void setDrawStyle(int style) { m_surface.setDrawStyle(style); }
  int DrawWidth() const { return m_surface.DrawWidth(); }
  void setDrawWidth(int pixels) { m_surface.setDrawWidth(pixels); }
  bool FontTransparent() const { return m_surface.FontTransparent(); }
  void setFontTransparent(bool v) { m_surface.setFontTransparent(v); }
  void PSet(Single x, Single y, std::optional<Colour> colour = {}) { m_surface.PSet(x, y, colour); }
  void Line(Single x1, Single y1, Single x2, Single y2, std::optional<Colour> colour = {}, bool box = false,
            bool fill = false) {
    m_surface.Line(x1, y1, x2, y2, colour, box, fill);
  }
  void Circle(Single x, Single y, Single radius, std::optional<Colour> colour = {}, std::optional<Single> start = {},
              std::optional<Single> end = {}, Single aspect = 1) {
    m_surface.Circle(x, y, radius, colour, start, end, aspect);
  }
  Colour Point(Single x, Single y) const { return m_surface.Point(x, y); }
  // Repaints the window now: what was drawn with AutoRedraw False is lost, and Paint is raised.
  void Refresh();
  const QList<PrintedText>& printed() const { return m_surface.printed(); }

  // Events.
  std::function<void()> onLoad;
  std::function<void()> onPaint;
  std::function<void()> onClick;
  std::function<void(Control* source, Single x, Single y)> onDragDrop;
  std::function<void(Control* source, Single x, Single y, Integer state)> onDragOver;

  // Load raises the Load event, then tells the controls that open after it (loaded);
  // Show shows the window centred on the screen.
  void Load();
  void Show();

  // ControlHost
  QWidget* area() const override;
  QRectF unitsToPixels(const QRectF& units) const override;
  QPointF pixelsToUnits(const QPointF& pixels) const override;
  QObject* containerObject() override { return this; }

  // Run-time services of the window for its controls.
  void beginDrag(Control* source) override;
  int nextHandle() override { return m_nextHandle += 2; }
  void relayoutAll();
  // Puts a control standing in a frame onto the window, where and as large as it shows now.
  void takeOnto(Control* control);
  void paint(class QPainter& painter);
  // Keeps the outer size when the window's frame appears or changes.
  void frameChanged();

  void resized(); // the system repaints a resized window

signals:
  void loaded();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:

  FormWindow* m_window;
  ScaleSystem m_scale;
  DrawingSurface m_surface;
  dde::FormSource* m_ddeSource;
  QSize m_frameMargins; // the frame the inner size was last fitted to
  bool m_maxButton = true;
  int m_helpContextId = 0;
  int m_nextHandle = 0x10000;
  Dragging m_dragging{*this, onDragDrop, onDragOver};
  Validation m_validation{*this};
  ContextHelp m_help{*this, [this] { return m_helpContextId; }};
};

inline Form* Control::Parent() const { return static_cast<Form*>(m_host); }

} // namespace vb
