#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// An EAN-13 symbol: the check digit of the first twelve digits, the bar pattern of 113
// modules (quiet zones, guards, the six left digits in the number sets the leading digit
// chooses, the six right digits) and the digits under it.
class Ean13
{
public:
    explicit Ean13(const QString &code);

    // A code of 12 digits gets its check digit; of 13 the 13th is drawn as given. Longer
    // codes are cut to 13; a character that is no digit counts and is encoded as 0.
    void setCode(const QString &code);
    QString encodeDigits(const QString &digits, const QStringList &table) const;

    // Fills the rectangle with white, paints the bars and the digits, and ends the painter.
    // Each module is a whole number of pixels (the widest that fits), the symbol centred; the
    // pixels left over widen the quiet zones.
    void draw(const QRectF &rect, QPainter *painter, bool antialias);

    // The nominal size of the symbol in millimetres, at which the digits are 8 points high.
    double nominalWidth() const { return m_nominalWidth; }
    double nominalHeight() const { return m_nominalHeight; }

    int checkDigit() const { return m_checkDigit; }
    QString digits() const { return m_digits; }
    QString barPattern() const { return m_pattern; }
    QString leadingDigit() const { return m_leadingDigit; }
    QString leftGroup() const { return m_leftGroup; }
    QString rightGroup() const { return m_rightGroup; }

    static const int kModules = 113;

private:
    QStringList m_lCodes;
    QStringList m_gCodes;
    QStringList m_rCodes;
    QStringList m_parity;
    QString m_quietZone;
    QString m_edgeGuard;
    QString m_centreGuard;
    double m_nominalWidth;
    double m_nominalHeight;
    double m_fontSize;
    int m_checkDigit = 0;
    QString m_digits;
    QString m_leadingParity;
    QString m_pattern;
    QString m_leadingDigit;
    QString m_leftGroup;
    QString m_rightGroup;
};
