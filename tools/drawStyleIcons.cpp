// Draws the small pictures that the application style sheet, the message boxes, the main
// window's menus, tool bar and status controls use (the field-kind pictures under img/field
// are drawn elsewhere) and writes them as PNG files under the given folder (normally src/img),
// together with the animation of the progress overlay (progress.gif). Run it again after
// changing a drawing and commit the files it writes:
//     build/tools/drawStyleIcons src/img
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <functional>
#include <vector>

namespace {

// The colours are handed to a drawing instead of being fixed in it, so one function can give both
// the enabled and the greyed picture. Colours that a drawing names itself stay the same in both.
struct Palette
{
    QColor ink;    // outlines and marks
    QColor fill;   // the main surface
    QColor accent; // a second colour where the drawing has one
};

// Shared by the whole table in main. The grey frames of drawEmptyFrame and the face choice of
// drawLinkFolder also read disabled.ink, so changing these values affects more than the disabled
// pictures.
const Palette normal{QColor(0x44, 0x44, 0x44), QColor(0x5b, 0x8f, 0xd8), QColor(0xe0, 0x4a, 0x3a)};
const Palette disabled{QColor(0xbb, 0xbb, 0xbb), QColor(0xd4, 0xd4, 0xd4), QColor(0xc8, 0xc8, 0xc8)};

using Drawing = std::function<void(QPainter &, const Palette &)>;

// Drawings work on a grid of 16 by 16 units whatever the size of the picture. Pen widths and font
// sizes are scaled with it: a pen of 0.8 is 0.8 pixels wide at size 16 and 2.4 pixels at size 48.
// Returns false when the file cannot be saved.
bool writeIcon(const QString &path, int size, const Palette &palette, const Drawing &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    draw(painter, palette);
    // The painter has to let go of the image before it is saved.
    painter.end();
    // Names in the table carry subfolders such as btn/ or om/, which save does not create. The
    // result is not checked here, because a folder that could not be made shows up as a failed
    // save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

// Leaves the painter without a pen and with this brush, so a caller that draws an outline
// afterwards must set its own pen again.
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

// The right arrow is the left one mirrored about x = 8, each x becoming 16 - x: the tip at 2 moves
// to 14 and the tail at 14 moves to 2. A change to one branch needs the same change in the other
// to keep the pair matching.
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

// Takes its colour from accent, so it turns grey in the disabled picture, unlike drawCrossMark,
// whose red is fixed.
void drawCross(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.accent, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
}

// Serves both btn/add.png and plus.png. The green is fixed, so a disabled variant would look the
// same as the enabled one.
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
    // The hands start at the centre of the dial. The longer one, 4 units, points at twelve and the
    // other, about 3.4 units, at about four.
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void drawList(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        // Rows fall at y = 3.5, 6.5, 9.5 and 12.5, which fills the grid evenly. The round cap
        // turns each single point into a bullet as wide as the pen.
        const qreal y = 3.5 + i * 3;
        p.drawPoint(QPointF(3, y));
        p.drawLine(QPointF(6, y), QPointF(13, y));
    }
}

// The outline starts at the tip (8, 15), climbs the left side to (3, 6), goes round the head and
// comes back down the right side to the tip.
void drawMarker(QPainter &p, const Palette &c)
{
    QPainterPath pin;
    pin.moveTo(8, 15);
    pin.cubicTo(3, 9, 3, 6.5, 3, 6);
    // The arc starts at the left end of the circle and its negative sweep runs clockwise over the
    // top to (13, 6). A positive sweep would go through the bottom and cut the head off.
    pin.arcTo(QRectF(3, 1, 10, 10), 180, -180);
    pin.cubicTo(13, 6.5, 13, 9, 8, 15);
    p.setPen(QPen(c.ink, 0.8));
    p.setBrush(c.accent);
    p.drawPath(pin);
    // The hole is centred on (8, 6), the centre of the head's arc, so both have to move together.
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 4, 4, 4));
}

void drawEmail(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 1));
    p.setBrush(QColor(0xf6, 0xf6, 0xf6));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    // A polyline is not filled, so the flap adds two strokes and leaves the face of the envelope
    // as it is.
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
    // The circle has radius 6.5 about (8, 8), so at 3.5 units above or below the centre it reaches
    // from about 2.5 to 13.5. Running the lines from 3 to 13 keeps them inside the rim.
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
}

