#pragma once
// The base of every control: a QObject named by its control name, a child of its form (so the form
// finds it by name), with the run time's property names as Q_PROPERTYs. A control stands in a
// container (the form, on its user scale, or a frame, in twips); its place is kept as written, in
// the container's unit, and mapped to pixels whenever the container changes size. Controls with a
// window of their own derive from WindowedControl; a label shares their face (VisualControl) but has
// no window; the others derive from WindowlessControl. A control without a window is drawn by its
// container (draw()). Each control
// has one header and one source (platform/<control>.h), and platform/toolbox.h has them all.
#include "platform/face.h"
#include "platform/object.h"
#include "platform/picture.h"
#include "platform/scale.h"
#include "platform/types.h"
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class QPainter;

namespace vb {

class Form;
class Control;

// Something controls can stand in: the form or a frame.
class ContainerArea {
public:
  virtual ~ContainerArea() = default;
  virtual QWidget* area() const = 0;
  virtual QRectF unitsToPixels(const QRectF& units) const = 0;
  virtual QPointF pixelsToUnits(const QPointF& pixels) const = 0;
  virtual QObject* containerObject() = 0;
};

// What a control asks of the window it stands on: its other controls, handles, and the drag.
class ControlHost : public ContainerArea {
public:
  virtual QList<Control*> controls() const = 0; // in the order they were made
  virtual int nextHandle() = 0;
  virtual void beginDrag(Control* source) = 0;
  // The control of this window that a widget belongs to, if any.
  Control* controlOf(QWidget* w) const;
  // The control at a pixel of the area: a windowed one, else a windowless one standing on the area
  // itself (the last made on top); none over the bare area.
  Control* controlAt(const QPoint& pixel) const;
};

enum MousePointerValue { vbDefault = 0, vbCustom = 99 };
void checkMousePointer(int pointer); // 0..15 or 99, else error 380
// The pointer over a widget: 0 its default, 99 the icon (when there is one).
void showMousePointer(QWidget* widget, int pointer, const Picture& icon);

class Control : public Object, public Face {
  Q_OBJECT
  Q_PROPERTY(QString Tag READ Tag WRITE setTag)
  Q_PROPERTY(QObject* Container READ Container WRITE setContainer)

public:
  Control(ControlHost* host, const String& name, QWidget* widget);
  ~Control() override;

  QWidget* widget() const { return m_widget; }
  Form* Parent() const; // the window (form.h)
  ControlHost* host() const { return m_host; }

  Single Left() const { return m_left; }
  Single Top() const { return m_top; }
  virtual Single Width() const { return m_width; }
  virtual Single Height() const { return m_height; }
  void setLeft(Single v);
  void setTop(Single v);
  void setWidth(Single v);
  void setHeight(Single v);
  // Move Left, Top[, Width, Height]: all in the container's unit, checked before anything changes.
  void Move(Single left, Single top);
  void Move(Single left, Single top, Single width, Single height);

  bool Visible() const { return m_visible; }
  virtual void setVisible(bool v);
  bool Enabled() const { return m_enabled; }
  virtual void setEnabled(bool v);
  String Tag() const override { return m_tag; }
  void setTag(const String& v) override { m_tag = v; }
  String ToolTipText() const { return m_toolTip; }
  void setToolTipText(const String& v);
  int TabIndex() const { return m_tabIndex; }
  void setTabIndex(int v);
  int HelpContextID() const { return m_helpContextId; }
  void setHelpContextID(int v) { m_helpContextId = v; }
  int WhatsThisHelpID() const { return m_whatsThisHelpId; }
  void setWhatsThisHelpID(int v) { m_whatsThisHelpId = v; }
  int MousePointer() const override { return m_mousePointer; }
  void setMousePointer(int v) override;
  Picture MouseIcon() const override { return m_mouseIcon; }
  void setMouseIcon(const Picture& p) override;
  Picture DragIcon() const { return m_dragIcon; }
  void setDragIcon(const Picture& p) { m_dragIcon = p; }
  int DragMode() const { return m_dragMode; }
  void setDragMode(int v);
  int OLEDropMode() const { return m_oleDropMode; }
  virtual void setOLEDropMode(int v);
  int Appearance() const { return m_appearance; }
  virtual void setAppearance(int v);
  bool RightToLeft() const { return m_rightToLeft; }
  void setRightToLeft(bool v) { m_rightToLeft = v; } // kept; drawing is left to right here
  Colour BackColor() const override { return m_backColor; }
  void setBackColor(Colour c) override;
  Colour ForeColor() const override { return m_foreColor; }
  void setForeColor(Colour c) override;

  String FontName() const override { return m_fontName; }
  void setFontName(const String& v) override;
  Single FontSize() const override { return m_fontSize; }
  void setFontSize(Single v) override;
  bool FontBold() const override { return m_fontBold; }
  void setFontBold(bool v) override;
  bool FontItalic() const override { return m_fontItalic; }
  void setFontItalic(bool v) override;
  bool FontStrikethru() const override { return m_fontStrikethru; }
  void setFontStrikethru(bool v) override;
  bool FontUnderline() const override { return m_fontUnderline; }
  void setFontUnderline(bool v) override;
  static void checkFontSize(Single v); // refused (380) outside what the run time takes

  QObject* Container() const;
  void setContainer(QObject* container);
  // Into another container and to a place in its unit at once; nothing changes when either is refused.
  void MoveInto(QObject* container, Single left, Single top, Single width, Single height);
  ContainerArea* containerArea() const { return m_container; }

