/*
 * Runs one search on a Find object: clears its formatting, writes each option, executes, then
 * reads the outcome.
 */
#include "OfficeFind.h"

#include "OfficeObject.h"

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

