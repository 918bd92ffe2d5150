#include "StreetMap.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

QByteArray StreetMap::tilePng(int z, int x, int y) {
    constexpr int size = 256;
    const double left = double(x) * size, top = double(y) * size;
    auto hash = [z](qint64 a, qint64 b) {
        quint64 v = quint64(a) * 0x9E3779B97F4A7C15ull ^ quint64(b) * 0xC2B2AE3D27D4EB4Full ^ quint64(z);
        v ^= v >> 29;
        return quint32(v * 0xBF58476D1CE4E5B9ull >> 32);
    };
    // A road every 48 pixels or so, each line shifted and weighted by its own hash.
    constexpr int spacing = 48;
    auto lineAt = [&](qint64 k, int axis) { return double(k * spacing) + double(hash(k, axis) % 16) - 8; };
    auto major = [&](qint64 k, int axis) { return hash(k, axis + 7) % 4 == 0; };
    // The world's pixel row of a latitude at this zoom (Web Mercator).
    auto rowOf = [z](double latitude) {
        const double phi = latitude * M_PI / 180;
        return (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / M_PI) / 2 * size * std::pow(2.0, z);
    };

    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(242, 239, 233));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-left, -top);
    const qint64 k0x = qint64(left) / spacing - 1, k0y = qint64(top) / spacing - 1;
    constexpr int lines = size / spacing + 3;
    // A river winding across from west to east, south of the point the pictures show; no
    // building stands in it and no street runs along it.
    const double riverRow = rowOf(30.2525);
    auto riverAt = [riverRow](double px) { return riverRow + 14 * std::sin(px / 90.0); };
    constexpr double riverWidth = 16;
    // Blocks: parks, and built-up blocks with a few buildings each, by the block's hash.
    for (qint64 i = k0x; i < k0x + lines; ++i)
        for (qint64 j = k0y; j < k0y + lines; ++j) {
            const QRectF block =
                QRectF(QPointF(lineAt(i, 0), lineAt(j, 1)), QPointF(lineAt(i + 1, 0), lineAt(j + 1, 1)))
                    .adjusted(5, 5, -5, -5);
            const quint32 kind = hash(i * 31 + 5, j * 17 + 3);
            if (kind % 7 == 0) {
                p.fillRect(block, QColor(205, 235, 176));
                continue;
            }
            if (kind % 7 > 4) continue;
            const double w = block.width() / 2, hgt = block.height() / 2;
            for (int c = 0; c < 4; ++c) {
                if ((kind >> (c + 3)) % 4 == 0) continue;
                const QRectF cell(block.left() + (c % 2) * w, block.top() + (c / 2) * hgt, w, hgt);
                const double river = riverAt(cell.center().x());
                if (cell.bottom() > river - riverWidth && cell.top() < river + riverWidth) continue;
                p.fillRect(cell.adjusted(3, 3, -3, -3), QColor(217, 208, 201));
            }
        }
    QPainterPath river;
    river.moveTo(left - 64, riverAt(left - 64));
    for (double px = left - 60; px <= left + size + 64; px += 4)
        river.lineTo(px, riverAt(px));
    p.setPen(QPen(QColor(170, 211, 223), riverWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(river);
    // Road casings first, then the roads, so crossings join cleanly.
    for (int pass = 0; pass < 2; ++pass)
        for (int axis = 0; axis < 2; ++axis) {
            const qint64 k0 = axis == 0 ? k0x : k0y;
            for (qint64 k = k0; k < k0 + lines; ++k) {
                const bool big = major(k, axis);
                const double width = (big ? 7 : 4) + (pass == 0 ? 2 : 0);
                const QColor colour = pass == 0 ? QColor(200, 194, 186)
                                      : big     ? QColor(252, 214, 164)
                                                : Qt::white;
                p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
                const double at = lineAt(k, axis);
                if (axis == 1 && std::abs(at - riverRow) < 14 + riverWidth) continue;
                if (axis == 0)
                    p.drawLine(QPointF(at, top - 8), QPointF(at, top + size + 8));
                else
                    p.drawLine(QPointF(left - 8, at), QPointF(left + size + 8, at));
            }
        }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
