/*
 * Loads a graph file into memory as plain bytes, whether or not it is stored compressed. The path
 * is checked, opened and checked again, then read to its end; the content, not the file name,
 * decides whether it is inflated. The byte-order mark goes last, so one inside compressed data is
 * dropped too. Failures come back as false with a text, to which the reader adds the path.
 */
#include "host/core/internal/GraphFileBytes.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvr {
namespace internal {

void skipByteOrderMark(std::string& bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
}

bool isGzip(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'; }

bool gunzip(const std::string& input, std::string& output, std::string& error) {
  z_stream stream;
  std::memset(&stream, 0, sizeof(stream));
  if (inflateInit2(&stream, 15 + 32) != Z_OK) { // 32: gzip header expected
    error = "cannot start decompressing";
    return false;
  }
  output.clear();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  char buffer[1 << 16];
  int status = Z_OK;
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof(buffer);
    status = inflate(&stream, Z_NO_FLUSH);
    output.append(buffer, sizeof(buffer) - stream.avail_out);
    if (status == Z_STREAM_END) {
      // Another member may follow (concatenated gzip files).
      if (stream.avail_in == 0) break;
      // The reset keeps the input position, so decoding resumes right after the finished member
      // and its output is appended.
      if (inflateReset(&stream) != Z_OK) break;
      continue;
    }
    if (status != Z_OK) break;
    // A full buffer may mean that zlib still holds output, so only spare room together with no
    // input proves the end. The status is then still Z_OK, which counts as failure below.
    if (stream.avail_in == 0 && stream.avail_out != 0) break; // input ended inside a member
  }
  const bool ok = status == Z_STREAM_END;
  if (!ok)
    error = std::string("corrupt or truncated gzip data at byte ") + std::to_string(stream.total_in) +
            (stream.msg ? std::string(" (") + stream.msg + ")" : std::string());
  inflateEnd(&stream);
  return ok;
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
  // Checks the descriptor itself, since the path may name another file by now.
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    error = path + ": not a regular file";
    return false;
  }
  bytes.clear();
  // Only a size hint: the loop reads until read returns 0, even if the file grows or shrinks.
  bytes.reserve(static_cast<size_t>(opened.st_size));
  char buffer[1 << 16];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close, which may overwrite errno.
      error = path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (isGzip(bytes)) {
    std::string inflated, reason;
    if (!gunzip(bytes, inflated, reason)) {
      error = path + ": " + reason;
      return false;
    }
    bytes.swap(inflated);
    if (compressed) *compressed = true;
  }
  skipByteOrderMark(bytes);
  return true;
}

} // namespace internal
} // namespace zvr
