/*
 * Runs a control that holds one object at a time: a live document that is edited and, for a link,
 * a separate copy that is shown. A new object comes in through hold(), and a reread linked file
 * through takeSource(); both let go of the old edit views before they retire the old document.
 * Edits travel from the document's changed() to documentEdited(), which refreshes the view and
 * reports the update. The linked file's time and size are remembered, so the container can tell an
 * outside change from its own save.
 */
#include "platform/olecontainer.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/filenumbers.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/ole/storage.h"
#include "platform/report.h"
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>
#include <QDateTime>

namespace vb {

namespace ole {

// The container's window: background, border, then the object per SizeMode or its icon; hatched
// while the object is open in a window of its own; a dotted rectangle inside the border while it has
// the keyboard.
class ContainerView : public QWidget {
public:
  // Runs while the OLE is still being constructed, so it may keep the pointer but must not call
  // through it.
  explicit ContainerView(OLE* ole) : m_ole(ole) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
  }
  QRect inner() const { return rect().adjusted(border(), border(), -border(), -border()); }
  // The result is both the border's width in pixels and the style that paintEvent() draws: 0 none,
  // 1 a flat line, 2 the sunken look.
  int border() const { return m_ole->BorderStyle() == 0 ? 0 : m_ole->Appearance() == 1 ? 2 : 1; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (m_ole->BackStyle() == 1) p.fillRect(rect(), toQColor(m_ole->BackColor()));
    const QRect in = inner();
    // While an in-place edit view is active the object itself is not painted.
    if (m_ole->m_document && !m_ole->inPlaceActive()) {
      p.save();
      p.setClipRect(in);
      if (m_ole->m_objectDisplay == vbOLEDisplayIcon) paintIcon(p, in);
      else paintContent(p, in);
      if (m_ole->objectWindow()) p.fillRect(in, QBrush(Qt::black, Qt::BDiagPattern));
      // Ends the clipping to the inner area; the border drawn next lies outside it.
      p.restore();
    }
    if (border() == 1) {
      p.setPen(Qt::black);
      // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width. In a
      // view 100 wide the adjusted width is 99, and the lines fall on pixels 0 and 99; the inner
      // rectangle of the sunken border falls on 1 and 98.
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else if (border() == 2) {
      p.setPen(QColor(128, 128, 128));
      p.drawRect(rect().adjusted(0, 0, -1, -1));
      p.setPen(Qt::black);
      p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    if (hasFocus()) drawFocusRectangle(p, in);
  }

private:
  // Other size modes draw at natural size from the top left corner, cut off by the caller's
  // clipping. Zoom keeps the proportions and centres: a 200 x 100 object in a 100 x 100 area
  // becomes 100 x 50, placed 25 pixels down.
  void paintContent(QPainter& p, const QRect& in) const {
    const Document& doc = m_ole->shownDocument();
    const QSizeF natural = doc.naturalSize();
    QRectF target(in.topLeft(), natural);
    if (m_ole->SizeMode() == vbOLESizeStretch) {
      target = in;
    } else if (m_ole->SizeMode() == vbOLESizeZoom && !natural.isEmpty()) {
      const QSizeF fit = natural.scaled(QSizeF(in.size()), Qt::KeepAspectRatio);
      target = QRectF(in.left() + (in.width() - fit.width()) / 2, in.top() + (in.height() - fit.height()) / 2,
                      fit.width(), fit.height());
    }
    doc.render(p, target);
  }
  void paintIcon(QPainter& p, const QRect& in) const {
    const ObjectClass& cls = m_ole->m_document->objectClass();
    const QImage icon = cls.icon();
    const QFontMetrics fm(font());
    // Icon and caption are centred as one block: an area 100 high, a 32 pixel icon and a 16 pixel
    // caption leave 26 above. In a low area the block starts at the top, so the icon is cut last.
    const int top = in.top() + std::max(0, (in.height() - icon.height() - fm.height()) / 2);
    p.drawImage(in.left() + (in.width() - icon.width()) / 2, top, icon);
    p.setPen(Qt::black);
    p.drawText(QRect(in.left(), top + icon.height(), in.width(), fm.height()), Qt::AlignHCenter, cls.displayName());
  }
  OLE* m_ole;
};

// The object's own window ("開く"): its edit view, titled with HostName; a linked object's window
// can save into its file. Closing it ends the object's session.
class ObjectWindow : public QWidget {
public:
  // A window of its own, owned by the program's window (it goes when that goes).
  ObjectWindow(OLE* ole, Document& doc, bool linked) : QWidget(ole->Parent()->window(), Qt::Window), m_ole(ole) {
    // A closed window deletes itself, which is why endSession(true) forgets the window without
    // deleting it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(ole->objectName() + QStringLiteral("_object"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(doc.makeEditor(), 1);
    auto* keys = new QHBoxLayout;
    keys->addStretch();
    if (linked) {
      auto* save = new QPushButton(QStringLiteral("ファイルに保存"));
      save->setObjectName(QStringLiteral("save"));
      connect(save, &QPushButton::clicked, this, [ole] { guard([ole] { ole->saveLinkedFile(); }); });
      keys->addWidget(save);
    }
    auto* close = new QPushButton(QStringLiteral("閉じる"));
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    keys->addWidget(close);
    layout->addLayout(keys);
    retitle();
    const QSize natural = doc.naturalSize();
    resize(std::max(natural.width() + 60, 320), std::max(natural.height() + 120, 240));
  }
  void retitle() {
    const String name = m_ole->document()->objectClass().displayName();
    setWindowTitle(m_ole->HostName().isEmpty() ? name : name + QStringLiteral(" - ") + m_ole->HostName());
  }

protected:
  void closeEvent(QCloseEvent* e) override {
    e->accept();
    // m_ole is empty when the container has gone first; then there is no session left to end.
    if (m_ole) m_ole->endSession(true);
  }

private:
  QPointer<OLE> m_ole;
};

// The in-place edit view over the container's inner area; one that needs more room than that
// spreads over the window from the container's corner, kept inside the window as far as it fits.
void placeEditView(QWidget* editor, ContainerView* view) {
  // setParent() hides a widget, so one that was visible is shown again. With the parent unchanged
  // nothing is touched.
  const auto moveInto = [editor](QWidget* parent) {
    if (editor->parentWidget() == parent) return;
    const bool shown = editor->isVisible();
    editor->setParent(parent);
    if (shown) editor->show();
  };
  const QRect inner = view->inner();
  const QSize size = inner.size().expandedTo(editor->minimumSize());
  // The inner area is large enough for the editor's minimum size, so it can live inside the
  // container's view.
  if (size == inner.size()) {
    moveInto(view);
    editor->setGeometry(inner);
    return;
  }
  QWidget* window = view->window();
  moveInto(window);
  QPoint at = view->mapTo(window, inner.topLeft());
  // Pushed back from the right edge, but not past the left one: in a window 400 wide, an editor
  // 300 wide wanted at 150 goes to 100, and one 500 wide goes to 0. The next line does the same
  // for the height.
  at.setX(std::max(0, std::min(at.x(), window->width() - size.width())));
  at.setY(std::max(0, std::min(at.y(), window->height() - size.height())));
  editor->setGeometry(QRect(at, size));
  editor->raise();
}

} // namespace ole

namespace {

// Handles of data that Data gave out, kept for a later write of Data (a few at a time).
struct DataBlock {
  String format;
  QImage image;
  String text;
};
// One table shared by the containers, so a handle read from one can be written to another.
QHash<Long, DataBlock>& dataBlocks() {
  static QHash<Long, DataBlock> blocks;
  return blocks;
}
// Numbers objects and data blocks from one sequence. The step of 4 leaves room for
// PictureHandle(), which is the object's number plus 1: object 0x00A00004 has picture 0x00A00005,
// and the next number is 0x00A00008.
Long nextNumber() {
  static Long n = 0x00A00000;
  return n += 4;
}

bool allowsLink(int allowed) { return allowed == vbOLELinked || allowed == vbOLEEither; }
bool allowsEmbed(int allowed) { return allowed == vbOLEEmbedded || allowed == vbOLEEither; }

} // namespace

// What the clipboard or a drop offers the container.
struct ole::Offer {
  // Several of these can be filled from one offer; planPaste() and takeOffer() decide which one
  // counts.
  QByteArray object;  // ours
  QImage image;
  String text;
  String file;        // a local file a class serves
};

namespace {
using ole::Offer;

// A table larger than this is not offered: taking it would hold the program for seconds.
constexpr qsizetype MaxTableBytes = 256 * 1024;
const String TableMimeType = QStringLiteral("text/tab-separated-values");

// A picture another program offers comes as bytes in its own formats, decoded here as every
// picture is (bounded, no SVG naming other files); one this program put there is an image already.
QImage offeredImage(const QMimeData& mime) {
  const QStringList types = mime.formats().filter(QRegularExpression(QStringLiteral("^image/")));
  // The first format that decodes wins; one that does not is passed over.
  for (const String& type : types) {
    const QImage image = decodeImage(mime.data(type));
    if (!image.isNull()) return image;
  }
  return types.isEmpty() && mime.hasImage() ? qvariant_cast<QImage>(mime.imageData()) : QImage();
}

Offer offerOf(const QMimeData* mime) {
  Offer o;
  if (!mime) return o;
  if (mime->hasFormat(ole::ObjectMimeType)) {
    const QByteArray bytes = mime->data(ole::ObjectMimeType);
    // The 16 KiB leave room for the header around the largest data: decode() accepts at most 64
    // bytes of class name, two paths of 4096 bytes and 21 bytes of fixed fields.
    if (ole::looksLikeObject(bytes) && bytes.size() <= ole::MaxObjectBytes + 16 * 1024) o.object = bytes;
  }
  o.image = offeredImage(*mime);
  // The first local regular file with a suffix some class serves is taken, and the rest of the
  // list is ignored.
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile() && ole::classForFile(url.toLocalFile()) && QFileInfo(url.toLocalFile()).isFile()) {
      o.file = url.toLocalFile();
      break;
    }
  if (mime->hasFormat(TableMimeType)) {
    const QByteArray table = mime->data(TableMimeType);
    if (table.size() <= MaxTableBytes) o.text = QString::fromUtf8(table);
  }
  return o;
}

} // namespace

OLE::OLE(Form* form, const String& name)
    : WindowedControl(form, name, new ole::ContainerView(this)),
      BoundControl([this] { return m_document ? QVariant(storage()) : QVariant(); },
                   [this](const QVariant& v) { fillFromField(v); }) {
  m_view = static_cast<ole::ContainerView*>(widget());
  m_view->setAcceptDrops(true);
  setDefaultColours(vbWindowBackground, vbWindowText);
  // The signal covers the whole application. In-place editing ends when the focus goes elsewhere
  // or leaves the program (now is null). The edit view is tested beside the container's own view
  // because placeEditView() may have moved it into the window; its child widgets, such as a cell's
  // editor, count as inside.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    const auto inside = [now](QWidget* w) { return now == w || w->isAncestorOf(now); };
    if (m_inPlace && (!now || (!inside(m_view) && !inside(m_inPlace)))) deactivate();
  });
}

