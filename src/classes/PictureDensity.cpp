#include "PictureDensity.h"

#include <QImage>
#include <QImageReader>
#include <QtGlobal>

namespace {

// 96 dots an inch in dots per metre.
const double kDotsPerMeter96 = 96 / 0.0254;

const QString kSizeKey = QStringLiteral("VexaPlacedSize");
const QString kTrueSize = QStringLiteral("true");

} // namespace

int PictureDensity::dotsPerMeter(int factor)
{
    return qRound(kDotsPerMeter96 * factor);
}

int PictureDensity::factor(double dotsPerMeter)
{
    if (!(dotsPerMeter > 0))
        return 1;
    const double ratio = dotsPerMeter / kDotsPerMeter96;
    const int whole = qRound(ratio);
    if (whole < 2 || whole > maxFactor || qAbs(ratio / whole - 1) > 0.02)
        return 1;
    return whole;
}

void PictureDensity::markTrueSize(QImage *image)
{
    image->setText(kSizeKey, kTrueSize);
}

bool PictureDensity::isTrueSize(const QImage &image)
{
    return image.text(kSizeKey) == kTrueSize;
}

bool PictureDensity::isTrueSize(const QString &file)
{
    // The text chunks come before the picture's data: only they are read.
    return QImageReader(file).text(kSizeKey) == kTrueSize;
}
