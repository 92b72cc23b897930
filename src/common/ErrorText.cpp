/*
 * Turns a caught exception into text for the user, trying the database, number and server-request
 * error types before falling back to what() read as UTF-8.
 */
#include "common/ErrorText.h"

#include "data/Decimal.h"
#include "data/ServerRequests.h"
#include "data/fb/Error.h"

QString errorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const fb::Error*>(&e))
        return db->message();
    if (const auto* number = dynamic_cast<const DecimalError*>(&e))
        return number->message();
    if (const auto* request = dynamic_cast<const ServerRequestError*>(&e))
        return request->message();
    return QString::fromUtf8(e.what());
}