OLE::~OLE() {
  // The views edit the object: they go before it does.
  delete m_inPlace.data();
  if (m_window) {
    m_window->disconnect();
    delete m_window.data();
  }
}

// A document an edit view may still show until the view's deferred deletion: deleted after it.
// Kept as a child meanwhile, so that it goes with the container if that goes first.
void OLE::retire(std::unique_ptr<ole::Document> doc) {
  if (!doc) return;
  doc->setParent(this);
  // Deferred deletions run in the order they were posted. Callers therefore dispose of the edit
  // views first and retire the document afterwards.
  doc.release()->deleteLater();
}

// ---- what the container holds ----

const ole::Document& OLE::shownDocument() const { return m_shownDoc ? *m_shownDoc : *m_document; }

// The gate for operations that need an object: it throws on an empty container, so code after it
// may use m_document directly.
ole::Document& OLE::requireObject() const {
  if (!m_document) throw RuntimeError(OLENoObject);
  return *m_document;
}

String OLE::Class() const { return m_document ? m_document->objectClass().name() : m_class; }
// Does not touch the object held, whose own class name Class() prefers. The name kept here is what
// the create-embed action uses.
void OLE::setClass(const String& name) { m_class = name; }
int OLE::OLEType() const { return m_document ? m_oleType : vbOLENone; }
Long OLE::lpOLEObject() const { return m_document ? m_objectNumber : 0; }
// A window hidden by the hide verb or by in-place editing still exists, but does not count as
// open.
QWidget* OLE::objectWindow() const { return m_window && m_window->isVisible() ? m_window.data() : nullptr; }
bool OLE::inPlaceActive() const { return !m_inPlace.isNull(); }

