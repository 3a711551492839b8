/*
 * Defines the table that entityAt searches in order; each name includes its ampersand and
 * semicolon because the whole reference is compared.
 */
#include "PlainXml.h"

namespace PlainXml {

const Entity Entities[EntityCount] = {{QLatin1String("&amp;"), QLatin1Char('&')},
                                      {QLatin1String("&lt;"), QLatin1Char('<')},
                                      {QLatin1String("&gt;"), QLatin1Char('>')},
                                      {QLatin1String("&quot;"), QLatin1Char('"')},
                                      {QLatin1String("&apos;"), QLatin1Char('\'')}};

} // namespace PlainXml
