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

// Whether a relative link target, followed from the folder `from` (inside the resolved folder),
// stays inside that folder at every step, links resolved: no ".." above the folder, no link
// that leads by an absolute path, no circle. A target that climbs out and comes back in by the
// folder's own name leads elsewhere once the folder is renamed: it does not stay inside.
bool leadsWithin(const QString &from, const QString &target, const QString &resolvedFolder);

} // namespace MyZip
