#pragma once

#include "OfficeStandIn.h"

#include <memory>

// The Word application of OfficeObject("Word.Application"), played by Writer documents of the
// program's own LibreOffice: documents made from a template or opened, their text, searching and
// replacing through Find (case, whole words, wrapping, replacing one or all inside a range),
// pictures in place of a range, ranges and the selection copied and pasted inside the office
// (the text of a copy is OfficeClipboard's; the user's clipboard is never touched), deleted
// whole or character by character, showing and quitting. Positions count the text of the
// document body, one character for each paragraph end (read as "\r"); ranges follow the edits of
// their document as Word's do. A replacement knows "^p" (a paragraph end) and "^^" ("^"); every
// other character is literal. Window and option settings are accepted and do nothing. Quit
// closes the documents it opened and did not show. Beside Word's members a range has one of the
// program's own, PasteCopies: what Copy() kept, pasted once per copy with each copy's
// placeholders filled, in one call to the office.
class WordStandIn : public OfficeStandIn
{
public:
    WordStandIn();
    ~WordStandIn() override;

    Answer call(const QString &name, const QVariantList &arguments) override;
    bool write(const QString &name, const QVariant &value) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
