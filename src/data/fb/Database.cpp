/*
 * Implements the shared database handle: copies of Database share one Impl holding the connection
 * parameters and the engine attachment. attach and create build the parameter block with dpbFor,
 * open through the process-wide dispatcher and set the generation to 1. After detach,
 * requireAttachment reconnects with the stored parameters on the next access and raises the
 * generation. detach refuses while transactions are open, and a detach the engine rejects still
 * releases the reference so a later access can reconnect.
 */
#include "data/fb/Database.h"

#include "data/fb/Database_p.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"

#include <QByteArray>

using namespace Firebird;

namespace fb {

namespace {

// Builds the parameter block through the engine's builder and returns a copy of its bytes,
// disposing of the builder before returning.
QByteArray dpbFor(const ConnectionParams& p, const CreateOptions* create)
{
    detail::Status st;
    IXpbBuilder* dpb = detail::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    const QByteArray user = p.user.trimmed().toUtf8();
    const QByteArray password = p.password.toUtf8();
    const QByteArray charset = p.charset.toUtf8();
    // An empty user or password is left out of the block altogether, but the charset is always
    // written.
    if (!user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, user.constData());
    if (!password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, password.constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, charset.constData());
    if (p.isEmbedded()) {
        // Never fall through to a local server for a file name: the file is
        // opened by this process's engine or not at all.
        dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    } else {
        // The largest packets the client allows: rows are fetched in batches
        // of about four packets, so wide rows arrive in fewer answers.
        dpb->insertString(&st, isc_dpb_config,
                          p.wireCompression ? "TcpRemoteBufferSize=32767\nWireCompression=true"
                                            : "TcpRemoteBufferSize=32767");
    }
    // Creation adds page size, the charset as the database default, dialect 3 and the
    // forced-writes flag; a plain attach sends none of these.
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, create->pageSize);
        dpb->insertString(&st, isc_dpb_set_db_charset, charset.constData());
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        dpb->insertInt(&st, isc_dpb_force_write, create->forcedWrites ? 1 : 0);
    }
    st.check();
    // The buffer belongs to the builder, so it is copied into the QByteArray before dispose.
    QByteArray bytes(reinterpret_cast<const char*>(dpb->getBuffer(&st)), static_cast<int>(dpb->getBufferLength(&st)));
    dpb->dispose();
    st.check();
    return bytes;
}

IAttachment* openAttachment(const ConnectionParams& p, const CreateOptions* create)
{
    const QByteArray dpb = dpbFor(p, create);
    const QByteArray name = p.connectionString().toUtf8();
    detail::Status st;
    // createDatabase makes a new database and leaves it attached; attachDatabase opens an existing
    // one.
    IAttachment* att =
        create ? detail::provider()->createDatabase(&st, name.constData(), static_cast<unsigned>(dpb.size()),
                                                    reinterpret_cast<const unsigned char*>(dpb.constData()))
               : detail::provider()->attachDatabase(&st, name.constData(), static_cast<unsigned>(dpb.size()),
                                                    reinterpret_cast<const unsigned char*>(dpb.constData()));
    st.check();
    return att;
}

// Never throws: a failed detach falls back to release, and the pointer is cleared either way,
// which suits the Impl destructor.
void releaseQuietly(IAttachment*& att)
{
    if (!att)
        return;
    detail::Status st;
    att->detach(&st);
    if (st.failed())
        att->release(); // the connection is gone already; drop our reference
    att = nullptr;
}

} // namespace

ConnectionParams ConnectionParams::embedded(const QString& file, const QString& user)
{
    ConnectionParams p;
    p.database = file;
    p.user = user;
    return p;
}

ConnectionParams ConnectionParams::server(const QString& host, const QString& port, const QString& database,
                                          const QString& user, const QString& password)
{
    ConnectionParams p;
    p.host = host;
    p.port = port;
    p.database = database;
    p.user = user;
    p.password = password;
    return p;
}

