// The two steps of a safe save that differ between systems: creating the
// temporary file (never an existing one) and moving it over the target. On
// Windows a plain rename does not replace an existing file, and narrow file
// names lose every character outside the ANSI code page; both are done
// through the wide Windows calls there.
#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace lumivex {

// Creates `path`, which must not exist yet, for writing bytes. Nothing when
// it cannot, with errno telling why (EEXIST when the name is taken).
std::FILE* create_new_file(const std::filesystem::path& path);

// Moves `from` over `to` in one step, replacing a file that is there: on
// POSIX a rename, on Windows MoveFileExW with MOVEFILE_REPLACE_EXISTING.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& ec);

}  // namespace lumivex
