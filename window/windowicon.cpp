#include "window/windowicon.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <array>

namespace pevo {
namespace {

constexpr std::array kSizes { 16, 22, 24, 32, 48, 64, 128, 256 };

// Reads each size's image the first time it is drawn. A plain QIcon decodes
// every file when it is made, which at start-up cost the window's thread
// some milliseconds and a few hundred KiB for sizes that may never be shown.
// A window's icon, so every mode and state draws the same image.
class ProgramIconEngine : public QIconEngine {
public:
    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : kSizes)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return fileSize(size).scaled(size, Qt::KeepAspectRatio).boundedTo(fileSize(size));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const QSize wanted = actualSize(size, QIcon::Normal, QIcon::Off);
        if (wanted.isEmpty())
            return {};
        QPixmap image = fileImage(fileSize(size).width());
        if (image.size() != wanted)
            image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatio();
        QPixmap image = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        image.setDevicePixelRatio(ratio);
        const QSizeF drawn = QSizeF(image.size()) / ratio;
        painter->drawPixmap(QRectF(QPointF(rect.x() + (rect.width() - drawn.width()) / 2,
                                       rect.y() + (rect.height() - drawn.height()) / 2),
                                drawn),
            image, QRectF(image.rect()));
    }

private:
    // The smallest file at least as large as size, else the largest.
    static QSize fileSize(const QSize &size)
    {
        const int side = std::min(size.width(), size.height());
        for (int candidate : kSizes) {
            if (candidate >= side)
                return { candidate, candidate };
        }
        return { kSizes.back(), kSizes.back() };
    }

    QPixmap fileImage(int side)
    {
        const size_t index = std::find(kSizes.begin(), kSizes.end(), side) - kSizes.begin();
        QPixmap &image = m_images.at(index);
        if (image.isNull()) {
            // Read as PNG outright: left to detect the format, the reader
            // loads every image plug-in on the machine to ask it first.
            QImageReader reader(QStringLiteral(":/icons/%1.png").arg(side), "png");
            reader.setAutoDetectImageFormat(false);
            image = QPixmap::fromImage(reader.read());
        }
        return image;
    }

    std::array<QPixmap, kSizes.size()> m_images;
};

} // namespace

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}

} // namespace pevo
