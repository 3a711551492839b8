#pragma once

#include <QChar>
#include <QLatin1String>

// The characters and references of the plain XML that the quick readers of structure texts and of
// Torel.Doc forms read themselves, leaving the rest to the XML stream reader.
namespace PlainXml {

inline bool isBlank(ushort c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names of ASCII letters, digits, "_", "-" and ".", beginning with a letter or "_".
inline bool isNameStart(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool isNameCharacter(ushort c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A character that stands for itself in a text or an attribute value: no markup, no reference,
// no "]" (which could begin "]]>"), no blank other than the space, and none that the XML rules
// forbid or that the quick readers leave to the stream reader (controls, surrogates, the two
// non-characters at the end of the plane).
inline bool isPlain(ushort c)
{
    if (c >= 0x20 && c < 0x7f)
        return c != '<' && c != '&' && c != ']';
    return (c >= 0xa0 && c < 0xd800) || (c >= 0xe000 && c <= 0xfffd);
}

// Whether the characters from at on are those of the ASCII text (when there are as many).
inline bool startsWith(const QChar *at, const QChar *end, QLatin1String text)
{
    if (end - at < text.size())
        return false;
    for (const char c : text) {
        if (at->unicode() != ushort(uchar(c)))
            return false;
        ++at;
    }
    return true;
}

struct Entity
{
    QLatin1String name;
    QChar character;
};

// The predefined entities.
constexpr int EntityCount = 5;
extern const Entity Entities[EntityCount];
// The longest of them, "&quot;" and "&apos;".
constexpr int LongestEntity = 6;

// The predefined entity at at; null when there is none (also when the text ends before one could).
inline const Entity *entityAt(const QChar *at, const QChar *end)
{
    for (const Entity &entity : Entities) {
        if (startsWith(at, end, entity.name))
            return &entity;
    }
    return nullptr;
}

} // namespace PlainXml
