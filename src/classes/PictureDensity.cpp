#include "PictureDensity.h"

#include <QtGlobal>

namespace {

// 96 dots an inch in dots per metre.
const double kDotsPerMeter96 = 96 / 0.0254;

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
