#include "unicodeExtension.h"

#include <QCollator>
#include <QStringView>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Per-connection state: the collator of LOCALE and scratch buffers reused by every comparison,
// so that comparing never allocates once the buffers have grown. A connection
// is used by one thread at a time, so the buffers need no lock.
struct ExtensionState
{
    explicit ExtensionState(const QLocale &locale)
        : collator(locale)
    {
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(false);
        collator.setIgnorePunctuation(false);
        // The collator prepares itself on first use; do it now rather than inside a sort.
        collator.compare(QStringView(u"a"), QStringView(u"b"));
    }

    QCollator collator;
    std::vector<char16_t> left;
    std::vector<char16_t> right;
};

void destroyState(void *state)
{
    delete static_cast<ExtensionState *>(state);
}

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Decodes one UTF-8 sequence at p; false (p unchanged) for a malformed or overlong one.
inline bool decodeUtf8(const unsigned char *&p, const unsigned char *end, char32_t &cp)
{
    const unsigned c = *p;
    if (c < 0x80) {
        cp = c;
        ++p;
        return true;
    }
    int length;
    char32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        cp = c & 0x1F;
        minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
        minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        cp = c & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (end - p < length)
        return false;
    for (int i = 1; i < length; ++i) {
        const unsigned next = p[i];
        if ((next & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    p += length;
    return true;
}

// The next code point; a malformed byte reads as U+FFFD and is skipped alone.
inline char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
{
    char32_t cp;
    if (decodeUtf8(p, end, cp))
        return cp;
    ++p;
    return ReplacementCharacter;
}

inline unsigned char *encodeUtf8(char32_t cp, unsigned char *out)
{
    if (cp < 0x80) {
        *out++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// A key whose order is the order of the code point's UTF-16 code units: supplementary
// characters (surrogate pairs) sort between U+D7FF and U+E000.
inline char32_t utf16OrderKey(char32_t cp)
{
    if (cp < 0xD800)
        return cp;
    if (cp >= 0x10000)
        return cp - 0x10000 + 0xD800;
    return cp + 0x100000;
}

// Converts UTF-8 into the buffer as UTF-16; returns the number of code units.
size_t toUtf16(const unsigned char *p, int bytes, std::vector<char16_t> &buffer)
{
    // A UTF-8 text never has more UTF-16 code units than bytes.
    if (buffer.size() < static_cast<size_t>(bytes))
        buffer.resize(static_cast<size_t>(bytes));
    const unsigned char *end = p + bytes;
    char16_t *out = buffer.data();
    while (p < end) {
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        const char32_t cp = nextCodePoint(p, end);
        if (cp >= 0x10000) {
            *out++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(cp);
        }
    }
    return static_cast<size_t>(out - buffer.data());
}

enum class CaseOperation { Upper, Lower };

// Reads a text argument; false when the result is already given (NULL for NULL, or out of memory).
bool textArgument(sqlite3_context *context, sqlite3_value *value, const unsigned char **text, int *bytes)
{
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return false;
    }
    *text = sqlite3_value_text(value);
    if (!*text) {
        sqlite3_result_error_nomem(context);
        return false;
    }
    *bytes = sqlite3_value_bytes(value);
    return true;
}

void resultText(sqlite3_context *context, const QByteArray &text)
{
    sqlite3_result_text64(context, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// ---- UPPER and LOWER --------------------------------------------------------------------

// Case tables of the Basic Multilingual Plane, built once per process when a function or the
// collation first needs them (not when a connection opens): the simple upper, lower
// and folded form of every character. A character whose whole-text mapping (QString::toUpper,
// toLower) is not one character of the table ("ß" becomes "SS", "İ" becomes "i̇") maps to 0
// there, and a text holding one takes the QString route; every other text is mapped through the
// tables. Qt has no such special cases beyond the BMP, and folding has none at all
// (QString::toCaseFolded folds character by character).
class CaseTables
{
public:
    CaseTables()
    {
        for (uint cp = 0; cp <= 0xFFFF; ++cp) {
            m_upper[cp] = static_cast<char16_t>(QChar::toUpper(cp));
            m_lower[cp] = static_cast<char16_t>(QChar::toLower(cp));
            m_folded[cp] = static_cast<char16_t>(QChar::toCaseFolded(cp));
        }
        // Whole blocks whose text maps like their characters need no closer look.
        for (uint first = 0x80; first <= 0xFFFF; first += Block) {
            QString block;
            for (uint cp = first; cp < first + Block; ++cp)
                block.append(QChar(static_cast<ushort>(isSurrogate(cp) ? 0x20 : cp)));
            markSpecialCharacters(block.toUpper(), first, m_upper, [](const QString &t) { return t.toUpper(); });
            markSpecialCharacters(block.toLower(), first, m_lower, [](const QString &t) { return t.toLower(); });
        }
    }

    static const CaseTables &instance()
    {
        static const CaseTables tables;
        return tables;
    }

    // The table of the operation: the mapped character, 0 for a special one.
    const char16_t *table(CaseOperation operation) const
    {
        return operation == CaseOperation::Upper ? m_upper : m_lower;
    }

    char32_t folded(char32_t cp) const
    {
        return cp <= 0xFFFF ? m_folded[cp] : QChar::toCaseFolded(static_cast<uint>(cp));
    }

private:
    static constexpr uint Block = 64;

    static bool isSurrogate(uint cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

    template <typename Mapping>
    static void markSpecialCharacters(const QString &mappedBlock, uint first, char16_t *table, Mapping mapping)
    {
        bool plain = mappedBlock.size() == int(Block);
        for (uint i = 0; plain && i < Block; ++i)
            plain = isSurrogate(first + i) || mappedBlock.at(int(i)).unicode() == table[first + i];
        if (plain)
            return;
        for (uint cp = first; cp < first + Block; ++cp) {
            if (!isSurrogate(cp) && mapping(QString(QChar(static_cast<ushort>(cp)))) != QString(QChar(table[cp])))
                table[cp] = 0;
        }
    }

    char16_t m_upper[0x10000];
    char16_t m_lower[0x10000];
    char16_t m_folded[0x10000];
};

// The next code point, case-folded.
inline char32_t nextFolded(const unsigned char *&p, const unsigned char *end, const CaseTables &tables)
{
    const unsigned c = *p;
    if (c < 0x80) {
        ++p;
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    }
    return tables.folded(nextCodePoint(p, end));
}

void mapCaseThroughQString(sqlite3_context *context, const unsigned char *text, int bytes,
                           CaseOperation operation)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(text), bytes);
    resultText(context, (operation == CaseOperation::Upper ? source.toUpper() : source.toLower()).toUtf8());
}

void mapCase(sqlite3_context *context, sqlite3_value *value, CaseOperation operation)
{
    const unsigned char *text;
    int bytes;
    if (!textArgument(context, value, &text, &bytes))
        return;
    // One character maps to one character; its UTF-8 form grows at most from two bytes to three.
    auto *out = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(bytes) + bytes / 2 + 1));
    if (!out) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const char16_t *table = CaseTables::instance().table(operation);
    const unsigned char *p = text;
    const unsigned char *end = text + bytes;
    unsigned char *o = out;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(table[c]);
            ++p;
            continue;
        }
        char32_t cp;
        char32_t mapped = 0;
        if (decodeUtf8(p, end, cp)) {
            if (cp <= 0xFFFF)
                mapped = table[cp];
            else
                mapped = operation == CaseOperation::Upper ? QChar::toUpper(static_cast<uint>(cp))
                                                           : QChar::toLower(static_cast<uint>(cp));
        }
        // Malformed UTF-8 or a character that becomes several: the whole text takes Qt's route.
        if (mapped == 0) {
            sqlite3_free(out);
            mapCaseThroughQString(context, text, bytes, operation);
            return;
        }
        o = encodeUtf8(mapped, o);
    }
    sqlite3_result_text64(context, reinterpret_cast<const char *>(out), sqlite3_uint64(o - out),
                          sqlite3_free, SQLITE_UTF8);
}

void upperFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    mapCase(context, arguments[0], CaseOperation::Upper);
}

void lowerFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    mapCase(context, arguments[0], CaseOperation::Lower);
}

// ---- UNACCENT ---------------------------------------------------------------------------

void unaccentFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const unsigned char *text;
    int bytes;
    if (!textArgument(context, arguments[0], &text, &bytes))
        return;
    if (std::all_of(text, text + bytes, [](unsigned char c) { return c < 0x80; })) {
        resultText(context, QByteArray::fromRawData(reinterpret_cast<const char *>(text), bytes));
        return;
    }
    const QString decomposed = QString::fromUtf8(reinterpret_cast<const char *>(text), bytes)
                                   .normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (int i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            const uint cp = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            if (QChar::category(cp) != QChar::Mark_NonSpacing) {
                stripped.append(c);
                stripped.append(decomposed.at(i + 1));
            }
            ++i;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            stripped.append(c);
        }
    }
    resultText(context, stripped.normalized(QString::NormalizationForm_C).toUtf8());
}

// ---- LIKE -------------------------------------------------------------------------------

constexpr char32_t AnySequence = 0xFFFFFFFF;
constexpr char32_t AnyCharacter = 0xFFFFFFFE;

// A LIKE pattern read once per statement: folded literal characters and the two wildcards.
struct LikePattern
{
    std::vector<char32_t> items;
    bool hasEscape = false;
    char32_t escape = 0;
    bool matchesNothing = false; // the pattern ends in its escape character
};

