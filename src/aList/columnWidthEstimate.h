#pragma once

#include <QFontMetrics>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <array>

// Finds the few texts of each column that can be its widest, without laying out every text:
// a text of plain letters, digits and punctuation is estimated by the sum of its characters'
// advances (looked up once per character); any other text is measured exactly. The estimate
// differs from the laid-out width only by kerning, so every text within a small margin of a
// column's widest estimate stays a candidate, and laying out the candidates alone gives the
// column's true width.
class columnWidthEstimate
{
public:
    columnWidthEstimate(const QFontMetrics &metrics, int columns);

    void add(int column, const QString &text);
    // The distinct texts of the column that may be its widest (at most twelve).
    QStringList widestTexts(int column) const;

private:
    int estimate(const QString &text);
    static int margin(int width);

    QFontMetrics m_metrics;
    // Advances of the characters up to the end of Cyrillic in an array, of the rest by hash;
    // -1 until looked up.
    static constexpr int FlatCharacters = 0x530;
    std::array<int, FlatCharacters> m_flatAdvances;
    QHash<QChar, int> m_advances;
    struct Column
    {
        int widest = -1;
        QHash<QString, int> candidates;
    };
    QVector<Column> m_columns;
};
