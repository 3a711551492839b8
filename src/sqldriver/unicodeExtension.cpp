#include "unicodeExtension.h"

#include <QCollator>
#include <QStringView>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Per-connection state: the collator of LOCALE and scratch buffers reused by every call,
// so that comparing or matching never allocates once the buffers have grown. A connection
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
    std::vector<char32_t> text;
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

inline char32_t caseFolded(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return QChar::toCaseFolded(static_cast<uint>(cp));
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

enum class CaseOperation { Upper, Lower };

// The characters of the Basic Multilingual Plane whose whole-text mapping (QString::toUpper,
// toLower) is not the single character QChar gives: "ß" becomes "SS", "İ" becomes "i̇".
// Texts holding one take the QString route; every other text is mapped character by
// character into one buffer. Qt has no such special cases beyond the BMP.
class SpecialCases
{
public:
    SpecialCases()
    {
        for (uint cp = 0x80; cp <= 0xFFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            const QString single(QChar(static_cast<ushort>(cp)));
            const QString upper = single.toUpper();
            if (upper.size() != 1 || upper.at(0).unicode() != QChar::toUpper(cp))
                m_upper[cp >> 6] |= quint64(1) << (cp & 63);
            const QString lower = single.toLower();
            if (lower.size() != 1 || lower.at(0).unicode() != QChar::toLower(cp))
                m_lower[cp >> 6] |= quint64(1) << (cp & 63);
        }
    }

    bool isSpecial(CaseOperation operation, char32_t cp) const
    {
        if (cp > 0xFFFF)
            return false;
        const quint64 *bits = operation == CaseOperation::Upper ? m_upper : m_lower;
        return (bits[cp >> 6] >> (cp & 63)) & 1;
    }

private:
    quint64 m_upper[1024] = {};
    quint64 m_lower[1024] = {};
};

const SpecialCases &specialCases()
{
    static const SpecialCases cases;
    return cases;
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
    const SpecialCases *cases = nullptr;
    const unsigned char *p = text;
    const unsigned char *end = text + bytes;
    unsigned char *o = out;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (operation == CaseOperation::Upper)
                *o++ = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 32 : c);
            else
                *o++ = static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
            ++p;
            continue;
        }
        if (!cases)
            cases = &specialCases();
        char32_t cp;
        if (!decodeUtf8(p, end, cp) || cases->isSpecial(operation, cp)) {
            sqlite3_free(out);
            mapCaseThroughQString(context, text, bytes, operation);
            return;
        }
        const uint mapped = operation == CaseOperation::Upper ? QChar::toUpper(static_cast<uint>(cp))
                                                              : QChar::toLower(static_cast<uint>(cp));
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

void compilePattern(const unsigned char *p, int bytes, LikePattern &pattern)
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
            pattern.items.push_back(caseFolded(nextCodePoint(p, end)));
        } else if (cp == '%') {
            if (pattern.items.empty() || pattern.items.back() != AnySequence)
                pattern.items.push_back(AnySequence);
        } else if (cp == '_') {
            pattern.items.push_back(AnyCharacter);
        } else {
            pattern.items.push_back(caseFolded(cp));
        }
    }
}

bool matchPattern(const std::vector<char32_t> &pattern, const char32_t *text, size_t length)
{
    const size_t patternLength = pattern.size();
    size_t p = 0;
    size_t t = 0;
    size_t starPattern = size_t(-1);
    size_t starText = 0;
    while (t < length) {
        if (p < patternLength && pattern[p] == AnySequence) {
            starPattern = p++;
            starText = t;
        } else if (p < patternLength && (pattern[p] == AnyCharacter || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starPattern != size_t(-1)) {
            p = starPattern + 1;
            t = ++starText;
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
    auto *state = static_cast<ExtensionState *>(sqlite3_user_data(context));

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
        compilePattern(p, bytes, *compiled);
        pattern = compiled.get();
    }

    const unsigned char *text = sqlite3_value_text(arguments[1]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const int bytes = sqlite3_value_bytes(arguments[1]);
    if (state->text.size() < static_cast<size_t>(bytes))
        state->text.resize(static_cast<size_t>(bytes));
    char32_t *folded = state->text.data();
    size_t length = 0;
    const unsigned char *end = text + bytes;
    while (text < end) {
        if (*text < 0x80) {
            const unsigned char c = *text++;
            folded[length++] = (c >= 'A' && c <= 'Z') ? c + 32u : c;
        } else {
            folded[length++] = caseFolded(nextCodePoint(text, end));
        }
    }

    const bool matches = !pattern->matchesNothing && matchPattern(pattern->items, folded, length);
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
        const char32_t foldedA = caseFolded(a);
        const char32_t foldedB = caseFolded(b);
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
        && sqlite3_create_function_v2(db, "like", 2, flags, state, likeFunction, nullptr, nullptr, nullptr)
               == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 3, flags, state, likeFunction, nullptr, nullptr, nullptr)
               == SQLITE_OK
        && sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, noCaseCompare, nullptr)
               == SQLITE_OK;
    if (!ok)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    return ok;
}
