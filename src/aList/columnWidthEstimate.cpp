/*
 * Finds the likely widest texts of each column cheaply, so that not every cell needs exact
 * measuring. add sums cached character advances for a text, compares the sum with the widest so
 * far in its column, and can keep the text as a candidate if it comes within a margin; widestTexts
 * returns the candidates.
 */
#include "columnWidthEstimate.h"

namespace {

constexpr int MaximumCandidates = 12;

// Characters whose advances simply add up: no marks, no surrogates, no scripts that shape
// their letters together.
bool addsUp(QChar c)
{
    if (c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Format)
        return false;
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Cyrillic:
    case QChar::Script_Greek:
        return true;
    default:
        return false;
    }
}

} // namespace

columnWidthEstimate::columnWidthEstimate(const QFontMetrics &metrics, int columns)
    : m_metrics(metrics)
    , m_columns(columns)
{
    // -1 means not measured yet.
    m_flatAdvances.fill(-1);
}

int columnWidthEstimate::margin(int width)
{
    // Allows for the error of a plain sum: a width of 320 gives 4 + 10 = 14.
    return 4 + width / 32;
}

int columnWidthEstimate::estimate(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        int *advance = nullptr;
        if (code < FlatCharacters) {
            advance = &m_flatAdvances[code];
        } else {
            auto found = m_advances.find(c);
            if (found == m_advances.end())
                found = m_advances.insert(c, -1);
            advance = &found.value();
        }
        if (*advance < 0) {
            // One character that cannot be summed makes the whole text be measured at once.
            if (!addsUp(c))
                return m_metrics.horizontalAdvance(text);
            *advance = m_metrics.horizontalAdvance(c);
        }
        width += *advance;
    }
    return width;
}

void columnWidthEstimate::add(int column, const QString &text)
{
    Column &entry = m_columns[column];
    const int width = estimate(text);
    // With a widest of 320, texts below 306 are dropped.
    if (width < entry.widest - margin(entry.widest))
        return;
    if (width > entry.widest) {
        entry.widest = width;
        const int least = width - margin(width);
        // A new widest raises the limit, so older candidates may fall below it.
        for (auto it = entry.candidates.begin(); it != entry.candidates.end();) {
            if (it.value() < least)
                it = entry.candidates.erase(it);
            else
                ++it;
        }
    }
    if (entry.candidates.size() < MaximumCandidates)
        entry.candidates.insert(text, width);
}

QStringList columnWidthEstimate::widestTexts(int column) const
{
    return m_columns.at(column).candidates.keys();
}
