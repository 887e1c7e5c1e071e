#pragma once

#include <string>

namespace zvr {
namespace internal {

/// Reads the whole regular file `path` into `bytes`, inflating it when it starts with the gzip
/// magic bytes (`compressed` tells) and dropping a leading UTF-8 byte-order mark. Refuses FIFOs,
/// devices and folders before opening them (a FIFO would block). On failure fills `error`
/// ("FILE: reason") and returns false. Linear in the size of the file.
bool readGraphFileBytes(const std::string& path, std::string& bytes, std::string& error, bool* compressed = nullptr);

/// Drops a leading UTF-8 byte-order mark from `bytes`.
void skipByteOrderMark(std::string& bytes);

/// Whether `bytes` starts with the gzip magic bytes.
bool isGzip(const std::string& bytes);

/// Inflates gzip `input` (several members allowed) into `output`; false with `error` on corrupt
/// or truncated data.
bool gunzip(const std::string& input, std::string& output, std::string& error);

} // namespace internal
} // namespace zvr
