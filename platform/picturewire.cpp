#include "platform/picturewire.h"
#include <QList>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb::wire {

bool send(int socket, const void* data, size_t size, int fd) {
  iovec part{const_cast<void*>(data), size};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
  }
  ssize_t sent;
  do sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent == ssize_t(size);
}

bool receive(int socket, void* data, size_t size, int* fd) {
  *fd = -1;
  iovec part{data, size};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // Room for more descriptors than a message may carry, so that every one sent is received and
  // closed, not left open in this process.
  constexpr int Room = 8;
  alignas(cmsghdr) char control[CMSG_SPACE(Room * sizeof(int))] = {};
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  while (got < 0 && errno == EINTR);
  QVarLengthArray<int, Room> received;
  if (got >= 0)
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
      if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
        for (size_t at = 0; CMSG_LEN((at + 1) * sizeof(int)) <= header->cmsg_len; ++at) {
          int one;
          std::memcpy(&one, CMSG_DATA(header) + at * sizeof(int), sizeof(int));
          received.append(one);
        }
  const bool whole = got == ssize_t(size) && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) && received.size() <= 1;
  if (whole && !received.isEmpty()) *fd = received.front();
  else
    for (const int one : received) ::close(one);
  return whole;
}

namespace {

constexpr int AllSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

bool writeAll(int fd, const QByteArray& bytes) {
  for (qsizetype at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
  }
  return true;
}

struct Mapping {
  void* at;
  size_t size;
};

void unmap(void* info) {
  const auto* mapping = static_cast<Mapping*>(info);
  ::munmap(mapping->at, mapping->size);
  delete mapping;
}

} // namespace

int sealedMemoryFile(const char* name, const QByteArray& first, const QByteArray& second) {
  const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (writeAll(fd, first) && writeAll(fd, second) && ::fcntl(fd, F_ADD_SEALS, AllSeals) == 0) return fd;
  ::close(fd);
  return -1;
}

int answerFile(const Work& work) {
  const int fd = ::memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (::ftruncate(fd, answerBytes(work)) == 0 && ::fcntl(fd, F_ADD_SEALS, F_SEAL_GROW) == 0) return fd;
  ::close(fd);
  return -1;
}

bool describe(const Picture& picture, Answer* answer, int memoryFile) {
  const QImage& image = picture.image;
  *answer = Answer{};
  answer->type = picture.type;
  answer->hotX = picture.hotSpot.x();
  answer->hotY = picture.hotSpot.y();
  answer->format = image.format();
  answer->width = image.width();
  answer->height = image.height();
  answer->bytesPerLine = image.bytesPerLine();
  answer->colours = int(image.colorTable().size());
  answer->dotsPerMeterX = image.dotsPerMeterX();
  answer->dotsPerMeterY = image.dotsPerMeterY();
  const QList<QRgb> colours = image.colorTable();
  struct stat file;
  return ::fstat(memoryFile, &file) == 0 &&
         image.sizeInBytes() + colours.size() * qsizetype(sizeof(QRgb)) <= qint64(file.st_size) &&
         writeAll(memoryFile, QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()),
                                                      image.sizeInBytes())) &&
         writeAll(memoryFile, QByteArray::fromRawData(reinterpret_cast<const char*>(colours.constData()),
                                                      colours.size() * qsizetype(sizeof(QRgb))));
}

