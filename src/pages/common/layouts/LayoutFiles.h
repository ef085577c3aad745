#pragma once

#include <QStringList>

#include "pages/common/layouts/MultiViewConfiguration.h"
#include "platform/Task.h"

/// The stored layouts: a file each, named by the layout's identifier. The tasks take `App::alMVCFile` themselves.
namespace LayoutFiles {

inline const QString sMultiViewFolderName = QStringLiteral("multi_view");
/// Far above any real layout; it bounds what a file from elsewhere can cost.
inline constexpr qsizetype kLargestFile = 32 << 20;

/// The folder's path, made when missing. Blocks.
QString OpenFolder();
/// Whether a layout's file can have this name.
bool IsLayoutName(const QString& sFileName);
/// The layouts' files by name, without what an unfinished save may have left among them. Blocks.
QStringList ListFileNames();

/// Writes the layout as it is now and makes it the one that the wall opens next. Tells its own failures, after
/// which the earlier file is still whole.
Task<> SaveMVCAsync(std::shared_ptr<const MultiViewConfiguration> mvc);
/// Null after any failure, which has been told unless there is no such file. A file that is not JSON is deleted.
Task<std::shared_ptr<MultiViewConfiguration>> RetrieveMultiViewConfigurationAsync(QString sFileName);
/// Throws, with `ErrorKind::NotFound` when there is no such file.
Task<> DeleteAsync(QString sFileName);

}  // namespace LayoutFiles
