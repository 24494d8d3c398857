#pragma once

#include <QDateTime>
#include <QVariant>

#include <filesystem>
#include <optional>
#include <string_view>

namespace kavindo {

// Holders' photos are kept as "Photos/<outid>.jpg" in the data folder (DataDirectory()).
// outid comes from a card or a database, so it is used only when "<outid>.jpg"
// names a file directly inside "Photos": an empty outid, or one holding "/" or
// a NUL byte, gets no photo file at all (nothing is read or written for it).
inline constexpr std::string_view kPhotoDirectory = "Photos";

std::optional<std::filesystem::path> PhotoFilePath(std::string_view outId);

// When the cached photo was last written, to the second; nothing when there is none.
std::optional<QDateTime> PhotoModified(const std::filesystem::path& file);

// Writes a photo column to the cache when it holds at least one byte. The file
// is written beside its final name and then renamed over it, so that a reader
// never sees half a photo and a link planted under that name is replaced, never
// followed. Failures are swallowed: a missing photo must not stop the lookup.
void StorePhoto(const std::filesystem::path& file, const QVariant& value);

} // namespace kavindo
