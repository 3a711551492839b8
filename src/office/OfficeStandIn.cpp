#include "OfficeStandIn.h"

OfficeStandIn::~OfficeStandIn() = default;

bool OfficeStandIn::write(const QString &, const QVariant &)
{
    return false;
}

OfficeStandIn::Answer OfficeStandIn::value(const QVariant &value)
{
    Answer answer;
    answer.known = true;
    answer.value = value;
    return answer;
}

OfficeStandIn::Answer OfficeStandIn::object(const std::shared_ptr<OfficeStandIn> &object)
{
    Answer answer;
    answer.known = true;
    answer.object = object;
    return answer;
}

OfficeStandIn::Answer OfficeStandIn::unknown()
{
    return Answer();
}

int OfficeStandIn::findLiteral(const QString &text, const QString &what, int from, bool matchCase, bool wholeWord)
{
    // front() and back() below need at least one character.
    if (what.isEmpty())
        return -1;
    const auto wordCharacter = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    const auto inWord = [&text, &wordCharacter](int i) { return i >= 0 && i < text.size() && wordCharacter(text.at(i)); };
    // A word ends only where the text sought has a word character at that end: "[a]\r" is whole
    // before any letter.
    const bool startsWord = wordCharacter(what.front());
    const bool endsWord = wordCharacter(what.back());
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // After a rejected hit the search moves on by one character, so overlapping places are tried
    // too. Whole word "ab" in "abc ab" rejects 0, since "c" follows, and returns 4.
    for (int at = text.indexOf(what, from, cs); at >= 0; at = text.indexOf(what, at + 1, cs)) {
        if (!wholeWord
            || ((!startsWord || !inWord(at - 1)) && (!endsWord || !inWord(at + int(what.size())))))
            return at;
    }
    return -1;
}