void drawTree(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 1));
    // Connectors come before the boxes so that the boxes cover their ends. The branches stop at x
    // = 8, and the pen's default square cap carries them the last half unit to the boxes at 8.5.
    p.drawLine(QPointF(4, 5), QPointF(4, 12));
    p.drawLine(QPointF(4, 8.5), QPointF(8, 8.5));
    p.drawLine(QPointF(4, 12), QPointF(8, 12));
    p.setBrush(c.fill);
    p.drawRect(QRectF(2, 1.5, 5, 4));
    p.drawRect(QRectF(8.5, 6.5, 5, 4));
    p.drawRect(QRectF(8.5, 10.5, 5, 4));
}

// The face is a parameter of its own because the folder colour is not part of Palette; the outline
// still follows ink.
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

// A white page with a folded corner.
void drawPage(QPainter &p, const Palette &c, qreal penWidth)
{
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(QPen(c.ink, penWidth));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // Draws just the two inner edges of the fold; the slanted edge from (9.5, 1.5) to (12.5, 4.5)
    // is already part of the page outline.
    p.drawPolyline(QPolygonF({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}));
}

// Also the base of drawForeignImport, so moving the text lines at y = 7.5, 9.5 and 11.5 changes
// those pictures too.
void drawFile(QPainter &p, const Palette &c)
{
    drawPage(p, c, 0.9);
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
    // With the round cap the stroke ends at y = 10.8 and the dot begins at 11.6, which keeps a gap
    // between them. Lengthening the stroke or thickening the pen closes it.
    p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
    p.drawPoint(QPointF(8, 12.4));
}

void drawModule(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 0.9));
    p.setBrush(c.fill);
    p.drawRect(QRectF(1.5, 1.5, 5.5, 5.5));
    p.drawRect(QRectF(9, 9, 5.5, 5.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 1.5, 5.5, 5.5));
    p.drawRect(QRectF(1.5, 9, 5.5, 5.5));
    // The links span exactly the gaps between the squares, from 7 to 9, along the top row and down
    // the left column.
    p.drawLine(QPointF(7, 4.25), QPointF(9, 4.25));
    p.drawLine(QPointF(4.25, 7), QPointF(4.25, 9));
}

void drawPicture(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 0.9));
    p.setBrush(QColor(0xdd, 0xee, 0xff));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    // The hills and the sun have no outline, so the frame's pen is switched off after the frame is
    // drawn.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x9a, 0x4a));
    p.drawPolygon(QPolygonF({{2, 13}, {6.5, 7}, {9.5, 10.5}, {11, 9}, {14, 13}}));
    p.setBrush(QColor(0xf5, 0xb8, 0x20));
    p.drawEllipse(QRectF(10, 4, 3, 3));
}

// Eight teeth are drawn first, then the disc over their roots, then the white hole.
void drawGear(QPainter &p, const Palette &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    // The move to the centre and the turns must be undone before the disc and the hole, whose
    // coordinates are given on the plain grid.
    p.save();
    p.translate(8, 8);
    for (int i = 0; i < 8; ++i) {
        // A tooth reaches from 4.1 to 7.3 units from the centre and the disc has radius 5.5, so
        // 1.4 units are hidden under the disc and 1.8 stick out. The overlap keeps a gap from
        // showing between tooth and disc.
        p.drawRect(QRectF(-1.3, -7.3, 2.6, 3.2));
        p.rotate(45);
    }
    p.restore();
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5.8, 5.8, 4.4, 4.4));
}

// A disc with a white mark in its middle, shared by the help and information signs and the map
// signs. The rim is derived from the face, so callers choose a single colour.
void drawRoundSign(QPainter &p, const QColor &face, const QString &mark)
{
    p.setPen(QPen(face.darker(130), 0.8));
    p.setBrush(face);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont font(QStringLiteral("DejaVu Sans"));
    // The pixel size counts in grid units here because the painter is scaled. If the named font is
    // not installed Qt takes another one, and the picture then differs from machine to machine.
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, mark);
}

void drawHelp(QPainter &p, const Palette &c)
{
    drawRoundSign(p, c.fill, QStringLiteral("?"));
}

void drawInfo(QPainter &p, const Palette &c)
{
    // A darker face than that of drawHelp sets the two signs apart by more than their mark.
    drawRoundSign(p, c.fill.darker(115), QStringLiteral("i"));
}

void drawFunction(QPainter &p, const Palette &c)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(14);
    font.setItalic(true);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c.fill.darker(140));
    // The box is 11 units wide rather than 16, which pushes the letter to the left and leaves the
    // lower right corner for the small cross.
    p.drawText(QRectF(0, 0, 11, 16), Qt::AlignCenter, QStringLiteral("f"));
    p.setPen(QPen(c.ink, 1));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    p.drawLine(QPointF(14, 10), QPointF(10, 14));
}

