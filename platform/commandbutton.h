/*
 * Declares the command button as a windowed control that also takes pictures and a mask colour
 * from GraphicalStyle. Its state is a caption, a style and three flags, and the Qt button follows
 * them. The overrides let callers press a button, or ask whether it is the default or cancel one,
 * without knowing its class.
 */
#pragma once
#include "platform/control.h"
#include "platform/graphicalstyle.h"

class QPushButton;

namespace vb {

// CommandButton: standard (0) or graphical (1) style; Value True raises Click.
class CommandButton : public WindowedControl, public GraphicalStyle {
  Q_OBJECT
  Q_INTERFACES(vb::GraphicalStyle)
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(int Style READ Style WRITE setStyle)
  Q_PROPERTY(bool Value READ Value WRITE setValue)
  Q_PROPERTY(bool Default READ Default WRITE setDefault)
  Q_PROPERTY(bool Cancel READ Cancel WRITE setCancel)
  Q_PROPERTY(int MaskColor READ MaskColor WRITE setMaskColor)
  Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
public:
  CommandButton(Form* form, const String& name);
  String Caption() const { return m_caption; }
  void setCaption(const String& caption);
  int Style() const { return m_style; }
  void setStyle(int style);
  bool Value() const { return m_value; }
  void setValue(bool v);
  bool Default() const { return m_default; }
  void setDefault(bool v);
  bool Cancel() const { return m_cancel; }
  void setCancel(bool v);
  void press() override; // a click as the keyboard gives it
  bool isButton() const override { return true; }
  bool isDefault() const override { return m_default; }
  bool isCancel() const override { return m_cancel; }

protected:
  // Also run by setStyle, since the style decides whether BackColor is shown.
  void applyColours() override;
  void picturesChanged() override;

private:
  QPushButton* button() const;
  String m_caption;
  int m_style = 0;
  // m_value is True only while Click runs from setValue; m_default and m_cancel are each held by
  // at most one button of the window.
  bool m_value = false, m_default = false, m_cancel = false;
};

} // namespace vb
