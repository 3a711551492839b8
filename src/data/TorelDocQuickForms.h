#pragma once

#include "data/TorelDocForms.h"

#include <QString>
#include <QStringView>

#include <functional>

// The stored forms of a Torel.Doc document read straight from its text, several times quicker
// than the XML stream reader, while they are written in the plain XML the product writes:
// elements and attributes with names of ASCII letters, digits, "_", "-" and ".", attribute values
// without references, texts with the five predefined entities, nesting a few levels deep. Each
// form comes out exactly as TorelDocForms reads it with the stream reader. Anything else (a
// comment, a processing instruction, a CDATA section, a character or other entity reference, a
// prefixed element name, a namespace declaration, a character outside the Basic Multilingual
// Plane or one the XML rules forbid, any fault of the file, a text that ends inside a form) makes
// it give up, and the caller reads the forms from there on with the stream reader.
class TorelDocQuickForms
{
public:
    enum Result { FormRead, NoMoreForms, GaveUp };

    // text: the document's text from just after the start tag of its "FormValues"; more appends
    // the next piece of the text to its argument and is false at the end of the text.
    TorelDocQuickForms(const QString &text, std::function<bool(QString *)> more);

    // The next stored form; NoMoreForms at the end of "FormValues" or of the text.
    Result next(TorelDocForms::Form *form);

private:
    // Why reading stopped before the end of what it read.
    enum Stop { None, Short, Unknown };
    // What the text of an element's content is wanted for.
    enum Collect { Skip, AllText, TextBeforeChildren };

    bool stop(Stop why);
    bool need(int characters) { return m_end - m_at >= characters || stop(Short); }
    // A run of text up to the next "<", appended to into unless it is null; *blank, when given,
    // turns false at a character other than a blank.
    bool readText(QString *into, bool *blank);
    bool readName(QStringView *name, bool element);
    bool skipBlanks();
    // A start tag from its "<"; *empty: it closes itself.
    bool readStartTag(QStringView *name, bool *empty);
    // An end tag from its "</", closing the element of that name.
    bool readEndTag(QStringView name);
    struct Tag
    {
        // An end tag: that of the parent.
        bool closed = false;
        // A start tag: the child's name, and whether it closes itself.
        QStringView name;
        bool empty = false;
    };
    // The text before the next tag of the parent's content (as readText), then the tag: the
    // parent's end tag, or a child's start tag. A null parent takes any end tag as its own,
    // unread.
    bool readTag(QStringView parent, QString *text, bool *blank, Tag *tag);
    // The content of an element after its start tag, through its end tag.
    bool readContent(QStringView name, int depth, Collect collect, QString *text);
    bool readValues(QVector<QString> *values);
    bool readForm(TorelDocForms::Form *form);

    QString m_text;
    // Where the next form's text begins in m_text.
    int m_position = 0;
    std::function<bool(QString *)> m_more;
    const QChar *m_at = nullptr;
    const QChar *m_end = nullptr;
    Stop m_stop = None;
    // The start tag of the form being read has been read.
    bool m_inForm = false;
    // The end of "FormValues" has been reached.
    bool m_ended = false;
};