void drawEmailAir(QPainter &p, const Palette &c)
{
    // Reuses the envelope of drawEmail, shrunk and moved. Its lower edge goes from y = 12.5 to
    // 12.5 * 0.85 + 2 = 12.6, which leaves room for the two lines at 13.5 and 15. Those are in
    // plain grid units, so the transform is restored first.
    p.save();
    p.translate(1, 2);
    p.scale(0.85, 0.85);
    drawEmail(p, c);
    p.restore();
    p.setPen(QPen(c.fill, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 13.5), QPointF(15, 13.5));
    p.drawLine(QPointF(11, 15), QPointF(15, 15));
}

void drawChat(QPainter &p, const Palette &c)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1.5, 2, 13, 9), 3, 3);
    bubble.moveTo(4, 10.5);
    bubble.lineTo(3.5, 14.5);
    bubble.lineTo(8, 10.5);
    p.setPen(QPen(c.ink, 0.8));
    p.setBrush(Qt::white);
    p.drawPath(bubble.simplified());
    p.setPen(QPen(c.fill, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i)
        p.drawPoint(QPointF(5 + i * 3, 6.5));
}

void drawComputer(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 0.9));
    p.setBrush(c.fill);
    p.drawRoundedRect(QRectF(1.5, 2, 13, 9), 1, 1);
    p.setBrush(c.ink);
    // The stand begins where the screen ends, at y = 11, and the foot where the stand ends, at 13,
    // so changing one height means moving the parts below it.
    p.drawRect(QRectF(6.5, 11, 3, 2));
    p.drawRect(QRectF(4, 13, 8, 1.5));
}

void drawNetwork(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 0.9));
    p.drawLine(QPointF(8, 6), QPointF(8, 10));
    // The crossbar ends at x = 3.5 and 12.5, the middles of the two lower boxes, from where the
    // short drops lead down to them.
    p.drawLine(QPointF(3.5, 10), QPointF(12.5, 10));
    p.drawLine(QPointF(3.5, 10), QPointF(3.5, 11));
    p.drawLine(QPointF(12.5, 10), QPointF(12.5, 11));
    p.setBrush(c.fill);
    p.drawRect(QRectF(5, 1.5, 6, 4.5));
    p.drawRect(QRectF(1, 11, 5, 3.5));
    p.drawRect(QRectF(10, 11, 5, 3.5));
}

// With linked set, two overlapping rings like those of a chain are added over the lower right
// corner; otherwise it is a plain table.
void drawTable(QPainter &p, const Palette &c, bool linked)
{
    p.setPen(QPen(c.ink, 0.9));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(c.fill);
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.drawLine(QPointF(1.5, 9), QPointF(14.5, 9));
    // The column line starts at the bottom of the header, so the header stays one undivided band.
    p.drawLine(QPointF(6, 5.5), QPointF(6, 13.5));
    if (linked) {
        p.setPen(QPen(c.accent, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(8, 8.5, 4, 4));
        p.drawEllipse(QRectF(10.5, 10.5, 4, 4));
    }
}

void drawForm(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 0.9));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setBrush(c.fill);
    p.drawRect(QRectF(4.5, 3.5, 7, 2.5));
    p.setPen(QPen(c.ink, 1));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(4.5, 8 + i * 2), QPointF(11.5, 8 + i * 2));
}

void drawGroup(QPainter &p, const Palette &c)
{
    // The same face colour as folderFace in main, given here a second time. Changing just one of
    // them makes the group folder and the link folder look different.
    drawFolder(p, c, QColor(0xf0, 0xc8, 0x60));
}

