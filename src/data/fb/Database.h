#pragma once

#include <QString>
#include <memory>

namespace Firebird {
class IAttachment;
}

namespace fb {

// Where and as whom to attach. An empty host means the embedded engine opens
// the file itself; otherwise the client talks TCP to host/port.
struct ConnectionParams {
    QString database; // file path (embedded) or path on the server
    QString host;
    QString port;
    QString user;
    QString password;
    QString charset = QStringLiteral("UNICODE_FSS");
    // Ask the server to compress what travels (a slow link gains, a fast LAN
    // does not); ignored by the embedded engine.
    bool wireCompression = false;

    static ConnectionParams embedded(const QString& file, const QString& user);
    static ConnectionParams server(const QString& host, const QString& port, const QString& database,
                                   const QString& user, const QString& password);

    bool isEmbedded() const { return host.trimmed().isEmpty(); }
    // "host/port:path" for servers, the plain path for the embedded engine.
    QString connectionString() const;
};

struct CreateOptions {
    int pageSize = 16384; // the STOCKINFO key does not fit the index key limit of smaller pages
    bool forcedWrites = true;
    CreateOptions& setPageSize(int v)
    {
        pageSize = v;
        return *this;
    }
    CreateOptions& setForcedWrites(bool v)
    {
        forcedWrites = v;
        return *this;
    }
};

// A handle on one attachment. Copies share the same connection. The
// connection can be released and opened again (detach / reattach) without
// invalidating statements prepared on it: they prepare themselves again.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&);
    Database& operator=(const Database&);
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    static Database attach(const ConnectionParams& params);
    static Database create(const ConnectionParams& params, const CreateOptions& options = {});

    bool isValid() const { return impl_ != nullptr; }
    bool isAttached() const;
    const ConnectionParams& params() const;

    void detach();         // releases the physical connection; throws fb::Error on failure
    void reattach();       // opens it again with the same parameters
    void ensureAttached(); // reattach when detached
    void dropDatabase();   // deletes the database file (tests and tools)

    // Incremented at every (re)attach; prepared statements compare it with
    // the value they were prepared under.
    int generation() const;

    // A handle on the same connection that does not keep it alive, for what
    // the connection itself holds (its cached statements).
    Database unowned() const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    explicit Database(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

// Ends every connection this process holds, embedded or remote: open
// transactions are rolled back and the attachments released. For a program
// told to stop (SIGTERM and the like); handles held afterwards are dead.
void shutdownAllConnections();

} // namespace fb