void compilePattern(const unsigned char *p, int bytes, const CaseTables &tables, LikePattern &pattern)
{
    const unsigned char *end = p + bytes;
    pattern.items.reserve(static_cast<size_t>(bytes));
    while (p < end) {
        char32_t cp = nextCodePoint(p, end);
        if (pattern.hasEscape && cp == pattern.escape) {
            if (p >= end) {
                pattern.matchesNothing = true;
                return;
            }
            pattern.items.push_back(tables.folded(nextCodePoint(p, end)));
        } else if (cp == '%') {
            if (pattern.items.empty() || pattern.items.back() != AnySequence)
                pattern.items.push_back(AnySequence);
        } else if (cp == '_') {
            pattern.items.push_back(AnyCharacter);
        } else {
            pattern.items.push_back(tables.folded(cp));
        }
    }
}

// Matches the UTF-8 text, folding its characters as it goes: most texts decide early.
bool matchPattern(const std::vector<char32_t> &pattern, const unsigned char *text, const unsigned char *end,
                  const CaseTables &tables)
{
    const size_t patternLength = pattern.size();
    size_t p = 0;
    size_t starPattern = size_t(-1);
    const unsigned char *starText = nullptr;
    while (text < end) {
        if (p < patternLength && pattern[p] == AnySequence) {
            starPattern = p++;
            // A literal after the "%" can only match where that character stands: skip to it.
            if (p < patternLength && pattern[p] != AnySequence && pattern[p] != AnyCharacter) {
                const unsigned char *next = text;
                while (text < end && nextFolded(next, end, tables) != pattern[p])
                    text = next;
                if (text == end)
                    return false;
            }
            starText = text;
            continue;
        }
        const unsigned char *next = text;
        const char32_t c = nextFolded(next, end, tables);
        if (p < patternLength && (pattern[p] == AnyCharacter || pattern[p] == c)) {
            ++p;
            text = next;
        } else if (starPattern != size_t(-1)) {
            // The last "%" takes one more character and the rest is tried again from there.
            p = starPattern;
            nextCodePoint(starText, end);
            text = starText;
        } else {
            return false;
        }
    }
    while (p < patternLength && pattern[p] == AnySequence)
        ++p;
    return p == patternLength;
}

