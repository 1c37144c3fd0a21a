#pragma once
#include "platform/control.h"
#include "platform/graphicalstyle.h"

class QRadioButton;

namespace vb {

// OptionButton: options of one container form one group. Setting Value True from code turns the
// others off and raises Click only when this option was off; a user click always raises Click.
// A graphical option (Style 1) is drawn as a button that stays down while it is on.
class OptionButton : public WindowedControl, public GraphicalStyle {
  Q_OBJECT
  Q_INTERFACES(vb::GraphicalStyle)
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(bool Value READ Value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
  Q_PROPERTY(int Style READ Style WRITE setStyle)
  Q_PROPERTY(int MaskColor READ MaskColor WRITE setMaskColor)
  Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
public:
  OptionButton(Form* form, const String& name);
  String Caption() const { return m_caption; }
  void setCaption(const String& caption);
  bool Value() const { return m_value; }
  void setValue(bool v);
  int Alignment() const { return m_alignment; }
  void setAlignment(int v); // 0: the circle left of the caption, 1: right of it
  int Style() const { return m_style; }
  void setStyle(int v);
  QList<OptionButton*> group() const;
  void setTabStop(bool v) override;
  // An arrow key: the next option of the group (step 1) or the previous one (-1) takes the focus
  // and is clicked.
  void stepSelection(int step);

signals:
  void valueChanged();

protected:
  void userClick() override;
  void applyColours() override;
  void applyAppearance() override;
  void picturesChanged() override;

private:
  QRadioButton* radio() const;
  void hold(bool on); // the one place Value changes
  void turnOn();
  void applyGroupTabStops();
  String m_caption;
  bool m_value = false;
  int m_alignment = 0, m_style = 0;
};

} // namespace vb
