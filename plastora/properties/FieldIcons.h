// The nine 12 x 12 usage icons of the field manager, by their resource ids:
// 2187 front page, 2183 back page, 2186 colour panel, 2185 black panel,
// 2189 overlay panel, 2191 fluorescent panel, 2190 text, 2184 barcode,
// 2188 picture. Drawn here so the artwork tool and the list share them.
#pragma once
#include <QImage>
#include <QPainter>
#include <QPainterPath>

inline QImage DrawFieldIcon(int id) {
    QImage img(12, 12, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0x3c, 0x44, 0x4f);
    switch (id) {
    case 2187: case 2183: {  // a card, its left (front) or right (back) half filled
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(0, 2, 11, 7);
        p.fillRect(id == 2187 ? QRect(1, 3, 5, 6) : QRect(6, 3, 5, 6), QColor(0x2f, 0x6d, 0xb5));
        break;
    }
    case 2186:  // colour panel: three stripes
        p.fillRect(QRect(1, 1, 3, 10), QColor(0x00, 0xa0, 0xe0));
        p.fillRect(QRect(4, 1, 4, 10), QColor(0xe0, 0x20, 0x90));
        p.fillRect(QRect(8, 1, 3, 10), QColor(0xf0, 0xd0, 0x00));
        p.setPen(ink);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, 11, 11);
        break;
    case 2185:  // black panel
        p.fillRect(QRect(1, 1, 10, 10), Qt::black);
        p.setPen(ink);
        p.drawRect(0, 0, 11, 11);
        break;
    case 2189:  // overlay: a clear glossy sheet
        p.fillRect(QRect(1, 1, 10, 10), QColor(0xc8, 0xe4, 0xf8));
        p.setPen(QColor(0xff, 0xff, 0xff));
        p.drawLine(2, 8, 8, 2);
        p.setPen(ink);
        p.drawRect(0, 0, 11, 11);
        break;
    case 2191:  // fluorescent: a glowing dot
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(QColor(0xb6, 0xf0, 0x2a));
        p.setPen(QColor(0x5a, 0x9a, 0x10));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.fillRect(QRect(5, 5, 2, 2), Qt::white);
        break;
    case 2190: {  // text: a "T"
        p.fillRect(QRect(1, 1, 10, 2), ink);
        p.fillRect(QRect(5, 3, 2, 8), ink);
        break;
    }
    case 2184:  // barcode: bars
        for (int x : {1, 3, 4, 6, 9, 10}) p.fillRect(QRect(x, 1, 1, 10), Qt::black);
        p.fillRect(QRect(7, 1, 1, 10), Qt::black);
        break;
    case 2188: {  // picture: a hill under a sun
        p.setPen(ink);
        p.setBrush(QColor(0xdd, 0xee, 0xff));
        p.drawRect(0, 1, 11, 9);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath hill;
        hill.moveTo(1, 10);
        hill.lineTo(5, 5);
        hill.lineTo(8, 8);
        hill.lineTo(11, 6);
        hill.lineTo(11, 10);
        hill.closeSubpath();
        p.fillPath(hill, QColor(0x2e, 0x9d, 0x5b));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe8, 0x8a, 0x1a));
        p.drawEllipse(QRectF(7.5, 2, 2.5, 2.5));
        break;
    }
    default: break;
    }
    return img;
}
