#pragma once

#include "classes/barcode/BarcodeCommon.h"

#include <QStringList>

// Interleaved 2 of 5: digits in pairs, the first of a pair in the bars, the second in the
// spaces, between the start pattern "1010" and the stop pattern "1101"; no check digit. Data
// of odd length gets a leading "0".
class Interleaved2of5 : public BarcodeCommon
{
    Q_OBJECT
public:
    explicit Interleaved2of5(const QString &data);

    QString Encode() override;

private:
    QStringList patterns; // by digit: five elements, "N" narrow, "W" wide
};
