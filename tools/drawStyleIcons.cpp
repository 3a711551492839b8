// Draws the small pictures that the application style sheet and the message boxes use
// (the field-kind pictures under img/field are drawn elsewhere) and writes them as PNG
// files under the given folder (normally src/img). Run it again after changing a drawing
// and commit the files it writes:
//     build/tools/drawStyleIcons src/img
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <functional>
#include <vector>

namespace {

struct Palette
{
    QColor ink;    // outlines and marks
    QColor fill;   // the main surface
    QColor accent; // a second colour where the drawing has one
};

const Palette normal{QColor(0x44, 0x44, 0x44), QColor(0x5b, 0x8f, 0xd8), QColor(0xe0, 0x4a, 0x3a)};
const Palette disabled{QColor(0xbb, 0xbb, 0xbb), QColor(0xd4, 0xd4, 0xd4), QColor(0xc8, 0xc8, 0xc8)};

using Drawing = std::function<void(QPainter &, const Palette &)>;

bool writeIcon(const QString &path, int size, const Palette &palette, const Drawing &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    draw(painter, palette);
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

void triangle(QPainter &p, const QPolygonF &points, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(points);
}

void drawDownArrow(QPainter &p, const Palette &c)
{
    triangle(p, QPolygonF({{4, 6}, {12, 6}, {8, 11}}), c.ink);
}

void drawRightArrow(QPainter &p, const Palette &c)
{
    triangle(p, QPolygonF({{6, 4}, {11, 8}, {6, 12}}), c.ink);
}

void drawPageArrow(QPainter &p, const Palette &c, bool left)
{
    QPainterPath path;
    if (left) {
        path.moveTo(2, 8);
        path.lineTo(8, 2.5);
        path.lineTo(8, 5.5);
        path.lineTo(14, 5.5);
        path.lineTo(14, 10.5);
        path.lineTo(8, 10.5);
        path.lineTo(8, 13.5);
    } else {
        path.moveTo(14, 8);
        path.lineTo(8, 2.5);
        path.lineTo(8, 5.5);
        path.lineTo(2, 5.5);
        path.lineTo(2, 10.5);
        path.lineTo(8, 10.5);
        path.lineTo(8, 13.5);
    }
    path.closeSubpath();
    p.setPen(QPen(c.ink.darker(120), 0.8));
    p.setBrush(c.fill);
    p.drawPath(path);
}

void drawCross(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.accent, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
}

void drawPlus(QPainter &p, const Palette &)
{
    p.setPen(QPen(QColor(0x3a, 0x9a, 0x3a), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void drawClock(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(c.ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void drawList(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 3.5 + i * 3;
        p.drawPoint(QPointF(3, y));
        p.drawLine(QPointF(6, y), QPointF(13, y));
    }
}

void drawMarker(QPainter &p, const Palette &c)
{
    QPainterPath pin;
    pin.moveTo(8, 15);
    pin.cubicTo(3, 9, 3, 6.5, 3, 6);
    pin.arcTo(QRectF(3, 1, 10, 10), 180, -180);
    pin.cubicTo(13, 6.5, 13, 9, 8, 15);
    p.setPen(QPen(c.ink, 0.8));
    p.setBrush(c.accent);
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 4, 4, 4));
}

void drawEmail(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 1));
    p.setBrush(QColor(0xf6, 0xf6, 0xf6));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
}

void drawWorld(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 0.9));
    p.setBrush(c.fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
}

void drawTree(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 1));
    p.drawLine(QPointF(4, 5), QPointF(4, 12));
    p.drawLine(QPointF(4, 8.5), QPointF(8, 8.5));
    p.drawLine(QPointF(4, 12), QPointF(8, 12));
    p.setBrush(c.fill);
    p.drawRect(QRectF(2, 1.5, 5, 4));
    p.drawRect(QRectF(8.5, 6.5, 5, 4));
    p.drawRect(QRectF(8.5, 10.5, 5, 4));
}