void likeFunction(sqlite3_context *context, int count, sqlite3_value **arguments)
{
    for (int i = 0; i < count; ++i) {
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const CaseTables &tables = CaseTables::instance();

    bool hasEscape = false;
    char32_t escape = 0;
    if (count == 3) {
        const unsigned char *e = sqlite3_value_text(arguments[2]);
        if (!e) {
            sqlite3_result_error_nomem(context);
            return;
        }
        const unsigned char *eEnd = e + sqlite3_value_bytes(arguments[2]);
        if (e < eEnd)
            escape = nextCodePoint(e, eEnd);
        if (e != eEnd || escape == 0) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEscape = true;
    }

    auto *pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<LikePattern> compiled;
    if (!pattern || pattern->hasEscape != hasEscape || pattern->escape != escape) {
        const unsigned char *p = sqlite3_value_text(arguments[0]);
        if (!p) {
            sqlite3_result_error_nomem(context);
            return;
        }
        const int bytes = sqlite3_value_bytes(arguments[0]);
        if (bytes > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
            sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        compiled.reset(new LikePattern);
        compiled->hasEscape = hasEscape;
        compiled->escape = escape;
        compilePattern(p, bytes, tables, *compiled);
        pattern = compiled.get();
    }

    const unsigned char *text = sqlite3_value_text(arguments[1]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const unsigned char *end = text + sqlite3_value_bytes(arguments[1]);
    const bool matches = !pattern->matchesNothing && matchPattern(pattern->items, text, end, tables);
    sqlite3_result_int(context, matches ? 1 : 0);
    // Kept for the following rows while the pattern stays the same; SQLite may drop it at once.
    if (compiled)
        sqlite3_set_auxdata(context, 0, compiled.release(),
                            [](void *p) { delete static_cast<LikePattern *>(p); });
}

// ---- Collations -------------------------------------------------------------------------

int localeCompare(void *data, int leftBytes, const void *left, int rightBytes, const void *right)
{
    auto *state = static_cast<ExtensionState *>(data);
    const size_t leftLength = toUtf16(static_cast<const unsigned char *>(left), leftBytes, state->left);
    const size_t rightLength = toUtf16(static_cast<const unsigned char *>(right), rightBytes, state->right);
    const char16_t *a = state->left.data();
    const char16_t *b = state->right.data();
    const int order = state->collator.compare(QStringView(a, qsizetype(leftLength)),
                                              QStringView(b, qsizetype(rightLength)));
    if (order != 0)
        return order < 0 ? -1 : 1;
    // Texts the locale finds equal ("a" and "A") are ordered by their code units: a total order.
    const auto mismatch = std::mismatch(a, a + leftLength, b, b + rightLength);
    if (mismatch.first != a + leftLength && mismatch.second != b + rightLength)
        return *mismatch.first < *mismatch.second ? -1 : 1;
    if (leftLength == rightLength)
        return 0;
    return leftLength < rightLength ? -1 : 1;
}

int noCaseCompare(void *, int leftBytes, const void *left, int rightBytes, const void *right)
{
    const CaseTables &tables = CaseTables::instance();
    auto *p = static_cast<const unsigned char *>(left);
    auto *q = static_cast<const unsigned char *>(right);
    const unsigned char *pEnd = p + leftBytes;
    const unsigned char *qEnd = q + rightBytes;
    int tie = 0;
    while (p < pEnd && q < qEnd) {
        const char32_t a = nextCodePoint(p, pEnd);
        const char32_t b = nextCodePoint(q, qEnd);
        if (a == b)
            continue;
        const char32_t foldedA = tables.folded(a);
        const char32_t foldedB = tables.folded(b);
        if (foldedA != foldedB)
            return utf16OrderKey(foldedA) < utf16OrderKey(foldedB) ? -1 : 1;
        if (tie == 0)
            tie = utf16OrderKey(a) < utf16OrderKey(b) ? -1 : 1;
    }
    if (p < pEnd)
        return 1;
    if (q < qEnd)
        return -1;
    return tie;
}

} // namespace

QLocale collationLocale(const QString &languageCode)
{
    if (languageCode == QLatin1String("by"))
        return QLocale(QLocale::Belarusian);
    if (languageCode == QLatin1String("ua"))
        return QLocale(QLocale::Ukrainian);
    if (languageCode == QLatin1String("kz"))
        return QLocale(QLocale::Kazakh);
    if (languageCode == QLatin1String("lt"))
        return QLocale(QLocale::Lithuanian);
    if (languageCode == QLatin1String("pl"))
        return QLocale(QLocale::Polish);
    if (languageCode == QLatin1String("ru"))
        return QLocale(QLocale::Russian);
    return QLocale(QLocale::English);
}

bool installUnicodeExtension(sqlite3 *db, const QString &languageCode, QString *error)
{
    auto *state = new ExtensionState(collationLocale(languageCode));
    if (sqlite3_create_collation_v2(db, "LOCALE", SQLITE_UTF8, state, localeCompare, destroyState)
        != SQLITE_OK) {
        delete state;
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    // From here on the connection owns the state and deletes it when it closes.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
    const bool ok =
        sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr, nullptr)
            == SQLITE_OK
        && sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr, nullptr)
               == SQLITE_OK
        && sqlite3_create_function_v2(db, "unaccent", 1, flags, nullptr, unaccentFunction, nullptr, nullptr,
                                      nullptr)
               == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr)
               == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr)
               == SQLITE_OK
        && sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, noCaseCompare, nullptr)
               == SQLITE_OK;
    if (!ok)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    return ok;
}
