#pragma once

#include <QObject>
#include <QString>

// The base of the barcode symbologies: the data to encode and the encoding into a module
// string, one character per module, "1" dark and "0" light.
class BarcodeCommon : public QObject
{
    Q_OBJECT
public:
    explicit BarcodeCommon(const QString &data);
    ~BarcodeCommon() override;

    // The module string of rawData; empty when the data cannot be encoded. A symbology may
    // change rawData (padding) while it encodes.
    virtual QString Encode();

    // Whether the whole text reads as a signed 64-bit decimal integer.
    static bool isNumericOnly(const QString &text);

    QString rawData;
};
