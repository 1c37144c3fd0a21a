#pragma once
#include "platform/control.h"
#include <QStringList>
#include <algorithm>

class QComboBox;
class QListWidget;

namespace vb {

// What the file-system lists share: a list of rows in a QListWidget, its top row, and the IME and
// OLE drag settings they keep. The rows are read from the folder once per change of what they show,
// when next needed (several changes in one step read once). The counts are Integers: past 32767
// rows the list still shows and scrolls every row, and ListCount, ListIndex and TopIndex say 32767.
class FileSystemList : public WindowedControl {
  Q_OBJECT
  Q_PROPERTY(int TopIndex READ TopIndex WRITE setTopIndex)
  Q_PROPERTY(int IMEMode READ IMEMode WRITE setIMEMode)
  Q_PROPERTY(int OLEDragMode READ OLEDragMode WRITE setOLEDragMode)
public:
  FileSystemList(Form* form, const String& name);
  int TopIndex() const; // the row shown at the top, 0 being the first
  void setTopIndex(int row); // as far as the list scrolls
  int IMEMode() const { return m_imeMode; }
  void setIMEMode(int v); // kept: the desktop's input method decides here
  int OLEDragMode() const { return m_oleDragMode; }
  void setOLEDragMode(int v);

protected:
  QListWidget* list() const; // the rows, read first when a change is pending
  QListWidget* rows() const; // as they stand
  void refill();             // what the list shows has changed
  virtual void fill() = 0;   // reads the folder into the rows
  static int asInteger(qsizetype n) { return int(std::min<qsizetype>(n, 32767)); }
  // A folder the list may show: one that exists and can be opened; else error 76.
  static String openableFolder(const String& path);
  void applyColours() override;

private:
  int m_imeMode = 0, m_oleDragMode = 0;
  bool m_stale = false;
};

// DirListBox: the folders from the drive's root down to Path (indices -n .. -1, Path itself being
// -1) and Path's subfolders (0 .. ListCount - 1). A double click opens a folder.
class DirListBox : public FileSystemList {
  Q_OBJECT
  Q_PROPERTY(QString Path READ Path WRITE setPath NOTIFY pathChanged)
  Q_PROPERTY(int ListCount READ ListCount)
  Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
public:
  DirListBox(Form* form, const String& name);
  String Path() const; // Windows spelling
  void setPath(const String& path); // a folder that does not exist: "パスが見つかりません。"
  int ListCount() const;
  String List(int index) const; // empty outside -ancestors .. ListCount - 1
  int ListIndex() const;
  void setListIndex(int index);
  std::function<void()> onChange;

signals:
  void pathChanged();

private:
  void fill() override;
  int rowOf(int index) const;
  String m_local;           // the folder shown, as a local path
  QStringList m_ancestors;  // local paths from the root down to m_local
  QStringList m_subfolders; // local paths
};

// FileListBox: the files of Path that match Pattern and the attribute filters. On Linux: hidden =
// the name begins with "."; read-only = the user may not write it; system = neither a regular file
// nor a folder; archive = every regular file; normal = none of hidden, read-only, system. A file is
// listed when it has a class whose filter is on, and no hidden, system or read-only class whose
// filter is off.
class FileListBox : public FileSystemList {
  Q_OBJECT
  Q_PROPERTY(QString Path READ Path WRITE setPath)
  Q_PROPERTY(QString Pattern READ Pattern WRITE setPattern)
  Q_PROPERTY(bool Archive READ Archive WRITE setArchive)
  Q_PROPERTY(bool Hidden READ Hidden WRITE setHidden)
  Q_PROPERTY(bool Normal READ Normal WRITE setNormal)
  Q_PROPERTY(bool System READ System WRITE setSystem)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
  Q_PROPERTY(int MultiSelect READ MultiSelect)
  Q_PROPERTY(int ListCount READ ListCount)
  Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
public:
  FileListBox(Form* form, const String& name, int multiSelect = 0);
  String Path() const;
  void setPath(const String& path);
  String Pattern() const { return m_pattern; }
  void setPattern(const String& pattern);
  bool Archive() const { return m_archive; }
  void setArchive(bool v) { setFilter(m_archive, v); }
  bool Hidden() const { return m_hidden; }
  void setHidden(bool v) { setFilter(m_hidden, v); }
  bool Normal() const { return m_normal; }
  void setNormal(bool v) { setFilter(m_normal, v); }
  bool System() const { return m_system; }
  void setSystem(bool v) { setFilter(m_system, v); }
  bool ReadOnly() const { return m_readOnly; }
  void setReadOnly(bool v) { setFilter(m_readOnly, v); }
  int MultiSelect() const { return m_multiSelect; }
  int ListCount() const;
  String List(int index) const; // empty beyond the list
  int ListIndex() const;
  void setListIndex(int index);
  bool Selected(int index) const; // error 381 outside the list
  void setSelected(int index, bool v);
  std::function<void()> onDblClick; // Click comes with every entry the user picks

private:
  void fill() override;
  void setFilter(bool& filter, bool v) { // the folder is read again only when a filter changes
    if (filter == v) return;
    filter = v;
    refill();
  }
  String m_local, m_pattern = QStringLiteral("*.*");
  bool m_archive = true, m_hidden = false, m_normal = true, m_system = false, m_readOnly = true;
  int m_multiSelect;
};

// DriveListBox: the drives there are (C: and Z:); Drive is the one chosen ("c:").
class DriveListBox : public WindowedControl {
  Q_OBJECT
  Q_PROPERTY(QString Drive READ Drive WRITE setDrive NOTIFY driveChanged)
public:
  DriveListBox(Form* form, const String& name);
  String Drive() const { return m_drive; }
  void setDrive(const String& drive);
  std::function<void()> onChange;

signals:
  void driveChanged();

private:
  QComboBox* box() const;
  String m_drive;
};

} // namespace vb
