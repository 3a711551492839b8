#include "TextRegionCopies.h"

#include "classes/zip/ZipReader.h"
#include "classes/zip/ZipWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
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
// (a text node: the start of a placeholder).
void replaceInParagraph(const std::vector<Leaf> &leaves, int start, int end, const QString &with)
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
        // The picture's own size: its resolution, or 96 dots an inch when it gives none.
        const double xPerCm = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() / 100.0 : 96 / 2.54;
        const double yPerCm = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() / 100.0 : 96 / 2.54;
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

} // namespace

QByteArray TextRegionCopies::package(const QByteArray &regionPackage, const QList<TextCopy> &copies,
                                     const Options &options)
{
    QByteArray packageData = regionPackage;
    QBuffer in(&packageData);
    in.open(QIODevice::ReadOnly);
    MyZip::ZipReader reader(&in);
    XmlNode root;
    if (!reader.isIndexComplete() || !parse(reader.fileData(QStringLiteral("content.xml")), &root))
        return QByteArray();
    XmlNode *text = bodyText(&root);
    if (!text)
        return QByteArray();
    std::vector<XmlNode> declarations;
    std::vector<XmlNode> region;
    for (XmlNode &node : text->children) {
        if (isDeclaration(node) && region.empty())
            declarations.push_back(node);
        else if (!node.isText)
            region.push_back(node);
    }
    {
        std::vector<XmlNode *> paragraphs;
        for (XmlNode &node : region)
            collectParagraphs(&node, &paragraphs);
        for (XmlNode *paragraph : paragraphs)
            collapseWhitespace(paragraph);
    }

    Pictures pictures;
    std::vector<XmlNode> body = declarations;
    bool joinNext = false;
    for (int i = 0; i < copies.size(); ++i) {
        std::vector<XmlNode> copy = region;
        std::vector<XmlNode *> paragraphs;
        for (XmlNode &node : copy) {
            if (i > 0)
                renameCopies(&node, i);
            collectParagraphs(&node, &paragraphs);
        }
        replaceTexts(paragraphs, copies.at(i).texts);
        for (auto it = copies.at(i).pictures.constBegin(); it != copies.at(i).pictures.constEnd(); ++it) {
            // A file that is no picture takes the placeholder's place with nothing.
            const Picture *picture = pictures.of(it.value());
            placeElement(paragraphs, it.key(), picture ? pictures.frame(*picture) : XmlNode::text(QString()));
        }
        finishParagraphs(&copy);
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
                body.back().children.push_back(std::move(node));
            first = 1;
        }
        const bool appended = first < copy.size();
        for (size_t n = first; n < copy.size(); ++n)
            body.push_back(std::move(copy[n]));
        if (i + 1 == copies.size() || !endsInParagraph) {
            joinNext = false;
        } else if (endsEmpty && appended) {
            // An empty last paragraph is the place behind the region: the next copy takes it.
            body.pop_back();
            joinNext = false;
        } else {
            joinNext = joinNext || !endsEmpty;
        }
    }
    if (!options.endBookmark.isEmpty() && !body.empty() && body.back().isParagraph())
        body.back().children.push_back(
            XmlNode::element(QStringLiteral("text:bookmark"), {{QStringLiteral("text:name"), options.endBookmark}}));
    text->children = std::move(body);
    if (!pictures.all().empty())
        declarePictureNamespaces(&root);

    QByteArray result;
    QBuffer out(&result);
    out.open(QIODevice::WriteOnly);
    {
        MyZip::ZipWriter writer(&out);
        writer.setCompressionPolicy(MyZip::ZipWriter::NeverCompress);
        writer.addFile(QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.text"));
        writer.setCompressionPolicy(MyZip::ZipWriter::AutoCompress);
        QByteArray manifest = reader.fileData(QStringLiteral("META-INF/manifest.xml"));
        for (const MyZip::ZipReader::FileInfo &entry : reader.fileInfoList()) {
            const QString name = entry.filePath;
            if (!entry.isFile || name == QLatin1String("mimetype") || name == QLatin1String("content.xml")
                || name == QLatin1String("META-INF/manifest.xml"))
                continue;
            writer.addFile(name, reader.fileData(name));
        }
        writer.addFile(QStringLiteral("content.xml"), serialized(root));
        QByteArray entries;
        for (const Picture &picture : pictures.all()) {
            writer.addFile(picture.entry, picture.data);
            entries += QStringLiteral("<manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"%2\"/>")
                           .arg(picture.entry, picture.mediaType)
                           .toUtf8();
        }
        const int close = manifest.lastIndexOf("</manifest:manifest>");
        if (close >= 0)
            manifest.insert(close, entries);
        writer.addFile(QStringLiteral("META-INF/manifest.xml"), manifest);
        writer.close();
    }
    return result;
}

QString TextRegionCopies::filledText(const QString &regionText, const QHash<QString, QString> &texts)
{
    QString filled = regionText;
    const std::vector<Match> matches = matchesIn(regionText, longestFirst(texts), texts);
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        filled.replace(it->start, it->length, *it->value);
    return filled;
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
