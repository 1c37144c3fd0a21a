#pragma once
#include "platform/control.h"
#include <QFont>
#include <QRect>

namespace vb {

// Label: a caption on its container, windowless: the container draws it beneath every windowed
// control; it has no handle, no focus and no Tab stop. A caption too long for one line wraps at
// word breaks where the label is tall enough, and is never cut mid-letter.
class Label : public VisualControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY captionChanged)
public:
  Label(Form* form, const String& name);
  String Caption() const { return m_caption; }
  void setCaption(const String& caption);
  // A caption too long for the label even condensed (a path, say) shortened in the middle with an
  // ellipsis; the caption then reads as it is drawn.
  void setCaptionShortened(const String& caption);
  void setVisible(bool v) override;
  void setEnabled(bool v) override;
  void draw(QPainter& painter) const override;
  void relayout() override;

signals:
  void captionChanged();

protected:
  void applyColours() override { refresh(); }
  void applyFont() override { refresh(); }

private:
  void refresh();
  QRect drawnBox() const; // in the container's pixels
  QFont drawnFont() const;
  QRect m_drawn; // where it was drawn last, drawn again when it moves
  String m_caption;
};

} // namespace vb
