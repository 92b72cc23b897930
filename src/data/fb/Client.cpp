#include "data/fb/Client_p.h"

#include "data/fb/Error.h"

#include <vector>

namespace fb::detail {

Firebird::IMaster* master()
{
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

Firebird::IProvider* provider()
{
    // The dispatcher routes each attach to the embedded engine or the remote
    // client by the form of the database name; it lives as long as the process.
    static Firebird::IProvider* const instance = master()->getDispatcher();
    return instance;
}

Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}

Status::~Status()
{
    status_->dispose();
}

bool Status::failed() const
{
    return (const_cast<Firebird::CheckStatusWrapper&>(wrapper_).getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

void Status::check(const QString& context)
{
    if (!failed())
        return;
    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, &wrapper_);
    const QString engineText = QString::fromUtf8(buffer).trimmed();

    std::vector<long> codes;
    const intptr_t* v = wrapper_.getErrors();
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        if (kind == isc_arg_gds)
            codes.push_back(static_cast<long>(v[1]));
        // every argument but the interpreted-string kind is a pair
        v += (kind == isc_arg_cstring) ? 3 : 2;
    }
    wrapper_.init();
    QString message = userMessage(codes, engineText);
    if (!context.isEmpty())
        message = context + message;
    throw Error(message, std::move(codes));
}

} // namespace fb::detail
