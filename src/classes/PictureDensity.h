#pragma once

#include <QString>

class QImage;

// Pictures placed by their pixels (Writer's templates give each pixel 15 hundredths of a
// millimetre, a picture without a resolution counts 96 dots an inch) keep their place on the
// page when they are drawn finer: a picture whose resolution is a whole multiple of 96 dots an
// inch counts that many of its pixels, in each direction, as one. The program's barcodes are
// drawn so, at barcodeFactor times 96 dots an inch.
//
// A picture may ask for its true size, the size its resolution gives, in every kind of document:
// the program's barcodes do, since a scanner reads their bars only as wide as they were drawn
// for (Writer's 15 hundredths of a millimetre a pixel would make an EAN-13 21 mm wide, too
// narrow to scan). The mark is a text of the picture's file.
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

    // Marks the picture as one placed at its true size.
    static void markTrueSize(QImage *image);
    // Whether the picture, or the picture file, is so marked.
    static bool isTrueSize(const QImage &image);
    static bool isTrueSize(const QString &file);
};