QString ConnectionParams::connectionString() const
{
    // An embedded name is the bare file. A server name is host, then /port when a port is given,
    // then ':' and the path: srv with port 3050 and /db/A.FDB gives srv/3050:/db/A.FDB, and
    // without a port srv:/db/A.FDB.
    if (isEmbedded())
        return database;
    QString server = host.trimmed();
    if (!port.trimmed().isEmpty())
        server += QLatin1Char('/') + port.trimmed();
    return server + QLatin1Char(':') + database;
}

Database::Impl::~Impl()
{
    kept.clear();
    blocks.clear();
    releaseQuietly(attachment);
}

IAttachment* Database::Impl::requireAttachment()
{
    // A null attachment means this handle was detached or dropped; each reconnect increments
    // generation, so after attach, detach and one later access it is 2.
    if (!attachment) {
        attachment = openAttachment(params, nullptr);
        ++generation;
    }
    return attachment;
}

Database::Database() = default;
Database::~Database() = default;
Database::Database(const Database&) = default;
Database& Database::operator=(const Database&) = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::Database(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Database Database::unowned() const
{
    // The aliasing constructor with no owner: a handle that does not keep
    // the connection alive.
    return Database(std::shared_ptr<Impl>(std::shared_ptr<Impl>(), impl_.get()));
}

Database Database::attach(const ConnectionParams& params)
{
    auto impl = std::make_shared<Impl>();
    impl->params = params;
    // A failed open throws here, before any handle exists.
    impl->attachment = openAttachment(params, nullptr);
    impl->generation = 1;
    return Database(std::move(impl));
}

Database Database::create(const ConnectionParams& params, const CreateOptions& options)
{
    auto impl = std::make_shared<Impl>();
    impl->params = params;
    impl->attachment = openAttachment(params, &options);
    impl->generation = 1;
    return Database(std::move(impl));
}

bool Database::isAttached() const
{
    return impl_ && impl_->attachment;
}

const ConnectionParams& Database::params() const
{
    // A handle with no Impl returns this static empty set, so the reference stays valid.
    static const ConnectionParams none;
    return impl_ ? impl_->params : none;
}

int Database::generation() const
{
    return impl_ ? impl_->generation : 0;
}

void Database::detach()
{
    if (!impl_ || !impl_->attachment)
        return;
    // Refuses while activeTransactions is above zero, leaving the attachment as it was.
    if (impl_->activeTransactions > 0)
        throw Error(QStringLiteral("数据库连接上还有未结束的事务，不能断开。"));
    detail::Status st;
    impl_->attachment->detach(&st);
    if (st.failed()) {
        // A connection the server already dropped cannot be detached; it is
        // released all the same so the next access reconnects.
        impl_->attachment->release();
    }
    // Impl stays, so ensureAttached or reattach can reopen with the same parameters.
    impl_->attachment = nullptr;
}

void Database::reattach()
{
    if (!impl_)
        throw Error(QStringLiteral("数据库连接未建立。"));
    detach();
    impl_->requireAttachment();
}

void Database::ensureAttached()
{
    if (!impl_)
        throw Error(QStringLiteral("数据库连接未建立。"));
    impl_->requireAttachment();
}

void Database::dropDatabase()
{
    if (!impl_)
        return;
    // A detached handle is reconnected first, since dropping needs a live attachment; if the drop
    // fails, check throws and the pointer is kept.
    IAttachment* att = impl_->requireAttachment();
    detail::Status st;
    att->dropDatabase(&st);
    st.check();
    // After a successful drop the attachment no longer exists, so it is cleared without a detach.
    impl_->attachment = nullptr;
}

void shutdownAllConnections()
{
    detail::Status st;
    // Shuts down every connection made through the dispatcher in this process, waiting up to 5000
    // milliseconds.
    detail::provider()->shutdown(&st, 5000, fb_shutrsn_signal);
    st.check();
}

} // namespace fb
