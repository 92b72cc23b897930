#include "data/fb/Services.h"

#include "data/fb/Client_p.h"
#include "data/fb/Error.h"

#include <QByteArray>

#include <memory>
#include <utility>

using namespace Firebird;

namespace fb {

namespace {

// Builds a services parameter block of the given kind; fill() adds the items.
template <typename Fill>
QByteArray buildSpb(unsigned kind, Fill fill)
{
    detail::Status st;
    IXpbBuilder* spb = detail::util()->getXpbBuilder(&st, kind, nullptr, 0);
    st.check();
    const std::unique_ptr<IXpbBuilder, void (*)(IXpbBuilder*)> owner(spb, [](IXpbBuilder* b) { b->dispose(); });
    fill(spb, st);
    st.check();
    const unsigned char* data = spb->getBuffer(&st);
    const unsigned length = spb->getBufferLength(&st);
    st.check();
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// File names travel as the bytes the file system uses (UTF-8 here), as the
// database layer does for attachments: a server started without a locale
// would fail to convert Chinese names if they were flagged as UTF-8.
QByteArray pathBytes(const QString& path)
{
    return path.toUtf8();
}

// One attachment to the services manager, detached when it goes out of scope.
class Attachment {
public:
    explicit Attachment(const ServiceParams& params)
    {
        const QByteArray user = params.user.trimmed().toUtf8();
        const QByteArray password = params.password.toUtf8();
        const QByteArray spb = buildSpb(IXpbBuilder::SPB_ATTACH, [&](IXpbBuilder* b, detail::Status& st) {
            if (!user.isEmpty())
                b->insertString(&st, isc_spb_user_name, user.constData());
            if (!password.isEmpty())
                b->insertString(&st, isc_spb_password, password.constData());
        });
        const QByteArray name = params.serviceName().toUtf8();
        detail::Status st;
        service_ = detail::provider()->attachServiceManager(&st, name.constData(), static_cast<unsigned>(spb.size()),
                                                            reinterpret_cast<const unsigned char*>(spb.constData()));
        st.check();
    }
    ~Attachment()
    {
        detail::Status st;
        service_->detach(&st);
        if (st.failed())
            service_->release(); // the connection is gone already; drop our reference
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    IService* operator->() const { return service_; }

private:
    IService* service_ = nullptr;
};

} // namespace

ServiceParams ServiceParams::server(const QString& host, const QString& port, const QString& user,
                                    const QString& password)
{
    return ServiceParams{host, port, user, password};
}

QString ServiceParams::serviceName() const
{
    QString name = host.trimmed();
    if (!port.trimmed().isEmpty())
        name += QLatin1Char('/') + port.trimmed();
    return name + QStringLiteral(":service_mgr");
}

ServiceManager::ServiceManager(ServiceParams params) : params_(std::move(params)) {}

void ServiceManager::backup(const QString& database, const QString& backupFile)
{
    const QByteArray db = pathBytes(database);
    const QByteArray file = pathBytes(backupFile);
    run(buildSpb(IXpbBuilder::SPB_START, [&](IXpbBuilder* b, detail::Status& st) {
        b->insertTag(&st, isc_action_svc_backup);
        b->insertString(&st, isc_spb_dbname, db.constData());
        b->insertString(&st, isc_spb_bkp_file, file.constData());
    }));
}

void ServiceManager::restore(const QString& backupFile, const QString& database)
{
    const QByteArray db = pathBytes(database);
    const QByteArray file = pathBytes(backupFile);
    run(buildSpb(IXpbBuilder::SPB_START, [&](IXpbBuilder* b, detail::Status& st) {
        b->insertTag(&st, isc_action_svc_restore);
        b->insertString(&st, isc_spb_bkp_file, file.constData());
        b->insertString(&st, isc_spb_dbname, db.constData());
        b->insertInt(&st, isc_spb_options, isc_spb_res_create);
    }));
}

void ServiceManager::run(const QByteArray& startSpb)
{
    Attachment service(params_);
    detail::Status st;
    service->start(&st, static_cast<unsigned>(startSpb.size()),
                   reinterpret_cast<const unsigned char*>(startSpb.constData()));
    st.check();

    // Without the verbose option the action writes no lines, so a line
    // request blocks in the server until the action has ended and then comes
    // back empty. An action that failed reports its error on that request.
    const unsigned char items[] = {isc_info_svc_line};
    unsigned char buffer[4096];
    for (;;) {
        service->query(&st, 0, nullptr, sizeof items, items, sizeof buffer, buffer);
        st.check();
        if (buffer[0] == isc_info_data_not_ready)
            continue;
        if (buffer[0] != isc_info_svc_line)
            throw Error(QStringLiteral("服务管理器的回复无法识别。"));
        const unsigned lineLength = static_cast<unsigned>(buffer[1]) | (static_cast<unsigned>(buffer[2]) << 8);
        if (lineLength == 0)
            return;
    }
}

} // namespace fb
