#pragma once
// The Clipboard object: what a program puts on the system clipboard itself (the OLE container's
// Copy and Paste are the container's). Pictures go as images, so other programs can paste them.
#include "platform/picture.h"
#include "platform/types.h"

namespace vb::Clipboard {

void Clear();
// SetData picture: the picture as an image (its format argument is not needed here).
void SetData(const Picture& picture);
void SetText(const String& text);
String GetText();

} // namespace vb::Clipboard
