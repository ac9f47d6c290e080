#include "frame/ThemeIcon.h"

#include <QApplication>
#include <QHash>

namespace corvane::gui {

namespace {

QStyle::StandardPixmap standardFor(const QString& name) {
    static const QHash<QString, QStyle::StandardPixmap> map{
        {QStringLiteral("document-new"), QStyle::SP_FileIcon},
        {QStringLiteral("document-open"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("document-save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("document-save-as"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("document-export"), QStyle::SP_ArrowUp},
        {QStringLiteral("document-import"), QStyle::SP_ArrowDown},
        {QStringLiteral("go-down"), QStyle::SP_ArrowDown},
        {QStringLiteral("network-wired"), QStyle::SP_DriveNetIcon},
        {QStringLiteral("edit-copy"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("document-print"), QStyle::SP_FileDialogListView},
        {QStringLiteral("document-print-preview"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("document-properties"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("edit-delete"), QStyle::SP_TrashIcon},
        {QStringLiteral("view-list-details"), QStyle::SP_FileDialogListView},
        {QStringLiteral("help-about"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("window-close"), QStyle::SP_TitleBarCloseButton},
        {QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton},
    };
    return map.value(name, QStyle::SP_CustomBase);
}

} // namespace

QIcon themeIcon(const QString& name, QStyle::StandardPixmap fallback) {
    const QStyle::StandardPixmap standard = fallback != QStyle::SP_CustomBase ? fallback : standardFor(name);
    const QIcon stand_in = standard != QStyle::SP_CustomBase ? QApplication::style()->standardIcon(standard)
                                                            : QIcon();
    return QIcon::fromTheme(name, stand_in);
}

} // namespace corvane::gui
