/*
 * Provides an office back end that refuses to start or connect and creates no documents, so the
 * program also builds and runs without an office.
 */
#include "office/OfficeBackend.h"

namespace {

// A build without the LibreOffice SDK: no office ever starts.
class AbsentOfficeBackend : public OfficeBackend
{
public:
    bool canStart() const override { return false; }
    bool connect(const QString &, const QString &, QString *error) override
    {
        *error = QStringLiteral("this build has no office back end");
        return false;
    }
    bool isConnected() const override { return false; }
    void disconnect() override {}
    void terminate() override {}
    std::unique_ptr<WriterBackend> createWriter() override { return nullptr; }
    std::unique_ptr<CalcBackend> createCalc() override { return nullptr; }
};

} // namespace

OfficeBackend *OfficeBackend::compiledIn()
{
    // One instance serves the whole program, so the pointer stays valid and must not be deleted.
    static AbsentOfficeBackend backend;
    return &backend;
}
