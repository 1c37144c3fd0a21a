#pragma once
// OLE: the OLE container control. It holds at most one object of a class of ours
// (platform/ole/objectclass.h): none (OLEType 3), linked to a file (0: SourceDoc, SourceItem) or
// embedded (1: the object's own data). An object has a session ("its application runs",
// AppIsRunning): creating, linking, inserting, pasting, reading and every verb start it; Close
// ends it (the object stays, shown as it was), Delete ends it and empties the container, and so
// does the user closing the object's own window. A failed method is a run-time error and leaves
// the container as it was.
#include "platform/control.h"
#include "platform/data/binding.h"
#include "platform/ole/objectclass.h"
#include <QPointer>
#include <QStringList>
#include <memory>

class QFileSystemWatcher;

namespace vb {

class Form;
namespace ole {
class ContainerView;
class ObjectWindow;
struct Offer;
}

enum OLETypeConstant : int { vbOLELinked = 0, vbOLEEmbedded = 1, vbOLEEither = 2, vbOLENone = 3 };
enum OLEActionConstant : int {
  vbOLECreateEmbed = 0,
  vbOLECreateLink = 1,
  vbOLECopy = 4,
  vbOLEPaste = 5,
  vbOLEUpdate = 6,
  vbOLEActivate = 7,
  vbOLEClose = 9,
  vbOLEDelete = 10,
  vbOLESaveToFile = 11,
  vbOLEReadFromFile = 12,
  vbOLEInsertObjDlg = 14,
  vbOLEPasteSpecialDlg = 15,
  vbOLEFetchVerbs = 17,
  vbOLESaveToOle1File = 18,
};
enum OLEVerbConstant : int {
  vbOLEPrimary = 0,
  vbOLEShow = -1,
  vbOLEOpen = -2,
  vbOLEHide = -3,
  vbOLEUIActivate = -4,
  vbOLEInPlaceActivate = -5,
  vbOLEDiscardUndoState = -6,
};
enum OLEActivateConstant : int {
  vbOLEActivateManual = 0,
  vbOLEActivateGetFocus = 1,
  vbOLEActivateDoubleclick = 2,
  vbOLEActivateAuto = 3,
};
enum OLESizeConstant : int { vbOLESizeClip = 0, vbOLESizeStretch = 1, vbOLESizeAutoSize = 2, vbOLESizeZoom = 3 };
enum OLEDisplayConstant : int { vbOLEDisplayContent = 0, vbOLEDisplayIcon = 1 };
enum OLEUpdateConstant : int { vbOLEAutomatic = 0, vbOLEFrozen = 1, vbOLEManual = 2 };
enum OLEUpdatedCode : int { vbOLEChanged = 0, vbOLESaved = 1, vbOLEClosed = 2, vbOLERenamed = 3 };
enum OLEMiscFlag : int { vbOLEMiscFlagMemStorage = 1, vbOLEMiscFlagDisableInPlace = 2 };
enum OLEVerbFlag : int {
  vbOLEFlagEnabled = 0x0000,
  vbOLEFlagGrayed = 0x0001,
  vbOLEFlagDisabled = 0x0002,
  vbOLEFlagChecked = 0x0008,
  vbOLEFlagSeparator = 0x0800,
};

// The OLE container's own run-time errors.
enum OLEError : int {
  OLEInvalidFormat = 460,    // the object has no such format, or the clipboard holds nothing to paste
  OLENoObject = 31004,       // a method that needs an object on an empty container
  OLEClassNotSet = 31018,    // CreateEmbed with neither SourceDoc nor Class
  OLECannotActivate = 31027, // a verb the object does not have
  OLECannotLink = 31031,     // a link to a file that is missing or that no class serves
  OLECannotEmbed = 31032,    // an unknown class, or a file that no class serves
  OLESaveError = 31036,      // the object file could not be written
  OLELoadError = 31037,      // a corrupt object file or field
};

class OLE : public WindowedControl, public data::BoundControl {
  Q_OBJECT
  // What the container holds and how it got it.
  Q_PROPERTY(QString Class READ Class WRITE setClass)
  Q_PROPERTY(QString SourceDoc READ SourceDoc WRITE setSourceDoc)
  Q_PROPERTY(QString SourceItem READ SourceItem WRITE setSourceItem)
  Q_PROPERTY(int OLEType READ OLEType)
  Q_PROPERTY(int OLETypeAllowed READ OLETypeAllowed WRITE setOLETypeAllowed)
  Q_PROPERTY(int Action READ Action WRITE setAction)
  Q_PROPERTY(int Verb READ Verb WRITE setVerb)
  Q_PROPERTY(bool AppIsRunning READ AppIsRunning)
  Q_PROPERTY(int lpOLEObject READ lpOLEObject)
  Q_PROPERTY(QString HostName READ HostName WRITE setHostName)
  Q_PROPERTY(int MiscFlags READ MiscFlags WRITE setMiscFlags)
  // Activation and display.
  Q_PROPERTY(int AutoActivate READ AutoActivate WRITE setAutoActivate)
  Q_PROPERTY(bool AutoVerbMenu READ AutoVerbMenu WRITE setAutoVerbMenu)
  Q_PROPERTY(int SizeMode READ SizeMode WRITE setSizeMode)
  Q_PROPERTY(int DisplayType READ DisplayType WRITE setDisplayType)
  Q_PROPERTY(int UpdateOptions READ UpdateOptions WRITE setUpdateOptions)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
  Q_PROPERTY(bool OLEDropAllowed READ OLEDropAllowed WRITE setOLEDropAllowed)
  // Data exchange.
  Q_PROPERTY(QString Format READ Format WRITE setFormat)
  Q_PROPERTY(int Data READ Data WRITE setData)
  Q_PROPERTY(QString DataText READ DataText WRITE setDataText)
  Q_PROPERTY(int FileNumber READ FileNumber WRITE setFileNumber)
  Q_PROPERTY(bool PasteOK READ PasteOK)
  Q_PROPERTY(int ObjectAcceptFormatsCount READ ObjectAcceptFormatsCount)
  Q_PROPERTY(int ObjectGetFormatsCount READ ObjectGetFormatsCount)
  Q_PROPERTY(int ObjectVerbsCount READ ObjectVerbsCount)
  Q_PROPERTY(int Picture READ PictureHandle) // the picture's handle, its default value
  // Binding to an object field of a data control.
  Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
  Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)

public:
  OLE(Form* form, const String& name);
  ~OLE() override;

