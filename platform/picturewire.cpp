#include "platform/picturewire.h"
#include <QList>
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
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  while (got < 0 && errno == EINTR);
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS && header->cmsg_len == CMSG_LEN(sizeof(int)))
      std::memcpy(fd, CMSG_DATA(header), sizeof(int));
  const bool whole = got == ssize_t(size) && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
  if (!whole && *fd >= 0) {
    ::close(*fd);
    *fd = -1;
  }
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

int describe(const Picture& picture, Answer* answer) {
  const QImage& image = picture.image;
  *answer = Answer{1,
                   picture.type,
                   picture.hotSpot.x(),
                   picture.hotSpot.y(),
                   image.format(),
                   image.width(),
                   image.height(),
                   image.bytesPerLine(),
                   int(image.colorTable().size()),
                   image.dotsPerMeterX(),
                   image.dotsPerMeterY()};
  const QList<QRgb> colours = image.colorTable();
  return sealedMemoryFile("picture",
                          QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
                          QByteArray::fromRawData(reinterpret_cast<const char*>(colours.constData()),
                                                  colours.size() * qsizetype(sizeof(QRgb))));
}

Picture pictureOf(const Answer& answer, int memoryFile) {
  struct stat file;
  if (::fstat(memoryFile, &file) != 0 || (::fcntl(memoryFile, F_GET_SEALS) & AllSeals) != AllSeals) return {};
  if (answer.format <= QImage::Format_Invalid || answer.format >= QImage::NImageFormats || answer.width <= 0 ||
      answer.height <= 0 || answer.colours < 0 || answer.colours > 256 || answer.bytesPerLine % 4 != 0 ||
      answer.type < Picture::Bitmap || answer.type > Picture::Cursor)
    return {};
  const auto format = QImage::Format(answer.format);
  const qint64 depth = QImage::toPixelFormat(format).bitsPerPixel();
  const qint64 pixelBytes = answer.bytesPerLine * answer.height;
  if (answer.bytesPerLine < (answer.width * depth + 7) / 8 ||
      pixelBytes + qint64(answer.colours) * qint64(sizeof(QRgb)) > qint64(file.st_size))
    return {};
  void* at = ::mmap(nullptr, size_t(file.st_size), PROT_READ, MAP_SHARED, memoryFile, 0);
  if (at == MAP_FAILED) return {};
  const auto* pixels = static_cast<const uchar*>(at);
  Picture picture;
  picture.image = QImage(pixels, answer.width, answer.height, answer.bytesPerLine, format, unmap,
                         new Mapping{at, size_t(file.st_size)});
  if (answer.colours > 0) {
    QList<QRgb> colours(answer.colours);
    std::memcpy(colours.data(), pixels + pixelBytes, colours.size() * sizeof(QRgb));
    picture.image.setColorTable(colours);
  }
  picture.image.setDotsPerMeterX(answer.dotsPerMeterX);
  picture.image.setDotsPerMeterY(answer.dotsPerMeterY);
  picture.type = Picture::Type(answer.type);
  picture.hotSpot = QPoint(answer.hotX, answer.hotY);
  return picture;
}

} // namespace vb::wire
