#include "TextRegionCopies.h"

#include "classes/PictureDensity.h"
#include "classes/zip/ZipReader.h"
#include "classes/zip/ZipWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace {

const QString paragraphName = QStringLiteral("text:p");
const QString headingName = QStringLiteral("text:h");

struct XmlNode
{
    bool isText = false;
    QString name;
    QVector<QPair<QString, QString>> attributes;
    QString value;
    std::vector<XmlNode> children;

    static XmlNode text(const QString &value)
    {
        XmlNode node;
        node.isText = true;
        node.value = value;
        return node;
    }
    static XmlNode element(const QString &name, const QVector<QPair<QString, QString>> &attributes = {})
    {
        XmlNode node;
        node.name = name;
        node.attributes = attributes;
        return node;
    }
    QString attribute(const QString &name) const
    {
        for (const auto &attribute : attributes) {
            if (attribute.first == name)
                return attribute.second;
        }
        return QString();
    }
    void setAttribute(const QString &name, const QString &value)
    {
        for (auto &attribute : attributes) {
            if (attribute.first == name) {
                attribute.second = value;
                return;
            }
        }
        attributes.append({name, value});
    }
    bool isParagraph() const { return !isText && (name == paragraphName || name == headingName); }
    XmlNode *child(const QString &childName)
    {
        for (XmlNode &node : children) {
            if (!node.isText && node.name == childName)
                return &node;
        }
        return nullptr;
    }
};

bool parse(const QByteArray &xml, XmlNode *root)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    std::vector<XmlNode *> open;
    bool rooted = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            QVector<QPair<QString, QString>> attributes;
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            for (const QXmlStreamNamespaceDeclaration &declaration : reader.namespaceDeclarations()) {
                const QString prefix = declaration.prefix().toString();
                attributes.append({prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                   declaration.namespaceUri().toString()});
            }
            XmlNode element = XmlNode::element(reader.qualifiedName().toString(), attributes);
            if (open.empty()) {
                if (rooted)
                    return false;
                *root = element;
                rooted = true;
                open.push_back(root);
            } else {
                open.back()->children.push_back(element);
                open.push_back(&open.back()->children.back());
            }
        } else if (reader.isEndElement()) {
            if (open.empty())
                return false;
            open.pop_back();
        } else if (reader.isCharacters() && !open.empty()) {
            open.back()->children.push_back(XmlNode::text(reader.text().toString()));
        }
    }
    return rooted && !reader.hasError();
}

void write(QXmlStreamWriter *writer, const XmlNode &node)
{
    if (node.isText) {
        if (!node.value.isEmpty())
            writer->writeCharacters(node.value);
        return;
    }
    writer->writeStartElement(node.name);
    for (const auto &attribute : node.attributes)
        writer->writeAttribute(attribute.first, attribute.second);
    for (const XmlNode &child : node.children)
        write(writer, child);
    writer->writeEndElement();
}

QByteArray serialized(const XmlNode &root)
{
    QByteArray xml;
    QBuffer buffer(&xml);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(false);
    writer.writeStartDocument();
    write(&writer, root);
    writer.writeEndDocument();
    return xml;
}

// Elements whose content is part of their paragraph's text.
bool isInline(const XmlNode &node)
{
    static const QStringList names{QStringLiteral("text:span"), QStringLiteral("text:a"), QStringLiteral("text:meta"),
                                   QStringLiteral("text:ruby"), QStringLiteral("text:ruby-base")};
    return !node.isText && names.contains(node.name);
}

// Elements that hold paragraphs of the document's own text (not of a frame or a note).
bool holdsParagraphs(const XmlNode &node)
{
    return !node.isText
           && (node.name.startsWith(QLatin1String("table:table")) || node.name == QLatin1String("text:list")
               || node.name == QLatin1String("text:list-item") || node.name == QLatin1String("text:list-header")
               || node.name == QLatin1String("text:section"));
}

// Whitespace as ODF reads it inside a paragraph: every tab or line end a blank, a run of blanks
// one blank.
void collapseWhitespace(XmlNode *node)
{
    for (XmlNode &child : node->children) {
        if (child.isText) {
            QString &value = child.value;
            for (QChar &c : value) {
                if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                    c = QLatin1Char(' ');
            }
            for (int i = value.indexOf(QLatin1String("  ")); i >= 0; i = value.indexOf(QLatin1String("  "), i))
                value.remove(i, 1);
        } else if (isInline(child)) {
            collapseWhitespace(&child);
        }
    }
}

// The paragraphs of a part of the document's text, in document order.
void collectParagraphs(XmlNode *node, std::vector<XmlNode *> *paragraphs)
{
    if (node->isParagraph()) {
        paragraphs->push_back(node);
        return;
    }
    if (!holdsParagraphs(*node))
        return;
    for (XmlNode &child : node->children)
        collectParagraphs(&child, paragraphs);
}

// One piece of a paragraph's text: a text node, or an element that stands for characters.
struct Leaf
{
    XmlNode *parent;
    int index;
    int start;
    int length;
};

// The paragraph's text as its leaves give it: "\t" for a tab, a line break "\n", the blanks of
// text:s, U+FFFC for anything else that takes a place (a frame, a field, a note); bookmarks and
// the like take none.
void flatten(XmlNode *node, QString *text, std::vector<Leaf> *leaves)
{
    for (int i = 0; i < int(node->children.size()); ++i) {
        XmlNode &child = node->children[size_t(i)];
        const int start = int(text->size());
        if (child.isText) {
            text->append(child.value);
        } else if (isInline(child)) {
            flatten(&child, text, leaves);
            continue;
        } else if (child.name == QLatin1String("text:s")) {
            text->append(QString(qMax(1, child.attribute(QStringLiteral("text:c")).toInt()), QLatin1Char(' ')));
        } else if (child.name == QLatin1String("text:tab")) {
            text->append(QLatin1Char('\t'));
        } else if (child.name == QLatin1String("text:line-break")) {
            text->append(QLatin1Char('\n'));
        } else if (child.name.startsWith(QLatin1String("text:bookmark")) || child.name == QLatin1String("text:soft-page-break")
                   || child.name.startsWith(QLatin1String("text:reference-mark")) || child.name == QLatin1String("office:annotation-end")) {
            continue;
        } else {
            text->append(QChar(0xFFFC));
        }
        leaves->push_back({node, i, start, int(text->size()) - start});
    }
}

// start..end of the paragraph's text becomes the text, in the format of the leaf where it starts
// (a text node: the start of a placeholder). False when no text leaf took the text (the span
// held only other leaves).
bool replaceInParagraph(const std::vector<Leaf> &leaves, int start, int end, const QString &with)
{
    bool placed = false;
    for (const Leaf &leaf : leaves) {
        const int leafEnd = leaf.start + leaf.length;
        if (leafEnd <= start || leaf.start >= end)
            continue;
        XmlNode &node = leaf.parent->children[size_t(leaf.index)];
        if (!node.isText) {
            // A character element inside the span goes; an empty text keeps the places of its
            // siblings.
            node = XmlNode::text(QString());
            continue;
        }
        const int from = qMax(start, leaf.start) - leaf.start;
        const int to = qMin(end, leafEnd) - leaf.start;
        node.value.replace(from, to - from, placed ? QString() : with);
        placed = true;
    }
    return placed;
}

