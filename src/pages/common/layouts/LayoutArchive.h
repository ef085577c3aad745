#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

/// The ZIP form of the stored layouts. Both operations block and throw; the caller holds `App::alMVCFile`.
namespace LayoutArchive {

/// Packs every layout's file, byte for byte, into a new archive at `sPath`.
void Export(const QString& sPath);

/// Stores the archive's layouts that are not here yet, and gives their number. Other entries are logged and skipped.
/// The archive is checked first: a damaged or absurdly large one throws `ErrorKind::InvalidData` and adds nothing.
int Import(const QString& sPath);

/// The layouts that `Import` would store from an archive of these bytes: file names and contents.
std::vector<std::pair<QString, QByteArray>> ReadLayouts(const QByteArray& archive);

}  // namespace LayoutArchive
