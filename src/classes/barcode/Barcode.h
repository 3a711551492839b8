#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class BarcodeCommon;

// One barcode picture of a fixed pixel size: the data is encoded by the symbology of the type
// and every dark module drawn as a bar over the full height. Types: 7 Interleaved 2 of 5, 27
// Code 128 with automatic code sets, 28 to 30 Code 128 in code set A, B or C. The modules share
// the width equally; what is left over is split between the two sides, no other quiet zone is
// added and no text is drawn. Failures are diagnostic lines and a null image.
class Barcode : public QObject
{
    Q_OBJECT
public:
    enum Type { Unspecified = 0, Interleaved2of5Type = 7, Code128Auto = 27, Code128A = 28, Code128B = 29, Code128C = 30 };

    Barcode(int type, const QString &data, int width, int height, const QColor &foreColor, const QColor &backColor);
    ~Barcode() override;

    QImage Draw();
    QImage drawImage();

    int type;
    QString rawData;
    QString encodedValue;
    int width;
    int height;
    QColor foreColor;
    QColor backColor;
    std::unique_ptr<BarcodeCommon> symbology;
    QImage image;
};
