/*
 * Paints a caption directly on the container's area, with no widget of its own. Changes to
 * caption, visibility, enabled state, font, colours or layout all end in refresh(), which only
 * marks pixels of that area stale; the painting happens later, in draw(). Both compute the box
 * afresh from the label's position, so the only geometry kept between calls is m_drawn.
 */
#include "platform/label.h"
#include "platform/caption.h"
#include "platform/colors.h"
#include "platform/fonts.h"
#include "platform/form.h"
#include <QApplication>
#include <QPainter>

namespace vb {

namespace {
constexpr int CaptionFlags = Qt::AlignLeft | Qt::AlignTop;
}

Label::Label(Form* form, const String& name) : VisualControl(form, name, nullptr) {
  setDefaultColours(vbButtonFace, vbButtonText);
}

void Label::setCaption(const String& c) {
  m_caption = c;
  refresh();
  emit captionChanged();
}

void Label::setCaptionShortened(const String& c) {
  // Measured with the same font, box and flags that draw() uses, so the text that fits here is the
  // text that gets painted.
  setCaption(shortenedToFit(drawnFont(), drawnBox().size(), c, CaptionFlags));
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

QRect Label::drawnBox() const {
  return containerArea()->unitsToPixels(QRectF(Left(), Top(), Width(), Height())).toRect();
}

QFont Label::drawnFont() const {
  return fonts::toQFont(FontName(), FontSize(), FontBold(), FontItalic(), FontStrikethru(), FontUnderline());
}

void Label::refresh() {
  // Only where the label was and where it is now are drawn again.
  if (!containerArea() || !containerArea()->area()) return;
  const QRect now = drawnBox();
  // m_drawn must be read before it is overwritten below: without the old rectangle in the union, a
  // moved label would leave its former text on the container.
  containerArea()->area()->update(m_drawn.united(now));
  m_drawn = now;
}

void Label::draw(QPainter& p) const {
  if (!Visible()) return;
  const QRect box = drawnBox();
  if (box.isEmpty() || !box.intersects(containerArea()->area()->rect())) return; // parked out of sight
  p.save();
  p.setClipRect(box, Qt::IntersectClip);
  p.fillRect(box, toQColor(BackColor()));
  if (!m_caption.isEmpty()) {
    const FittedCaption fitted = fitCaption(drawnFont(), box.size(), m_caption, CaptionFlags);
    p.setFont(fitted.font);
    p.setPen(Enabled() ? toQColor(ForeColor()) : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(box, fitted.flags, fitted.text);
  }
  p.restore();
}

} // namespace vb