void drawFolder(QPainter &p, const Palette &c, const QColor &face)
{
    QPainterPath path;
    path.moveTo(1.5, 3);
    path.lineTo(6, 3);
    path.lineTo(7.5, 4.5);
    path.lineTo(14.5, 4.5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.setPen(QPen(c.ink, 0.8));
    p.setBrush(face);
    p.drawPath(path);
}

void drawFile(QPainter &p, const Palette &c)
{
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(QPen(c.ink, 0.9));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawPolyline(QPolygonF({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}));
    p.setPen(QPen(c.fill, 1));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(5.5, 7.5 + i * 2), QPointF(10.5, 7.5 + i * 2));
}

void drawAlert(QPainter &p, const Palette &)
{
    QPainterPath sign;
    sign.moveTo(8, 1);
    sign.lineTo(15.2, 14.5);
    sign.lineTo(0.8, 14.5);
    sign.closeSubpath();
    p.setPen(QPen(QColor(0xb0, 0x70, 0x00), 0.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xf5, 0xb8, 0x20));
    p.drawPath(sign);
    p.setPen(QPen(QColor(0x30, 0x20, 0x00), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
    p.drawPoint(QPointF(8, 12.4));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: drawStyleIcons <folder of the pictures, normally src/img>\n";
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));

    struct Icon
    {
        QString name;     // enabled picture, relative to the folder
        QString disabled; // disabled picture, empty when there is none
        Drawing draw;
        int size;
    };
    const QColor folderFace(0xf0, 0xc8, 0x60);
    const auto drawPrev = [](QPainter &p, const Palette &c) { drawPageArrow(p, c, true); };
    const auto drawNext = [](QPainter &p, const Palette &c) { drawPageArrow(p, c, false); };
    const auto drawLinkFolder = [folderFace](QPainter &p, const Palette &c) {
        drawFolder(p, c, c.ink == disabled.ink ? c.fill : folderFace);
    };
    const std::vector<Icon> icons = {
        {QStringLiteral("alert.png"), QString(), drawAlert, 32},
        {QStringLiteral("clock.png"), QString(), drawClock, 16},
        {QStringLiteral("btn/btn_down.png"), QStringLiteral("btn/btn_down_dis.png"), drawDownArrow, 16},
        {QStringLiteral("btn/btn_right.png"), QStringLiteral("btn/btn_right_dis.png"), drawRightArrow, 16},
        {QStringLiteral("btn/btn_objclean.png"), QStringLiteral("btn/btn_objclean_dis.png"), drawCross, 16},
        {QStringLiteral("btn/add.png"), QString(), drawPlus, 16},
        {QStringLiteral("btn/list.png"), QString(), drawList, 16},
        {QStringLiteral("btn/prev.png"), QStringLiteral("btn/prev_dis.png"), drawPrev, 16},
        {QStringLiteral("btn/next.png"), QStringLiteral("btn/next_dis.png"), drawNext, 16},
        {QStringLiteral("btn/marker.png"), QStringLiteral("btn/marker_dis.png"), drawMarker, 16},
        {QStringLiteral("btn/email.png"), QStringLiteral("btn/email_dis.png"), drawEmail, 16},
        {QStringLiteral("btn/world.png"), QStringLiteral("btn/world_dis.png"), drawWorld, 16},
        {QStringLiteral("btn/link-folder.png"), QStringLiteral("btn/link-folder-dis.png"), drawLinkFolder, 16},
        {QStringLiteral("btn/link-file.png"), QStringLiteral("btn/link-file-dis.png"), drawFile, 16},
        {QStringLiteral("dir/tree.png"), QStringLiteral("dir/tree_dis.png"), drawTree, 16},
    };

    int failed = 0;
    for (const Icon &icon : icons) {
        if (!writeIcon(root.filePath(icon.name), icon.size, normal, icon.draw))
            ++failed;
        if (!icon.disabled.isEmpty() && !writeIcon(root.filePath(icon.disabled), icon.size, disabled, icon.draw))
            ++failed;
    }
    if (failed)
        err << failed << " pictures could not be written under " << root.path() << "\n";
    return failed ? 1 : 0;
}