void OLE::hold(std::unique_ptr<ole::Document> doc, int oleType, const String& sourceDoc, const String& item,
               int display) {
  // The steps depend on their order. The session ends first, so that the views are given up before
  // their document is retired. setData() passes this container's own m_linkedDoc and m_linkedItem
  // by reference, so nothing here may clear them before they are assigned below. The document must
  // already be complete: callers load it first, and a failed load leaves the old object in place.
  endSession(false);
  stopWatching();
  m_shownDoc.reset();
  retire(std::move(m_document));
  m_document = std::move(doc);
  m_oleType = oleType;
  m_linkedDoc = sourceDoc;
  m_linkedItem = item;
  m_objectDisplay = display;
  m_dirty = false;
  m_objectNumber = nextNumber();
  connect(m_document.get(), &ole::Document::changed, this, &OLE::documentEdited);
  if (oleType == vbOLELinked) {
    // A link shows this copy, so edits and file changes can wait until the update option lets them
    // through. watch() reads m_linkedDoc, set above.
    m_shownDoc = m_document->clone();
    watch();
  }
  m_running = true;
  showChange();
  binding().valueChanged(false);
}

void OLE::showChange() {
  // Fitting comes first, so that the repaint and the listeners meet the new size.
  if (m_sizeMode == vbOLESizeAutoSize) fitToObject();
  m_view->update();
  emit objectChanged();
}

void OLE::raiseUpdated(int code) {
  // The bound field hears of a change before the signal and the program's handler run.
  if (code == vbOLEChanged) binding().valueChanged(true);
  emit updated(code);
  if (onUpdated) guard([&] { onUpdated(Integer(code)); });
}

// An edit in the object's views.
void OLE::documentEdited() {
  if (m_oleType == vbOLELinked) {
    // Marks edits the file does not have yet; Update() then keeps them instead of reading the file
    // again.
    m_dirty = true;
    if (m_updateOptions != vbOLEAutomatic) return; // the container keeps what it shows
    m_shownDoc = m_document->clone();
  }
  showChange();
  raiseUpdated(vbOLEChanged);
}

void OLE::fitToObject() {
  if (!m_document) return;
  const QSize natural = m_document->naturalSize() + QSize(2 * m_view->border(), 2 * m_view->border());
  ContainerArea* area = containerArea();
  // pixelsToUnits() maps a position, so the origin is subtracted to get a length. If pixel 0 maps
  // to 100 and pixel 200 to 3100, the size is 3000.
  const QPointF origin = area->pixelsToUnits(QPointF(0, 0));
  const QPointF size = area->pixelsToUnits(QPointF(natural.width(), natural.height())) - origin;
  // showChange() comes here on each refresh in auto-size mode; without this test an unchanged size
  // would run the move and resize handlers again.
  if (qFuzzyCompare(Single(size.x()), Width()) && qFuzzyCompare(Single(size.y()), Height())) return;
  Move(Left(), Top(), Single(size.x()), Single(size.y()));
  if (onObjectMove) guard([&] { onObjectMove(Left(), Top(), Width(), Height()); });
  // This handler takes the height first, unlike the one above.
  if (onResize) guard([&] { onResize(Height(), Width()); });
}

QByteArray OLE::storage() const {
  ole::StoredObject o;
  o.cls = &requireObject().objectClass();
  o.oleType = m_oleType;
  o.sourceDoc = m_linkedDoc;
  o.sourceItem = m_linkedItem;
  // Taken from the live document, not the shown copy, so a link's unsaved edits are stored too.
  o.data = m_document->save();
  return ole::encode(o);
}

void OLE::holdStorage(const QByteArray& bytes, bool running) {
  // Decoding and loading can throw; both are done before hold(), so bad bytes leave the present
  // object alone.
  const ole::StoredObject o = ole::decode(bytes);
  auto doc = o.cls->load(o.data);
  hold(std::move(doc), o.oleType, o.sourceDoc, o.sourceItem, m_displayType);
  // Set afterwards because hold() marks the object as running. An object from a field arrives at
  // rest, one read from a file arrives running.
  m_running = running;
}

void OLE::fillFromField(const QVariant& value) {
  const QByteArray bytes = value.toByteArray();
  if (value.isNull() || bytes.isEmpty()) {
    clearObject();
    return;
  }
  try {
    holdStorage(bytes, false);
  } catch (const RuntimeError&) {
    clearObject(); // a record's bad object shows as no object, with the error box
    throw;
  }
}

void OLE::clearObject() {
  // The same order as in hold(): views, watch, shown copy, document. The binding is not told,
  // since this also runs while the container is being filled from its field; Delete() tells it
  // separately.
  endSession(false);
  stopWatching();
  m_shownDoc.reset();
  retire(std::move(m_document));
  m_oleType = vbOLENone;
  m_linkedDoc.clear();
  m_linkedItem.clear();
  showChange();
}

// ---- linked files ----