namespace {

// The bytes the description's pixels and colour table take, -1 when it is no description of a
// picture within the bound: every product checked, none can overflow.
qint64 describedBytes(const Answer& answer) {
  if (answer.format <= QImage::Format_Invalid || answer.format >= QImage::NImageFormats || answer.width <= 0 ||
      answer.height <= 0 || qint64(answer.width) * answer.height > PicturePixelLimit ||
      answer.type < Picture::Bitmap || answer.type > Picture::Cursor)
    return -1;
  const auto format = QImage::Format(answer.format);
  const qint64 depth = QImage::toPixelFormat(format).bitsPerPixel();
  const bool indexed = format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
                       format == QImage::Format_Indexed8;
  const qint64 rowBytes = (answer.width * depth + 7) / 8;
  // Rows as QImage lays them out: padded to 4 bytes, never more.
  if (depth <= 0 || answer.bytesPerLine != (rowBytes + 3) / 4 * 4 || answer.colours < 0 ||
      answer.colours > (indexed ? 1 << qMin<qint64>(depth, 8) : 0))
    return -1;
  qint64 pixelBytes = 0, bytes = 0;
  if (__builtin_mul_overflow(answer.bytesPerLine, qint64(answer.height), &pixelBytes) ||
      __builtin_add_overflow(pixelBytes, qint64(answer.colours) * qint64(sizeof(QRgb)), &bytes))
    return -1;
  return bytes;
}

// Whether the colour table of an indexed picture holds every index its pixels use: painting takes
// each pixel's colour from the table unchecked. One pass over the pixels of each row (never its
// padding), none when the table is full.
bool coloursHeld(const QImage& image) {
  const int colours = image.colorCount(), width = image.width();
  switch (image.format()) {
  case QImage::Format_Indexed8:
    if (colours >= 256) return true;
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      uchar largest = 0;
      for (int x = 0; x < width; ++x) largest = qMax(largest, row[x]);
      if (largest >= colours) return false;
    }
    return true;
  case QImage::Format_Mono:
  case QImage::Format_MonoLSB: {
    if (colours != 1) return colours >= 2;
    // One colour: every pixel's bit is 0, those of a last byte that holds fewer than 8 pixels too.
    const int rest = width % 8;
    const uchar last = image.format() == QImage::Format_Mono ? uchar(0xFF00 >> rest) : uchar((1 << rest) - 1);
    for (int y = 0; y < image.height(); ++y) {
      const uchar* row = image.constScanLine(y);
      if (std::any_of(row, row + width / 8, [](uchar b) { return b != 0; }) || (rest > 0 && (row[width / 8] & last)))
        return false;
    }
    return true;
  }
  default: return true;
  }
}

} // namespace

Picture pictureOf(const Answer& answer, int memoryFile) {
  const qint64 bytes = describedBytes(answer);
  struct stat file;
  // Shrunk to the picture (it cannot grow) and sealed against every change before it is mapped:
  // a file that could still shrink would take the pixels away beneath the image. The decoder may
  // have sealed it first, or mapped it to write: then it cannot be sealed so, and is no picture.
  if (bytes < 0 || ::ftruncate(memoryFile, bytes) != 0 ||
      ::fcntl(memoryFile, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return {};
  const int seals = ::fcntl(memoryFile, F_GET_SEALS);
  if (seals < 0 || (seals & AllSeals) != AllSeals || ::fstat(memoryFile, &file) != 0 || !S_ISREG(file.st_mode) ||
      qint64(file.st_size) != bytes)
    return {};
  void* at = ::mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED, memoryFile, 0);
  if (at == MAP_FAILED) return {};
  const auto* pixels = static_cast<const uchar*>(at);
  const auto format = QImage::Format(answer.format);
  Picture picture;
  picture.image = QImage(pixels, answer.width, answer.height, answer.bytesPerLine, format, unmap,
                         new Mapping{at, size_t(bytes)});
  if (answer.colours > 0) {
    QList<QRgb> colours(answer.colours);
    std::memcpy(colours.data(), pixels + answer.bytesPerLine * answer.height, colours.size() * sizeof(QRgb));
    picture.image.setColorTable(colours);
  }
  if (!coloursHeld(picture.image)) return {};
  picture.image.setDotsPerMeterX(answer.dotsPerMeterX);
  picture.image.setDotsPerMeterY(answer.dotsPerMeterY);
  picture.type = Picture::Type(answer.type);
  picture.hotSpot = QPoint(answer.hotX, answer.hotY);
  return picture;
}

} // namespace vb::wire
