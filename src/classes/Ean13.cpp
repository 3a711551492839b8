/*
 * Turns a numeric code into the bar pattern of an EAN-13 symbol and paints it. The constructor
 * fills the encoding tables and hands its code to setCode, which derives the check digit, a string
 * of '0' and '1' modules and the digit groups. draw only reads that stored result, so one symbol
 * can be painted at several sizes, each time with a newly begun painter.
 */
#include "Ean13.h"

#include <QFont>
#include <QPainter>
#include <QPaintDevice>

Ean13::Ean13(const QString &code)
    : m_lCodes{"0001101", "0011001", "0010011", "0111101", "0100011",
               "0110001", "0101111", "0111011", "0110111", "0001011"}
    , m_gCodes{"0100111", "0110011", "0011011", "0100001", "0011101",
               "0111001", "0000101", "0010001", "0001001", "0010111"}
    , m_rCodes{"1110010", "1100110", "1101100", "1000010", "1011100",
               "1001110", "1010000", "1000100", "1001000", "1110100"}
    , m_parity{"000000", "001011", "001101", "001110", "010011",
               "011001", "011100", "010101", "010110", "011010"}
    , m_quietZone(QStringLiteral("000000000"))
    , m_edgeGuard(QStringLiteral("101"))
    , m_centreGuard(QStringLiteral("01010"))
    , m_nominalWidth(37.29)
    , m_nominalHeight(25.93)
    , m_fontSize(8.0)
{
    // Has to follow the tables, because setCode looks its patterns up in them.
    setCode(code);
}

// A missing position or a character without a digit value gives 0, so the result is a valid index
// into the ten-entry tables.
static int digitAt(const QString &text, int index)
{
    const int value = index < text.size() ? text.at(index).digitValue() : -1;
    return value >= 0 && value <= 9 ? value : 0;
}

void Ean13::setCode(const QString &code)
{
    // An empty code keeps the symbol set before.
    if (code.isEmpty())
        return;
    m_digits = code.left(13);
    int sum = 0;
    for (int i = 0; i < m_digits.size(); ++i)
        sum += digitAt(m_digits, i) * (i % 2 ? 3 : 1);
    // The outer % 10 turns 10 into 0 when the sum is a multiple of ten. 400638133393 sums to 89,
    // which gives 10 - 9 = 1.
    m_checkDigit = (10 - sum % 10) % 10;
    m_digits += QString::number(m_checkDigit);

    // A leading 4 selects 010011: the left digits take m_lCodes where it has 0 and m_gCodes where
    // it has 1. The leading digit gets no bars of its own.
    m_leadingParity = m_parity.at(digitAt(m_digits, 0));
    QString left;
    for (int i = 1; i <= 6 && i < m_digits.size(); ++i) {
        const bool even = m_leadingParity.at(i - 1) == QLatin1Char('1');
        left += encodeDigits(m_digits.mid(i, 1), even ? m_gCodes : m_lCodes);
    }
    m_pattern = m_quietZone + m_edgeGuard + left + m_centreGuard + encodeDigits(m_digits.mid(7, 6), m_rCodes)
                + m_edgeGuard + m_quietZone;
    m_leadingDigit = m_digits.left(1);
    m_leftGroup = m_digits.mid(1, 6);
    m_rightGroup = m_digits.mid(7, 6);
}

QString Ean13::encodeDigits(const QString &digits, const QStringList &table) const
{
    QString out;
    for (int i = 0; i < digits.size(); ++i)
        out += table.at(digitAt(digits, i));
    return out;
}

void Ean13::draw(const QRectF &rect, QPainter *painter, bool antialias)
{
    if (m_digits.isEmpty())
        return;
    painter->save();
    const int width = int(rect.width());
    const int height = int(rect.height());
    painter->setViewport(int(rect.x()), int(rect.y()), width, height);
    painter->setWindow(0, 0, width, height);
    painter->fillRect(QRect(0, 0, width, height), Qt::white);

    // Every module a whole number of pixels wide, the symbol in the middle: bars of one width
    // read alike wherever they fall. Only a rectangle narrower than the modules shares pixels.
    const double module = width >= kModules ? double(width / kModules) : rect.width() / kModules;
    // At 300 pixels a module is 2 wide, and half of the 74 left over, 37, goes before the symbol.
    const double left = width >= kModules ? double((width - kModules * int(module)) / 2) : 0.0;
    // Ratio of the rectangle to the nominal width in pixels: at 96 dpi that is about 141, so 282
    // pixels double the font to 16 points.
    const double scale = rect.width() / (m_nominalWidth * painter->device()->logicalDpiX() / 25.4);
    painter->setRenderHint(QPainter::Antialiasing, antialias);
    QFont font(QStringLiteral("arial"));
    font.setPointSizeF(scale * m_fontSize);
    painter->setFont(font);
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));

    const QRectF origin;
    const double textHeight = painter->boundingRect(origin, Qt::AlignLeft, m_pattern.left(1)).height();

    painter->save();
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < m_pattern.size(); ++i) {
        if (m_pattern.at(i) == QLatin1Char('1')) {
            // Digit bars stop above the text, guard bars run the full height. Modules 12, 54 and
            // 58 are '0' for all digits, so it does not matter on which side of the bounds they
            // fall.
            const bool digitGroup = (i >= 13 && i <= 54) || (i >= 58 && i <= 100);
            painter->fillRect(QRectF(left + i * module, 0, module, digitGroup ? rect.height() - textHeight : rect.height()),
                              Qt::black);
        }
    }
    painter->restore();

    const int top = Qt::AlignTop;
    const double leadingHeight = painter->boundingRect(origin, Qt::AlignRight | top, m_leadingDigit).height();
    painter->translate(left + 8 * module, rect.height() - leadingHeight);
    painter->drawText(painter->boundingRect(origin, Qt::AlignRight | top, m_leadingDigit), Qt::AlignRight | top,
                      m_leadingDigit);
    // The translations add up: the groups are centred on modules 8 + 25 = 33 and 33 + 47 = 80, the
    // middles of their bars.
    painter->translate(25 * module, 0);
    painter->drawText(painter->boundingRect(origin, Qt::AlignHCenter | top, m_leftGroup), Qt::AlignHCenter | top,
                      m_leftGroup);
    painter->translate(47 * module, 0);
    painter->drawText(painter->boundingRect(origin, Qt::AlignHCenter | top, m_rightGroup), Qt::AlignHCenter | top,
                      m_rightGroup);

    painter->restore();
    painter->end();
}
