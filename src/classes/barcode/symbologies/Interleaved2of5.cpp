/*
 * Checks the data, then weaves the digits pair by pair into modules, with a wide element two
 * modules long and a narrow one one. Every digit has two wide elements of five, so a pair takes 14
 * modules.
 */
#include "Interleaved2of5.h"

#include <QDebug>

Interleaved2of5::Interleaved2of5(const QString &data)
    : BarcodeCommon(data)
    , patterns({QStringLiteral("NNWWN"), QStringLiteral("WNNNW"), QStringLiteral("NWNNW"),
                QStringLiteral("WWNNN"), QStringLiteral("NNWNW"), QStringLiteral("WNWNN"),
                QStringLiteral("NWWNN"), QStringLiteral("NNNWW"), QStringLiteral("WNNWN"),
                QStringLiteral("NWNWN")})
{
}

QString Interleaved2of5::Encode()
{
    // Padding comes before the check and changes rawData itself, where Barcode::Draw picks it up.
    if (rawData.size() % 2 == 1)
        rawData.prepend(QLatin1Char('0'));
    // A sign passes the numeric test but has no pattern: only the ten digits are encoded.
    bool digitsOnly = isNumericOnly(rawData);
    // Only ASCII digits pass, which keeps digitValue within the ten patterns.
    for (const QChar c : qAsConst(rawData))
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digitsOnly) {
        qWarning() << "EI25-2: Numeric Data Only";
        return QString();
    }
    QString result = QStringLiteral("1010");
    // The even length gives each first digit a partner. For "05" the bars NNWWN and spaces WNWNN
    // merge into "10010110011010".
    for (int i = 0; i + 1 < rawData.size(); i += 2) {
        const QString &bars = patterns.at(rawData.at(i).digitValue());
        const QString &spaces = patterns.at(rawData.at(i + 1).digitValue());
        for (int k = 0; k < 5; ++k) {
            result += bars.at(k) == QLatin1Char('N') ? QStringLiteral("1") : QStringLiteral("11");
            result += spaces.at(k) == QLatin1Char('N') ? QStringLiteral("0") : QStringLiteral("00");
        }
    }
    result += QStringLiteral("1101");
    return result;
}
