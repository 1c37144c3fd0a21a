#pragma once
// The common dialog control: one per window, its settings kept between uses. No key sets
// CancelError, so a cancelled dialog returns like a confirmed one and its properties hold what
// they held before.
#include "platform/dialogs.h"
#include "platform/object.h"
#include "platform/types.h"
#include <optional>

namespace vb {

class Form;

class CommonDialog : public Object {
  Q_OBJECT
  Q_PROPERTY(int Flags READ Flags WRITE setFlags)
  Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
  Q_PROPERTY(float FontSize READ FontSize WRITE setFontSize)
  Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
  Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
  Q_PROPERTY(bool FontStrikethru READ FontStrikethru WRITE setFontStrikethru)
  Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE setFontUnderline)
  Q_PROPERTY(int Color READ Color WRITE setColor)
  Q_PROPERTY(QString DialogTitle READ DialogTitle WRITE setDialogTitle)
  Q_PROPERTY(QString InitDir READ InitDir WRITE setInitDir)
  Q_PROPERTY(QString Filter READ Filter WRITE setFilter)
  Q_PROPERTY(int FilterIndex READ FilterIndex WRITE setFilterIndex)
  Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
public:
  CommonDialog(Form* form, const String& name);

  int Flags() const { return m_flags; }
  void setFlags(int v) { m_flags = v; }
  String FontName() const { return m_font.name; }
  void setFontName(const String& v) { m_font.name = v; }
  Single FontSize() const { return m_font.size; }
  void setFontSize(Single v) { m_font.size = v; }
  bool FontBold() const { return m_font.bold; }
  void setFontBold(bool v) { m_font.bold = v; }
  bool FontItalic() const { return m_font.italic; }
  void setFontItalic(bool v) { m_font.italic = v; }
  bool FontStrikethru() const { return m_font.strikethru; }
  void setFontStrikethru(bool v) { m_font.strikethru = v; }
  bool FontUnderline() const { return m_font.underline; }
  void setFontUnderline(bool v) { m_font.underline = v; }
  Colour Color() const { return m_font.colour; }
  void setColor(Colour v) { m_font.colour = v; }
  String DialogTitle() const { return m_open.title; }
  void setDialogTitle(const String& v) { m_open.title = v; }
  String InitDir() const { return m_open.initDir; }
  void setInitDir(const String& v) { m_open.initDir = v; }
  String Filter() const { return m_open.filter; }
  void setFilter(const String& v) { m_open.filter = v; }
  int FilterIndex() const { return m_open.filterIndex; }
  void setFilterIndex(int v) { m_open.filterIndex = v; }
  String FileName() const { return m_open.fileName; }
  void setFileName(const String& v) { m_open.fileName = v; }

  // Each shows its dialog through the dialog service; a confirmed dialog writes back its choice.
  void ShowFont();
  void ShowColor();
  void ShowOpen();

private:
  int m_flags = 0;
  FontChoice m_font;
  OpenChoice m_open;
  // The open dialog's initial folder at its first use, and the folder of the file last chosen.
  std::optional<String> m_firstInitDir;
  String m_lastFolder;
};

} // namespace vb
