// libFuzzer target of the template language as a template's text gives it: each input is the
// text of a text document and, cut at its tabs, the cells of a spreadsheet; its placeholders are
// scanned both ways, and every function's arguments are read as a condition and as a deletion.
// Besides crashes, sanitizer reports and hangs it stops when a scan gives a placeholder that is
// not one (a text from "[" to the next "]") or does not stand in the text where it was found, a
// document's placeholders repeat, or a condition or deletion read does not hold what it says.

#include "fuzzStart.h"

#include "documents/templateVocabulary.h"

#include <QSet>

namespace {

bool isPlaceholder(const QString &text)
{
    return text.size() >= 2 && text.startsWith(QLatin1Char('[')) && text.indexOf(QLatin1Char(']')) == text.size() - 1;
}

void readArguments(const QString &placeholder)
{
    const int open = placeholder.indexOf(QLatin1Char('('));
    const int close = placeholder.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return;
    const QString arguments = placeholder.mid(open + 1, close - open - 1);
    templateVocabulary::Condition condition;
    if (templateVocabulary::parseCondition(arguments, &condition)) {
        if (condition.path.isEmpty() || condition.path.contains(QLatin1Char('=')) || condition.value != condition.value.trimmed())
            fuzzFinding("a condition read has no path, or a value with blanks around it:", arguments);
        if (condition.hasBranches && !arguments.contains(condition.thenText + QLatin1Char(':') + condition.elseText))
            fuzzFinding("a condition's branches do not stand in its arguments:", arguments);
    }
    templateVocabulary::Deletion deletion;
    if (templateVocabulary::parseDeletion(placeholder, &deletion)
        && (deletion.count == 0 || (deletion.conditional && deletion.path.isEmpty())))
        fuzzFinding("a deletion read removes nothing, or has a condition without a path:", placeholder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    const QStringList placeholders = templateVocabulary::documentPlaceholders(text);
    if (QSet<QString>(placeholders.begin(), placeholders.end()).size() != placeholders.size())
        fuzzFinding("a document's placeholders repeat");
    int from = 0;
    for (const QString &placeholder : placeholders) {
        if (!isPlaceholder(placeholder))
            fuzzFinding("a document scan gives no placeholder:", placeholder);
        const int at = text.indexOf(placeholder, from);
        if (at >= 0)
            from = at + placeholder.size();
        else if (!text.contains(placeholder))
            fuzzFinding("a document's placeholder does not stand in it:", placeholder);
        readArguments(placeholder);
    }

    const QStringList cells = text.split(QLatin1Char('\t'));
    for (const QString &cell : cells) {
        int after = -1;
        for (const QString &placeholder : templateVocabulary::cellPlaceholders(cell)) {
            if (!isPlaceholder(placeholder))
                fuzzFinding("a cell scan gives no placeholder:", placeholder);
            // Each one begins at a later "[" of the cell than the one before it.
            after = cell.indexOf(placeholder, after + 1);
            if (after < 0)
                fuzzFinding("a cell's placeholders do not stand in it in order:", placeholder);
        }
    }
    const QStringList sheet = templateVocabulary::spreadsheetPlaceholders(cells);
    if (QSet<QString>(sheet.begin(), sheet.end()).size() != sheet.size())
        fuzzFinding("a spreadsheet's placeholders repeat");
    return 0;
}