void OLE::watch() {
  const String local = drives::toLocal(m_linkedDoc);
  const QFileInfo info(local);
  // The starting point for sourceFileChanged(), which takes a signal seriously when the time or
  // the size differs from these.
  m_sourceStamp = info.lastModified().toMSecsSinceEpoch();
  m_sourceSize = info.size();
  if (!m_watcher) {
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &OLE::sourceFileChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &OLE::sourceFileChanged);
  }
  // The folder too: a file replaced by a rename is a new file the file's watch no longer sees.
  m_watcher->addPath(info.absolutePath());
  m_watcher->addPath(local);
}

void OLE::stopWatching() {
  if (!m_watcher) return;
  // removePaths() warns about an empty list, hence the tests.
  if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
  if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
}

std::unique_ptr<ole::Document> OLE::readLinkedFile() const {
  const String local = drives::toLocal(m_linkedDoc);
  // The class is chosen by the file's suffix on each read, not taken from the object held.
  const ole::ObjectClass* cls = ole::classForFile(local);
  if (!cls) throw RuntimeError(OLECannotLink);
  return cls->fromFile(local);
}

void OLE::sourceFileChanged() {
  if (m_oleType != vbOLELinked || !m_document) return;
  const String local = drives::toLocal(m_linkedDoc);
  const QFileInfo info(local);
  // A file that was removed or replaced drops out of the watch; once it is there again it has to
  // be added anew.
  if (info.exists()) m_watcher->addPath(local);
  // The folder's signal also comes for its other files. Equal time and size mean that this file
  // did not change, or that saveLinkedFile() wrote it and noted its stamp.
  if (!info.exists() || (info.lastModified().toMSecsSinceEpoch() == m_sourceStamp && info.size() == m_sourceSize))
    return;
  // Noted before the read, so a file that cannot be read is not tried again until it changes once
  // more.
  m_sourceStamp = info.lastModified().toMSecsSinceEpoch();
  m_sourceSize = info.size();
  std::unique_ptr<ole::Document> fresh;
  try {
    fresh = readLinkedFile();
  } catch (const RuntimeError&) {
    return; // a file half written or no longer a picture: the container keeps what it shows
  }
  takeSource(std::move(fresh));
  // With manual updating the live document is already the new one, but the shown copy waits for
  // Update().
  if (m_updateOptions == vbOLEManual) return;
  m_shownDoc = m_document->clone();
  showChange();
  raiseUpdated(vbOLEChanged);
}

// The linked file's content becomes the session's document (its views follow it).
void OLE::takeSource(std::unique_ptr<ole::Document> fresh) {
  // Asked before the window is deleted. An open window is opened again on the new document at the
  // end; an in-place edit view is not.
  const bool wasOpen = objectWindow() != nullptr;
  if (m_window) {
    // Deleted outright, not closed: closeEvent() would end the session and report the object as
    // closed.
    m_window->disconnect();
    delete m_window;
  }
  deactivate();
  retire(std::move(m_document));
  m_document = std::move(fresh);
  connect(m_document.get(), &ole::Document::changed, this, &OLE::documentEdited);
  m_dirty = false;
  if (wasOpen) openWindow();
}

void OLE::saveLinkedFile() {
  if (m_oleType != vbOLELinked || !m_document) return;
  const String local = drives::toLocal(m_linkedDoc);
  m_document->objectClass().saveFile(*m_document, local);
  // Read after the write, so that the watcher's signal for our own save finds nothing new.
  const QFileInfo info(local);
  m_sourceStamp = info.lastModified().toMSecsSinceEpoch();
  m_sourceSize = info.size();
  // Saving may have replaced the file, which ends its watch. The watcher exists here because
  // hold() starts watching for linked objects.
  m_watcher->addPath(local);
  m_dirty = false;
  if (m_updateOptions != vbOLEManual) {
    m_shownDoc = m_document->clone();
    showChange();
  }
  raiseUpdated(vbOLESaved);
}

// ---- properties ----

namespace {
// Throws before the caller assigns, so a refused value leaves the property as it was.
int inRange(int v, int low, int high) {
  if (v < low || v > high) throw RuntimeError::invalidPropertyValue();
  return v;
}
} // namespace

void OLE::setOLETypeAllowed(int v) { m_oleTypeAllowed = inRange(v, 0, 2); }
void OLE::setAutoActivate(int v) { m_autoActivate = inRange(v, 0, 3); }
// Applies to objects held from now on; the present one keeps the display it came with in
// m_objectDisplay.
void OLE::setDisplayType(int v) { m_displayType = inRange(v, 0, 1); }
void OLE::setUpdateOptions(int v) { m_updateOptions = inRange(v, 0, 2); }
void OLE::setMiscFlags(int flags) { m_miscFlags = inRange(flags, 0, 3); }
void OLE::setFileNumber(int n) { m_fileNumber = inRange(n, 1, MaxFileNumber); }

void OLE::setSizeMode(int v) {
  m_sizeMode = inRange(v, 0, 3);
  // Switching to auto-size fits the control at once. Switching away from it keeps the size
  // reached.
  showChange();
}

void OLE::setBorderStyle(int v) {
  m_borderStyle = inRange(v, 0, 1);
  m_view->update();
}

void OLE::setBackStyle(int v) {
  m_backStyle = inRange(v, 0, 1);
  m_view->update();
}

void OLE::setOLEDropAllowed(bool v) { m_oleDropAllowed = v; }

void OLE::setHostName(const String& name) {
  m_hostName = name;
  if (m_window) m_window->retitle();
}

void OLE::applyColours() { m_view->update(); }
void OLE::applyAppearance() { m_view->update(); }

void OLE::relayout() {
  // The base class goes first, because the edit view is placed from the container view's new
  // geometry.
  WindowedControl::relayout();
  if (m_inPlace) ole::placeEditView(m_inPlace, m_view);
}

// ---- formats and data ----

int OLE::ObjectAcceptFormatsCount() const { return int(requireObject().objectClass().acceptFormats().size()); }
int OLE::ObjectGetFormatsCount() const { return int(requireObject().objectClass().getFormats().size()); }
int OLE::ObjectVerbsCount() const { return int(requireObject().objectClass().verbs().size()); }

