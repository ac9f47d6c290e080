#include "frame/ThemeIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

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

// Draws a short label on a rounded badge in the palette's colours.
class BadgeIconEngine : public QIconEngine {
public:
    explicit BadgeIconEngine(QString label) : label_(std::move(label)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QApplication::palette();
        const QColor ink = mode == QIcon::Disabled ? palette.color(QPalette::Disabled, QPalette::WindowText)
                                                   : palette.color(QPalette::Active, QPalette::WindowText);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect).adjusted(rect.width() * 0.08, rect.height() * 0.08,
                                                 -rect.width() * 0.08, -rect.height() * 0.08);
        painter->setPen(QPen(ink, std::max(1.0, rect.width() / 16.0)));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box, rect.width() / 8.0, rect.width() / 8.0);
        QFont font = QApplication::font();
        font.setBold(true);
        font.setPixelSize(std::max(6, int(rect.height() * (label_.size() > 1 ? 0.42 : 0.6))));
        painter->setFont(font);
        painter->drawText(box, Qt::AlignCenter, label_);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QIconEngine* clone() const override { return new BadgeIconEngine(label_); }

private:
    QString label_;
};

} // namespace

QIcon themeIcon(const QString& name, const QString& label) {
    return QIcon::fromTheme(name, QIcon(new BadgeIconEngine(label)));
}

QIcon themeIcon(const QString& name, QStyle::StandardPixmap fallback) {
    const QStyle::StandardPixmap standard = fallback != QStyle::SP_CustomBase ? fallback : standardFor(name);
    const QIcon stand_in = standard != QStyle::SP_CustomBase ? QApplication::style()->standardIcon(standard)
                                                            : QIcon();
    return QIcon::fromTheme(name, stand_in);
}

} // namespace corvane::gui