// The badge picks the small sign at the lower right: 2 is an arrow to the right, 3 a globe, 4 an
// export arrow and 5 an import arrow. Any other number, such as the 1 passed for the local base,
// leaves the plain cylinder.
void drawDatabase(QPainter &p, const Palette &c, int badge)
{
    p.setPen(QPen(c.ink, 0.9));
    p.setBrush(c.fill);
    QPainterPath body;
    body.moveTo(2.5, 3.5);
    body.lineTo(2.5, 12.5);
    // Starting at the left and sweeping by +180 goes through the bottom, which gives the rounded
    // foot of the cylinder.
    body.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
    body.lineTo(13.5, 3.5);
    p.drawPath(body);
    p.setBrush(c.fill.lighter(130));
    // The lid is centred on y = 3.5, where the sides of the body start, so it hides the open top
    // of the body and must be drawn after it.
    p.drawEllipse(QRectF(2.5, 1.5, 11, 4));
    if (badge == 2) {
        p.setPen(QPen(QColor(0x3a, 0x9a, 0x3a), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 13), QPointF(15, 13));
        p.drawLine(QPointF(13, 11), QPointF(15, 13));
        p.drawLine(QPointF(13, 15), QPointF(15, 13));
    } else if (badge == 3) {
        p.setPen(QPen(c.ink, 0.7));
        p.setBrush(QColor(0x6a, 0xb0, 0xe8));
        p.drawEllipse(QRectF(9, 9, 6.5, 6.5));
        p.drawLine(QPointF(9, 12.25), QPointF(15.5, 12.25));
        p.drawLine(QPointF(12.25, 9), QPointF(12.25, 15.5));
    } else if (badge == 4 || badge == 5) {
        // Export: an arrow leaving the base; import: an arrow coming into it.
        const bool out = badge == 4;
        p.setPen(QPen(out ? QColor(0xd0, 0x6a, 0x20) : QColor(0x3a, 0x9a, 0x3a), 1.8, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        // The shaft is the same both ways and just the head changes ends. For export the tip is at
        // 15.2 and the barbs start at 15.2 - 2.2 = 13; for import the tip is at 9.5 and the barbs
        // start at 9.5 + 2.2 = 11.7.
        const qreal tip = out ? 15.2 : 9.5;
        const qreal back = out ? -2.2 : 2.2;
        p.drawLine(QPointF(9.5, 12.5), QPointF(15.2, 12.5));
        p.drawPolyline(QPolygonF({{tip + back, 10.3}, {tip, 12.5}, {tip + back, 14.7}}));
    }
}

// A document of another program with an arrow into the project: the imports of outside projects.
void drawForeignImport(QPainter &p, const Palette &c, const QColor &mark)
{
    drawFile(p, c);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    // The coloured square on the page's corner is what tells one outside program's picture from
    // another, as the rest is the same for each mark.
    p.drawRect(QRectF(3.5, 1.5, 3, 3));
    p.setPen(QPen(QColor(0x3a, 0x9a, 0x3a), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow comes from beyond the page's right edge at x = 12.5 and has its head at 9, on the
    // page.
    p.drawLine(QPointF(9, 12.5), QPointF(15, 12.5));
    p.drawPolyline(QPolygonF({{11.2, 10.3}, {9, 12.5}, {11.2, 14.7}}));
}

// A thick arrow pointing up or down: the Up and Down buttons beside ordered tables.
void drawUpDownArrow(QPainter &p, const Palette &c, bool up)
{
    QPainterPath path;
    // Up and down are mirror images about y = 8. The base of the head stays there while tip and
    // tail swap between 2 and 14, so one set of path steps serves both directions.
    const qreal tip = up ? 2 : 14;
    const qreal base = 8;
    const qreal tail = up ? 14 : 2;
    path.moveTo(8, tip);
    path.lineTo(13.5, base);
    path.lineTo(10.5, base);
    path.lineTo(10.5, tail);
    path.lineTo(5.5, tail);
    path.lineTo(5.5, base);
    path.lineTo(2.5, base);
    path.closeSubpath();
    p.setPen(QPen(c.ink.darker(120), 0.8));
    p.setBrush(c.fill);
    p.drawPath(path);
}

// The same stroke as the horizontal bar of drawPlus, so the two buttons match in size and weight.
void drawMinus(QPainter &p, const Palette &)
{
    p.setPen(QPen(QColor(0xc8, 0x30, 0x30), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void drawCheckMark(QPainter &p, const Palette &)
{
    p.setPen(QPen(QColor(0x2e, 0x8b, 0x2e), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{3, 8.5}, {6.5, 12}, {13, 4}}));
}

// Used at size 32 for no.png and at 16 for delete.png; the scaling in writeIcon keeps the
// proportions.
void drawCrossMark(QPainter &p, const Palette &)
{
    p.setPen(QPen(QColor(0xc8, 0x30, 0x30), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void drawSearch(QPainter &p, const Palette &c)
{
    p.setPen(QPen(c.ink, 1.4));
    p.setBrush(QColor(0xdd, 0xee, 0xff));
    p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    p.setPen(QPen(c.ink, 2.6, Qt::SolidLine, Qt::RoundCap));
    // The lens has its centre at 6.25 and radius 4.25, so its rim crosses the diagonal near 9.26.
    // The handle starts slightly outside, at 9.8, and its round cap closes the gap without running
    // into the glass.
    p.drawLine(QPointF(9.8, 9.8), QPointF(13.8, 13.8));
}

void drawUnknownFile(QPainter &p, const Palette &c)
{
    // A thinner outline than in drawFile, because this picture is written at size 48, where 0.6
    // units already make 1.8 pixels.
    drawPage(p, c, 0.6);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c.fill.darker(130));
    p.drawText(QRectF(3.5, 5, 9, 9), Qt::AlignCenter, QStringLiteral("?"));
}

// The grey frame of a picture that is not shown.
void drawEmptyFrame(QPainter &p)
{
    // Takes the grey straight from disabled, so the frame looks inactive even though its pictures
    // are drawn with the normal palette.
    p.setPen(QPen(disabled.ink, 0.6));
    p.setBrush(QColor(0xf2, 0xf2, 0xf2));
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
}

// A picture that is not there: a grey frame crossed out.
void drawNoPicture(QPainter &p, const Palette &)
{
    drawEmptyFrame(p);
    p.setPen(QPen(disabled.ink, 0.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 5.5), QPointF(11.5, 10.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(4.5, 10.5));
}

// A picture on its way: a grey frame with an arrow pointing down into it.
void drawLoading(QPainter &p, const Palette &c)
{
    drawEmptyFrame(p);
    p.setPen(QPen(c.fill, 1.2, Qt::SolidLine, Qt::RoundCap));
    // The shaft ends inside the head, which begins at 8.5 and has its tip at 11.5, so the shaft's
    // round cap does not show beyond the point.
    p.drawLine(QPointF(8, 5), QPointF(8, 10.5));
    triangle(p, QPolygonF({{5.5, 8.5}, {10.5, 8.5}, {8, 11.5}}), c.fill);
}

// A table with an arrow leaving it (out) or entering it.
void drawTableArrow(QPainter &p, const Palette &c, bool out)
{
    p.setPen(QPen(c.ink, 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 9, 11));
    p.setPen(QPen(c.fill, 1));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(3, 5.5 + i * 3), QPointF(9, 5.5 + i * 3));
    const QColor arrow = out ? QColor(0x3a, 0x9a, 0x4a) : c.accent;
    p.setPen(QPen(arrow, 1.4, Qt::SolidLine, Qt::RoundCap));
    // The table's right edge is at x = 10.5 and both arrows cross it: outwards from 8 to a tip at
    // 15, inwards from 15 to a tip at 7. The shaft stops short of the tip so that the head stays
    // pointed.
    if (out) {
        p.drawLine(QPointF(8, 8), QPointF(12, 8));
        triangle(p, QPolygonF({{11.5, 5.5}, {15, 8}, {11.5, 10.5}}), arrow);
    } else {
        p.drawLine(QPointF(15, 8), QPointF(10, 8));
        triangle(p, QPolygonF({{10.5, 5.5}, {7, 8}, {10.5, 10.5}}), arrow);
    }
}

// One frame of the waiting animation: twelve dots on a circle, darker towards the head.
QImage spinnerFrame(int size, int frame, int frames)
{
    // No alpha channel: the frame is painted on solid white, and the GIF is written without a
    // transparent colour.
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    p.setPen(Qt::NoPen);
    // Both measures follow the size. At 32 the dots sit 11.5 pixels from the centre with a radius
    // of 2.7, so they reach 14.2 of the 16 pixels available and are not clipped.
    const qreal radius = size * 0.36;
    const qreal dot = size * 0.085;
    for (int i = 0; i < frames; ++i) {
        // How many steps the head has gone past dot i. Adding frames before the remainder keeps it
        // from going negative: in frame 0 of 12, dot 1 gives (0 - 1 + 12) % 12 = 11, the oldest.
        const int age = (frame - i + frames) % frames;
        // With 12 frames the head has shade 60 and the oldest dot 60 + 11 * 180 / 12 = 225, still
        // visible on white. The multiplication has to come before the integer division, or the
        // steps would be lost to rounding.
        const int shade = 60 + age * 180 / frames;
        p.setBrush(QColor(shade, shade, shade));
        p.save();
        p.rotate(i * 360.0 / frames);
        p.drawEllipse(QPointF(0, -radius), dot, dot);
        p.restore();
    }
    return image;
}

// Appends the codes of an LZW stream for 8-bit indexes that uses no dictionary entries: every
// pixel is sent as its own code and the table is cleared before the code width would grow.
QByteArray gifImageData(const QVector<uchar> &indexes)
{
    QByteArray bytes;
    // Bits that do not fill a byte yet wait here between codes. At most 7 are left over, so with 9
    // more the buffer holds no more than 16.
    quint32 buffer = 0;
    int bits = 0;
    // Packs codes with the lowest bit first, as GIF requires. The first clear code, 256, gives the
    // byte 0x00 and leaves one set bit; an index of 5 after it makes 5 * 2 + 1 = 11, so the next
    // byte is 0x0B and two bits remain.
    const auto emitCode = [&](int code) {
        buffer |= quint32(code) << bits;
        bits += 9;
        while (bits >= 8) {
            bytes.append(char(buffer & 0xff));
            buffer >>= 8;
            bits -= 8;
        }
    };
    // Both codes follow from 8-bit indexes, which take 0 to 255. They must agree with the code
    // size that writeSpinnerGif writes before the data.
    const int clear = 256;
    const int end = 257;
    int sinceClear = 0;
    emitCode(clear);
    for (uchar index : indexes) {
        // A decoder adds a table entry for every code after the first one since a clear, starting
        // at 258. After 254 pixels it has 253 entries, up to 510, so codes are still 9 bits wide.
        // Letting more pixels through would make the decoder switch to 10 bits while this code
        // keeps sending 9.
        if (sinceClear == 254) {
            emitCode(clear);
            sinceClear = 0;
        }
        emitCode(index);
        ++sinceClear;
    }
    emitCode(end);
    // The last bits go out in a byte of their own, padded with zeros above them; without it the
    // end code could be cut short.
    if (bits > 0)
        bytes.append(char(buffer & 0xff));
    return bytes;
}

// GIF stores 16-bit numbers with the low byte first, so 32 becomes 0x20 0x00. Anything above 65535
// would lose its upper bits.
void appendWord(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// A looping grey-scale GIF of the spinner frames.
bool writeSpinnerGif(const QString &path, int size, int frames, int delayCs)
{
    QByteArray out("GIF89a");
    appendWord(out, size);
    appendWord(out, size);
    out.append(char(0xf7)); // global table of 256 colours
    out.append(char(0));
    out.append(char(0));
    // Entry i of the table is the grey (i, i, i), so a pixel's grey value can be used directly as
    // its index, without any search for colours.
    for (int i = 0; i < 256; ++i)
        out.append(QByteArray(3, char(i)));
    out.append(QByteArray::fromHex("21ff0b"));
    out.append("NETSCAPE2.0");
    out.append(QByteArray::fromHex("0301000000")); // loop for ever, then the block end
    for (int frame = 0; frame < frames; ++frame) {
        const QImage image = spinnerFrame(size, frame, frames);
        QVector<uchar> indexes;
        indexes.reserve(size * size);
        // Rows from the top, each from left to right, the order in which a GIF that is not
        // interlaced stores its pixels. The frames are grey already, so qGray returns each value
        // unchanged.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                indexes.append(uchar(qGray(image.pixel(x, y))));
        // Opens the control block that carries the delay. It applies to the one image after it, so
        // it is repeated for every frame.
        out.append(QByteArray::fromHex("21f904"));
        out.append(char(0x04)); // leave the frame in place
        appendWord(out, delayCs);
        out.append(char(0));
        out.append(char(0));
        // Starts the image itself: left and top at 0 and the full size, so each frame covers the
        // one before, followed by a zero because the frame has no colour table of its own.
        out.append(char(0x2c));
        appendWord(out, 0);
        appendWord(out, 0);
        appendWord(out, size);
        appendWord(out, size);
        out.append(char(0));
        // The index width in bits. Decoders derive the clear code 256, the end code 257 and the
        // first code width of 9 from it, the values gifImageData is built on.
        out.append(char(8));
        const QByteArray data = gifImageData(indexes);
        // GIF data travels in blocks of at most 255 bytes, each led by its length in one byte. A
        // frame of 32 by 32 pixels takes 1159 bytes: four full blocks and one of 139.
        for (int at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        // A block of length zero ends the frame's data; without it a decoder would read the next
        // frame's header as more pixels.
        out.append(char(0));
    }
    out.append(char(0x3b));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

} // namespace

// Exits with 0 when every picture was written, 1 when at least one failed and 2 when the folder
// argument is missing or there are too many.
int main(int argc, char *argv[])
{
    // Needed before any drawing that paints text, since Qt's fonts depend on the application
    // object.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: drawStyleIcons <folder of the pictures, normally src/img>\n";
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));

    // The table below fills the fields by position, so their order here must not change without
    // changing the rows.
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
    const auto drawObjectList = [](QPainter &p, const Palette &c) { drawTable(p, c, false); };
    const auto drawObjectLink = [](QPainter &p, const Palette &c) { drawTable(p, c, true); };
    const auto drawLocalBase = [](QPainter &p, const Palette &c) { drawDatabase(p, c, 1); };
    const auto drawSharedBase = [](QPainter &p, const Palette &c) { drawDatabase(p, c, 2); };
    const auto drawRemoteBase = [](QPainter &p, const Palette &c) { drawDatabase(p, c, 3); };
    const auto drawExportBase = [](QPainter &p, const Palette &c) { drawDatabase(p, c, 4); };
    const auto drawImportBase = [](QPainter &p, const Palette &c) { drawDatabase(p, c, 5); };
    const auto drawMavo = [](QPainter &p, const Palette &c) { drawForeignImport(p, c, QColor(0x8a, 0x4a, 0xc8)); };
    const auto drawTorelDoc = [](QPainter &p, const Palette &c) { drawForeignImport(p, c, QColor(0x2a, 0x7a, 0xb8)); };
    const auto drawUp = [](QPainter &p, const Palette &c) { drawUpDownArrow(p, c, true); };
    const auto drawDown = [](QPainter &p, const Palette &c) { drawUpDownArrow(p, c, false); };
    // Palette has no folder colour, so the disabled picture is recognised by its ink. This works
    // as long as the two palettes have different inks.
    const auto drawLinkFolder = [folderFace](QPainter &p, const Palette &c) {
        drawFolder(p, c, c.ink == disabled.ink ? c.fill : folderFace);
    };
    // Makes a drawing for one map sign. Face and mark are captured by value because the arguments
    // are temporaries, gone by the time the drawing runs.
    const auto mapSign = [](const QColor &face, const QString &mark) {
        return [face, mark](QPainter &p, const Palette &) { drawRoundSign(p, face, mark); };
    };
    const auto drawExportRecords = [](QPainter &p, const Palette &c) { drawTableArrow(p, c, true); };
    const auto drawImportRecords = [](QPainter &p, const Palette &c) { drawTableArrow(p, c, false); };
    // Leaves the image as writeIcon cleared it, which gives a fully transparent picture.
    const auto drawNothing = [](QPainter &, const Palette &) {};
    // One row for each picture. Names have to be unique, as a later row with the same name would
    // overwrite the earlier file without any message.
    const std::vector<Icon> icons = {
        {QStringLiteral("alert.png"), QString(), drawAlert, 32},
        {QStringLiteral("clock.png"), QString(), drawClock, 16},
        {QStringLiteral("btn/btn_down.png"), QStringLiteral("btn/btn_down_dis.png"), drawDownArrow, 16},
        {QStringLiteral("btn/btn_right.png"), QStringLiteral("btn/btn_right_dis.png"), drawRightArrow, 16},
        {QStringLiteral("btn/btn_objclean.png"), QStringLiteral("btn/btn_objclean_dis.png"), drawCross, 16},
        {QStringLiteral("btn/add.png"), QString(), drawPlus, 16},
        {QStringLiteral("btn/list.png"), QString(), drawList, 16},
        {QStringLiteral("btn/search.png"), QString(), drawSearch, 16},
        {QStringLiteral("btn/prev.png"), QStringLiteral("btn/prev_dis.png"), drawPrev, 16},
        {QStringLiteral("btn/next.png"), QStringLiteral("btn/next_dis.png"), drawNext, 16},
        {QStringLiteral("btn/marker.png"), QStringLiteral("btn/marker_dis.png"), drawMarker, 16},
        {QStringLiteral("btn/email.png"), QStringLiteral("btn/email_dis.png"), drawEmail, 16},
        {QStringLiteral("btn/world.png"), QStringLiteral("btn/world_dis.png"), drawWorld, 16},
        {QStringLiteral("btn/link-folder.png"), QStringLiteral("btn/link-folder-dis.png"), drawLinkFolder, 16},
        {QStringLiteral("btn/link-file.png"), QStringLiteral("btn/link-file-dis.png"), drawFile, 16},
        {QStringLiteral("dir/tree.png"), QStringLiteral("dir/tree_dis.png"), drawTree, 16},
        {QStringLiteral("module.png"), QString(), drawModule, 16},
        {QStringLiteral("pic.png"), QString(), drawPicture, 16},
        {QStringLiteral("settings.png"), QString(), drawGear, 16},
        {QStringLiteral("help.png"), QString(), drawHelp, 16},
        {QStringLiteral("function.png"), QString(), drawFunction, 16},
        {QStringLiteral("info.png"), QString(), drawInfo, 16},
        {QStringLiteral("btn/email-air.png"), QString(), drawEmailAir, 16},
        {QStringLiteral("chat.png"), QString(), drawChat, 24},
        {QStringLiteral("local.png"), QString(), drawComputer, 24},
        {QStringLiteral("net.png"), QString(), drawNetwork, 24},
        {QStringLiteral("globe.png"), QString(), drawWorld, 24},
        {QStringLiteral("om/obj_list.png"), QString(), drawObjectList, 16},
        {QStringLiteral("om/obj_link.png"), QString(), drawObjectLink, 16},
        {QStringLiteral("om/form.png"), QString(), drawForm, 16},
        {QStringLiteral("dir/group.png"), QString(), drawGroup, 16},
        {QStringLiteral("db/db.png"), QString(), drawLocalBase, 16},
        {QStringLiteral("db/db-share.png"), QString(), drawSharedBase, 16},
        {QStringLiteral("db/db-net.png"), QString(), drawRemoteBase, 16},
        {QStringLiteral("yes.png"), QString(), drawCheckMark, 32},
        {QStringLiteral("no.png"), QString(), drawCrossMark, 32},
        {QStringLiteral("delete.png"), QString(), drawCrossMark, 16},
        {QStringLiteral("db/db_export.png"), QString(), drawExportBase, 16},
        {QStringLiteral("db/db_import.png"), QString(), drawImportBase, 16},
        {QStringLiteral("mavo.png"), QString(), drawMavo, 16},
        {QStringLiteral("torel_doc.png"), QString(), drawTorelDoc, 16},
        {QStringLiteral("map/bing.png"), QString(), mapSign(QColor(0x00, 0x80, 0x80), QStringLiteral("B")), 16},
        {QStringLiteral("map/google.png"), QString(), mapSign(QColor(0x42, 0x85, 0xf4), QStringLiteral("G")), 16},
        {QStringLiteral("map/mapquest.png"), QString(), mapSign(QColor(0x3a, 0x9a, 0x4a), QStringLiteral("M")), 16},
        {QStringLiteral("map/yahoo.png"), QString(), mapSign(QColor(0x72, 0x3a, 0xb0), QStringLiteral("Y")), 16},
        {QStringLiteral("map/yandex.png"), QString(), mapSign(QColor(0xe0, 0x3a, 0x2a), QStringLiteral("Y")), 16},
        {QStringLiteral("nofile.png"), QString(), drawNoPicture, 48},
        {QStringLiteral("load.png"), QString(), drawLoading, 48},
        {QStringLiteral("unknown_file.png"), QString(), drawUnknownFile, 48},
        {QStringLiteral("empty16.png"), QString(), drawNothing, 16},
        {QStringLiteral("rec_export.png"), QString(), drawExportRecords, 16},
        {QStringLiteral("rec_import.png"), QString(), drawImportRecords, 16},
        {QStringLiteral("btn/up.png"), QString(), drawUp, 16},
        {QStringLiteral("btn/down.png"), QString(), drawDown, 16},
        {QStringLiteral("plus.png"), QString(), drawPlus, 16},
        {QStringLiteral("minus.png"), QString(), drawMinus, 16},
    };

    int failed = 0;
    // A failure is counted and the run goes on, so one bad path does not keep the other pictures
    // from being written.
    for (const Icon &icon : icons) {
        if (!writeIcon(root.filePath(icon.name), icon.size, normal, icon.draw))
            ++failed;
        // The same drawing runs a second time with the grey palette, for rows that name a disabled
        // file.
        if (!icon.disabled.isEmpty() && !writeIcon(root.filePath(icon.disabled), icon.size, disabled, icon.draw))
            ++failed;
    }
    // Twelve frames of 8 hundredths of a second make one turn in 0.96 seconds.
    if (!writeSpinnerGif(root.filePath(QStringLiteral("progress.gif")), 32, 12, 8))
        ++failed;
    if (failed)
        err << failed << " pictures could not be written under " << root.path() << "\n";
    return failed ? 1 : 0;
}
