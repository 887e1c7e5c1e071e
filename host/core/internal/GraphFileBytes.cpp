/*
 * Loads a graph file and brings its bytes to UTF-8. readGraphFileBytes() checks the path, reads
 * through a descriptor and passes the buffer to decodeGraphBytes(), which undoes gzip first, since
 * a byte-order mark sits inside the compressed text. The gzip and wide-text helpers write into a
 * separate string that is swapped in on success. They report a bare reason, to which
 * decodeGraphBytes() adds the source name.
 */
#include "host/core/internal/GraphFileBytes.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvr {
namespace internal {

namespace {

/// MemAvailable of /proc/meminfo in bytes, else the free physical pages; 0 when neither is known.
std::size_t availableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  unsigned long long kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit)
    if (key == "MemAvailable:") return static_cast<std::size_t>(kilobytes) * 1024;
  const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) : 0;
}

// Rounds up, so that a small limit does not read as zero: 1 byte gives 1 MiB, 1048577 bytes give 2
// MiB.
std::string megabytes(std::size_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

/// The byte-order marks of wide text, longest first (UTF-32 LE starts like UTF-16 LE).
struct ByteOrderMark {
  const char* bytes;
  std::size_t length; // also the code unit's size
  bool bigEndian;
  const char* name;
};
const ByteOrderMark WIDE_MARKS[] = {
    {"\xFF\xFE\x00\x00", 4, false, "UTF-32LE"},
    {"\x00\x00\xFE\xFF", 4, true, "UTF-32BE"},
    {"\xFF\xFE", 2, false, "UTF-16LE"},
    {"\xFE\xFF", 2, true, "UTF-16BE"},
};

// Expects a code point up to 0x10FFFF that is no surrogate, which decodeWide() checks before
// calling. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

/// Decodes the UTF-16 or UTF-32 text after `mark` to UTF-8. Qt's codecs replace a lone
/// surrogate or a code point past U+10FFFF silently, so the units are checked here: such a
/// unit, or a text ending inside one, is an error naming its byte. Linear in the text.
bool decodeWide(const std::string& bytes, const ByteOrderMark& mark, std::string& out, std::string& reason) {
  const std::size_t unit = mark.length;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Assembles one code unit byte by byte, whatever the host's own byte order; the caller makes
  // sure that `unit` bytes remain. Little-endian 41 00 and big-endian 00 41 both give 0x41.
  auto read = [&](std::size_t at) {
    char32_t value = 0;
    for (std::size_t k = 0; k < unit; ++k)
      value |= static_cast<char32_t>(data[at + k]) << (8 * (mark.bigEndian ? unit - 1 - k : k));
    return value;
  };
  out.clear();
  out.reserve(bytes.size());
  std::size_t i = mark.length;
  for (; i + unit <= bytes.size(); i += unit) {
    char32_t c = read(i);
    // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600. `i` takes its extra step just for a full pair, so an unpaired unit stays in `c`,
    // with `i` still at it, for the check below.
    if (unit == 2 && c >= 0xD800 && c < 0xDC00 && i + 2 * unit <= bytes.size()) {
      const char32_t low = read(i + unit);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += unit;
      }
    }
    if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
      reason = "byte " + std::to_string(i) + " is no character";
      return false;
    }
    appendUtf8(out, c);
  }
  // Unequal when fewer than `unit` bytes are left over: 5 bytes of UTF-16 stop at i = 4. A text of
  // the mark alone ends exactly at its size and decodes to an empty string.
  if (i != bytes.size()) {
    reason = "the text ends inside a character";
    return false;
  }
  return true;
}

/// An XML declaration still naming the encoding the text came in would make the XML readers
/// decode the UTF-8 again as that encoding: it is rewritten to name UTF-8.
void declareUtf8(std::string& text) {
  if (text.compare(0, 5, "<?xml") != 0) return;
  const std::size_t close = text.find("?>");
  if (close == std::string::npos) return;
  const std::size_t key = text.find("encoding", 5);
  // A match past the closing ?> belongs to the document's content and must stay as it is; the same
  // bound guards the quotes below.
  if (key == std::string::npos || key > close) return;
  const std::size_t open = text.find_first_of("\"'", key);
  if (open == std::string::npos || open > close) return;
  const std::size_t end = text.find(text[open], open + 1);
  if (end == std::string::npos || end > close) return;
  text.replace(open + 1, end - open - 1, "UTF-8");
}

} // namespace

void skipByteOrderMark(std::string& bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
}

bool isGzip(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'; }

std::size_t inflatedSizeLimit(std::size_t compressedSize) {
  constexpr std::size_t RATIO = 1000;
  std::size_t limit = compressedSize > static_cast<std::size_t>(-1) / RATIO ? static_cast<std::size_t>(-1)
                                                                              : compressedSize * RATIO;
  std::size_t memory = availableMemory();
  struct rlimit addressSpace;
  if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY)
    memory = memory == 0 ? static_cast<std::size_t>(addressSpace.rlim_cur)
                         : std::min(memory, static_cast<std::size_t>(addressSpace.rlim_cur));
  // With no memory figure known, the ratio alone bounds the result. A 4 MiB input with 6000 MiB
  // available gets min(4000, 3000) = 3000 MiB.
  if (memory != 0) limit = std::min(limit, memory / 2);
  return limit;
}