namespace {
// Returns a copy: the lists passed in are temporaries, and a reference into one would dangle.
template <class List> auto entry(const List& list, int index) {
  if (index < 0 || index >= list.size()) throw RuntimeError::invalidPropertyArrayIndex();
  return list[index];
}
} // namespace

String OLE::ObjectAcceptFormats(int i) const { return entry(requireObject().objectClass().acceptFormats(), i); }
String OLE::ObjectGetFormats(int i) const { return entry(requireObject().objectClass().getFormats(), i); }
String OLE::ObjectVerbs(int i) const { return entry(requireObject().objectClass().verbs(), i); }
Long OLE::ObjectVerbFlags(int i) const {
  // Called for its range check; the flag is the same for each verb.
  entry(requireObject().objectClass().verbs(), i);
  return vbOLEFlagEnabled;
}

// An unset Format counts as text for DataText. Data compares the format as it stands, so there an
// empty one is refused.
String OLE::textFormat() const { return m_format.isEmpty() ? ole::CF_TEXT : m_format; }

String OLE::DataText() const {
  const ole::Document& doc = requireObject();
  if (textFormat() != ole::CF_TEXT || !doc.objectClass().getFormats().contains(ole::CF_TEXT))
    throw RuntimeError(OLEInvalidFormat);
  return doc.text();
}

void OLE::setDataText(const String& text) {
  ole::Document& doc = requireObject();
  if (textFormat() != ole::CF_TEXT || !doc.objectClass().acceptFormats().contains(ole::CF_TEXT))
    throw RuntimeError(OLEInvalidFormat);
  doc.setText(text); // its changed() shows and reports the change
}

Long OLE::Data() const {
  const ole::Document& doc = requireObject();
  if (!doc.objectClass().getFormats().contains(m_format)) throw RuntimeError(OLEInvalidFormat);
  DataBlock block{m_format, {}, {}};
  // Text comes from the live document and pictures from the shown copy, so for a link with edits
  // still held back the two can differ.
  if (m_format == ole::CF_TEXT) block.text = doc.text();
  else block.image = shownDocument().image();
  auto& blocks = dataBlocks();
  // At most 16 blocks are kept. The one dropped is whichever the hash lists first, not necessarily
  // the oldest, so a handle is good for prompt use and not for keeping.
  if (blocks.size() >= 16) blocks.erase(blocks.begin());
  const Long handle = nextNumber();
  blocks.insert(handle, block);
  return handle;
}

void OLE::setData(Long handle) {
  ole::Document& doc = requireObject();
  // The handle has to be known, and Format must still be the one the block was read with.
  const auto it = dataBlocks().constFind(handle);
  if (it == dataBlocks().cend() || it->format != m_format || !doc.objectClass().acceptFormats().contains(m_format))
    throw RuntimeError(OLEInvalidFormat);
  if (m_format == ole::CF_TEXT) {
    doc.setText(it->text);
  } else {
    // A picture becomes a whole new object of the same class, through the class's own storage.
    // Unlike setText(), hold() does not report an update, so that is done here.
    auto fresh = doc.objectClass().load(ole::Document::encodeImage(it->image));
    hold(std::move(fresh), m_oleType, m_linkedDoc, m_linkedItem, m_objectDisplay);
    raiseUpdated(vbOLEChanged);
  }
}

vb::Picture OLE::Picture() const {
  vb::Picture pic;
  // An empty container gives an empty picture instead of an error.
  if (!m_document) return pic;
  pic.image = shownDocument().image();
  pic.type = vb::Picture::Metafile;
  return pic;
}

Long OLE::PictureHandle() const { return m_document ? m_objectNumber + 1 : 0; }

// ---- methods ----

void OLE::setAction(int action) {
  // Each action takes its arguments from the properties set beforehand, such as the source, the
  // class or the file number.
  switch (action) {
  case vbOLECreateEmbed: CreateEmbed(m_sourceDoc, m_class); break;
  case vbOLECreateLink: CreateLink(m_sourceDoc, m_sourceItem); break;
  case vbOLECopy: Copy(); break;
  case vbOLEPaste: Paste(); break;
  case vbOLEUpdate: Update(); break;
  case vbOLEActivate: DoVerb(m_verb); break;
  case vbOLEClose: Close(); break;
  case vbOLEDelete: Delete(); break;
  case vbOLESaveToFile: SaveToFile(m_fileNumber); break;
  case vbOLEReadFromFile: ReadFromFile(m_fileNumber); break;
  case vbOLEInsertObjDlg: InsertObjDlg(); break;
  case vbOLEPasteSpecialDlg: PasteSpecialDlg(); break;
  case vbOLEFetchVerbs: FetchVerbs(); break;
  case vbOLESaveToOle1File: SaveToOle1File(m_fileNumber); break;
  default: throw RuntimeError::invalidPropertyValue();
  }
  // Reached when the action did not throw, so a failed action leaves the earlier value.
  m_action = action;
}

// A file for an object: a regular file that one of our classes serves, nothing else.
const ole::ObjectClass& OLE::classOfFile(const String& local, int error) {
  const QFileInfo info(local);
  // A missing file has its own error; the caller's error is for a file that exists but has no
  // class, or for a folder with a fitting suffix.
  if (!info.exists()) throw RuntimeError::fileNotFound();
  const ole::ObjectClass* cls = ole::classForFile(local);
  if (!cls || !info.isFile()) throw RuntimeError(error);
  return *cls;
}

void OLE::CreateEmbed(const String& sourceDoc, const String& className) {
  // Without a source a new, empty object is made from the class name. With one, the class follows
  // from the file's suffix and className is not used.
  if (sourceDoc.isEmpty()) {
    if (className.isEmpty()) throw RuntimeError(OLEClassNotSet);
    const ole::ObjectClass* cls = ole::findClass(className);
    if (!cls) throw RuntimeError(OLECannotEmbed);
    hold(cls->make(), vbOLEEmbedded, {}, {}, m_displayType);
    return;
  }
  const String local = drives::toLocal(sourceDoc);
  auto doc = classOfFile(local, OLECannotEmbed).fromFile(local);
  hold(std::move(doc), vbOLEEmbedded, drives::toWindows(local), {}, m_displayType);
}

