#pragma once
// The object classes behind the OLE container: a bitmap with a paint view ("Paint.Picture"), a
// chart drawn from its data sheet ("MSGraph.Chart.8", written "MSGRAPH" by programs) and a
// worksheet ("Excel.Sheet.8"). The registry is a fixed table: a class name that comes from a
// program, a file, a field or the clipboard is only ever looked up in it; nothing is loaded or
// started by name.
#include "platform/types.h"
#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <memory>

class QPainter;
class QWidget;

namespace vb::ole {

// The clipboard format names an object gives or accepts through Data and DataText.
inline constexpr QLatin1StringView CF_TEXT{"CF_TEXT"};
inline constexpr QLatin1StringView CF_BITMAP{"CF_BITMAP"};
inline constexpr QLatin1StringView CF_DIB{"CF_DIB"};
inline constexpr QLatin1StringView CF_METAFILEPICT{"CF_METAFILEPICT"};

class ObjectClass;

// One object's data, live: what the container shows and what its edit view edits.
class Document : public QObject {
  Q_OBJECT
public:
  explicit Document(const ObjectClass& cls) : m_class(cls) {}
  const ObjectClass& objectClass() const { return m_class; }

  virtual QSize naturalSize() const = 0; // in pixels
  virtual void render(QPainter& painter, const QRectF& target) const = 0;
  virtual QByteArray save() const = 0; // the class's storage; its load() reads it back
  // An independent copy (what a link shows while its source is edited).
  virtual std::unique_ptr<Document> clone() const;
  // CF_TEXT: cells by TAB, rows by LF. Objects without a text format refuse (error 460).
  virtual String text() const;
  virtual void setText(const String& text);
  // The presentation at natural size (CF_BITMAP, CF_DIB, CF_METAFILEPICT).
  QImage image() const;
  // A picture as a bitmap object stores it (PNG), or in another format; empty when it fails.
  static QByteArray encodeImage(const QImage& image, const char* format = "PNG");
  // The edit view: a widget editing this document (it emits changed() with every edit).
  virtual QWidget* makeEditor() = 0;

signals:
  void changed();

private:
  const ObjectClass& m_class;
};

class ObjectClass {
public:
  virtual ~ObjectClass() = default;
  virtual String name() const = 0;        // as Class reads it: "Paint.Picture"
  virtual QStringList aliases() const { return {}; } // other names programs use for it
  virtual String displayName() const = 0; // in the dialogs and under the icon
  // ObjectVerbs: entry 0 the default verb, then the verbs of the menu.
  virtual QStringList verbs() const { return {QStringLiteral("編集"), QStringLiteral("編集"), QStringLiteral("開く")}; }
  virtual QStringList getFormats() const = 0;
  virtual QStringList acceptFormats() const = 0;
  virtual std::unique_ptr<Document> make() const = 0; // a new object
  // From the class's storage; anything malformed is error 31037, nothing half-read survives.
  virtual std::unique_ptr<Document> load(const QByteArray& storage) const = 0;
  // Files this class makes objects from (lower-case suffixes), and the object from such a file.
  virtual QStringList fileSuffixes() const { return {}; }
  virtual std::unique_ptr<Document> fromFile(const String& localPath) const;
  // Linked objects written back to their file (the bitmap); false: the class cannot save a file.
  virtual bool canSaveFile() const { return false; }
  virtual void saveFile(const Document& doc, const String& localPath) const;
  QImage icon() const; // 32 x 32, drawn for the class

protected:
  virtual QColor iconColour() const = 0;
};

// The three classes of the registry.
const ObjectClass& bitmapClass();
const ObjectClass& chartClass();
const ObjectClass& sheetClass();

// The fixed registry, in the order the insert-object dialog lists it.
const QList<const ObjectClass*>& classes();
// The class of a name or alias (case-insensitive); nullptr when no class has it.
const ObjectClass* findClass(const String& name);
// The class that makes objects from a file, by its suffix; nullptr when none does.
const ObjectClass* classForFile(const String& localPath);

} // namespace vb::ole
