#pragma once

// Pictures placed by their pixels (Writer's templates give each pixel 15 hundredths of a
// millimetre, a picture without a resolution counts 96 dots an inch) keep their place on the
// page when they are drawn finer: a picture whose resolution is a whole multiple of 96 dots an
// inch counts that many of its pixels, in each direction, as one. The program's barcodes are
// drawn so, at barcodeFactor times 96 dots an inch.
class PictureDensity
{
public:
    static const int barcodeFactor = 4;
    static const int maxFactor = 16;

    // The dots per metre of a picture drawn at factor times 96 dots an inch.
    static int dotsPerMeter(int factor);
    // The factor of a resolution in dots per metre: a whole multiple of 96 dots an inch from 2
    // to maxFactor, within the rounding of stored sizes (2 %); else 1.
    static int factor(double dotsPerMeter);
};
