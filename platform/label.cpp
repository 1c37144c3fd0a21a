#include "platform/label.h"
#include "platform/caption.h"
#include "platform/form.h"
#include "platform/colors.h"
#include <QLabel>

namespace vb {

Label::Label(Form* form, const String& name) : VisualControl(form, name, new CaptionLabel) {
  widget()->setAutoFillBackground(true);
  widget()->lower();
  text()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setDefaultColours(vbButtonFace, vbButtonText);
}

QLabel* Label::text() const { return static_cast<QLabel*>(widget()); }

void Label::setCaption(const String& c) {
  m_caption = c;
  text()->setText(c);
  emit captionChanged();
}

void Label::applyColours() {
  setRoles(widget(), QPalette::Window, backQColor(), QPalette::WindowText, foreQColor());
}

} // namespace vb