struct Match
{
    int start;
    int length;
    const QString *value;
};

// The keys of the texts, the longest first.
QList<QString> longestFirst(const QHash<QString, QString> &texts)
{
    QList<QString> keys = texts.keys();
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return keys;
}

// The placeholders of the text that are keys of the texts, left to right: at each "[" the
// longest key that starts there; a match goes on behind itself.
std::vector<Match> matchesIn(const QString &text, const QList<QString> &keys, const QHash<QString, QString> &texts)
{
    std::vector<Match> matches;
    for (int at = text.indexOf(QLatin1Char('[')); at >= 0; at = text.indexOf(QLatin1Char('['), at)) {
        const QString *found = nullptr;
        for (const QString &key : keys) {
            if (!key.isEmpty() && text.midRef(at, key.size()) == key) {
                found = &key;
                break;
            }
        }
        if (!found) {
            ++at;
            continue;
        }
        matches.push_back({at, int(found->size()), &texts.find(*found).value()});
        at += int(found->size());
    }
    return matches;
}

// Every key of the texts replaced at once in each paragraph.
void replaceTexts(const std::vector<XmlNode *> &paragraphs, const QHash<QString, QString> &texts)
{
    if (texts.isEmpty())
        return;
    const QList<QString> keys = longestFirst(texts);
    for (XmlNode *paragraph : paragraphs) {
        QString text;
        std::vector<Leaf> leaves;
        flatten(paragraph, &text, &leaves);
        const std::vector<Match> matches = matchesIn(text, keys, texts);
        for (auto it = matches.rbegin(); it != matches.rend(); ++it)
            replaceInParagraph(leaves, it->start, it->start + it->length, *it->value);
    }
}

// The first occurrence of the placeholder in the paragraphs becomes the element; false when it
// does not occur.
bool placeElement(const std::vector<XmlNode *> &paragraphs, const QString &placeholder, const XmlNode &element)
{
    for (XmlNode *paragraph : paragraphs) {
        QString text;
        std::vector<Leaf> leaves;
        flatten(paragraph, &text, &leaves);
        const int at = text.indexOf(placeholder);
        if (at < 0)
            continue;
        const int end = at + int(placeholder.size());
        for (const Leaf &leaf : leaves) {
            if (leaf.start <= at && at < leaf.start + leaf.length) {
                XmlNode &node = leaf.parent->children[size_t(leaf.index)];
                const QString before = node.value.left(at - leaf.start);
                const QString after = node.value.mid(qMin(end, leaf.start + leaf.length) - leaf.start);
                replaceInParagraph(leaves, qMin(end, leaf.start + leaf.length), end, QString());
                std::vector<XmlNode> &siblings = leaf.parent->children;
                siblings[size_t(leaf.index)] = XmlNode::text(before);
                siblings.insert(siblings.begin() + leaf.index + 1, {element, XmlNode::text(after)});
                return true;
            }
        }
    }
    return false;
}

// A node cut at every paragraph end of its texts; an element's pieces each get its name and
// attributes (but never an xml:id twice).
std::vector<XmlNode> cutAtBreaks(const XmlNode &node)
{
    if (node.isText) {
        std::vector<XmlNode> pieces;
        QString value = node.value;
        value.replace(QLatin1String("\r\n"), QLatin1String("\r"));
        for (const QString &piece : value.split(QLatin1Char('\r')))
            pieces.push_back(XmlNode::text(piece));
        return pieces;
    }
    if (!node.isParagraph() && !isInline(node))
        return {node};
    XmlNode empty = node;
    empty.children.clear();
    XmlNode next = empty;
    next.attributes.erase(std::remove_if(next.attributes.begin(), next.attributes.end(),
                                         [](const QPair<QString, QString> &a) { return a.first == QLatin1String("xml:id"); }),
                          next.attributes.end());
    std::vector<XmlNode> pieces{empty};
    for (const XmlNode &child : node.children) {
        std::vector<XmlNode> parts = cutAtBreaks(child);
        pieces.back().children.push_back(parts.front());
        for (size_t i = 1; i < parts.size(); ++i) {
            pieces.push_back(next);
            pieces.back().children.push_back(parts[i]);
        }
    }
    return pieces;
}

// The texts of a paragraph's nodes written as ODF keeps them: a tab as text:tab, a line break as
// text:line-break, a blank that starts a text or follows a blank as text:s.
void encodeTexts(XmlNode *node)
{
    std::vector<XmlNode> children;
    for (XmlNode &child : node->children) {
        if (!child.isText) {
            if (isInline(child))
                encodeTexts(&child);
            children.push_back(std::move(child));
            continue;
        }
        QString run;
        int blanks = 0;
        const auto flushBlanks = [&] {
            if (blanks == 0)
                return;
            XmlNode space = XmlNode::element(QStringLiteral("text:s"));
            if (blanks > 1)
                space.setAttribute(QStringLiteral("text:c"), QString::number(blanks));
            children.push_back(space);
            blanks = 0;
        };
        const auto flushRun = [&] {
            if (!run.isEmpty())
                children.push_back(XmlNode::text(run));
            run.clear();
        };
        for (int i = 0; i < child.value.size(); ++i) {
            const QChar c = child.value.at(i);
            if (c == QLatin1Char(' ') && (i == 0 || blanks > 0 || child.value.at(i - 1) == QLatin1Char(' '))) {
                flushRun();
                ++blanks;
                continue;
            }
            flushBlanks();
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
                flushRun();
                children.push_back(XmlNode::element(c == QLatin1Char('\t') ? QStringLiteral("text:tab")
                                                                            : QStringLiteral("text:line-break")));
                continue;
            }
            run += c;
        }
        flushBlanks();
        flushRun();
    }
    node->children = std::move(children);
}

// Every paragraph among the nodes cut at the paragraph ends of its texts, then encoded.
void finishParagraphs(std::vector<XmlNode> *nodes)
{
    std::vector<XmlNode> result;
    for (XmlNode &node : *nodes) {
        if (node.isParagraph()) {
            for (XmlNode &piece : cutAtBreaks(node)) {
                encodeTexts(&piece);
                result.push_back(std::move(piece));
            }
            continue;
        }
        if (holdsParagraphs(node))
            finishParagraphs(&node.children);
        result.push_back(std::move(node));
    }
    *nodes = std::move(result);
}

