#pragma once
// What the lesson and its picture decoder send each other over their socket: a request is the
// picture's bytes in a memory file, an answer the decoded picture's description and its pixels in
// a sealed memory file, which the lesson maps as the image's own memory (no copy on its side).
#include "platform/picture.h"
#include <QByteArray>

namespace vb::wire {

// The decoder's descriptor of its end of the socket.
constexpr int DecoderSocket = 3;

// The limits the decoder runs under: processor time for each picture and memory for the process,
// which the system enforces (it ends the process past them), and the time the lesson waits for an
// answer before it ends the process itself. Every picture the lessons ship and a photo of 4096 x
// 4096 pixels take a fraction of them, on a busy machine too. A progressive photo of 48 megapixels
// holds its pixels (192 MB) and every coefficient of its scans at once: 360 MB in all measured
// with colours sampled 4:2:0, 490 MB with colours in full; the memory is twice that.
constexpr int DecoderProcessorSeconds = 2;
constexpr qint64 DecoderMemoryBytes = qint64(1) << 30;
constexpr int DecoderAnswerSeconds = 15;

struct Answer {
  qint32 decoded = 0; // 0: no picture (481)
  qint32 type = 0;    // Picture::Type
  qint32 hotX = 0, hotY = 0;
  qint32 format = 0; // QImage::Format
  qint32 width = 0, height = 0;
  qint64 bytesPerLine = 0;
  qint32 colours = 0; // entries of the colour table after the pixels
  qint32 dotsPerMeterX = 0, dotsPerMeterY = 0;
};

// One message with an optional descriptor; false when the other end is gone.
bool send(int socket, const void* data, size_t size, int fd = -1);
// One message of exactly `size` bytes and the descriptor it carries (-1 when none); false when
// the other end is gone or the message is of another size.
bool receive(int socket, void* data, size_t size, int* fd);

// A memory file holding the bytes, sealed against every change; -1 on failure.
int sealedMemoryFile(const char* name, const QByteArray& first, const QByteArray& second = {});

// The answer's description and memory file of a picture, and the picture made from them: its
// pixels where the file lies, mapped read-only. A picture whose description does not fit its
// sealed file is none.
int describe(const Picture& picture, Answer* answer);
Picture pictureOf(const Answer& answer, int memoryFile);

} // namespace vb::wire
