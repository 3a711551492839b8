#pragma once

#include "classes/barcode/BarcodeCommon.h"

#include <QStringList>
#include <QVector>

// Code 128 with the automatic choice of code sets (mode 0) or one fixed code set: A (1), B (2)
// or C (3). The data is cut into elements (single characters, digit pairs for set C), start and
// code-set names are put in front of the elements that need them, and every element is looked
// up in the table of the 107 symbols. The function characters FNC1 to FNC4 are written in the
// data as U+00C8, U+00C9, U+00CA and U+00CB.
class Code128 : public BarcodeCommon
{
    Q_OBJECT
public:
    enum Column { ValueColumn = 0, SetA = 1, SetB = 2, SetC = 3, PatternColumn = 4 };

    Code128(const QString &data, int mode);

    QString Encode() override;

    // The start or code-set rows an element calls for; *column is the column whose text names
    // them ("START_C", "CODE_B", ...).
    QList<QStringList> findStartorCodeCharacter(const QString &element, int *column);
    // Every row whose text in the column equals the text exactly, in table order.
    QList<QStringList> findRows(int column, const QString &text) const;
    // The pattern of the check symbol of the elements last encoded.
    QString calculateCheckDigit() const;

    QStringList formattedData;

private:
    void buildPatternTable();
    void breakUpDataForEncoding();
    void insertStartandCodeCharacters();
    // The row an element is encoded with in this mode; empty when there is none.
    QStringList encodingRow(const QString &element) const;
    static bool isNumberCharacter(QChar c);

    int mode;
    QVector<QStringList> table;
    QStringList startCharacter;
    QList<int> encodedValues;
};