bool gunzip(const std::string& input, std::string& output, std::string& error, std::size_t limit) {
  z_stream stream;
  std::memset(&stream, 0, sizeof(stream));
  // 15 is the largest window, 32 KiB, which covers any deflate stream; adding 32 lets zlib tell a
  // gzip header from a zlib one by itself.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) { // 32: gzip header expected
    error = "cannot start decompressing";
    return false;
  }
  if (limit == 0) limit = inflatedSizeLimit(input.size());
  output.clear();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  // zlib counts in 32 bits: the input is handed over in pieces.
  std::size_t remaining = input.size();
  // next_in is not set again: inflate advances it, and the pieces lie one after the other in
  // `input`.
  auto feed = [&] {
    if (stream.avail_in == 0 && remaining > 0) {
      stream.avail_in = static_cast<uInt>(std::min<std::size_t>(remaining, 1u << 30));
      remaining -= stream.avail_in;
    }
  };
  feed();
  char buffer[1 << 16];
  int status = Z_OK;
  bool tooLarge = false;
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof(buffer);
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = sizeof(buffer) - stream.avail_out;
    // Tested before appending, so `output` does not grow past the limit. Subtracting instead of
    // adding cannot overflow: with a limit of 100 and 90 bytes held, 10 more pass and 11 are
    // refused.
    if (produced > limit - std::min(limit, output.size())) {
      tooLarge = true;
      break;
    }
    output.append(buffer, produced);
    // Refilled before the tests below, so that avail_in == 0 there means that the whole input is
    // used up.
    feed();
    if (status == Z_STREAM_END) {
      // Another member may follow (concatenated gzip files).
      if (stream.avail_in == 0) break;
      // The reset keeps next_in and avail_in, so the next member starts right after this one;
      // trailing bytes that are no member make the next inflate fail.
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (status != Z_OK) break;
    // A full buffer may leave output pending inside zlib, so another round is needed even without
    // input; with nothing pending, inflate returns Z_BUF_ERROR and the test above ends the loop.
    if (stream.avail_in == 0 && stream.avail_out != 0) break; // input ended inside a member
  }
  const bool ok = !tooLarge && status == Z_STREAM_END;
  if (tooLarge) {
    error = "the gzip data inflates to more than " + megabytes(limit) + " (at most 1000 times the " +
            std::to_string(input.size()) + " compressed bytes, and half the memory available); not read";
    output.clear();
    output.shrink_to_fit();
  } else if (!ok) {
    error = std::string("corrupt or truncated gzip data at byte ") + std::to_string(stream.total_in) +
            (stream.msg ? std::string(" (") + stream.msg + ")" : std::string());
  }
  inflateEnd(&stream);
  return ok;
}

bool decodeGraphBytes(std::string& bytes, const std::string& sourceName, std::string& error, bool* compressed) {
  if (compressed) *compressed = false;
  if (isGzip(bytes)) {
    std::string inflated, reason;
    if (!gunzip(bytes, inflated, reason, inflatedSizeLimit(bytes.size()))) {
      error = sourceName + ": " + reason;
      return false;
    }
    bytes.swap(inflated);
    if (compressed) *compressed = true;
    if (isGzip(bytes)) {
      error = sourceName + ": gzip-compressed twice; decompress it once first (one layer is read)";
      return false;
    }
  }
  skipByteOrderMark(bytes);
  for (const ByteOrderMark& mark : WIDE_MARKS) {
    if (bytes.size() < mark.length || bytes.compare(0, mark.length, mark.bytes, mark.length) != 0) continue;
    std::string text, reason;
    if (!decodeWide(bytes, mark, text, reason)) {
      error = sourceName + ": invalid " + mark.name + " text: " + reason;
      return false;
    }
    bytes.swap(text);
    declareUtf8(bytes);
    // The text is UTF-8 now, so the remaining marks no longer apply; without a match the bytes
    // pass through unchanged.
    break;
  }
  return true;
}

bool readGraphFileBytes(const std::string& path, std::string& bytes, std::string& error, bool* compressed) {
  if (compressed) *compressed = false;
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    error = path + ": is a directory, not a graph file";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = path + ": not a regular file";
    return false;
  }
  // O_NONBLOCK: should the file have been swapped for a FIFO since, opening does not block.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat opened;
  // Asks the descriptor, not the path, so the check holds for the file that is really read from
  // here on.
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    error = path + ": not a regular file";
    return false;
  }
  bytes.clear();
  // The size is a hint for the allocation: the loop reads until end of file, so a file that grew
  // meanwhile is still read whole.
  bytes.reserve(static_cast<size_t>(opened.st_size));
  char buffer[1 << 16];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Built before close(), which may change errno.
      error = path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return decodeGraphBytes(bytes, path, error, compressed);
}

} // namespace internal
} // namespace zvr
