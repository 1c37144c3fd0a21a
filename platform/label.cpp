#include "platform/label.h"
#include "platform/caption.h"
#include "platform/colors.h"
#include "platform/fonts.h"
#include "platform/form.h"
#include <QApplication>
#include <QPainter>

namespace vb {

Label::Label(Form* form, const String& name) : VisualControl(form, name, nullptr) {
  setDefaultColours(vbButtonFace, vbButtonText);
}

void Label::setCaption(const String& c) {
  m_caption = c;
  refresh();
  emit captionChanged();
}

void Label::setVisible(bool v) {
  Control::setVisible(v);
  refresh();
}

void Label::setEnabled(bool v) {
  Control::setEnabled(v);
  refresh();
}

void Label::relayout() { refresh(); }

void Label::refresh() {
  // Only where the label was and where it is now are drawn again.
  if (!containerArea() || !containerArea()->area()) return;
  const QRect now = containerArea()->unitsToPixels(QRectF(Left(), Top(), Width(), Height())).toRect();
  containerArea()->area()->update(m_drawn.united(now));
  m_drawn = now;
}

void Label::draw(QPainter& p) const {
  if (!Visible()) return;
  const QRect box = containerArea()->unitsToPixels(QRectF(Left(), Top(), Width(), Height())).toRect();
  if (box.isEmpty() || !box.intersects(containerArea()->area()->rect())) return; // parked out of sight
  p.save();
  p.setClipRect(box, Qt::IntersectClip);
  p.fillRect(box, toQColor(BackColor()));
  if (!m_caption.isEmpty()) {
    const QFont font = fonts::toQFont(FontName(), FontSize(), FontBold(), FontItalic(), FontStrikethru(), FontUnderline());
    const FittedCaption fitted = fitCaption(font, box.size(), m_caption, Qt::AlignLeft | Qt::AlignTop);
    p.setFont(fitted.font);
    p.setPen(Enabled() ? toQColor(ForeColor()) : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(box, fitted.flags, m_caption);
  }
  p.restore();
}

} // namespace vb
