#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// A settings file in the plain INI layout the program has always used, edited
// the way a person would edit it: one line changes, every other line (comments,
// unknown keys, order, line ends, a BOM, even bytes that are not valid UTF-8)
// is written back exactly as it was read. Section and key names match without
// regard to letter case, as they did on Windows where these files come from.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;

    // Replaces what is in memory with the file's content. A missing file is an
    // empty one; false only when the file is there but cannot be read.
    bool load();

    // The text after the first '=', trimmed. When a key is repeated in a
    // section the first one counts, as it does for the Windows INI functions.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Changes only memory; save() writes. Throws std::invalid_argument for a
    // name or value that could not be read back as the same single entry
    // (line breaks, '=' or ']' in names, ...), because such a value would
    // otherwise inject lines into the file.
    void setValue(QStringView section, QStringView key, const QString& value);

    // Atomic replace, readable and writable by the owner only: the file holds
    // the database server password. Throws std::runtime_error on failure.
    void save();

    // Reads the file, changes one key and saves it, keeping everything else.
    // Throws std::runtime_error when the file cannot be read or written; an
    // unreadable file is never replaced by one holding just this key.
    static void writeValue(const QString& path, QStringView section, QStringView key, const QString& value);

private:
    struct Line {
        enum Kind { Other, Section, Entry };
        QByteArray raw; // as read, without line end; written back unchanged
        Kind kind = Other;
        QString name;  // section name or key
        QString value; // entries only
    };

    static Line parseLine(QByteArray raw);
    std::optional<std::size_t> findEntry(QStringView section, QStringView key) const;
    std::optional<std::size_t> insertPosition(QStringView section) const;

    QString m_path;
    std::vector<Line> m_lines;
    bool m_bom = false;
    bool m_crlf = false;
};
