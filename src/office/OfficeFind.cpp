#include "OfficeFind.h"

#include "OfficeDocumentFiller.h"
#include "OfficeObject.h"

bool OfficeFind::wordExecute(OfficeObject *find, int wordVersion, const QString &findText, bool matchCase, int wrap,
                             const QString &replaceWith, int replace)
{
    QList<QVariant> arguments{findText, matchCase, false, false, false, false, true, wrap, false, replaceWith, replace};
    const char *member = wordVersion >= 12
                             ? "Execute2007(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, "
                               "QVariant, QVariant, QVariant, QVariant)"
                             : "Execute(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, "
                               "QVariant, QVariant, QVariant, QVariant)";
    return find->dynamicCall(member, arguments).toBool();
}

void OfficeFind::wordReplace(OfficeObject *find, int wordVersion, const QString &placeholder, const QString &text,
                             int wrap)
{
    const QStringList pieces = OfficeDocumentFiller::replacementPieces(text, true);
    if (pieces.size() == 1) {
        wordExecute(find, wordVersion, placeholder, true, wrap, pieces.first(), 2);
        return;
    }
    const QString marker = OfficeDocumentFiller::longTextMarker();
    for (int i = 0; i < pieces.size(); ++i)
        wordExecute(find, wordVersion, i == 0 ? placeholder : marker, true, 0, pieces.at(i) + marker, 2);
    wordExecute(find, wordVersion, marker, true, 0, QString(), 2);
}

void OfficeFind::excelReplace(OfficeObject *cells, const QString &what, const QString &text)
{
    const QStringList pieces = OfficeDocumentFiller::replacementPieces(text, false);
    const char *replace = "Replace(QVariant, QVariant, QVariant, QVariant, QVariant)";
    if (pieces.size() == 1) {
        cells->dynamicCall(replace, what, text, 2, 1, true);
        return;
    }
    const QString marker = OfficeDocumentFiller::longTextMarker();
    for (int i = 0; i < pieces.size(); ++i)
        cells->dynamicCall(replace, i == 0 ? what : marker, QString(pieces.at(i) + marker), 2, 1, true);
    cells->dynamicCall("Replace(QVariant, QVariant)", marker, QString());
}

bool OfficeFind::wordFind(OfficeObject *find, const QString &text, int wrap, bool exact)
{
    find->dynamicCall("ClearFormatting()");
    find->setProperty("Text", text);
    find->setProperty("Forward", true);
    find->setProperty("Wrap", wrap);
    find->setProperty("Format", false);
    find->setProperty("MatchCase", exact);
    find->setProperty("MatchWholeWord", exact);
    find->setProperty("MatchWildcards", false);
    find->setProperty("MatchAllWordForms", false);
    find->dynamicCall("Execute()");
    return find->property("Found").toBool();
}

bool OfficeFind::readInt(const QVariant &value, int *number)
{
    bool ok = false;
    *number = value.toInt(&ok);
    return ok;
}

OfficeObject *OfficeFind::startHidden(const QString &control, const QString &caption, QObject *parent)
{
    auto application = new OfficeObject(control, parent);
    if (application->isNull())
        return application;
    const QVariant own = application->property("Caption");
    application->setProperty("Caption", caption);
    application->setProperty("Caption", own);
    application->setProperty("Visible", false);
    return application;
}

bool OfficeFind::excelEachSheet(OfficeObject *workbook,
                                const std::function<bool(int, OfficeObject *, OfficeObject *)> &each)
{
    OfficeObject *sheets = workbook ? workbook->querySubObject("Worksheets") : nullptr;
    const int count = sheets ? sheets->dynamicCall("Count()").toInt() : 0;
    bool done = true;
    for (int n = count; n >= 1 && done; --n) {
        OfficeObject *sheet = sheets->querySubObject("Item( int )", n);
        if (!sheet)
            continue;
        sheet->dynamicCall("Activate()");
        OfficeObject *cells = sheet->querySubObject("Cells()");
        done = cells && each(n, sheet, cells);
        delete sheet;
    }
    delete sheets;
    return done;
}
