/*
 * Takes the events that belong to help before the controls see them; filter returns true for each
 * one it has used up. What's-This mode and its override cursor start and end together. The press
 * that ends the mode also marks its release to be taken. Topics come from the program's help file
 * and are shown through the dialog service; without a help file nothing is shown.
 */
#include "platform/contexthelp.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vb {

bool ContextHelp::filter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  auto* w = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
  const bool inWindow = w && w->window() == m_window.area();
  if (m_whatsThisMode && type == QEvent::MouseButtonPress && inWindow) {
    m_whatsThisMode = false;
    m_swallowRelease = true;
    QApplication::restoreOverrideCursor();
    const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
    whatsThisClick(m_window.controlAt(m_window.area()->mapFromGlobal(at).toPoint()));
    return true;
  }
  // Not tied to the window, since the mouse may have left it between press and release.
  if (m_swallowRelease && type == QEvent::MouseButtonRelease) {
    m_swallowRelease = false;
    return true;
  }
  if (type != QEvent::KeyPress || !inWindow) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  if (key->key() == Qt::Key_F1) {
    if (key->modifiers() & Qt::ShiftModifier) {
      // Override cursors stack in Qt: a second Shift+F1 must not add another, because leaving the
      // mode restores only one.
      if (!m_whatsThisMode) QApplication::setOverrideCursor(Qt::WhatsThisCursor);
      m_whatsThisMode = true;
    } else {
      showContext(m_window.controlOf(QApplication::focusWidget()));
    }
    return true;
  }
  if (key->key() == Qt::Key_Escape && m_whatsThisMode) {
    m_whatsThisMode = false;
    QApplication::restoreOverrideCursor();
    return true;
  }
  return false;
}

void ContextHelp::showContext(Control* focused) {
  // The focused control's number, else its containers' numbers, else the window's; none: nothing.
  int context = 0;
  // A button with 0 in a frame with 30 gives 30. A container that is no Control ends the search,
  // and the window's own number is asked for next.
  for (QObject* o = focused; o && !context; ) {
    if (auto* c = qobject_cast<Control*>(o)) {
      context = c->HelpContextID();
      o = c->Container();
    } else {
      o = nullptr;
    }
  }
  if (!context) context = m_windowContext();
  if (!context || App::HelpFile().isEmpty()) return;
  guard([&] { dialogs().showHelp(readHelpTopic(App::HelpFile(), context), false); });
}

void ContextHelp::whatsThisClick(Control* clicked) {
  // Unlike F1, this does not search the containers: a control with number 0 shows nothing.
  if (!clicked || !clicked->WhatsThisHelpID() || App::HelpFile().isEmpty()) return;
  guard([&] { dialogs().showHelp(readHelpTopic(App::HelpFile(), clicked->WhatsThisHelpID()), true); });
}

} // namespace vb
