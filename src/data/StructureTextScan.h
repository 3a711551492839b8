#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

// The tags of a structure text read straight from it, several times quicker than the XML stream
// reader, while the text is written as this program writes structures: an optional XML
// declaration of version 1.0, elements and attributes with names of ASCII letters, digits, "_",
// "-" and ".", attribute values with the predefined entities and character references, texts
// between elements likewise. A text that holds anything else (a document type, a comment, a
// processing instruction, a CDATA section, a prefixed name, a namespace declaration, a literal
// tab or line break in an attribute value, a character the XML rules forbid, any fault of the
// text, elements nested deeper than the structure allows) is not read at all: the caller reads
// it with the stream reader.
class StructureTextScan
{
public:
    struct Attribute
    {
        QStringView name;
        // With its references resolved.
        QStringView value;
    };
    struct StartTag
    {
        QStringView name;
        QVarLengthArray<Attribute, 32> attributes;
        // Where the tag stands in the text: from its "<" up to after its ">".
        int start = 0;
        int end = 0;
        // The tag ends in "/>".
        bool closed = false;
    };
    class Visitor
    {
    public:
        virtual ~Visitor();
        virtual void startElement(const StartTag &tag) = 0;
        // end: after the end tag, or after the start tag of an element that closes itself.
        virtual void endElement(int end) = 0;
    };

    // Hands every start and end of an element of the text to the visitor (when there is one),
    // in order, and is true; false when the text is not one this scan reads, once the visitor has
    // heard of what came before the fault (the caller drops it). deepest: the nesting the text
    // may have.
    static bool scan(const QString &text, int deepest, Visitor *visitor);

private:
    StructureTextScan(const QString &text, int deepest, Visitor *visitor);
    bool run();
    bool skipBlanks();
    bool readText();
    bool readReference(QString *into);
    bool readName(QStringView *name);
    bool readStartTag(StartTag *tag);
    bool readEndTag(QStringView name);

    const QChar *m_begin;
    const QChar *m_at;
    const QChar *m_end;
    int m_deepest;
    Visitor *m_visitor;
    // The values of the tag being read whose references were resolved.
    std::vector<QString> m_values;
};
