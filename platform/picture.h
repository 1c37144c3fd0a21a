#pragma once
// Pictures as the run time loads them: bitmaps, icons, cursors (with their hot spot), GIF, JPEG,
// PNG, and SVG in place of metafiles. A file that is not a picture is "ピクチャが不正です。".
#include "platform/types.h"
#include <QImage>
#include <QPoint>

namespace vb {

struct Picture {
  enum Type { None = 0, Bitmap = 1, Metafile = 2, Icon = 3, Cursor = 4 };
  QImage image;
  Type type = None;
  QPoint hotSpot; // cursors: from the file; icons: the centre
  String path;    // Windows spelling of the file it came from
  bool isEmpty() const { return image.isNull(); }
  bool operator==(const Picture& other) const { return path == other.path && type == other.type; }
};

// LoadPicture(): the empty picture. LoadPicture(path): the picture in the file (drive-mapped);
// "ファイルが見つかりません。" when it is missing; only a regular file of a bounded size is read,
// and it is decoded in the decoder's process, under the limits the system sets on it.
Picture LoadPicture(const String& windowsPath = {});

// A picture the program was designed with, from the design folder installed beside the sample
// drive; the empty picture when it is missing.
Picture designPicture(const String& fileName);

// Image bytes from elsewhere (a field, the clipboard, an object file), decoded as a file's are;
// a null image when they are no picture.
QImage decodeImage(const QByteArray& bytes);

// Picture bytes decoded in this process, under the allocation limit below and the bounds of work;
// error 481 when they are no whole picture, 7 when a whole bitmap, GIF, JPEG or PNG is of more
// pixels than the limit. Only for the pictures installed with the programs and
// in the decoder program: LoadPicture and decodeImage hand every other picture to the decoder.
Picture decodeHere(const QByteArray& bytes);

// The common formats told by their first bytes ("bmp", "png", "gif", "jpeg"; empty for others), no
// more of them than their readers ask, so that whatever a reader would take is walked: with the
// format named and no detection, the reader loads only the plugin that reads it.
QByteArray pictureFormatOf(const QByteArray& data);

// Decoding a file larger than this (in megabytes of pixels, 4 bytes a pixel) is refused: a photo
// of 48 megapixels (8000 x 6000) is within it.
constexpr int PictureAllocationLimitMB = 192;
// The pixels one picture may decode, at four bytes a pixel: a document and every bitmap it embeds
// share them.
constexpr qint64 PicturePixelLimit = (qint64(PictureAllocationLimitMB) << 20) / 4;

} // namespace vb