void OLE::CreateLink(const String& sourceDoc, const String& sourceItem) {
  if (sourceDoc.isEmpty()) throw RuntimeError(OLECannotLink);
  const String local = drives::toLocal(sourceDoc);
  // The whole file is loaded; sourceItem is stored with the link but does not select a part of it.
  auto doc = classOfFile(local, OLECannotLink).fromFile(local);
  hold(std::move(doc), vbOLELinked, drives::toWindows(local), sourceItem, m_displayType);
}

void OLE::Copy() {
  // Throws on an empty container before the clipboard is touched.
  const QByteArray bytes = storage();
  auto* mime = new QMimeData;
  mime->setData(ole::ObjectMimeType, bytes);
  mime->setImageData(shownDocument().image());
  if (m_document->objectClass().getFormats().contains(ole::CF_TEXT)) {
    const QByteArray text = m_document->text().toUtf8();
    // Offered twice: offerOf() reads the tab-separated type and ignores plain text, which is there
    // for other programs.
    mime->setData(TableMimeType, text);
    mime->setText(m_document->text());
  }
  // The clipboard takes ownership of mime.
  QGuiApplication::clipboard()->setMimeData(mime);
}

namespace {
// How a paste takes what is offered: as a link (a file), embedded (an object, picture or table).
struct PastePlan {
  bool possible = false;
  bool link = false;
};

PastePlan planPaste(const Offer& o, int allowed, bool preferLink) {
  const bool canEmbed = allowsEmbed(allowed) && (!o.object.isEmpty() || !o.image.isNull() || !o.text.isEmpty() ||
                                                 !o.file.isEmpty());
  bool canLink = allowsLink(allowed) && !o.file.isEmpty();
  // An object can be linked when it names a source file that still exists. One that does not
  // decode adds no link, but does not stop the other choices either.
  if (allowsLink(allowed) && !o.object.isEmpty()) {
    try {
      const ole::StoredObject s = ole::decode(o.object);
      canLink = canLink || (!s.sourceDoc.isEmpty() && QFileInfo(drives::toLocal(s.sourceDoc)).isFile());
    } catch (const RuntimeError&) {
    }
  }
  // When both ways are open the preference decides. With links alone allowed canEmbed is false, so
  // a link is chosen whatever the caller prefers. Whether a paste is possible at all does not
  // depend on preferLink.
  if (canLink && (preferLink || !canEmbed)) return {true, true};
  return {canEmbed, false};
}
} // namespace

bool OLE::PasteOK() const {
  return planPaste(offerOf(QGuiApplication::clipboard()->mimeData()), m_oleTypeAllowed, false).possible;
}

void OLE::takeOffer(const Offer& o, bool link, int display) {
  // The order of the branches is the order of preference for embedding: an object, a picture, a
  // file, then a table. Each branch finishes its document before hold(), so a failure keeps the
  // present object.
  if (link) {
    String file = o.file.isEmpty() ? String() : drives::toWindows(o.file);
    // A file in the offer comes before the source named by an offered object.
    if (file.isEmpty()) file = ole::decode(o.object).sourceDoc;
    const String local = drives::toLocal(file);
    auto doc = classOfFile(local, OLECannotLink).fromFile(local);
    hold(std::move(doc), vbOLELinked, drives::toWindows(local), {}, display);
  } else if (!o.object.isEmpty()) {
    const ole::StoredObject s = ole::decode(o.object);
    hold(s.cls->load(s.data), vbOLEEmbedded, s.sourceDoc, {}, display);
  } else if (!o.image.isNull()) {
    hold(ole::bitmapClass().load(ole::Document::encodeImage(o.image)), vbOLEEmbedded, {}, {}, display);
  } else if (!o.file.isEmpty()) {
    hold(classOfFile(o.file, OLECannotEmbed).fromFile(o.file), vbOLEEmbedded, drives::toWindows(o.file), {},
         display);
  } else {
    auto doc = ole::sheetClass().make();
    // Filled before hold() connects changed(), so the first contents do not count as an edit.
    doc->setText(o.text);
    hold(std::move(doc), vbOLEEmbedded, {}, {}, display);
  }
}

void OLE::Paste() {
  const Offer o = offerOf(QGuiApplication::clipboard()->mimeData());
  // Embedding is preferred wherever it is allowed; a link needs links to be the one kind
  // permitted, or nothing that can be embedded.
  const PastePlan plan = planPaste(o, m_oleTypeAllowed, m_oleTypeAllowed == vbOLELinked);
  if (!plan.possible) throw RuntimeError(OLEInvalidFormat);
  takeOffer(o, plan.link, m_displayType);
}

void OLE::PasteSpecialDlg() {
  const Offer o = offerOf(QGuiApplication::clipboard()->mimeData());
  PasteSpecialChoice choice;
  // Runs parallel to choice.formats: the row picked there is the index here. Each part carries one
  // kind of data, so takeOffer() cannot fall back on its own order of preference.
  QList<Offer> parts;
  if (!o.object.isEmpty()) {
    try {
      choice.formats << ole::decode(o.object).cls->displayName() + QStringLiteral(" オブジェクト");
      parts << Offer{o.object, {}, {}, {}};
    } catch (const RuntimeError&) {
    }
  }
  if (!o.image.isNull()) {
    choice.formats << QStringLiteral("ビットマップ");
    parts << Offer{{}, o.image, {}, {}};
  }
  if (!o.text.isEmpty()) {
    choice.formats << QStringLiteral("テキスト (タブ区切り)");
    parts << Offer{{}, {}, o.text, {}};
  }
  if (!o.file.isEmpty()) {
    choice.formats << QFileInfo(o.file).fileName();
    parts << Offer{{}, {}, {}, o.file};
  }
  if (parts.isEmpty()) throw RuntimeError(OLEInvalidFormat);
  choice.linkAllowed = planPaste(o, m_oleTypeAllowed, true).link;
  choice.embedAllowed = allowsEmbed(m_oleTypeAllowed);
  choice.asIcon = m_displayType == vbOLEDisplayIcon;
  if (!dialogs().pasteSpecialDialog(choice)) return;
  // The dialog's answer is held against the permissions again before it is used.
  if (choice.link ? !choice.linkAllowed : !choice.embedAllowed) return;
  // A link needs the whole offer, because its source may be in the file or in the object whichever
  // row was picked. With no row picked the first part is used.
  const Offer picked = choice.link ? o : parts.value(choice.formatIndex, parts.first());
  takeOffer(picked, choice.link, choice.asIcon ? vbOLEDisplayIcon : vbOLEDisplayContent);
}