  String Class() const;
  void setClass(const String& name); // kept as written; CreateEmbed looks it up
  String SourceDoc() const { return m_sourceDoc; }
  void setSourceDoc(const String& path) { m_sourceDoc = path; }
  // Kept for CreateLink; reads "" as on the run time (the link keeps its item: linkedItem()).
  String SourceItem() const { return {}; }
  void setSourceItem(const String& item) { m_sourceItem = item; }
  String linkedItem() const { return m_linkedItem; }
  int OLEType() const;
  int OLETypeAllowed() const { return m_oleTypeAllowed; }
  void setOLETypeAllowed(int v);  // 0-2, else 380
  int Action() const { return m_action; }
  void setAction(int action);     // runs the method of the number; an unknown number is 380
  int Verb() const { return m_verb; }
  void setVerb(int v) { m_verb = v; }
  bool AppIsRunning() const { return m_running; }
  Long lpOLEObject() const;       // a stable number while an object exists, 0 without
  String HostName() const { return m_hostName; }
  void setHostName(const String& name);
  int MiscFlags() const { return m_miscFlags; }
  void setMiscFlags(int flags);

  int AutoActivate() const { return m_autoActivate; }
  void setAutoActivate(int v);    // 0-3
  bool AutoVerbMenu() const { return m_autoVerbMenu; }
  void setAutoVerbMenu(bool v) { m_autoVerbMenu = v; }
  int SizeMode() const { return m_sizeMode; }
  void setSizeMode(int v);        // 0-3; 2 resizes the container at once
  int DisplayType() const { return m_displayType; }
  void setDisplayType(int v);     // 0-1; for the objects made afterwards
  int UpdateOptions() const { return m_updateOptions; }
  void setUpdateOptions(int v);   // 0-2
  int BorderStyle() const { return m_borderStyle; }
  void setBorderStyle(int v);     // 0-1
  int BackStyle() const { return m_backStyle; }
  void setBackStyle(int v);       // 0-1
  bool OLEDropAllowed() const { return m_oleDropAllowed; }
  void setOLEDropAllowed(bool v);

  String Format() const { return m_format; }
  void setFormat(const String& format) { m_format = format; }
  Long Data() const;              // a handle to the object's data in Format
  void setData(Long handle);      // data by a handle Data gave (of this or another container)
  String DataText() const;        // the object's text in Format (CF_TEXT)
  void setDataText(const String& text);
  int FileNumber() const { return m_fileNumber; }
  void setFileNumber(int n);      // 1-511
  bool PasteOK() const;
  int ObjectAcceptFormatsCount() const;
  String ObjectAcceptFormats(int index) const;
  int ObjectGetFormatsCount() const;
  String ObjectGetFormats(int index) const;
  int ObjectVerbsCount() const;
  String ObjectVerbs(int index) const;
  Long ObjectVerbFlags(int index) const;
  vb::Picture Picture() const;    // the presentation; empty without an object
  Long PictureHandle() const;