  // Events. A handler that fails with a run-time error is reported and the program goes on.
  std::function<void()> onClick;
  std::function<void(Boolean& cancel)> onValidate;
  std::function<void(Control* source, Single x, Single y)> onDragDrop;
  // While a control is dragged over this one; state 0: entering, 1: leaving, 2: over it.
  std::function<void(Control* source, Single x, Single y, Integer state)> onDragOver;
  void raiseClick();

  // Places the widget again from the stored place (after the container changed size).
  virtual void relayout();
  // A control without a window is drawn by its container, beneath every windowed control.
  virtual void draw(QPainter& /*painter*/) const {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual void applyColours();
  virtual void applyFont();
  virtual void applyAppearance() {}
  virtual int maxOLEDropMode() const { return 1; }
  QColor backQColor() const;
  QColor foreQColor() const;
  void setDefaultColours(Colour back, Colour fore);
  // Click as the user raises it: option buttons turn on first.
  virtual void userClick() { raiseClick(); }
  static void setRoles(QWidget* w, QPalette::ColorRole back, const QColor& b, QPalette::ColorRole fore,
                       const QColor& f);

private:
  void applyGeometry(Single l, Single t, Single w, Single h);
  static void checkGeometry(const ContainerArea& in, Single l, Single t, Single w, Single h);
  ContainerArea* containerAreaOf(QObject* container) const; // refused: error 380
  void applyCursor();

  ControlHost* m_host;
  QPointer<QWidget> m_widget;
  ContainerArea* m_container = nullptr;
  Single m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  bool m_visible = true, m_enabled = true, m_rightToLeft = false;
  String m_tag, m_toolTip;
  int m_tabIndex = 0, m_helpContextId = 0, m_whatsThisHelpId = 0, m_mousePointer = 0;
  int m_dragMode = 0, m_oleDropMode = 0, m_appearance = 1;
  Picture m_mouseIcon, m_dragIcon;
  Colour m_backColor = 0, m_foreColor = 0;
  String m_fontName;
  Single m_fontSize = 9;
  bool m_fontBold = false, m_fontItalic = false, m_fontStrikethru = false, m_fontUnderline = false;
};

// A control with a face of its own: place and size, fonts and colours, the mouse pointer, its place
// in the tab order, help numbers and drag settings, all readable by name.
class VisualControl : public Control {
  Q_OBJECT
  Q_PROPERTY(float Left READ Left WRITE setLeft)
  Q_PROPERTY(float Top READ Top WRITE setTop)
  Q_PROPERTY(float Width READ Width WRITE setWidth)
  Q_PROPERTY(float Height READ Height WRITE setHeight)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
  Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE setToolTipText)
  Q_PROPERTY(int TabIndex READ TabIndex WRITE setTabIndex)
  Q_PROPERTY(int HelpContextID READ HelpContextID WRITE setHelpContextID)
  Q_PROPERTY(int WhatsThisHelpID READ WhatsThisHelpID WRITE setWhatsThisHelpID)
  Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
  Q_PROPERTY(int DragMode READ DragMode WRITE setDragMode)
  Q_PROPERTY(int OLEDropMode READ OLEDropMode WRITE setOLEDropMode)
  Q_PROPERTY(int Appearance READ Appearance WRITE setAppearance)
  Q_PROPERTY(bool RightToLeft READ RightToLeft WRITE setRightToLeft)
  Q_PROPERTY(int BackColor READ BackColor WRITE setBackColor)
  Q_PROPERTY(int ForeColor READ ForeColor WRITE setForeColor)
  Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
  Q_PROPERTY(float FontSize READ FontSize WRITE setFontSize)
  Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
  Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
  Q_PROPERTY(bool FontStrikethru READ FontStrikethru WRITE setFontStrikethru)
  Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE setFontUnderline)
public:
  using Control::Control;
};

// A control with a window of its own: it takes the focus, stops the Tab key and has a handle.
class WindowedControl : public VisualControl {
  Q_OBJECT
  Q_PROPERTY(bool TabStop READ TabStop WRITE setTabStop)
  Q_PROPERTY(bool CausesValidation READ CausesValidation WRITE setCausesValidation)
  Q_PROPERTY(int hWnd READ hWnd)
public:
  WindowedControl(ControlHost* host, const String& name, QWidget* widget);
  bool TabStop() const { return m_tabStop; }
  virtual void setTabStop(bool v);
  bool CausesValidation() const { return m_causesValidation; }
  void setCausesValidation(bool v) { m_causesValidation = v; }
  int hWnd() const { return m_hWnd; }
  // The window's keys: Enter presses the focused button, else the default one; Esc the cancel one.
  virtual bool isButton() const { return false; }
  virtual bool isDefault() const { return false; }
  virtual bool isCancel() const { return false; }
  virtual void press() {}
  // Gives the control the focus; a hidden or disabled one cannot take it (error 5).
  void SetFocus();

private:
  bool m_tabStop = true, m_causesValidation = true;
  int m_hWnd;
};

// A control without a window and without a face: a line, an image, a timer.
class WindowlessControl : public Control {
  Q_OBJECT
public:
  WindowlessControl(ControlHost* host, const String& name) : Control(host, name, nullptr) {}
};

// Paints the windowless controls of a form that stand in a container, in the order they were made.
void paintWindowless(const QObject* form, const ContainerArea* container, QPainter& painter);

// The run time's sign that a control which draws its own face has the keyboard: a dotted rectangle,
// each dot the opposite of the pixel beneath it.
void drawFocusRectangle(QPainter& painter, const QRect& rect);

} // namespace vb
