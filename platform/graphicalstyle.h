#pragma once
#include "platform/picture.h"
#include "platform/types.h"
#include <QImage>
#include <QObject>

class QAbstractButton;

namespace vb {

// The pictures of a graphical (Style 1) button: Picture normally, DownPicture while down,
// DisabledPicture while disabled (or Picture greyed), with MaskColor transparent when
// UseMaskColor is True. Shared by command and option buttons.
class GraphicalStyle {
public:
  virtual ~GraphicalStyle() = default;
  Colour MaskColor() const { return m_maskColor; }
  void setMaskColor(Colour c);
  bool UseMaskColor() const { return m_useMaskColor; }
  void setUseMaskColor(bool v);
  Picture picture() const { return m_picture; }
  Picture downPicture() const { return m_downPicture; }
  Picture disabledPicture() const { return m_disabledPicture; }
  void setPicture(const Picture& p);
  void setDownPicture(const Picture& p);
  void setDisabledPicture(const Picture& p);
  // A graphical face on a button: the bevel in its button colour (sunken while down), the
  // picture of the state centred, the caption below it.
  void paintFace(QAbstractButton* button, const String& caption, bool down) const;

protected:
  virtual void picturesChanged() = 0;

private:
  enum State { Up, Down, Disabled, States };
  // The part of a state's picture that a paint shows, converted and masked.
  struct Face {
    bool made = false;
    QRect part;
    QImage image;
  };
  const QImage& pictureOf(State state) const;
  const QImage& face(State state, const QRect& part) const;
  void changed();

  bool m_useMaskColor = false;
  Colour m_maskColor = 0xC0C0C0;
  Picture m_picture, m_downPicture, m_disabledPicture;
  // Kept from paint to paint, so that a paint costs what it shows whatever the picture's size.
  mutable Face m_faces[States];
};

} // namespace vb

Q_DECLARE_INTERFACE(vb::GraphicalStyle, "tessalin.vb.GraphicalStyle")
