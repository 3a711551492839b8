/*
 * One process-wide pointer chooses the back end; the release store pairs with the acquire load, so
 * readers see a fully built object.
 */
#include "OfficeBackend.h"

#include <QAtomicPointer>

namespace {

QAtomicPointer<OfficeBackend> installed;

} // namespace

OfficeBackend::~OfficeBackend() = default;

OfficeBackend *OfficeBackend::current()
{
    OfficeBackend *backend = installed.loadAcquire();
    return backend ? backend : compiledIn();
}

void OfficeBackend::setCurrent(OfficeBackend *backend)
{
    installed.storeRelease(backend);
}
