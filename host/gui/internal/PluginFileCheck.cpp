/*
 * Explains why a file cannot be loaded as a plug-in, returning the first problem found or an empty
 * string. The checks go from the directory entry to the ELF header and then to the program
 * headers, and each relies on those before it: the file must be regular before it is opened, and
 * its word size and byte order must match before the other header fields are read. Every offset is
 * compared with the size that entryProblem() got from stat().
 */
#include "host/gui/internal/PluginFileCheck.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zvr::internal {

namespace {

// The ELF types of this build (ElfW picks the 32- or 64-bit ones).
using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char nativeData = ELFDATA2LSB;
#else
constexpr unsigned char nativeData = ELFDATA2MSB;
#endif
constexpr unsigned char nativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// The e_machine of this library, read from its own ELF header (the linker names it).
extern "C" const Ehdr __ehdr_start __attribute__((visibility("hidden")));
unsigned nativeMachine() { return __ehdr_start.e_machine; }

// True when [offset, offset + count * size) lies inside a file of `fileSize` bytes, without overflow.
bool tableFits(quint64 offset, quint64 count, quint64 size, quint64 fileSize) {
  // Comes first so that the subtraction below cannot wrap around.
  if (offset > fileSize) return false;
  // Divides instead of computing count * size, which could overflow. With 1000 bytes, offset 900
  // and size 56, 100 / 56 leaves room for one entry, so a count of 2 fails.
  if (size != 0 && count > (fileSize - offset) / size) return false;
  return true;
}

// Fills `fileSize` only when it returns an empty string.
QString entryProblem(const QString& path, quint64& fileSize) {
  const QByteArray native = QFile::encodeName(path);
  struct stat target;
  if (::stat(native.constData(), &target) != 0) {
    // Saved at once, because the lstat() below may overwrite errno.
    const int error = errno;
    struct stat link;
    // stat() follows links while lstat() looks at the link itself, which tells a broken link from
    // a path that does not exist.
    const bool isLink = ::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    if (isLink && error == ELOOP) return QStringLiteral("a symbolic link loop");
    if (isLink && error == ENOENT) {
      QByteArray to(4096, '\0');
      // readlink() adds no terminating zero and returns the length, or -1 on failure, so the
      // buffer is cut to that length or to nothing.
      const ssize_t length = ::readlink(native.constData(), to.data(), to.size() - 1);
      to.resize(length > 0 ? int(length) : 0);
      return QStringLiteral("a dangling symbolic link (to %1)").arg(QFile::decodeName(to));
    }
    return QString::fromLocal8Bit(std::strerror(error));
  }
  if (S_ISDIR(target.st_mode)) return QStringLiteral("a folder, not a library");
  // Refused before the file is opened, since opening a FIFO can block until a writer appears.
  if (!S_ISREG(target.st_mode)) return QStringLiteral("not a regular file (a FIFO, socket or device)");
  fileSize = quint64(target.st_size);
  return QString();
}

} // namespace

QString pluginFileProblem(const QString& path) {
  quint64 fileSize = 0;
  const QString entry = entryProblem(path, fileSize);
  if (!entry.isEmpty()) return entry;

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  Ehdr header;
  if (fileSize < sizeof header || file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header))
    return QStringLiteral("not a shared library (shorter than an ELF header)");
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return QStringLiteral("not a shared library (no ELF header)");
  if (header.e_ident[EI_CLASS] != nativeClass || header.e_ident[EI_DATA] != nativeData)
    return QStringLiteral("a library for another word size or byte order");
  if (header.e_type != ET_DYN) return QStringLiteral("an ELF file but not a shared library");
  if (header.e_machine != nativeMachine()) return QStringLiteral("a library for another processor");
  // The table is read below straight into an array of Phdr, so its entry size must be exactly that
  // of the struct.
  if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0)
    return QStringLiteral("a damaged library (bad program header table)");
  if (!tableFits(header.e_phoff, header.e_phnum, sizeof(Phdr), fileSize))
    return QStringLiteral("a truncated library (its program headers point past the end of the file)");
  // An offset of 0 means that the file has no section header table, which is accepted.
  if (header.e_shoff != 0 &&
      (header.e_shentsize != sizeof(Shdr) || !tableFits(header.e_shoff, header.e_shnum, sizeof(Shdr), fileSize)))
    return QStringLiteral("a truncated library (its section headers point past the end of the file)");

  std::vector<Phdr> segments(header.e_phnum);
  const qint64 tableBytes = qint64(segments.size() * sizeof(Phdr));
  if (!file.seek(qint64(header.e_phoff)) || file.read(reinterpret_cast<char*>(segments.data()), tableBytes) != tableBytes)
    return QStringLiteral("a truncated library (cannot read its program headers)");
  // The other fields of a PT_NULL entry have no meaning and are ignored. p_filesz is the part
  // stored in the file; a segment may be larger in memory, as zero-filled data takes no room in
  // the file.
  for (const Phdr& segment : segments)
    if (segment.p_type != PT_NULL && !tableFits(segment.p_offset, 1, segment.p_filesz, fileSize))
      return QStringLiteral("a truncated library (a segment ends past the end of the file)");
  return QString();
}

} // namespace zvr::internal