void OLE::InsertObjDlg() {
  InsertObjectChoice choice;
  // In registry order, which lets classIndex be looked up in classes() below.
  for (const ole::ObjectClass* c : ole::classes()) choice.classes << c->displayName();
  choice.linkAllowed = allowsLink(m_oleTypeAllowed);
  choice.embedAllowed = allowsEmbed(m_oleTypeAllowed);
  choice.fromFile = !choice.embedAllowed;
  choice.link = !choice.embedAllowed;
  choice.asIcon = m_displayType == vbOLEDisplayIcon;
  if (!dialogs().insertObjectDialog(choice)) return;
  const int display = choice.asIcon ? vbOLEDisplayIcon : vbOLEDisplayContent;
  if (!choice.fromFile) {
    if (!allowsEmbed(m_oleTypeAllowed)) throw RuntimeError(OLECannotEmbed);
    // value() gives a null pointer for an index outside the list, such as -1 when no row is
    // current.
    const ole::ObjectClass* cls = ole::classes().value(choice.classIndex);
    if (!cls) throw RuntimeError(OLECannotEmbed);
    hold(cls->make(), vbOLEEmbedded, {}, {}, display);
    return;
  }
  // Where embedding is not allowed the file is linked, whatever the link box says.
  const bool link = choice.link || !allowsEmbed(m_oleTypeAllowed);
  if (link && !allowsLink(m_oleTypeAllowed)) throw RuntimeError(OLECannotLink);
  const String local = drives::toLocal(choice.fileName);
  auto doc = classOfFile(local, link ? OLECannotLink : OLECannotEmbed).fromFile(local);
  hold(std::move(doc), link ? vbOLELinked : vbOLEEmbedded, drives::toWindows(local), {}, display);
}

void OLE::Update() {
  requireObject();
  if (m_oleType == vbOLELinked) {
    // Unsaved edits are kept and shown; otherwise the file is read again. A read that fails throws
    // before takeSource() has changed anything.
    if (!m_dirty) takeSource(readLinkedFile());
    m_shownDoc = m_document->clone();
  }
  m_running = true;
  showChange();
}

void OLE::DoVerb(int verb) {
  ole::Document& doc = requireObject();
  const int menuVerbs = int(doc.objectClass().verbs().size());
  // With the default list of three verbs the highest number accepted is 2.
  if (verb < vbOLEDiscardUndoState || verb >= menuVerbs) throw RuntimeError(OLECannotActivate);
  m_running = true;
  // Positive verbs are known by their text in the class's list: by default 1 is "編集" and 2 is
  // "開く". A verb with another text marks the object as running but opens nothing.
  const String name = verb > 0 ? doc.objectClass().verbs().value(verb) : String();
  const bool open = verb == vbOLEOpen || name == QStringLiteral("開く");
  const bool edit = verb == vbOLEPrimary || verb == vbOLEShow || verb == vbOLEUIActivate ||
                    verb == vbOLEInPlaceActivate || name == QStringLiteral("編集");
  if (verb == vbOLEHide) {
    if (m_window) m_window->hide();
    deactivate();
  } else if (open || (edit && (m_oleType == vbOLELinked || (m_miscFlags & vbOLEMiscFlagDisableInPlace)))) {
    // A linked object is edited in a window even for an edit verb, since the window is where its
    // save button is.
    openWindow();
  } else if (edit) {
    activateInPlace();
  }
  m_view->update();
}

void OLE::openWindow() {
  // One edit view at a time. A window hidden earlier is used again rather than built anew.
  deactivate();
  if (!m_window) m_window = new ole::ObjectWindow(this, *m_document, m_oleType == vbOLELinked);
  m_window->retitle();
  m_window->show();
  m_window->raise();
  m_view->update();
}

void OLE::activateInPlace() {
  // Hidden, not closed, so the session goes on and no closing is reported.
  if (m_window) m_window->hide();
  if (m_inPlace) return;
  QWidget* editor = m_document->makeEditor();
  editor->setObjectName(objectName() + QStringLiteral("_inplace"));
  ole::placeEditView(editor, m_view);
  editor->show();
  // Set before setFocus(), whose focus change reaches the constructor's handler; that finds the
  // focus inside m_inPlace and leaves the view open.
  m_inPlace = editor;
  editor->setFocus();
  m_view->update();
}

// Hiding the edit view moves the focus, and a focus change deactivates: the view is let go of
// first, so that the call this makes finds nothing left to do.
void OLE::deactivate() {
  QWidget* editor = m_inPlace.data();
  if (!editor) return;
  m_inPlace.clear();
  editor->hide();
  // Deferred because this can run from a focus change while the editor is still handling an event.
  editor->deleteLater();
  m_view->update();
}

void OLE::endSession(bool closedByUser) {
  deactivate();
  if (m_window) {
    // The pointer is cleared before the window is hidden, so code that runs meanwhile finds no
    // window. One closed by the user is left to delete itself; otherwise it is hidden instead of
    // closed, to keep closeEvent() from coming back here.
    ole::ObjectWindow* w = m_window;
    m_window.clear();
    if (!closedByUser) {
      w->disconnect();
      w->hide();
      w->deleteLater();
    }
  }
  const bool wasRunning = m_running;
  m_running = false;
  m_view->update();
  // Reported here when the user closed the window. Close() reports for itself, and replacing or
  // clearing the object reports no closing.
  if (wasRunning && m_document && closedByUser) raiseUpdated(vbOLEClosed);
}

