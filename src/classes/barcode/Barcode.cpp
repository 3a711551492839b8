/*
 * Turns data into a picture in two steps: Draw picks a symbology and has it encode the data into a
 * module string, then drawImage paints that string. The string is passed through encodedValue, so
 * drawImage works only after a successful encoding. A symbology that refuses the data leaves the
 * string empty, which ends in a null image.
 */
#include "Barcode.h"

#include "symbologies/Code128.h"
#include "symbologies/Interleaved2of5.h"

#include <QDebug>

Barcode::Barcode(int type, const QString &data, int width, int height, const QColor &foreColor,
                 const QColor &backColor)
    : type(type)
    , rawData(data)
    , width(width)
    , height(height)
    , foreColor(foreColor)
    , backColor(backColor)
{
}

// Defined here, where BarcodeCommon is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
Barcode::~Barcode() = default;

QImage Barcode::Draw()
{
    if (rawData.trimmed().isEmpty()) {
        qWarning() << "EENCODE-1: Input data not allowed to be blank.";
        return QImage();
    }
    if (type == Unspecified) {
        qWarning() << "EENCODE-2: Symbology type not allowed to be unspecified.";
        return QImage();
    }
    encodedValue.clear();
    if (type == Interleaved2of5Type) {
        symbology = std::make_unique<Interleaved2of5>(rawData);
    } else if (type >= Code128Auto && type <= Code128C) {
        // The offset from Code128Auto is the mode: 27 gives 0 (automatic), 30 gives 3 (set C).
        symbology = std::make_unique<Code128>(rawData, type - Code128Auto);
    } else {
        qWarning() << "Unsupported encoding type specified.";
        symbology.reset();
        image = QImage();
        return image;
    }
    encodedValue = symbology->Encode();
    // Encoding may have padded the data, so the padded form is taken back.
    rawData = symbology->rawData;
    image = drawImage();
    return image;
}

QImage Barcode::drawImage()
{
    if (encodedValue.isEmpty()) {
        qWarning() << "EGENERATE_IMAGE-1: Must be encoded first.";
        return QImage();
    }
    QImage result(width, height, QImage::Format_Mono);
    if (result.isNull())
        return result;
    result.setColorTable({backColor.rgb(), foreColor.rgb()});
    const int n = encodedValue.size();
    // Whole pixels per module keep the bars equally wide: 46 modules in 200 pixels get 4 each, and
    // the 16 left over give an offset of 8.
    const int moduleWidth = width / n;
    const int offset = (width % n) / 2;
    if (moduleWidth < 1) {
        qWarning() << "EGENERATE_IMAGE-2: Image size specified not large enough to draw image. (Bar size "
                      "determined to be less than 1 pixel)";
        return result;
    }
    result.fill(0);
    for (int i = 0; i < n; ++i) {
        if (encodedValue.at(i) != QLatin1Char('1'))
            continue;
        const int left = i * moduleWidth + offset;
        for (int y = 0; y < height; ++y) {
            for (int x = left; x < left + moduleWidth; ++x)
                result.setPixel(x, y, 1);
        }
    }
    return result;
}
