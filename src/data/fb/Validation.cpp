/*
 * Checks an embedded database file. It attaches with a parameter block that makes the engine
 * verify pages, records and indices without repairing them, reads the error counts back as
 * database info items, and detaches. verifyingDpb builds that block, and validate walks the info
 * buffer with littleEndian into ValidationErrors. Any item the engine does not report stays at 0.
 */
#include "data/fb/Validation.h"

#include "data/fb/Client_p.h"
#include "data/fb/Error.h"

#include <QByteArray>

using namespace Firebird;

namespace fb {

namespace {

// The engine validates while it attaches when the parameter block asks for
// it; the counts of what it found are then items of the database's info.
QByteArray verifyingDpb(const ConnectionParams& p)
{
    detail::Status st;
    IXpbBuilder* dpb = detail::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    const QByteArray user = p.user.trimmed().toUtf8();
    const QByteArray password = p.password.toUtf8();
    // An empty user or password is left out of the block; only the user name is trimmed.
    if (!user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, user.constData());
    if (!password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, password.constData());
    // Restricts the attachment to the embedded engine provider, matching the embedded-only check
    // in validate.
    dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    // With no_update the engine counts damage without fixing any of it.
    dpb->insertInt(&st, isc_dpb_verify, isc_dpb_pages | isc_dpb_records | isc_dpb_indices | isc_dpb_no_update);
    st.check();
    QByteArray bytes(reinterpret_cast<const char*>(dpb->getBuffer(&st)), static_cast<int>(dpb->getBufferLength(&st)));
    dpb->dispose();
    st.check();
    return bytes;
}

// Reads `length` bytes with the first byte least significant; for example, bytes 0x02 0x01 give
// 0x0102 = 258.
long littleEndian(const unsigned char* p, int length)
{
    long value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

ValidationErrors validate(const ConnectionParams& params)
{
    // Remote connections are refused before anything is attached.
    if (!params.isEmbedded())
        throw Error(QStringLiteral("只能检查本机的账套文件。"));
    const QByteArray dpb = verifyingDpb(params);
    const QByteArray name = params.database.toUtf8();
    detail::Status st;
    IAttachment* att = detail::provider()->attachDatabase(&st, name.constData(), static_cast<unsigned>(dpb.size()),
                                                          reinterpret_cast<const unsigned char*>(dpb.constData()));
    st.check();

    const unsigned char items[] = {isc_info_page_errors,  isc_info_record_errors, isc_info_bpage_errors,
                                   isc_info_dpage_errors, isc_info_ipage_errors,  isc_info_ppage_errors,
                                   isc_info_tpage_errors, isc_info_end};
    unsigned char buffer[256] = {};
    att->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
    const bool infoFailed = st.failed();
    detail::Status detachStatus;
    // Detaches before the info status is checked, so a failed getInfo does not leave the
    // attachment open. If detaching fails, the handle is released instead.
    att->detach(&detachStatus);
    if (detachStatus.failed())
        att->release();
    st.check();

    ValidationErrors found;
    // An item the engine found nothing for is left out of the answer.
    for (const unsigned char* p = buffer; p < buffer + sizeof buffer && *p != isc_info_end && !infoFailed;) {
        // Each entry is one item byte, a two-byte little-endian length, then that many value
        // bytes. Every read is bounded by the 256-byte buffer, and parsing stops at the end
        // marker, at a truncation marker, or at a length that would run past the buffer.
        const unsigned char item = *p++;
        if (p + 2 > buffer + sizeof buffer)
            break;
        const int length = static_cast<int>(littleEndian(p, 2));
        p += 2;
        if (item == isc_info_truncated || p + length > buffer + sizeof buffer)
            break;
        // For example, an item of length 4 with bytes 03 00 00 00 yields a count of 3.
        const long value = littleEndian(p, length);
        p += length;
        switch (item) {
        case isc_info_page_errors: found.pages = value; break;
        case isc_info_record_errors: found.records = value; break;
        case isc_info_bpage_errors: found.blobPages = value; break;
        case isc_info_dpage_errors: found.dataPages = value; break;
        case isc_info_ipage_errors: found.indexPages = value; break;
        case isc_info_ppage_errors: found.pointerPages = value; break;
        case isc_info_tpage_errors: found.transactionPages = value; break;
        default: break;
        }
    }
    return found;
}

} // namespace fb