  // Methods.
  void CreateEmbed(const String& sourceDoc, const String& className = {});
  void CreateLink(const String& sourceDoc, const String& sourceItem = {});
  void Copy();
  void Paste();
  void Update();
  void DoVerb(int verb = vbOLEPrimary);
  void Close();
  void Delete();
  void SaveToFile(int fileNumber);
  void SaveToOle1File(int fileNumber);
  void ReadFromFile(int fileNumber);
  void InsertObjDlg();
  void PasteSpecialDlg();
  void FetchVerbs();

  // Events (a handler's run-time error is reported and the program goes on).
  std::function<void(Integer code)> onUpdated;
  std::function<void(Single heightNew, Single widthNew)> onResize;
  std::function<void(Single left, Single top, Single width, Single height)> onObjectMove;
  std::function<void()> onGotFocus;
  std::function<void()> onDblClick;
  std::function<void(Integer button, Integer shift, Single x, Single y)> onMouseDown;

  // What the container holds now, for its views and tests.
  ole::Document* document() const { return m_document.get(); }
  QWidget* objectWindow() const;  // the object's own window while it is open, else nullptr
  bool inPlaceActive() const;     // the edit view stands inside the container
  void relayout() override;

signals:
  // After every change of what the container shows (listeners: the view, the data binding).
  void objectChanged();
  void updated(int code);

protected:
  void applyColours() override;
  void applyAppearance() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  friend class ole::ContainerView;
  friend class ole::ObjectWindow;
  void hold(std::unique_ptr<ole::Document> doc, int oleType, const String& sourceDoc, const String& item,
            int display);
  void clearObject();
  void retire(std::unique_ptr<ole::Document> doc);
  const ole::Document& shownDocument() const; // linked: what the container shows, else the object
  ole::Document& requireObject() const;       // 31004 without one
  void showChange();
  void documentEdited();
  void raiseUpdated(int code);
  void fitToObject();
  // Linked files.
  void watch();
  void stopWatching();
  void sourceFileChanged();
  std::unique_ptr<ole::Document> readLinkedFile() const;
  void takeSource(std::unique_ptr<ole::Document> fresh);
  void saveLinkedFile();
  // Storage, fields, the clipboard.
  QByteArray storage() const; // our object format of what the container holds
  void holdStorage(const QByteArray& bytes, bool running); // 31037 on anything malformed
  void fillFromField(const QVariant& value);
  static const ole::ObjectClass& classOfFile(const String& localPath, int error);
  void takeOffer(const ole::Offer& offer, bool link, int display);
  String textFormat() const;
  // Sessions and the user.
  void showVerbMenu(const QPoint& globalPos);
  void openWindow();
  void activateInPlace();
  void deactivate();
  void endSession(bool closedByUser);
  QPointF unitsAt(const QPointF& pixel) const;

  ole::ContainerView* m_view;
  std::unique_ptr<ole::Document> m_document; // the object as its session holds it
  std::unique_ptr<ole::Document> m_shownDoc; // linked: what the container shows (per UpdateOptions)
  bool m_dirty = false;                      // linked: edits not yet saved into the file
  int m_oleType = vbOLENone;
  String m_class, m_sourceDoc, m_sourceItem, m_linkedDoc, m_linkedItem, m_hostName;
  String m_format;
  int m_oleTypeAllowed = vbOLEEither, m_action = 0, m_verb = 0, m_miscFlags = 0;
  int m_autoActivate = vbOLEActivateDoubleclick, m_sizeMode = vbOLESizeClip;
  int m_displayType = vbOLEDisplayContent, m_objectDisplay = vbOLEDisplayContent;
  int m_updateOptions = vbOLEAutomatic, m_borderStyle = 1, m_backStyle = 1, m_fileNumber = 0;
  bool m_autoVerbMenu = true, m_oleDropAllowed = false, m_running = false;
  bool m_dragOfferFits = false; // what the drag over the container offers could be pasted
  Long m_objectNumber = 0;
  QPointer<ole::ObjectWindow> m_window;
  QPointer<QWidget> m_inPlace;
  QFileSystemWatcher* m_watcher = nullptr;
  qint64 m_sourceStamp = 0, m_sourceSize = -1; // the linked file as last read
};

} // namespace vb
