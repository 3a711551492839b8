#include "StandInTemplateConverter.h"

#include "OfficeObject.h"
#include "documents/TemplateStarter.h"

#include <QDebug>
#include <QDir>


// Built at the first call and kept until the program ends; callers must not delete it.
StandInTemplateConverter *StandInTemplateConverter::instance()
{
    static StandInTemplateConverter converter;
    return &converter;
}

bool StandInTemplateConverter::convertWord(const QString &source, const QString &target, const Pairs &pairs)
{
    OfficeObject word(QStringLiteral("Word.Application"));
    if (word.isNull())
        return false;
    word.setProperty("Visible", false);
    word.setProperty("DisplayAlerts", false);
    if (OfficeObject *options = word.querySubObject("Options()")) {
        options->setProperty("CheckSpellingAsYouType", false);
        options->setProperty("CheckGrammarAsYouType", false);
    }
    OfficeObject *documents = word.querySubObject("Documents()");
    // Confirm conversions, read-only, not among the recent files, no passwords, revert, format
    // chosen by Word, visible (which shows nothing: documents open hidden).
    QList<QVariant> open{QDir::toNativeSeparators(source), true, true, false, QString(), QString(), true,
                         QString(), QString(), 0, QString(), true, 0, true};
    OfficeObject *document =
        documents ? documents->querySubObject("Open(const QVariant&, const QVariant&, const QVariant&, const QVariant&, "
                                              "const QVariant&, const QVariant&, const QVariant&, const QVariant&, "
                                              "const QVariant&, const QVariant&, const QVariant&, const QVariant&, "
                                              "const QVariant&, const QVariant&)",
                                              open)
                  : nullptr;
    // Selection is asked from the application, not the document, so it has to come after the
    // document was opened.
    OfficeObject *selection = document ? word.querySubObject("Selection") : nullptr;
    OfficeObject *find = selection ? selection->querySubObject("Find") : nullptr;
    bool saved = false;
    if (find) {
        find->dynamicCall("ClearFormatting()");
        // The pairs run one after another on the same text, so their order matters: with "[a]" to
        // "[b]" and then "[b]" to "x", an "[a]" ends as "x".
        for (const auto &pair : pairs) {
            // Match case, forward, stop at the end, replace all.
            QList<QVariant> arguments{pair.first, true, false, false, false, false, true, 0, false, pair.second, 2};
            find->dynamicCall("Execute(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, "
                              "QVariant, QVariant, QVariant, QVariant)",
                              arguments);
        }
        // The format is worked out from the target, not from the source.
        QList<QVariant> save{QDir::toNativeSeparators(target), TemplateStarter::saveFormatOf(target)};
        saved = document->dynamicCall("SaveAs(const QVariant&, const QVariant&)", save).toBool();
    } else if (!document) {
        qWarning().noquote() << "!doc" << source;
    }
    // Reached after a failed save too. The false declines saving on close, as the result was
    // already written by SaveAs.
    if (document)
        document->dynamicCall("Close(const QVariant &)", false);
    // Runs even when the document did not open, so that the application started above is ended on
    // each path from here.
    word.dynamicCall("Quit()");
    return keepSavedTemplate(saved, target);
}

bool StandInTemplateConverter::convertExcel(const QString &source, const QString &target, const Pairs &pairs)
{
    OfficeObject excel(QStringLiteral("Excel.Application"));
    if (excel.isNull())
        return false;
    excel.setProperty("Visible", false);
    excel.setProperty("DisplayAlerts", false);
    OfficeObject *workbooks = excel.querySubObject("Workbooks");
    // Links not updated, read-only.
    OfficeObject *workbook = workbooks ? workbooks->querySubObject("Open(const QString&, const QVariant&, const QVariant&)",
                                                                   QDir::toNativeSeparators(source), false, true)
                                       : nullptr;
    OfficeObject *sheets = workbook ? workbook->querySubObject("Worksheets") : nullptr;
    bool converted = sheets != nullptr;
    // Counts down from the last sheet, for example 3, 2, 1, as Item numbers start at 1. Each sheet
    // is activated before its cells are asked for, which leaves the first one active for the save.
    // A count of 0 skips the loop and the workbook is still saved.
    for (int i = sheets ? sheets->dynamicCall("Count()").toInt() : 0; converted && i >= 1; --i) {
        OfficeObject *sheet = sheets->querySubObject("Item(int)", i);
        OfficeObject *cells = sheet ? (sheet->dynamicCall("Activate()"), sheet->querySubObject("Cells()")) : nullptr;
        // One sheet without cells ends the loop and prevents the save, so a half converted
        // workbook is not written.
        converted = cells != nullptr;
        for (const auto &pair : converted ? pairs : Pairs()) {
            // A part of a cell, by rows, case-sensitive.
            QList<QVariant> arguments{pair.first, pair.second, 2, 1, true};
            cells->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant, QVariant)", arguments);
        }
    }
    bool saved = false;
    if (converted) {
        QList<QVariant> save{QDir::toNativeSeparators(target), TemplateStarter::saveFormatOf(target)};
        saved = workbook->dynamicCall("SaveAs(QVariant, QVariant)", save).toBool();
    }
    excel.dynamicCall("Quit()");
    return keepSavedTemplate(saved, target);
}
