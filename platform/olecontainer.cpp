#include "platform/olecontainer.h"
#include "platform/errors.h"
#include "platform/form.h"
#include <QWidget>

namespace vb {

// First outline: the interface compiles; the behaviour follows.
OLE::OLE(Form* form, const String& name)
    : WindowedControl(form, name, new QWidget), m_view(nullptr),
      m_binding([] { return QVariant(); }, [](const QVariant&) {}) {}
OLE::~OLE() = default;
String OLE::Class() const { return m_class; }
void OLE::setClass(const String& name) { m_class = name; }
int OLE::OLEType() const { return m_oleType; }
void OLE::setOLETypeAllowed(int v) { m_oleTypeAllowed = v; }
void OLE::setAction(int action) { m_action = action; }
Long OLE::lpOLEObject() const { return 0; }
void OLE::setHostName(const String& name) { m_hostName = name; }
void OLE::setMiscFlags(int flags) { m_miscFlags = flags; }
void OLE::setAutoActivate(int v) { m_autoActivate = v; }
void OLE::setSizeMode(int v) { m_sizeMode = v; }
void OLE::setDisplayType(int v) { m_displayType = v; }
void OLE::setUpdateOptions(int v) { m_updateOptions = v; }
void OLE::setBorderStyle(int v) { m_borderStyle = v; }
void OLE::setBackStyle(int v) { m_backStyle = v; }
void OLE::setOLEDropAllowed(bool v) { m_oleDropAllowed = v; }
Long OLE::Data() const { throw RuntimeError(OLENoObject); }
void OLE::setData(Long) { throw RuntimeError(OLENoObject); }
String OLE::DataText() const { throw RuntimeError(OLENoObject); }
void OLE::setDataText(const String&) { throw RuntimeError(OLENoObject); }
void OLE::setFileNumber(int n) { m_fileNumber = n; }
bool OLE::PasteOK() const { return false; }
int OLE::ObjectAcceptFormatsCount() const { return 0; }
String OLE::ObjectAcceptFormats(int) const { throw RuntimeError(OLENoObject); }
int OLE::ObjectGetFormatsCount() const { return 0; }
String OLE::ObjectGetFormats(int) const { throw RuntimeError(OLENoObject); }
int OLE::ObjectVerbsCount() const { return 0; }
String OLE::ObjectVerbs(int) const { throw RuntimeError(OLENoObject); }
Long OLE::ObjectVerbFlags(int) const { throw RuntimeError(OLENoObject); }
vb::Picture OLE::Picture() const { return {}; }
Long OLE::PictureHandle() const { return 0; }
void OLE::CreateEmbed(const String&, const String&) {}
void OLE::CreateLink(const String&, const String&) {}
void OLE::Copy() {}
void OLE::Paste() {}
void OLE::Update() {}
void OLE::DoVerb(int) {}
void OLE::Close() {}
void OLE::Delete() {}
void OLE::SaveToFile(int) {}
void OLE::SaveToOle1File(int) {}
void OLE::ReadFromFile(int) {}
void OLE::InsertObjDlg() {}
void OLE::PasteSpecialDlg() {}
void OLE::FetchVerbs() {}
QWidget* OLE::objectWindow() const { return nullptr; }
bool OLE::inPlaceActive() const { return false; }
void OLE::relayout() { WindowedControl::relayout(); }
void OLE::applyColours() {}
void OLE::applyAppearance() {}
bool OLE::eventFilter(QObject* watched, QEvent* event) { return WindowedControl::eventFilter(watched, event); }

} // namespace vb