// Tables and frames of a later copy are named apart from the first copy's.
void renameCopies(XmlNode *node, int copy)
{
    if (node->isText)
        return;
    for (const QString &attribute : {QStringLiteral("table:name"), QStringLiteral("draw:name")}) {
        const QString name = node->attribute(attribute);
        if (!name.isEmpty())
            node->setAttribute(attribute, name + QLatin1Char('_') + QString::number(copy));
    }
    node->attributes.erase(std::remove_if(node->attributes.begin(), node->attributes.end(),
                                          [](const QPair<QString, QString> &a) { return a.first == QLatin1String("xml:id"); }),
                           node->attributes.end());
    for (XmlNode &child : node->children)
        renameCopies(&child, copy);
}

bool isEmptyParagraph(XmlNode *node)
{
    if (!node->isParagraph())
        return false;
    QString text;
    std::vector<Leaf> leaves;
    flatten(node, &text, &leaves);
    return text.isEmpty();
}

// Declarations at the start of a body belong to it once; everything else is content.
bool isDeclaration(const XmlNode &node)
{
    return node.isText || node.name.endsWith(QLatin1String("-decls")) || node.name == QLatin1String("office:forms")
           || node.name == QLatin1String("text:tracked-changes");
}

// The pictures of the copies: one package entry per file, its name and its size.
struct Picture
{
    QString entry;
    QByteArray data;
    QString mediaType;
    QString width;
    QString height;
};

class Pictures
{
public:
    int hundredthsPerPixel = 0;

    // Null when the file is no picture that can be read.
    const Picture *of(const QString &file)
    {
        const auto known = m_byFile.constFind(file);
        if (known != m_byFile.constEnd())
            return known.value() < 0 ? nullptr : &m_pictures[size_t(known.value())];
        QFile in(file);
        const QImage image(file);
        if (image.isNull() || !in.open(QIODevice::ReadOnly)) {
            m_byFile.insert(file, -1);
            return nullptr;
        }
        Picture picture;
        const QString suffix = QFileInfo(file).suffix().toLower();
        picture.entry = QStringLiteral("Pictures/vexa%1.%2").arg(m_pictures.size() + 1).arg(suffix);
        picture.data = in.readAll();
        picture.mediaType = suffix == QLatin1String("jpg") ? QStringLiteral("image/jpeg")
                                                           : QStringLiteral("image/") + suffix;
        // The picture's own size: its resolution, or 96 dots an inch when it gives none; or the
        // size given for each pixel (of a picture drawn finer, for each pixel at 96 dots an inch)
        // unless the picture asks for its true size.
        const double given =
            hundredthsPerPixel > 0 && !PictureDensity::isTrueSize(image) ? 1000.0 / hundredthsPerPixel : 0;
        const double xPerCm = given > 0 ? given * PictureDensity::factor(image.dotsPerMeterX())
                              : image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() / 100.0 : 96 / 2.54;
        const double yPerCm = given > 0 ? given * PictureDensity::factor(image.dotsPerMeterY())
                              : image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() / 100.0 : 96 / 2.54;
        picture.width = QString::number(image.width() / xPerCm, 'f', 4) + QStringLiteral("cm");
        picture.height = QString::number(image.height() / yPerCm, 'f', 4) + QStringLiteral("cm");
        m_byFile.insert(file, int(m_pictures.size()));
        m_pictures.push_back(picture);
        return &m_pictures.back();
    }
    XmlNode frame(const Picture &picture)
    {
        XmlNode frame = XmlNode::element(QStringLiteral("draw:frame"),
                                         {{QStringLiteral("draw:name"), QStringLiteral("vexaPicture%1").arg(++m_frames)},
                                          {QStringLiteral("text:anchor-type"), QStringLiteral("as-char")},
                                          {QStringLiteral("svg:width"), picture.width},
                                          {QStringLiteral("svg:height"), picture.height},
                                          {QStringLiteral("draw:z-index"), QStringLiteral("0")}});
        frame.children.push_back(XmlNode::element(QStringLiteral("draw:image"),
                                                  {{QStringLiteral("xlink:href"), picture.entry},
                                                   {QStringLiteral("xlink:type"), QStringLiteral("simple")},
                                                   {QStringLiteral("xlink:show"), QStringLiteral("embed")},
                                                   {QStringLiteral("xlink:actuate"), QStringLiteral("onLoad")}}));
        return frame;
    }
    const std::vector<Picture> &all() const { return m_pictures; }

private:
    QHash<QString, int> m_byFile;
    std::vector<Picture> m_pictures;
    int m_frames = 0;
};

XmlNode *bodyText(XmlNode *root)
{
    XmlNode *body = root->child(QStringLiteral("office:body"));
    return body ? body->child(QStringLiteral("office:text")) : nullptr;
}