void OLE::Close() {
  // Noted first, because endSession() resets m_running.
  const bool wasRunning = m_running && m_document;
  endSession(false);
  if (wasRunning) raiseUpdated(vbOLEClosed);
}

void OLE::Delete() {
  // Deleting from an empty container does nothing, and so does not disturb the bound field.
  if (!m_document) return;
  clearObject();
  binding().valueChanged(false);
}

void OLE::FetchVerbs() { requireObject(); }

void OLE::SaveToFile(int fileNumber) {
  // Written whole: an older, longer file leaves nothing behind.
  writeWholeFile(fileOfNumber(fileNumber), storage());
}

void OLE::SaveToOle1File(int fileNumber) { SaveToFile(fileNumber); }

void OLE::ReadFromFile(int fileNumber) {
  const String local = fileOfNumber(fileNumber);
  // Room for the largest data plus 12288 bytes of header; decode() then checks the single lengths.
  const QByteArray bytes = readRegularFile(local, RuntimeError(OLELoadError), ole::MaxObjectBytes + 3 * ole::MaxPathBytes);
  holdStorage(bytes, true);
}

// ---- the user ----

void OLE::showVerbMenu(const QPoint& globalPos) {
  QMenu menu;
  const QStringList verbs = m_document->objectClass().verbs();
  // Entry 0 stands for the default verb and is left out. The index is also the verb number that
  // DoVerb() expects.
  for (int i = 1; i < verbs.size(); ++i) {
    QAction* a = menu.addAction(verbs[i]);
    QObject::connect(a, &QAction::triggered, this, [this, i] { guard([&] { DoVerb(i); }); });
  }
  menu.exec(globalPos);
}

QPointF OLE::unitsAt(const QPointF& pixel) const {
  // The pixel is counted from the view's corner. Both points are mapped through the parent's units
  // and subtracted, which gives units from the same corner.
  const QPointF at = QPointF(m_view->pos()) + pixel;
  return containerArea()->pixelsToUnits(at) - containerArea()->pixelsToUnits(QPointF(m_view->pos()));
}

bool OLE::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_view) return WindowedControl::eventFilter(watched, event);
  switch (event->type()) {
  case QEvent::MouseButtonPress: {
    // The base class sees the press first; when it takes it, neither the handler nor the menu
    // follows.
    if (WindowedControl::eventFilter(watched, event)) return true; // an automatic drag took it
    auto* me = static_cast<QMouseEvent*>(event);
    const Integer button = me->button() == Qt::LeftButton ? 1 : me->button() == Qt::RightButton ? 2 : 4;
    // Bits that add up: Shift with Ctrl gives 3.
    const Integer shift = Integer(((me->modifiers() & Qt::ShiftModifier) ? 1 : 0) |
                                  ((me->modifiers() & Qt::ControlModifier) ? 2 : 0) |
                                  ((me->modifiers() & Qt::AltModifier) ? 4 : 0));
    const QPointF at = unitsAt(me->position());
    if (onMouseDown) guard([&] { onMouseDown(button, shift, Single(at.x()), Single(at.y())); });
    // Tested after the handler has run, since that may have removed the object or disabled the
    // control.
    if (me->button() == Qt::RightButton && m_autoVerbMenu && m_document && Enabled())
      showVerbMenu(me->globalPosition().toPoint());
    return false;
  }
  case QEvent::MouseButtonRelease: {
    auto* me = static_cast<QMouseEvent*>(event);
    // Letting go outside the view is not a click.
    if (me->button() == Qt::LeftButton && m_view->rect().contains(me->position().toPoint())) raiseClick();
    return false;
  }
  case QEvent::MouseButtonDblClick: {
    if (WindowedControl::eventFilter(watched, event)) return true;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    if (onDblClick) guard(onDblClick);
    // The program's handler comes first, and m_document is tested after it in case it removed the
    // object.
    if (m_document && (m_autoActivate == vbOLEActivateDoubleclick || m_autoActivate == vbOLEActivateAuto))
      guard([&] { DoVerb(vbOLEPrimary); });
    return true;
  }
  case QEvent::KeyPress: {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter stands in for the double click when that is the way to activate; in the other modes
    // the key passes on.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_document && m_autoActivate == vbOLEActivateDoubleclick) {
      guard([&] { DoVerb(vbOLEPrimary); });
      return true;
    }
    return false;
  }
  case QEvent::FocusIn:
    if (onGotFocus) guard(onGotFocus);
    // Without the last test, focus returning from the edit view would activate the object again.
    if (m_document && m_autoActivate == vbOLEActivateGetFocus && !m_inPlace) guard([&] { DoVerb(vbOLEPrimary); });
    return false;
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    auto* de = static_cast<QDropEvent*>(event);
    // What is offered stays the same for the whole drag: it is read and weighed once, on entry.
    if (event->type() == QEvent::DragEnter)
      m_dragOfferFits = planPaste(offerOf(de->mimeData()), m_oleTypeAllowed, false).possible;
    // The permission and the enabled state are asked again on each move; the stored part is the
    // weighing of the data.
    const bool takes = m_oleDropAllowed && Enabled() && m_dragOfferFits;
    if (takes) de->acceptProposedAction();
    else de->ignore();
    return true;
  }
  case QEvent::Drop: {
    auto* de = static_cast<QDropEvent*>(event);
    // Read afresh, because the entry kept its verdict and not the data. The choice between link
    // and embedding is the same as in Paste().
    const Offer o = offerOf(de->mimeData());
    const PastePlan plan = planPaste(o, m_oleTypeAllowed, m_oleTypeAllowed == vbOLELinked);
    if (!m_oleDropAllowed || !plan.possible) {
      de->ignore();
      return true;
    }
    de->acceptProposedAction();
    guard([&] { takeOffer(o, plan.link, m_displayType); });
    return true;
  }
  case QEvent::Resize:
    if (m_inPlace) ole::placeEditView(m_inPlace, m_view);
    return false;
  default:
    return WindowedControl::eventFilter(watched, event);
  }
}

} // namespace vb
