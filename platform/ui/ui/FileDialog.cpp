#include "platform/ui/ui/FileDialog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace orbela::ui {

namespace {

// The file model's columns: name, size, kind, date.
enum { cSize = 1, cKind = 2, cTime = 3 };

// Between the dialog's file model and its views: the size, kind and date of
// each entry in Czech.
class TCzechFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || role != Qt::DisplayRole || index.column() < cSize || index.column() > cTime)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case cSize:
            return FileSizeText(info);
        case cKind:
            return FileKindText(info);
        default:
            return FileTimeText(files->lastModified(source));
        }
    }
};

} // namespace

QString FileSizeText(const QFileInfo& info)
{
    return info.isDir() ? QString() : QLocale().formattedDataSize(info.size(), 1, QLocale::DataSizeSIFormat);
}

QString FileKindText(const QFileInfo& info)
{
    if (info.isDir())
        return QStringLiteral("Složka");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("Soubor") : QStringLiteral("Soubor ") + suffix.toUpper();
}

QString FileTimeText(const QDateTime& time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QString();
}

void MakeCzechFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new TCzechFileColumns(&dialog));
    // The size, kind and date columns as wide as their texts; the name takes the rest.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c : {cSize, cKind, cTime})
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
}

} // namespace orbela::ui
