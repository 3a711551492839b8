/*
 * Holds the data for the symbologies, with a fallback Encode that yields nothing.
 */
#include "BarcodeCommon.h"

#include <QDebug>

BarcodeCommon::BarcodeCommon(const QString &data)
    : rawData(data)
{
}

BarcodeCommon::~BarcodeCommon() = default;

QString BarcodeCommon::Encode()
{
    qWarning() << "WARNING! virtual BarcodeCommon::Encode";
    return QString();
}

bool BarcodeCommon::isNumericOnly(const QString &text)
{
    // The flag turns false for empty text, letters and values beyond 64 bits.
    bool ok = false;
    text.toLongLong(&ok, 10);
    return ok;
}
