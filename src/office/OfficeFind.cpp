#include "OfficeFind.h"

#include "documents/fill/OfficeDocumentFiller.h"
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
