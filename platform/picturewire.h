#pragma once
// What the lesson and its picture decoder send each other over their socket. Once, first: the
// decoder's word that it is ready (confined). Then for each picture:
// the lesson's request (the picture's bytes in a sealed memory file), the decoder's word of the work
// the picture declares (its pixels, the pixels its scans pass over), the lesson's go once it has
// set the processor time that work may take, with the memory file for the answer, made by the
// lesson at the most that work may need and sealed against growing (the decoder makes no memory of
// its own to share), and the answer: the decoded picture's description, its pixels written into
// that file, which the lesson shrinks to them, seals and maps as the image's own memory (no copy
// on its side). Every message carries the request's number, so an answer is taken only for its own
// request. The lesson trusts nothing the decoder sends: what does not fit is no picture.
#include "platform/picture.h"
#include <QByteArray>

namespace vb::wire {

// The decoder's descriptor of its end of the socket.
constexpr int DecoderSocket = 3;

// The limits the decoder runs under, which the system enforces (it ends the process past them):
// memory for the process, and processor time, set by the lesson for each picture from the work it
// declares, never past the hard limit the decoder starts with. The lesson starts another decoder
// before one would need more than that in all.
// A progressive photo of 48 megapixels holds its pixels (192 MB) and every coefficient of its scans
// at once: 360 MB in all measured with colours sampled 4:2:0, 490 MB with colours in full; the
// memory is twice that.
constexpr qint64 DecoderMemoryBytes = qint64(1) << 30;
// Every mapping together, shared ones included, within this: the memory above, and the code and
// reservations of the libraries and threads beside it.
constexpr qint64 DecoderAddressSpaceBytes = DecoderMemoryBytes + DecoderMemoryBytes / 2;
// Its stack, which grows down and so is not data to the system, and the signals it may have
// queued to it (none of its own: it may send itself no signal that queues).
constexpr qint64 DecoderStackBytes = 8 << 20;
constexpr int DecoderQueuedSignals = 16;
constexpr int DecoderHardProcessorSeconds = 600;
// Its threads, the first included.
constexpr int DecoderThreads = 64;
// The processor time a picture has before its work is known (its header read), and beside that
// work: what a picture that declares no size (an SVG) has in all.
constexpr int DecoderBaseProcessorSeconds = 2;
// How long the lesson waits for a picture in all, from its request to the answer, whatever the
// decoder does: the last resort, far above what a whole picture takes on a busy machine. A
// decoder that stalls is given up within seconds, one that spins at its processor time.
constexpr int DecoderAnswerSeconds = 90;

enum Kind : quint32 { ReadyKind = 'S', RequestKind = 'R', WorkKind = 'W', GoKind = 'G', AnswerKind = 'A' };

// The decoder's first word, once it has confined itself, before any request: with the listener of
// its system-call filter where it asks the lesson for each thread it makes (it counts in no user
// namespace of its own), else alone.
struct Ready {
  quint32 kind = ReadyKind;
  quint64 sequence = 0;
};

struct Request {
  quint32 kind = RequestKind;
  quint64 sequence = 0;
};

struct Work {
  quint32 kind = WorkKind;
  quint64 sequence = 0;
  qint64 pixels = 0;     // of the picture as its header declares it
  qint64 scanPixels = 0; // passed over by its scans (a JPEG's), 0 for others
};

struct Go {
  quint32 kind = GoKind;
  quint64 sequence = 0;
};

struct Answer {
  quint32 kind = AnswerKind;
  quint64 sequence = 0;
  qint32 error = 0; // 0: a picture in the memory file; else the run time's error (481, 7)
  qint32 type = 0;  // Picture::Type
  qint32 hotX = 0, hotY = 0;
  qint32 format = 0; // QImage::Format
  qint32 width = 0, height = 0;
  qint64 bytesPerLine = 0;
  qint32 colours = 0; // entries of the colour table after the pixels
  qint32 dotsPerMeterX = 0, dotsPerMeterY = 0;
};

// One message with an optional descriptor; false when the other end is gone.
bool send(int socket, const void* data, size_t size, int fd = -1);
// One message of exactly `size` bytes and the descriptor it carries (-1 when none); false when the
// other end is gone, or the message is of another size or carries more than one descriptor (each
// one received is closed then).
bool receive(int socket, void* data, size_t size, int* fd);

// A memory file holding the bytes, sealed against every change; -1 on failure.
int sealedMemoryFile(const char* name, const QByteArray& first, const QByteArray& second = {});

// The most an answer's pixels and colour table take for that work: 8 bytes a pixel (16-bit
// colours; a row's padding never takes more), the whole pixel bound for a picture that declares
// no size, and the largest colour table.
constexpr qint64 answerBytes(const Work& work) {
  return 8 * (work.pixels > 0 && work.pixels < PicturePixelLimit ? work.pixels : PicturePixelLimit) + 256 * 4;
}
constexpr qint64 MostAnswerBytes = answerBytes(Work{});
// The memory file for the answer to that work: of that size, sealed against growing; -1 on failure.
int answerFile(const Work& work);

// The answer's description of a picture, its pixels and colour table written into the answer's
// file from its start; false when they do not fit there or cannot be written. And the picture
// made from the description and that file: the file shrunk to what the description needs and
// sealed against every change, its pixels where the file lies, mapped read-only. A picture whose
// description is not one the decoder makes, past the pixel bound, or larger than the file, or a
// file that cannot be shrunk and sealed so, is none.
bool describe(const Picture& picture, Answer* answer, int memoryFile);
Picture pictureOf(const Answer& answer, int memoryFile);

} // namespace vb::wire
