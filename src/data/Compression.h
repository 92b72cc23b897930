#pragma once

// The body of ".fbz" backup files: the length of the uncompressed data as
// four bytes, least significant first, followed by a zlib stream (RFC 1950)
// of that data made at the best compression level.
//
// Both functions work in place and change the buffer only when they
// succeed, so a caller that gets false still has exactly what it passed in
// (for instance to report or save it as it was).

#include <QByteArray>
#include <QString>

class QIODevice;

// The most a backup body may hold. Far above the account sets of a shop, and
// a restore holds the whole body in memory; a body that claims more is
// damaged or made to exhaust the machine. Backups are held to the same
// ceiling, so a backup that was written can always be restored.
inline constexpr qint64 kMaxBackupBody = qint64(2) << 30;

// False for an empty buffer (a backup always holds a database) and for more
// than kMaxBackupBody.
bool CompressStream(QByteArray& stream);

// False for anything this program did not write whole: a buffer too short to
// hold the length and a zlib stream, a stated length of 0 (no backup is
// empty), one above `maxLength`, a damaged stream (the zlib checksum
// covers every byte), one that ends early, one whose data is longer or
// shorter than the stated length, and bytes after the end of the stream
// (they mean the file was damaged or is something else).
//
// The stated length is checked against the most that zlib can expand the
// given bytes to before anything is allocated, and the result grows as it is
// inflated, so a damaged or hostile header cannot make the program reserve
// gigabytes it will never fill.
bool DecompressStream(QByteArray& stream, qint64 maxLength = kMaxBackupBody);

// The same refusals as DecompressStream, for the body in the file `source`
// unpacked into `target` in pieces, so that neither is ever held whole.
// What the header alone can tell is checked before any of the stream is
// read: a stated length of 0 or above `maxLength`, one that the file's
// bytes could not hold, and a file much longer than any stream of the
// stated length can be. `source` must be a file (its size is known). On
// false, `target` may hold part of the data; a caller discards it.
bool DecompressFile(QIODevice& source, QIODevice& target, qint64 maxLength = kMaxBackupBody);

// The `maxLength` for a body that is to be written as a file into `folder`:
// kMaxBackupBody, or less when that disk has less room to spare (the file
// must fit with some left over for the engine and the rest of the system).
qint64 BackupBodyLimitFor(const QString& folder);
