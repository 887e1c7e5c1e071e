#pragma once

#include <QString>

namespace zvr::internal {

/// Why `path` cannot be handed to the dynamic loader, or an empty string when it can: it must
/// be (or link to) a readable regular file holding a shared object of this machine's ELF class,
/// byte order and architecture, whose program headers, section headers and loaded segments all
/// lie inside the file. The loader maps the segments and would die of SIGBUS on a page past the
/// end of a truncated file, so this is checked before loading, not after.
///
/// Reads the ELF header and the program header table only; no code of the file runs. Cost: a
/// stat and two small reads.
QString pluginFileProblem(const QString& path);

} // namespace zvr::internal
