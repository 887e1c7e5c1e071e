#pragma once

#include <cstddef>
#include <string>

namespace zvr {
namespace internal {

/// Turns the raw bytes of a graph file into the UTF-8 text the readers parse, in place: a gzip
/// stream (several members allowed) is inflated once, streamed, and refused past
/// inflatedSizeLimit() so that a small bomb cannot exhaust memory; a file still compressed after
/// that is refused (one layer is read). Then the byte-order mark: a UTF-8 one is dropped, UTF-16
/// and UTF-32 ones (either byte order) are decoded to UTF-8, and an XML declaration's encoding is
/// rewritten to match. `compressed` (when given) tells whether the bytes were gzip. On failure
/// fills `error` ("SOURCE: reason"), leaves `bytes` unspecified and returns false. Linear in the
/// size of the inflated text.
bool decodeGraphBytes(std::string& bytes, const std::string& sourceName, std::string& error, bool* compressed = nullptr);

/// Reads the whole regular file `path` into `bytes` and decodes it with decodeGraphBytes().
/// Refuses FIFOs, devices and folders before opening them (a FIFO would block). On failure fills
/// `error` ("FILE: reason") and returns false. Linear in the size of the file.
bool readGraphFileBytes(const std::string& path, std::string& bytes, std::string& error, bool* compressed = nullptr);

/// The most bytes a gzip stream of `compressedSize` bytes is inflated to: a thousand times its
/// size (deflate's own limit is about 1032), and at most half of the memory available now
/// (/proc/meminfo's MemAvailable, and the address-space limit when one is set).
std::size_t inflatedSizeLimit(std::size_t compressedSize);

/// Drops a leading UTF-8 byte-order mark from `bytes`.
void skipByteOrderMark(std::string& bytes);

/// Whether `bytes` starts with the gzip magic bytes.
bool isGzip(const std::string& bytes);

/// Inflates gzip `input` (several members allowed) into `output`, at most `limit` bytes (0:
/// inflatedSizeLimit() of the input); false with `error` on corrupt or truncated data or past
/// the limit.
bool gunzip(const std::string& input, std::string& output, std::string& error, std::size_t limit = 0);

} // namespace internal
} // namespace zvr
