#pragma once

#include <QString>

// Paths as the folder archives see them: symbolic links are read as they are written and
// resolved one step at a time, so that "a/.." means the folder above wherever a leads.
namespace MyZip {

// The target of a symbolic link as the link holds it, not resolved; empty for no link.
QString rawLinkTarget(const QString &path);

// The absolute path with every symbolic link along it resolved, component by component, as
// far as it exists; the part that does not exist stays as written. Empty when links loop.
QString resolvedPath(const QString &absolutePath);

// Whether the absolute path, resolved, is the resolved folder or lies below it.
bool liesWithin(const QString &absolutePath, const QString &resolvedFolder);

} // namespace MyZip