// The namespaces the pictures' frames need, declared on the root when missing.
void declarePictureNamespaces(XmlNode *root)
{
    const QList<QPair<QString, QString>> needed{
        {QStringLiteral("xmlns:draw"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")},
        {QStringLiteral("xmlns:svg"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")},
        {QStringLiteral("xmlns:xlink"), QStringLiteral("http://www.w3.org/1999/xlink")}};
    for (const auto &declaration : needed) {
        if (root->attribute(declaration.first).isEmpty())
            root->setAttribute(declaration.first, declaration.second);
    }
}

bool isTable(const XmlNode &node)
{
    return !node.isText && node.name == QLatin1String("table:table");
}

// Each cell of a table, row by row (header rows and row groups included, covered cells not).
void forEachCell(XmlNode *table, const std::function<void(XmlNode *cell)> &each)
{
    for (XmlNode &child : table->children) {
        if (child.isText || child.name == QLatin1String("table:table-column")
            || child.name == QLatin1String("table:table-columns") || child.name == QLatin1String("table:table-column-group")
            || child.name == QLatin1String("table:table-header-columns"))
            continue;
        if (child.name == QLatin1String("table:table-cell"))
            each(&child);
        else if (child.name.startsWith(QLatin1String("table:table-")))
            forEachCell(&child, each);
    }
}

// The columns a table's column definitions give.
int columnCount(const XmlNode &table)
{
    int columns = 0;
    for (const XmlNode &child : table.children) {
        if (child.isText)
            continue;
        if (child.name == QLatin1String("table:table-column"))
            columns += qMax(1, child.attribute(QStringLiteral("table:number-columns-repeated")).toInt());
        else if (child.name == QLatin1String("table:table-columns") || child.name == QLatin1String("table:table-header-columns")
                 || child.name == QLatin1String("table:table-column-group"))
            columns += columnCount(child);
    }
    return columns;
}

// Whether the child of a table belongs to its rows (not to its columns, title or description).
bool isRowPart(const XmlNode &child)
{
    return !child.isText
           && (child.name == QLatin1String("table:table-row") || child.name == QLatin1String("table:table-rows")
               || child.name == QLatin1String("table:table-row-group") || child.name == QLatin1String("text:soft-page-break"));
}

bool isEmptyParagraph(XmlNode *node);

// The table of a region that is the rows of one table: one table without heading rows of its
// own, with at most the empty ends of the paragraphs before and behind it; null for any other
// region.
const XmlNode *rowsTable(const std::vector<XmlNode> &region)
{
    const XmlNode *table = nullptr;
    for (size_t i = 0; i < region.size(); ++i) {
        XmlNode node = region[i];
        if (isTable(node) && !table)
            table = &region[i];
        else if (!isEmptyParagraph(&node) || (i > 0 && i + 1 < region.size()))
            return nullptr;
    }
    if (!table)
        return nullptr;
    for (const XmlNode &child : table->children) {
        if (!child.isText && child.name == QLatin1String("table:table-header-rows"))
            return nullptr;
    }
    return table;
}

int rowCount(const XmlNode &table)
{
    return int(std::count_if(table.children.begin(), table.children.end(), [](const XmlNode &child) {
        return !child.isText && child.name == QLatin1String("table:table-row");
    }));
}

// Tables that follow each other with nothing between become one, up to rowsPerTable rows (no
// limit for 0): the rows of each go behind the rows of the one before.
void joinAdjacentTables(std::vector<XmlNode> *nodes, int rowsPerTable)
{
    std::vector<XmlNode> joined;
    joined.reserve(nodes->size());
    int rows = 0;
    for (XmlNode &node : *nodes) {
        const int more = isTable(node) ? rowCount(node) : 0;
        if (isTable(node) && !joined.empty() && isTable(joined.back())
            && (rowsPerTable <= 0 || rows + more <= rowsPerTable)) {
            for (XmlNode &child : node.children) {
                if (isRowPart(child))
                    joined.back().children.push_back(std::move(child));
            }
            rows += more;
            continue;
        }
        rows = more;
        joined.push_back(std::move(node));
    }
    *nodes = std::move(joined);
}

// A paragraph whose last character is a line break ends there instead: the break becomes a
// paragraph end (read by cutAtBreaks), so that copies of a region of whole lines are paragraphs
// of their own, not lines of one paragraph that grows with every copy.
bool endLineAsParagraph(XmlNode *node)
{
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
        XmlNode &child = *it;
        if (child.isText) {
            if (child.value.isEmpty())
                continue;
            return false;
        }
        if (child.name == QLatin1String("text:line-break")) {
            child = XmlNode::text(QStringLiteral("\r"));
            return true;
        }
        if (child.name.startsWith(QLatin1String("text:bookmark")) || child.name.startsWith(QLatin1String("text:reference-mark"))
            || child.name == QLatin1String("text:soft-page-break"))
            continue;
        return isInline(child) && endLineAsParagraph(&child);
    }
    return false;
}

// A paragraph's text as Word reads it: a line break is a paragraph end.
QString wordText(XmlNode *paragraph, std::vector<Leaf> *leaves = nullptr)
{
    QString text;
    std::vector<Leaf> own;
    flatten(paragraph, &text, leaves ? leaves : &own);
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

// Where a paragraph or a table stands in a run of nodes and in its text.
struct Slot
{
    int start;
    int length;
    std::vector<XmlNode> *parent;
    size_t index;
    // The cell the node belongs to; null for the run's own level.
    const XmlNode *cell;

    XmlNode &node() const { return (*parent)[index]; }
    int end() const { return start + length; }
};

// A run of copies' nodes that shares no paragraph with the runs beside it, its text (see
// TextRegionCopies::text(); beginning with the paragraph end of the run before when that one
// ends in a paragraph) and where its paragraphs and tables stand in the text.
struct Unit
{
    std::vector<XmlNode> nodes;
    QString text;
    std::vector<Slot> paragraphs;
    std::vector<Slot> tables;
    bool leading = false;
    bool endsInParagraph = false;
};

void walk(std::vector<XmlNode> &nodes, const XmlNode *cell, bool *open, Unit *unit)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        XmlNode &node = nodes[i];
        if (node.isText)
            continue;
        if (node.isParagraph()) {
            if (*open)
                unit->text.append(QLatin1Char('\r'));
            const QString text = wordText(&node);
            unit->paragraphs.push_back({int(unit->text.size()), int(text.size()), &nodes, i, cell});
            unit->text.append(text);
            *open = true;
        } else if (isTable(node)) {
            if (*open)
                unit->text.append(QLatin1Char('\r'));
            const int start = int(unit->text.size());
            forEachCell(&node, [unit](XmlNode *each) {
                bool cellOpen = false;
                walk(each->children, each, &cellOpen, unit);
                unit->text.append(QLatin1String("\r\a"));
            });
            unit->tables.push_back({start, int(unit->text.size()) - start, &nodes, i, cell});
            *open = false;
        } else if (holdsParagraphs(node)) {
            walk(node.children, cell, open, unit);
        }
    }
}

void index(Unit *unit, bool leading)
{
    unit->text.clear();
    unit->paragraphs.clear();
    unit->tables.clear();
    unit->leading = leading;
    bool open = leading;
    walk(unit->nodes, nullptr, &open, unit);
    unit->endsInParagraph = open;
    // Paragraphs of cells come before their table's slot: the slots are kept in text order.
    std::sort(unit->paragraphs.begin(), unit->paragraphs.end(),
              [](const Slot &a, const Slot &b) { return a.start < b.start; });
}

// The paragraph whose text holds the position (its end included).
const Slot *paragraphAt(const Unit &unit, int position)
{
    auto it = std::upper_bound(unit.paragraphs.begin(), unit.paragraphs.end(), position,
                               [](int at, const Slot &slot) { return at < slot.start; });
    if (it == unit.paragraphs.begin())
        return nullptr;
    --it;
    return position <= it->end() ? &*it : nullptr;
}

// The outermost table that begins (or, with atEnd, ends) at the position.
const Slot *tableAt(const Unit &unit, int position, bool atEnd)
{
    const Slot *found = nullptr;
    for (const Slot &table : unit.tables) {
        if ((atEnd ? table.end() : table.start) == position && (!found || table.length > found->length))
            found = &table;
    }
    return found;
}

// The text goes in at the position of the paragraph's text, in the format of the character
// before it (of the one after it at the paragraph's start).
void insertNode(XmlNode *paragraph, int position, const XmlNode &node)
{
    QString text;
    std::vector<Leaf> leaves;
    flatten(paragraph, &text, &leaves);
    for (const Leaf &leaf : leaves) {
        if (leaf.start + leaf.length < position)
            continue;
        std::vector<XmlNode> &siblings = leaf.parent->children;
        XmlNode &at = siblings[size_t(leaf.index)];
        if (at.isText && leaf.start < position && position < leaf.start + leaf.length) {
            const QString after = at.value.mid(position - leaf.start);
            at.value.truncate(position - leaf.start);
            siblings.insert(siblings.begin() + leaf.index + 1, {node, XmlNode::text(after)});
        } else if (leaf.start + leaf.length == position) {
            if (at.isText && node.isText)
                at.value += node.value;
            else
                siblings.insert(siblings.begin() + leaf.index + 1, node);
        } else if (at.isText && node.isText) {
            at.value.prepend(node.value);
        } else {
            siblings.insert(siblings.begin() + leaf.index, node);
        }
        return;
    }
    paragraph->children.push_back(node);
}

// start..end of the paragraph's text becomes the text (not yet cut at its paragraph ends).
void editParagraph(XmlNode *paragraph, int start, int end, const QString &with)
{
    bool placed = false;
    if (start < end) {
        QString text;
        std::vector<Leaf> leaves;
        flatten(paragraph, &text, &leaves);
        placed = replaceInParagraph(leaves, start, end, with);
    }
    if (!placed && !with.isEmpty())
        insertNode(paragraph, start, XmlNode::text(with));
}

// The paragraph at the index cut at the paragraph ends of its texts and encoded as ODF keeps
// its texts.
void finishParagraphAt(std::vector<XmlNode> *parent, size_t index)
{
    std::vector<XmlNode> pieces = cutAtBreaks((*parent)[index]);
    for (XmlNode &piece : pieces)
        encodeTexts(&piece);
    parent->erase(parent->begin() + long(index));
    parent->insert(parent->begin() + long(index), pieces.begin(), pieces.end());
}

XmlNode withoutId(XmlNode node)
{
    node.attributes.erase(std::remove_if(node.attributes.begin(), node.attributes.end(),
                                         [](const QPair<QString, QString> &a) { return a.first == QLatin1String("xml:id"); }),
                          node.attributes.end());
    return node;
}

// Where a range of a run begins or ends: a node among its siblings, and the place in its text
// (-1: the node whole, a table the range holds).
struct Anchor
{
    std::vector<XmlNode> *parent = nullptr;
    size_t index = 0;
    int offset = -1;
    const XmlNode *cell = nullptr;
};

// The anchors of start..end of the run; false when a bound lies on a cell end.
bool anchors(const Unit &unit, int start, int end, Anchor *from, Anchor *to)
{
    const Slot *table = tableAt(unit, start, false);
    if (table && table->end() <= end) {
        *from = {table->parent, table->index, -1, table->cell};
    } else if (const Slot *paragraph = paragraphAt(unit, start)) {
        *from = {paragraph->parent, paragraph->index, start - paragraph->start, paragraph->cell};
    } else {
        return false;
    }
    table = tableAt(unit, end, true);
    if (table && table->start >= start) {
        *to = {table->parent, table->index, -1, table->cell};
    } else if (const Slot *paragraph = paragraphAt(unit, end)) {
        *to = {paragraph->parent, paragraph->index, end - paragraph->start, paragraph->cell};
    } else {
        return false;
    }
    return true;
}

// The automatic styles of a package's content.
XmlNode *automaticStyles(XmlNode *root)
{
    return root->child(QStringLiteral("office:automatic-styles"));
}

// Every attribute naming a style of the map names its new name instead.
void renameStyles(XmlNode *node, const QHash<QString, QString> &names)
{
    if (node->isText)
        return;
    for (auto &attribute : node->attributes) {
        if (attribute.first != QLatin1String("style:name") && !attribute.first.contains(QLatin1String("style-name")))
            continue;
        const auto renamed = names.constFind(attribute.second);
        if (renamed != names.constEnd())
            attribute.second = renamed.value();
    }
    for (XmlNode &child : node->children)
        renameStyles(&child, names);
}

// The text change that turns `before` into `after`, at `base`.
TextRegionCopies::Change difference(const QString &before, const QString &after, int base)
{
    int prefix = 0;
    const int shorter = int(qMin(before.size(), after.size()));
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return {base + prefix, int(before.size()) - prefix - suffix, after.mid(prefix, after.size() - prefix - suffix)};
}

// A package's region: the nodes of its body and what goes with them.
struct Region
{
    XmlNode root;
    std::vector<XmlNode> declarations;
    std::vector<XmlNode> nodes;
    // The package's files beside its content and manifest.
    QList<QPair<QString, QByteArray>> entries;
    QByteArray manifest;
};

bool readRegion(const QByteArray &package, Region *region)
{
    QByteArray packageData = package;
    QBuffer in(&packageData);
    in.open(QIODevice::ReadOnly);
    MyZip::ZipReader reader(&in);
    if (!reader.isIndexComplete() || !parse(reader.fileData(QStringLiteral("content.xml")), &region->root))
        return false;
    XmlNode *text = bodyText(&region->root);
    if (!text)
        return false;
    for (XmlNode &node : text->children) {
        if (isDeclaration(node) && region->nodes.empty())
            region->declarations.push_back(std::move(node));
        else if (!node.isText)
            region->nodes.push_back(std::move(node));
    }
    text->children.clear();
    std::vector<XmlNode *> paragraphs;
    for (XmlNode &node : region->nodes)
        collectParagraphs(&node, &paragraphs);
    for (XmlNode *paragraph : paragraphs)
        collapseWhitespace(paragraph);
    region->manifest = reader.fileData(QStringLiteral("META-INF/manifest.xml"));
    for (const MyZip::ZipReader::FileInfo &entry : reader.fileInfoList()) {
        const QString name = entry.filePath;
        if (entry.isFile && name != QLatin1String("mimetype") && name != QLatin1String("content.xml")
            && name != QLatin1String("META-INF/manifest.xml"))
            region->entries.append({name, reader.fileData(name)});
    }
    return true;
}

// The filled copies of the region, in runs that share no paragraph.
std::vector<std::vector<XmlNode>> filledRuns(const std::vector<XmlNode> &region, const QList<TextCopy> &copies,
                                             const TextRegionCopies::Options &options, Pictures *pictures)
{
    std::vector<std::vector<XmlNode>> runs;
    std::vector<XmlNode> pattern = region;
    if (!pattern.empty() && pattern.back().isParagraph())
        endLineAsParagraph(&pattern.back());
    // Rows of a table: the copies' tables follow each other, the empty end of the paragraph behind
    // the region only once, behind the last.
    const XmlNode *table = options.asTableRows ? rowsTable(region) : nullptr;
    std::vector<XmlNode> rest;
    if (table) {
        if (isEmptyParagraph(&pattern.back()))
            rest.push_back(pattern.back());
        pattern = {*table};
    }
    bool joinNext = false;
    for (int i = 0; i < copies.size(); ++i) {
        std::vector<XmlNode> copy = pattern;
        std::vector<XmlNode *> paragraphs;
        for (XmlNode &node : copy) {
            if (i > 0)
                renameCopies(&node, i);
            collectParagraphs(&node, &paragraphs);
        }
        replaceTexts(paragraphs, copies.at(i).texts);
        for (auto it = copies.at(i).pictures.constBegin(); it != copies.at(i).pictures.constEnd(); ++it) {
            // A file that is no picture takes the placeholder's place with nothing.
            const Picture *picture = pictures->of(it.value());
            placeElement(paragraphs, it.key(), picture ? pictures->frame(*picture) : XmlNode::text(QString()));
        }
        finishParagraphs(&copy);
        if (i + 1 == copies.size())
            copy.insert(copy.end(), rest.begin(), rest.end());
        if (options.laterCopiesWithoutLeadingBreak && i > 0 && copy.size() > 1 && isEmptyParagraph(&copy.front()))
            copy.erase(copy.begin());
        if (copy.empty())
            continue;
        const bool endsEmpty = isEmptyParagraph(&copy.back());
        const bool endsInParagraph = copy.back().isParagraph();
        size_t first = 0;
        if (joinNext && copy.front().isParagraph()) {
            // The region ended inside a paragraph: this copy goes on in it.
            for (XmlNode &node : copy.front().children)
                runs.back().back().children.push_back(std::move(node));
            first = 1;
        }
        const bool appended = first < copy.size();
        if (first == 0)
            runs.emplace_back();
        for (size_t n = first; n < copy.size(); ++n)
            runs.back().push_back(std::move(copy[n]));
        if (i + 1 == copies.size() || !endsInParagraph) {
            joinNext = false;
        } else if (endsEmpty && appended) {
            // An empty last paragraph is the place behind the region: the next copy takes it.
            runs.back().pop_back();
            if (runs.back().empty())
                runs.pop_back();
            joinNext = false;
        } else {
            joinNext = joinNext || !endsEmpty;
        }
    }
    if (!options.endBookmark.isEmpty() && !runs.empty() && !runs.back().empty() && runs.back().back().isParagraph())
        runs.back().back().children.push_back(
            XmlNode::element(QStringLiteral("text:bookmark"), {{QStringLiteral("text:name"), options.endBookmark}}));
    return runs;
}

// The media type of a package's file, as its manifest names it.
// A text document's ODF package: the content, the other files and the manifest.
QByteArray odfPackage(const QByteArray &content, const QList<QPair<QString, QByteArray>> &files,
                      const QByteArray &manifest)
{
    QByteArray result;
    QBuffer out(&result);
    out.open(QIODevice::WriteOnly);
    MyZip::ZipWriter writer(&out);
    writer.setCompressionPolicy(MyZip::ZipWriter::NeverCompress);
    writer.addFile(QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.text"));
    writer.setCompressionPolicy(MyZip::ZipWriter::AutoCompress);
    for (const auto &file : files)
        writer.addFile(file.first, file.second);
    writer.addFile(QStringLiteral("content.xml"), content);
    writer.addFile(QStringLiteral("META-INF/manifest.xml"), manifest);
    writer.close();
    return result;
}

QString mediaType(const QByteArray &manifest, const QString &path)
{
    const QRegularExpression entry(QStringLiteral("manifest:full-path=\"%1\"[^>]*manifest:media-type=\"([^\"]*)\"")
                                       .arg(QRegularExpression::escape(path)));
    const QRegularExpressionMatch match = entry.match(QString::fromUtf8(manifest));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("application/octet-stream");
}

} // namespace

struct TextRegionCopies::Data
{
    bool null = true;
    // The content's root, its body emptied; the body's declarations.
    XmlNode root;
    std::vector<XmlNode> declarations;
    // Each run where it was made, so that the places its slots name stay.
    std::vector<std::unique_ptr<Unit>> units;
    // Where each run begins in the text.
    std::vector<int> starts;
    QList<QPair<QString, QByteArray>> entries;
    QByteArray manifest;
    // Files of inserted packages that this one lacked, with their media types.
    QList<QPair<QString, QString>> addedTypes;
    Pictures pictures;
    int insertions = 0;
    // The copies' tables go into the package as one, or as tables of at most that many rows.
    bool tablesJoined = false;
    int rowsPerTable = 0;

    int length() const { return units.empty() ? 0 : starts.back() + int(units.back()->text.size()); }

    void reindex(size_t unit)
    {
        index(units[unit].get(), unit > 0 && units[unit - 1]->endsInParagraph);
    }
    void restart(size_t from)
    {
        starts.resize(units.size());
        for (size_t unit = from; unit < units.size(); ++unit)
            starts[unit] = unit == 0 ? 0 : starts[unit - 1] + int(units[unit - 1]->text.size());
    }
    void addRuns(std::vector<std::vector<XmlNode>> runs)
    {
        for (std::vector<XmlNode> &run : runs) {
            units.push_back(std::make_unique<Unit>());
            units.back()->nodes = std::move(run);
            reindex(units.size() - 1);
        }
        restart(0);
    }

    // The run of a position: the last that begins at or before it; where a run begins with the
    // paragraph end of the one before, that place is the end of the one before.
    size_t unitOf(int position) const
    {
        size_t unit = size_t(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin());
        unit = unit == 0 ? 0 : unit - 1;
        if (unit > 0 && starts[unit] == position && units[unit]->leading)
            --unit;
        return unit;
    }
    // The runs first..last become one, so that a range over them lies in one.
    void join(size_t first, size_t last)
    {
        for (size_t unit = first + 1; unit <= last; ++unit) {
            for (XmlNode &node : units[unit]->nodes)
                units[first]->nodes.push_back(std::move(node));
        }
        units.erase(units.begin() + long(first) + 1, units.begin() + long(last) + 1);
        reindex(first);
        restart(first);
    }
    // The run that holds start..end; its local bounds.
    size_t holding(int *start, int *end)
    {
        const size_t first = unitOf(*start);
        const size_t last = unitOf(*end);
        if (last > first)
            join(first, last);
        *start -= starts[first];
        *end -= starts[first];
        return first;
    }

    // Runs an edit of the run; on a change, the run (and the one behind, whose first paragraph
    // end may come or go) is read again and the change to the whole text told: the expected one
    // when the text became what it says.
    TextRegionCopies::Outcome edit(size_t unit, const std::function<TextRegionCopies::Outcome(Unit &)> &change,
                                   const Change &expected, Change *told)
    {
        const bool next = unit + 1 < units.size();
        const QString before = units[unit]->text + (next ? units[unit + 1]->text : QString());
        const TextRegionCopies::Outcome outcome = change(*units[unit]);
        if (outcome != TextRegionCopies::Changed)
            return outcome;
        reindex(unit);
        if (next)
            reindex(unit + 1);
        restart(unit + 1);
        const QString after = units[unit]->text + (next ? units[unit + 1]->text : QString());
        const int base = starts[unit];
        QString made = before;
        made.replace(expected.start - base, expected.removed, expected.inserted);
        if (told)
            *told = made == after ? expected : difference(before, after, base);
        return TextRegionCopies::Changed;
    }

    // The region of a package to go in among these copies: its automatic styles renamed apart
    // from these copies' own (unless they are the same) and added to them, its files that these
    // copies lack taken along.
    bool adopt(const QByteArray &package, Region *region)
    {
        if (!readRegion(package, region))
            return false;
        XmlNode *ours = automaticStyles(&root);
        XmlNode *theirs = automaticStyles(&region->root);
        if (theirs && !theirs->children.empty()
            && (!ours || serialized(*ours) != serialized(*theirs))) {
            const QString prefix = QStringLiteral("V%1").arg(++insertions);
            QHash<QString, QString> names;
            for (const XmlNode &style : theirs->children) {
                const QString name = style.isText ? QString() : style.attribute(QStringLiteral("style:name"));
                if (!name.isEmpty())
                    names.insert(name, prefix + name);
            }
            renameStyles(theirs, names);
            for (XmlNode &node : region->nodes)
                renameStyles(&node, names);
            if (!ours) {
                root.children.insert(root.children.begin(), XmlNode::element(QStringLiteral("office:automatic-styles")));
                ours = &root.children.front();
            }
            for (XmlNode &style : theirs->children) {
                if (!style.isText)
                    ours->children.push_back(style);
            }
        }
        for (const auto &attribute : region->root.attributes) {
            if (attribute.first.startsWith(QLatin1String("xmlns")) && root.attribute(attribute.first).isEmpty())
                root.setAttribute(attribute.first, attribute.second);
        }
        for (const auto &entry : region->entries) {
            const bool known = std::any_of(entries.begin(), entries.end(),
                                           [&entry](const QPair<QString, QByteArray> &own) { return own.first == entry.first; });
            if (known || !entry.first.startsWith(QLatin1String("Pictures/")))
                continue;
            entries.append(entry);
            addedTypes.append({entry.first, mediaType(region->manifest, entry.first)});
        }
        return true;
    }

    // The package of the root with the body nodes.
    QByteArray packageOf(std::vector<XmlNode> body) const
    {
        XmlNode content = root;
        XmlNode *text = bodyText(&content);
        text->children = declarations;
        text->children.insert(text->children.end(), std::make_move_iterator(body.begin()),
                              std::make_move_iterator(body.end()));
        if (!pictures.all().empty())
            declarePictureNamespaces(&content);
        QList<QPair<QString, QByteArray>> files = entries;
        QByteArray added;
        for (const Picture &picture : pictures.all()) {
            files.append({picture.entry, picture.data});
            added += QStringLiteral("<manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"%2\"/>")
                         .arg(picture.entry, picture.mediaType)
                         .toUtf8();
        }
        for (const auto &type : addedTypes)
            added += QStringLiteral("<manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"%2\"/>")
                         .arg(type.first, type.second)
                         .toUtf8();
        QByteArray list = manifest;
        const int close = list.lastIndexOf("</manifest:manifest>");
        if (close >= 0)
            list.insert(close, added);
        return odfPackage(serialized(content), files, list);
    }
};

TextRegionCopies::TextRegionCopies(const QByteArray &regionPackage, const QList<TextCopy> &copies, const Options &options)
    : d(std::make_unique<Data>())
{
    Region region;
    if (!readRegion(regionPackage, &region))
        return;
    d->root = std::move(region.root);
    d->declarations = std::move(region.declarations);
    d->entries = std::move(region.entries);
    d->manifest = std::move(region.manifest);
    d->pictures.hundredthsPerPixel = options.pictureHundredthsPerPixel;
    d->tablesJoined = options.asTableRows && rowsTable(region.nodes);
    d->rowsPerTable = options.rowsPerTable;
    d->addRuns(filledRuns(region.nodes, copies, options, &d->pictures));
    d->null = false;
}

int TextRegionCopies::tableRowsColumns(const QByteArray &regionPackage)
{
    Region region;
    const XmlNode *table = readRegion(regionPackage, &region) ? rowsTable(region.nodes) : nullptr;
    return table ? columnCount(*table) : 0;
}

bool TextRegionCopies::areTableRows() const
{
    return d->tablesJoined;
}

TextRegionCopies::~TextRegionCopies() = default;

bool TextRegionCopies::isNull() const
{
    return d->null;
}

QString TextRegionCopies::text() const
{
    QString all;
    all.reserve(d->length());
    for (const auto &unit : d->units)
        all += unit->text;
    return all;
}

TextRegionCopies::Outcome TextRegionCopies::replace(int start, int end, const QString &with, Change *change)
{
    if (d->null || start < 0 || end < start || end > d->length())
        return Refused;
    // Copies of an empty region hold no paragraph to edit.
    if (d->units.empty())
        return Unsupported;
    const Change expected{start, end - start, with};
    int from = start;
    int to = end;
    const size_t unit = d->holding(&from, &to);
    return d->edit(
        unit,
        [&](Unit &run) {
            Anchor first;
            Anchor last;
            if (!anchors(run, from, to, &first, &last))
                return Refused;
            if (first.parent != last.parent)
                return first.cell != last.cell ? Refused : Unsupported;
            std::vector<XmlNode> &siblings = *first.parent;
            if (first.index == last.index) {
                if (first.offset < 0 || last.offset < 0) {
                    if (!with.isEmpty())
                        return Unsupported;
                    siblings.erase(siblings.begin() + long(first.index));
                } else {
                    editParagraph(&siblings[first.index], first.offset, last.offset, with);
                    finishParagraphAt(&siblings, first.index);
                }
            } else if (first.offset >= 0) {
                // The first paragraph keeps its start, the text and what the last one keeps.
                XmlNode &kept = siblings[first.index];
                editParagraph(&kept, first.offset, int(wordText(&kept).size()), with);
                if (last.offset >= 0) {
                    XmlNode &rest = siblings[last.index];
                    editParagraph(&rest, 0, last.offset, QString());
                    for (XmlNode &node : rest.children)
                        kept.children.push_back(std::move(node));
                }
                siblings.erase(siblings.begin() + long(first.index) + 1, siblings.begin() + long(last.index) + 1);
                finishParagraphAt(&siblings, first.index);
            } else if (last.offset >= 0) {
                // Whole tables and what stands between go; the last paragraph keeps its end.
                editParagraph(&siblings[last.index], 0, last.offset, with);
                siblings.erase(siblings.begin() + long(first.index), siblings.begin() + long(last.index));
                finishParagraphAt(&siblings, first.index);
            } else {
                if (!with.isEmpty())
                    return Unsupported;
                siblings.erase(siblings.begin() + long(first.index), siblings.begin() + long(last.index) + 1);
            }
            // A cell keeps a paragraph.
            if (siblings.empty() && first.cell)
                siblings.push_back(XmlNode::element(paragraphName));
            return Changed;
        },
        expected, change);
}

TextRegionCopies::Outcome TextRegionCopies::picture(int start, int end, const QString &file, Change *change)
{
    if (d->null || start < 0 || end < start || end > d->length())
        return Refused;
    if (d->units.empty())
        return Unsupported;
    const Picture *picture = d->pictures.of(file);
    if (!picture)
        return Refused;
    const XmlNode frame = d->pictures.frame(*picture);
    const Change expected{start, end - start, QString(QChar(0xFFFC))};
    int from = start;
    int to = end;
    const size_t unit = d->holding(&from, &to);
    return d->edit(
        unit,
        [&](Unit &run) {
            const Slot *first = paragraphAt(run, from);
            const Slot *last = paragraphAt(run, to);
            if (!first || !last || first->parent != last->parent || first->index != last->index)
                return Unsupported;
            XmlNode *paragraph = &first->node();
            editParagraph(paragraph, from - first->start, to - first->start, QString());
            insertNode(paragraph, from - first->start, frame);
            return Changed;
        },
        expected, change);
}

QByteArray TextRegionCopies::part(int start, int end) const
{
    if (d->null || d->units.empty() || start < 0 || end < start || end > d->length())
        return QByteArray();
    const size_t first = d->unitOf(start);
    const size_t last = d->unitOf(end);
    Unit run;
    for (size_t unit = first; unit <= last; ++unit)
        run.nodes.insert(run.nodes.end(), d->units[unit]->nodes.begin(), d->units[unit]->nodes.end());
    index(&run, d->units[first]->leading);
    Anchor from;
    Anchor to;
    if (!anchors(run, start - d->starts[first], end - d->starts[first], &from, &to) || from.parent != to.parent)
        return QByteArray();
    const std::vector<XmlNode> &siblings = *from.parent;
    std::vector<XmlNode> body;
    for (size_t i = from.index; i <= to.index; ++i) {
        XmlNode node = i == from.index ? siblings[i] : withoutId(siblings[i]);
        if (node.isParagraph()) {
            // The parts of the first and the last paragraph the range holds; a blank that now
            // begins a text is written so that it stays.
            if (i == to.index && to.offset >= 0)
                editParagraph(&node, to.offset, int(wordText(&node).size()), QString());
            if (i == from.index && from.offset > 0)
                editParagraph(&node, 0, from.offset, QString());
            encodeTexts(&node);
        }
        body.push_back(std::move(node));
    }
    return d->packageOf(std::move(body));
}

TextRegionCopies::Outcome TextRegionCopies::insert(int at, const QByteArray &regionPackage, const QList<TextCopy> &copies,
                                                   Change *change)
{
    if (d->null || at < 0 || at > d->length())
        return Refused;
    if (d->units.empty())
        return Unsupported;
    Region region;
    if (!d->adopt(regionPackage, &region))
        return Unsupported;
    std::vector<XmlNode> added;
    for (std::vector<XmlNode> &run : filledRuns(region.nodes, copies, Options(), &d->pictures))
        added.insert(added.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
    int from = at;
    int to = at;
    const size_t unit = d->holding(&from, &to);
    Change expected{at, 0, QString()};
    {
        // What the copies add to the text, as it reads once they stand here.
        Unit inserted;
        inserted.nodes = added;
        index(&inserted, false);
        expected.inserted = inserted.text;
    }
    return d->edit(
        unit,
        [&](Unit &run) {
            const Slot *slot = paragraphAt(run, from);
            if (!slot)
                return Refused;
            if (added.empty())
                return Changed;
            std::vector<XmlNode> &siblings = *slot->parent;
            const size_t place = slot->index;
            const int offset = from - slot->start;
            // The paragraph is split where the copies go: its start takes the first copied
            // paragraph's content, its rest follows the last one's.
            XmlNode head = siblings[place];
            XmlNode tail = withoutId(siblings[place]);
            editParagraph(&head, offset, int(wordText(&head).size()), QString());
            editParagraph(&tail, 0, offset, QString());
            std::vector<XmlNode> nodes;
            if (added.size() == 1 && added.front().isParagraph()) {
                // One paragraph in all: it goes on in the split one, whose rest follows.
                for (XmlNode *part : {&added.front(), &tail}) {
                    for (XmlNode &node : part->children)
                        head.children.push_back(std::move(node));
                }
                nodes.push_back(std::move(head));
            } else {
                size_t first = 0;
                size_t last = added.size();
                if (added.front().isParagraph()) {
                    for (XmlNode &node : added.front().children)
                        head.children.push_back(std::move(node));
                    first = 1;
                    nodes.push_back(std::move(head));
                } else if (offset > 0 || !wordText(&head).isEmpty()) {
                    // An empty start of a paragraph before a table goes.
                    nodes.push_back(std::move(head));
                }
                if (added.back().isParagraph()) {
                    std::vector<XmlNode> children = std::move(added.back().children);
                    for (XmlNode &node : tail.children)
                        children.push_back(std::move(node));
                    tail.children = std::move(children);
                    last -= 1;
                }
                for (size_t i = first; i < last; ++i)
                    nodes.push_back(std::move(added[i]));
                nodes.push_back(std::move(tail));
            }
            // Where the split paragraph and the copies join, a blank may now begin a text or
            // follow a blank: it is written so that it stays.
            for (XmlNode *joined : {&nodes.front(), &nodes.back()}) {
                if (joined->isParagraph())
                    encodeTexts(joined);
            }
            siblings.erase(siblings.begin() + long(place));
            siblings.insert(siblings.begin() + long(place), std::make_move_iterator(nodes.begin()),
                            std::make_move_iterator(nodes.end()));
            return Changed;
        },
        expected, change);
}

QByteArray TextRegionCopies::package() const
{
    if (d->null)
        return QByteArray();
    std::vector<XmlNode> body;
    for (const auto &unit : d->units)
        body.insert(body.end(), unit->nodes.begin(), unit->nodes.end());
    if (d->tablesJoined)
        joinAdjacentTables(&body, d->rowsPerTable);
    return d->packageOf(std::move(body));
}

QByteArray TextRegionCopies::package(const QByteArray &regionPackage, const QList<TextCopy> &copies,
                                     const Options &options)
{
    return TextRegionCopies(regionPackage, copies, options).package();
}

QByteArray TextRegionCopies::textPackage(const QString &text)
{
    XmlNode root = XmlNode::element(
        QStringLiteral("office:document-content"),
        {{QStringLiteral("xmlns:office"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0")},
         {QStringLiteral("xmlns:text"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0")},
         {QStringLiteral("xmlns:table"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0")},
         {QStringLiteral("office:version"), QStringLiteral("1.3")}});
    XmlNode body = XmlNode::element(QStringLiteral("office:body"));
    XmlNode content = XmlNode::element(QStringLiteral("office:text"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        XmlNode paragraph = XmlNode::element(paragraphName);
        paragraph.children.push_back(XmlNode::text(line));
        encodeTexts(&paragraph);
        content.children.push_back(std::move(paragraph));
    }
    body.children.push_back(std::move(content));
    root.children.push_back(XmlNode::element(QStringLiteral("office:automatic-styles")));
    root.children.push_back(std::move(body));
    return odfPackage(serialized(root), {},
                      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                      "<manifest:file-entry manifest:full-path=\"/\" "
                      "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
                      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                      "</manifest:manifest>");
}

QString TextRegionCopies::bodyXml(const QByteArray &package)
{
    QByteArray packageData = package;
    QBuffer in(&packageData);
    in.open(QIODevice::ReadOnly);
    MyZip::ZipReader reader(&in);
    XmlNode root;
    if (!parse(reader.fileData(QStringLiteral("content.xml")), &root))
        return QString();
    XmlNode *text = bodyText(&root);
    if (!text)
        return QString();
    QByteArray xml;
    QBuffer buffer(&xml);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    for (const XmlNode &child : text->children)
        write(&writer, child);
    return QString::fromUtf8(xml);
}
