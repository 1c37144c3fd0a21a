#pragma once
// What the window and every control with a face answer alike: fonts, colours, Tag and the mouse
// pointer. Code aimed at "the demo" takes a Face, and so works for a control and for the window.
#include "platform/picture.h"
#include "platform/types.h"

namespace vb {

class Face {
public:
  virtual String FontName() const = 0;
  virtual void setFontName(const String& v) = 0;
  virtual Single FontSize() const = 0;
  virtual void setFontSize(Single v) = 0; // refused (380) outside what the run time takes
  virtual bool FontBold() const = 0;
  virtual void setFontBold(bool v) = 0;
  virtual bool FontItalic() const = 0;
  virtual void setFontItalic(bool v) = 0;
  virtual bool FontStrikethru() const = 0;
  virtual void setFontStrikethru(bool v) = 0;
  virtual bool FontUnderline() const = 0;
  virtual void setFontUnderline(bool v) = 0;

  virtual Colour BackColor() const = 0;
  virtual void setBackColor(Colour c) = 0;
  virtual Colour ForeColor() const = 0;
  virtual void setForeColor(Colour c) = 0;

  virtual String Tag() const = 0;
  virtual void setTag(const String& v) = 0;
  virtual int MousePointer() const = 0;
  virtual void setMousePointer(int v) = 0; // 0..15 or 99, else 380
  virtual Picture MouseIcon() const = 0;
  virtual void setMouseIcon(const Picture& p) = 0;

protected:
  ~Face() = default;
};

} // namespace vb
